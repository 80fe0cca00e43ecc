#pragma once
#include <QColor>
#include <QString>
#include <functional>

class QWidget;

// The program's colour chooser, opened on a colour; the chosen colour, or an
// invalid one when cancelled. Runs between LockOnTopWnds() and
// RestoreOnTopWnds().
QColor VXGetColor(QColor const& initial, QWidget* parent, QString const& title);

// Answers the chooser. Tests install their own so that no dialog ever waits
// for a user; an empty function restores the real one.
using VXColorDialogFn = std::function<QColor(QColor const& initial, QWidget* parent, QString const& title)>;
void SetVXColorDialog(VXColorDialogFn choose);
