// Pictures of the time line's media: the filter dialog's three response
// curves (High-Pass, Band-Pass, Low-Pass).
#include "Draw.h"
#include <QList>
#include <QPainterPath>
#include <QPair>
#include <QString>
#include <cmath>

namespace {

const QColor axis(70, 70, 70);
const QColor curve(50, 90, 235);
const QColor fill(50, 90, 235, 60);

// Gain over frequency (0..1 each way) on 40 x 24, with the two axes.
QImage Response(double (*gain)(double))
{
    return Draw(40, 24, [gain](QPainter& p) {
        const QRectF area(4, 3, 34, 17);
        QPainterPath path(QPointF(area.left(), area.bottom()));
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
    return Edge(f, 0.3) * (1.0 - Edge(f, 0.7));
}
}

QList<QPair<QString, QImage>> MediaPictures()
{
    return {
        {QStringLiteral("TimeLine/HP.png"), Response(HighPass)},
        {QStringLiteral("TimeLine/BP.png"), Response(BandPass)},
        {QStringLiteral("TimeLine/LP.png"), Response(LowPass)},
    };
}
