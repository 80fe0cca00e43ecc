#pragma once
// A show load with the heap watched, for the targets that check what a load
// really allocates against the budget the readers charge.
#include <QByteArray>
#include <QtGlobal>

// Reads the XML text stored as the storage byte picks, and loads it with the
// model budget lowered to 4 MB: the heap's peak over the load must stay
// within twice the budget, a little more and the room given, else abort().
void LoadWithinBudget(QByteArray const& xml, int storage, qint64 room);
