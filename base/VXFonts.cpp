#include "VXFonts.h"

QFont VXFont(QString const& family, int pixels, int weight, bool italic)
{
    QFont font(family);
    font.setPixelSize(qMax(1, pixels));
    font.setWeight(weight);
    font.setItalic(italic);
    return font;
}

QFont VXApplicationFont()
{
    // Arial's metrics, which the fixed widths were measured with.
    return VXFont(QStringLiteral("Liberation Sans"), 13);
}
