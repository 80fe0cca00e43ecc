#pragma once
#include <QImage>
#include <QPainter>
#include <QPen>

// A transparent w x h picture, painted antialiased by paint(painter).
template <typename F> QImage Draw(int w, int h, F paint)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    paint(p);
    return image;
}

// A round-capped, round-joined line of width w.
inline QPen Stroke(QColor const& c, qreal w)
{
    return QPen(c, w, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
}

// A square one.
template <typename F> QImage Draw(int size, F paint)
{
    return Draw(size, size, paint);
}
