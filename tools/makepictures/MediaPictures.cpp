// Pictures of the time line's media: the filter dialog's three response
// curves (High-Pass, Band-Pass, Low-Pass) and the video window's tool-bar
// icons (always on top, the three display modes, full screen), 16 x 16.
#include "Draw.h"
#include <QList>
#include <QPainterPath>
#include <QPair>
#include <QString>
#include <cmath>

namespace {

// Draws the filter curves and the video window's icons in code and hands them back as pairs of
// relative file path and image. The curves share one plotting function that takes the gain as a
// function pointer, and the display modes share one screen outline that takes the picture as a
// callable. The path in each pair has to match the drawing beside it, as nothing else ties them
// together.
const QColor axis(70, 70, 70);
const QColor curve(50, 90, 235);
const QColor fill(50, 90, 235, 60);

// Gain over frequency (0..1 each way) on 40 x 24, with the two axes.
QImage Response(double (*gain)(double))
{
    return Draw(40, 24, [gain](QPainter& p) {
        const QRectF area(4, 3, 34, 17);
        QPainterPath path(QPointF(area.left(), area.bottom()));
        // 35 samples, one per unit of the area's width of 34. Gain 0 lands on y = 20 and gain 1 on
        // y = 3, since y grows downwards.
        for (int i = 0; i <= 34; i++) {
            const double f = i / 34.0;
            path.lineTo(area.left() + f * area.width(), area.bottom() - gain(f) * area.height());
        }
        path.lineTo(area.right(), area.bottom());
        path.closeSubpath();
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawPath(path);
        p.setPen(Stroke(curve, 1.5));
        p.setBrush(Qt::NoBrush);
        // The curve is sampled again as an open path, because stroking the filled one would also
        // outline its base and both sides.
        QPainterPath line;
        for (int i = 0; i <= 34; i++) {
            const double f = i / 34.0;
            const QPointF pt(area.left() + f * area.width(), area.bottom() - gain(f) * area.height());
            if (i == 0)
                line.moveTo(pt);
            else
                line.lineTo(pt);
        }
        p.drawPath(line);
        p.setPen(Stroke(axis, 1));
        p.drawLine(QPointF(3, 21), QPointF(39, 21));
        p.drawLine(QPointF(3, 2), QPointF(3, 21));
    });
}

// A smooth step: 0 well below the edge, 1 well above it.
double Edge(double f, double at)
{
    // A logistic curve: exactly 0.5 at the edge, and with the factor 30 about 0.05 at 0.1 below it
    // and 0.95 at 0.1 above it.
    return 1.0 / (1.0 + std::exp(-(f - at) * 30.0));
}

double HighPass(double f)
{
    return Edge(f, 0.55);
}

double LowPass(double f)
{
    return 1.0 - Edge(f, 0.45);
}

double BandPass(double f)
{
    // The product is high only between both edges: about 0.5 at f = 0.3 and f = 0.7, and about
    // 0.995 at f = 0.5.
    return Edge(f, 0.3) * (1.0 - Edge(f, 0.7));
}

const QColor frame(60, 60, 60);
const QColor screenFill(170, 200, 240);
const QColor picture(235, 150, 60);

// A screen outline with a picture drawn in it by paint.
template <typename F> QImage Screen(F paint)
{
    return Draw(16, [&](QPainter& p) {
        p.setPen(Stroke(frame, 1));
        p.setBrush(screenFill);
        p.drawRect(QRectF(1.5, 2.5, 13, 11));
        p.setPen(Qt::NoPen);
        p.setBrush(picture);
        // Pen and brush are already set here, so the callers just draw a rectangle. The inside of
        // the outline spans x 2 to 14 and y 3 to 13, which the stretched picture fills exactly.
        paint(p);
    });
}

QImage OnTop()
{
    return Draw(16, [](QPainter& p) {
        p.setPen(Stroke(frame, 1));
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(QRectF(1.5, 6.5, 9, 8));
        p.setBrush(screenFill);
        p.drawRect(QRectF(5.5, 1.5, 9, 8));
    });
}

QImage Maximize()
{
    return Draw(16, [](QPainter& p) {
        p.setPen(Stroke(frame, 1.5));
        for (QPointF const& c : {QPointF(2, 2), QPointF(14, 2), QPointF(2, 14), QPointF(14, 14)}) {
            // Both arms point inwards from their corner: (14, 2) gets dx = -4 and dy = 4, so its
            // lines end at (10, 2) and (14, 6).
            const qreal dx = c.x() < 8 ? 4 : -4;
            const qreal dy = c.y() < 8 ? 4 : -4;
            p.drawLine(c, c + QPointF(dx, 0));
            p.drawLine(c, c + QPointF(0, dy));
        }
    });
}
}

QList<QPair<QString, QImage>> MediaPictures()
{
    return {
        {QStringLiteral("TimeLine/HP.png"), Response(HighPass)},
        {QStringLiteral("TimeLine/BP.png"), Response(BandPass)},
        {QStringLiteral("TimeLine/LP.png"), Response(LowPass)},
        {QStringLiteral("Icons/OnTop.png"), OnTop()},
        {QStringLiteral("Icons/ImageStretch.png"), Screen([](QPainter& p) { p.drawRect(QRectF(2, 3, 12, 10)); })},
        {QStringLiteral("Icons/ImageAdjust.png"), Screen([](QPainter& p) { p.drawRect(QRectF(4, 3, 8, 10)); })},
        {QStringLiteral("Icons/ImageCenter.png"), Screen([](QPainter& p) { p.drawRect(QRectF(5, 6, 6, 4)); })},
        {QStringLiteral("Icons/Maximize.png"), Maximize()},
    };
}
