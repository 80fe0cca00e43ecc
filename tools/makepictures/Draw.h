#pragma once
#include <QImage>
#include <QPainter>
#include <QPen>

// A transparent size x size picture, painted antialiased by paint(painter).
template <typename F> QImage Draw(int size, F paint)
{
    QImage image(size, size, QImage::Format_ARGB32);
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
