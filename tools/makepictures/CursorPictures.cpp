// The channel faders' pieces (Cursors/): a 40-pixel track in three parts of
// 40 x 10 and a knob of 40 x 38 light enough to carry the channel number.
#include "Draw.h"
#include <QLinearGradient>
#include <QList>
#include <QPair>
#include <QString>

namespace {
// Paints the track's two ends, its middle and the knob, and returns them with their relative file
// names. The slot has the same place and width in all three track parts, so they join without a
// step when stacked.
const QColor slot(60, 60, 58);
const QColor tick(115, 115, 110);

QImage TrackEnd(bool top)
{
    return Draw(40, 10, [=](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(slot);
        // The shape is 13 high in a picture of 10, so one rounded end is cut off: the top part
        // spans 3 to 16, the bottom one -6 to 7.
        p.drawRoundedRect(QRectF(17, top ? 3 : -6, 6, 13), 3, 3);
    });
}

QImage TrackCenter()
{
    return Draw(40, 10, [](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(slot);
        p.drawRect(QRectF(17, 0, 6, 10));
        p.setPen(QPen(tick, 1));
        p.drawLine(QPointF(6, 5.5), QPointF(12, 5.5));
        p.drawLine(QPointF(28, 5.5), QPointF(34, 5.5));
    });
}

QImage Knob()
{
    return Draw(40, 38, [](QPainter& p) {
        QLinearGradient g(0, 8, 0, 30);
        g.setColorAt(0, QColor(245, 245, 240));
        g.setColorAt(0.5, QColor(200, 200, 195));
        g.setColorAt(1, QColor(235, 235, 230));
        p.setPen(Stroke(QColor(50, 50, 50), 1));
        p.setBrush(g);
        // Leaves 8 transparent rows above and below the knob.
        p.drawRoundedRect(QRectF(3.5, 8.5, 33, 21), 3, 3);
    });
}
} // namespace

QList<QPair<QString, QImage>> CursorPictures()
{
    return {
        {QStringLiteral("Cursors/SliderTop.png"), TrackEnd(true)},
        {QStringLiteral("Cursors/SliderCenter.png"), TrackCenter()},
        {QStringLiteral("Cursors/SliderBot.png"), TrackEnd(false)},
        {QStringLiteral("Cursors/Cursor.png"), Knob()},
    };
}
