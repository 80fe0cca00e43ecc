#pragma once
#include <QString>
#include <functional>

class QWidget;

// The program's file choosers; the chosen path, or empty when cancelled. Each
// runs between LockOnTopWnds() and RestoreOnTopWnds().
QString VXGetOpenFileName(QWidget* parent, QString const& caption, QString const& dir, QString const& filter);
QString VXGetSaveFileName(QWidget* parent, QString const& caption, QString const& dir, QString const& filter);
// The same, always ending in "." + suffix (any case): the chooser adds it to a
// name without one, and a name that ends otherwise gets it appended, with the
// question whether to replace a file that already has the completed name.
QString VXGetSaveFileName(QWidget* parent, QString const& caption, QString const& dir, QString const& filter,
                          QString const& suffix);

// Answers one chooser (save: a save chooser). Tests install their own so that
// no dialog ever waits for a user; an empty function restores the real one.
using VXFileDialogFn = std::function<QString(bool save, QWidget* parent, QString const& caption, QString const& dir,
    QString const& filter)>;
void SetVXFileDialog(VXFileDialogFn choose);
