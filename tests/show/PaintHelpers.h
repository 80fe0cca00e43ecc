#pragma once
#include <QColor>
#include <QImage>

// A white canvas: a pixel nothing drew on reads white.
inline QImage Canvas(int w = 120, int h = 80)
{
    QImage image(w, h, QImage::Format_ARGB32);
    image.fill(Qt::white);
    return image;
}

inline QColor At(QImage const& image, int x, int y)
{
    return QColor(image.pixel(x, y));
}
