// Pictures of the presets panel: the scroll arrows of a preset list, the
// picture a dragged control carries, the colour wheels, the paint tools and
// the cursor of the pan/tilt pad.
#include "Draw.h"
#include "ui/profile/ColorWheel.h"
#include <QPainterPath>
#include <QLinearGradient>
#include <QPolygonF>
#include <QString>

namespace {

// Paints the panel's pictures in code and returns them as pairs of a relative file name and an
// image. PresetPictures() at the end runs the painters above it. Arrow, DragPreset and Tool hand
// Draw a size and a lambda that paints in fixed coordinates, while Wheel fills its own image pixel
// by pixel. Nothing is saved here, so the caller decides what becomes of the list.
const QColor dark(50, 50, 50);

QImage Arrow(bool up)
{
    return Draw(16, [up](QPainter& p) {
        p.setPen(Qt::NoPen);
        p.setBrush(dark);
        // y grows downwards, so a tip at 4.5 lies above a base at 11.5; swapping the two values
        // mirrors the triangle about y = 8.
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
        // The half-unit inset keeps the 1-wide outline inside the 40 x 56 picture: the right edge
        // at 39.5 covers 39 to 40.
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

// The colour control's wheel: hue by angle, saturation by distance, computed
// by the sums a click applies; the rim is shaded and ringed.
QImage Wheel(int radius)
{
    QImage image(2 * radius, 2 * radius, QImage::Format_ARGB32);
    // A new QImage holds undefined pixels, and the loop skips the corners, so they must be cleared
    // first.
    image.fill(Qt::transparent);
    const QPoint centre(radius, radius);
    const int rim = 3;
    for (int y = 0; y < image.height(); y++) {
        for (int x = 0; x < image.width(); x++) {
            const QPoint point(x, y);
            const int d = Distance(point, centre);
            if (d > radius)
                continue;
            // The last argument drops from 255 to 200 in the outer band: with radius 80, distances
            // 78, 79 and 80 get 200.
            const RGBColor c = WheelColor(point, centre, radius, d > radius - rim ? 200 : 255).toRGB();
            image.setPixelColor(x, y, QColor(c.r, c.g, c.b));
        }
    }
    // The ring comes after the pixel loop, which would otherwise overwrite it. Its alpha of 110
    // lets the rim colours show through.
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(90, 90, 90, 110), 1));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QRectF(0.5, 0.5, 2 * radius - 1, 2 * radius - 1));
    return image;
}

const QColor tool(40, 40, 40);
const QColor paint(229, 121, 72);

QImage Tool(int kind)
{
    return Draw(24, [kind](QPainter& p) {
        // Cases 2, 3 and 4 draw with this pen and the empty brush as they are, giving bare
        // outlines; the other cases set their own.
        p.setPen(Stroke(tool, 1.6));
        p.setBrush(Qt::NoBrush);
        switch (kind) {
        case 0: // import a picture
            p.setBrush(QColor(235, 235, 228));
            p.drawRect(QRectF(3.5, 5.5, 17, 13));
            p.setBrush(QColor(90, 160, 90));
            p.drawPolygon(QPolygonF({QPointF(5, 17), QPointF(10, 10), QPointF(14, 15), QPointF(16, 12), QPointF(19, 17)}));
            p.setBrush(paint);
            p.drawEllipse(QPointF(16, 9), 1.5, 1.5);
            break;
        case 1: // pen
            p.setPen(Stroke(tool, 2.5));
            p.drawLine(QPointF(17, 4), QPointF(8, 15));
            p.setPen(Stroke(paint, 3));
            p.drawLine(QPointF(7, 17), QPointF(4.5, 20));
            break;
        case 2:
            p.drawLine(QPointF(4, 20), QPointF(20, 4));
            break;
        case 3:
            p.drawRect(QRectF(4.5, 6.5, 15, 11));
            break;
        case 4:
            p.drawEllipse(QRectF(4.5, 4.5, 15, 15));
            break;
        case 5: { // pick colour
            p.setPen(Stroke(tool, 2.5));
            p.drawLine(QPointF(6, 18), QPointF(15, 9));
            p.setBrush(tool);
            p.drawEllipse(QPointF(17, 7), 3, 3);
            p.setPen(Stroke(paint, 2));
            // A point takes its size from the pen width, here a drop 2 units across.
            p.drawPoint(QPointF(4.5, 19.5));
            break;
        }
        // Any number outside 0 to 5 lands here; the list below passes 6.
        default: { // fill
            QPainterPath bucket;
            bucket.addRect(QRectF(5.5, 9.5, 10, 10));
            p.setBrush(QColor(235, 235, 228));
            p.drawPath(bucket);
            p.setBrush(paint);
            p.setPen(Qt::NoPen);
            p.drawEllipse(QPointF(18.5, 15.5), 2.5, 3.5);
            // The pen was switched off so that the drop has no outline, and must return before the
            // spout line or nothing would show.
            p.setPen(Stroke(tool, 1.6));
            p.drawLine(QPointF(15.5, 9.5), QPointF(18.5, 13));
            break;
        }
        }
    });
}

} // namespace

QList<QPair<QString, QImage>> PresetPictures()
{
    // The numbers given to Tool must stay in step with its case labels. Wheel takes a radius, so
    // 80 yields a 160 x 160 picture and 50 yields 100 x 100.
    return {{QStringLiteral("Icons/Up.png"), Arrow(true)},
            {QStringLiteral("Icons/Down.png"), Arrow(false)},
            {QStringLiteral("Icons/DragPreset.png"), DragPreset()},
            {QStringLiteral("ColorPicker/ColorPicker.png"), Wheel(80)},
            {QStringLiteral("ColorPicker/ColorPickerSmall.png"), Wheel(50)},
            {QStringLiteral("PaintTools/Import.png"), Tool(0)},
            {QStringLiteral("PaintTools/Brush.png"), Tool(1)},
            {QStringLiteral("PaintTools/Line.png"), Tool(2)},
            {QStringLiteral("PaintTools/Rect.png"), Tool(3)},
            {QStringLiteral("PaintTools/Circle.png"), Tool(4)},
            {QStringLiteral("PaintTools/PickColor.png"), Tool(5)},
            {QStringLiteral("PaintTools/Fill.png"), Tool(6)}};
}
