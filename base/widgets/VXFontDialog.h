#pragma once
#include <QFont>
#include <QString>
#include <functional>

class QWidget;

// The program's font chooser, opened on a font: *ok tells whether the user
// chose one. Runs between LockOnTopWnds() and RestoreOnTopWnds().
QFont VXGetFont(bool* ok, QFont const& initial, QWidget* parent, QString const& title);

// Answers the chooser. Tests install their own so that no dialog ever waits
// for a user; an empty function restores the real one.
using VXFontDialogFn = std::function<QFont(bool* ok, QFont const& initial, QWidget* parent, QString const& title)>;
void SetVXFontDialog(VXFontDialogFn choose);
