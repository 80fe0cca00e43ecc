/*
 * Fills a rectangle with one to four colours: whole, in two halves, in halves under a triangle, or
 * in quarters. Later shapes are painted over the halves, so the order of the calls matters.
 */
#include "PresetColors.h"
#include <QPainter>
#include <QPolygonF>

void DrawPresetColors(QPainter* painter, QRect const& rect, int count, QColor* colours)
{
    if (!painter || !colours || count < 1 || count > 4)
        return;
    const int x = rect.x();
    const int y = rect.y();
    const int w2 = rect.width() / 2;
    const int h2 = rect.height() / 2;
    if (count == 1) {
        painter->fillRect(rect, colours[0]);
        return;
    }
    // Halves of w2 columns each: with an odd width the last column stays unpainted.
    painter->fillRect(QRect(x, y, w2, rect.height()), colours[0]);
    painter->fillRect(QRect(x + w2, y, w2, rect.height()), colours[count == 3 ? 2 : 1]);
    if (count == 3) {
        const QPolygonF triangle({QPointF(x, y), QPointF(rect.right(), y),
                                  QPointF(x + 0.5 * rect.width(), rect.bottom())});
        painter->setPen(colours[1]);
        painter->setBrush(colours[1]);
        painter->drawPolygon(triangle);
        painter->setBrush(Qt::NoBrush);
    } else if (count == 4) {
        // With an odd height the last row keeps the colours of the halves: for 15 rows h2 is 7 and
        // the quarters cover rows 7 to 13.
        painter->fillRect(QRect(x, y + h2, w2, h2), colours[2]);
        painter->fillRect(QRect(x + w2, y + h2, w2, h2), colours[3]);
    }
}
