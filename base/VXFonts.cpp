/*
 * Builds fonts sized in pixels through one function, and picks from a fixed set of Arial sizes the
 * largest that fits a text into a width.
 */
#include "VXFonts.h"
#include <QFontMetrics>
#include <iterator>

QFont VXFont(QString const& family, int pixels, int weight, bool italic)
{
    QFont font(family);
    font.setPixelSize(qMax(1, pixels));
    font.setWeight(weight);
    font.setItalic(italic);
    return font;
}

QFont const& VXArialToFit(QString const& text, int width, int largest, int smallest)
{
    static const QFont fonts[] = {VXArial(4),  VXArial(5),  VXArial(6),  VXArial(7),  VXArial(8),
                                  VXArial(9),  VXArial(10), VXArial(11), VXArial(12)};
    const int last = int(std::size(fonts)) - 1;
    // fonts[k] is k + 4 pixels high: largest 10 starts at index 6, and 20 is held to 8, the
    // 12-pixel font.
    int k = qBound(0, largest - 4, last);
    const int least = qBound(0, smallest - 4, k);
    while (k > least && QFontMetrics(fonts[k]).horizontalAdvance(text) > width)
        k--;
    return fonts[k];
}

QFont VXApplicationFont()
{
    // Arial's metrics, which the fixed widths were measured with.
    return VXFont(QStringLiteral("Liberation Sans"), 13);
}
