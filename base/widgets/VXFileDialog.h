#pragma once
#include <QString>
#include <functional>

class QWidget;

// The program's file choosers; the chosen path, or empty when cancelled. Each
// runs between LockOnTopWnds() and RestoreOnTopWnds().
QString VXGetOpenFileName(QWidget* parent, QString const& caption, QString const& dir, QString const& filter);
QString VXGetSaveFileName(QWidget* parent, QString const& caption, QString const& dir, QString const& filter);

// Answers one chooser (save: a save chooser). Tests install their own so that
// no dialog ever waits for a user; an empty function restores the real one.
using VXFileDialogFn = std::function<QString(bool save, QWidget* parent, QString const& caption, QString const& dir,
    QString const& filter)>;
void SetVXFileDialog(VXFileDialogFn choose);
