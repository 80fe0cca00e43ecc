// Pictures of the presets panel: the scroll arrows of a preset list, the
// picture a dragged control carries and the background of a control's tool bar.
#include "Draw.h"
#include <QLinearGradient>
#include <QPolygonF>
#include <QString>

namespace {

const QColor dark(50, 50, 50);

QImage Arrow(bool up)
{
    return Draw(16, [up](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(dark);
        const qreal tip = up ? 4.5 : 11.5;
        const qreal base = up ? 11.5 : 4.5;
        p.drawPolygon(QPolygonF({QPointF(8, tip), QPointF(13, base), QPointF(3, base)}));
    });
}

QImage DragPreset()
{
    return Draw(40, 56, [](QPainter& p) {
        p.setPen(QPen(QColor(115, 115, 110), 1));
        p.setBrush(QColor(219, 219, 232, 200));
        p.drawRect(QRectF(0.5, 0.5, 39, 55));
        p.setBrush(QColor(170, 170, 185));
        p.drawRect(QRectF(0.5, 0.5, 39, 9));
        p.setBrush(QColor(247, 182, 131));
        p.drawRect(QRectF(6.5, 16.5, 12, 12));
        p.drawRect(QRectF(6.5, 34.5, 12, 12));
        p.setPen(QPen(dark, 2));
        p.drawLine(QPointF(29, 16), QPointF(29, 48));
    });
}


} // namespace

QList<QPair<QString, QImage>> PresetPictures()
{
    return {{QStringLiteral("Icons/Up.png"), Arrow(true)},
            {QStringLiteral("Icons/Down.png"), Arrow(false)},
            {QStringLiteral("Icons/DragPreset.png"), DragPreset()}};
}
