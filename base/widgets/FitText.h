#pragma once
#include <QSize>
#include <QStringList>

class QComboBox;
class QFont;
class QWidget;

// The windows are laid out for the English texts. Where a translation needs
// more room in the program's font and style, the control or window too small
// for it grows, and only it: measured when the size is set.

// The width a combo box in the given font needs to show the longest text whole.
int ComboWidth(QStringList const& texts, QFont const& font);

// The width the control needs to show its text (a combo box: its longest
// item, a spin box: its longest value) whole.
int TextWidth(QWidget const* control);

// Fixes the control's width at the given one, or at TextWidth when more.
void SetFixedWidthToFit(QWidget* control, int width);

// Fixes the window's size at the given one, or larger where its layout needs
// more to show every control whole.
void SetFixedSizeToFit(QWidget* window, QSize const& size);
