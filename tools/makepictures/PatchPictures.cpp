// Pictures of the profile editor's colour picker. The hue wheel is computed
// point by point from the sums the wheel applies to a click, so a click picks
// the colour under the pointer.
#include "ui/profile/ColorWheel.h"
#include <QImage>
#include <QList>
#include <QPair>
#include <QString>

namespace {
const int radius = 80;

QImage HueWheel()
{
    QImage image(2 * radius, 2 * radius, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    const QPoint centre(radius, radius);
    for (int y = 0; y < image.height(); y++) {
        for (int x = 0; x < image.width(); x++) {
            const QPoint point(x, y);
            if (Distance(point, centre) > radius)
                continue;
            const RGBColor c = WheelColor(point, centre, radius, 255).toRGB();
            image.setPixelColor(x, y, QColor(c.r, c.g, c.b));
        }
    }
    return image;
}
}

QList<QPair<QString, QImage>> PatchPictures()
{
    return {{QStringLiteral("Patch/ColorPicker/ColorPicker.png"), HueWheel()}};
}
