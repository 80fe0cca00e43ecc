#pragma once
#include <QColor>
#include <QRect>

class QPainter;

// Paints the first count (1 to 4) colours of a colour preset into rect; any
// other count paints nothing. Shared by the show's preset pictures and the
// profile editor's swatches.
void DrawPresetColors(QPainter* painter, QRect const& rect, int count, QColor* colours);
