/*
 * Converts colours between text, RGB and HSV, derives a white level from red, green and blue, and
 * maps between points and angles on a colour wheel. The conversions work in floating point and
 * truncate to integers, so a round trip can lose a step. The functions keep no state and can be
 * called in any order.
 */
#include "VXColor.h"
#include <QColor>
#include <QStringList>
#include <algorithm>
#include <cmath>

CVXColor::CVXColor(QString const& text)
{
    const QStringList parts = text.split('|');
    if (parts.size() != 4)
        return;
    // Only the low byte is kept, so 256 becomes 0; a part that is not a number also gives 0.
    r = (unsigned char)(parts[0].toInt() & 0xFF);
    g = (unsigned char)(parts[1].toInt() & 0xFF);
    b = (unsigned char)(parts[2].toInt() & 0xFF);
    w = (unsigned char)(parts[3].toInt() & 0xFF);
}

QString CVXColor::GetStrColor() const
{
    return QString("%1|%2|%3|%4").arg(r).arg(g).arg(b).arg(w);
}

RGBColor HSVColor::toRGB() const
{
    // Double precision; each component truncated, the largest is v exactly.
    const double c = double(s) * v / 255.0;
    // m is the smallest component and c the spread above it. Hue 30, saturation 255, value 200
    // give c = 200, m = 0 and the colour 200, 100, 0.
    const double m = v - c;
    const double hue = h;
    const int lo = int(m);
    if (h <= 60)
        return RGBColor(v, int(m + c * hue / 60.0), lo);
    if (h < 120)
        return RGBColor(int(m - c * (hue / 60.0 - 2.0)), v, lo);
    if (h < 180)
        return RGBColor(lo, v, int(m + c * (hue / 60.0 - 2.0)));
    if (h < 240)
        return RGBColor(lo, int(m - c * (hue / 60.0 - 4.0)), v);
    if (h <= 300)
        return RGBColor(int(m + c * (hue / 60.0 - 4.0)), lo, v);
    return RGBColor(v, lo, int(m - c * (hue - 360.0) / 60.0));
}

HSVColor RGBColor::toHSV() const
{
    const int mx = std::max(r, std::max(g, b));
    const int mn = std::min(r, std::min(g, b));
    const double d = mx - mn;
    HSVColor hsv(0, 0, mx);
    // Greys have no hue; leaving here also avoids dividing by d or, for black, by mx.
    if (d == 0)
        return hsv;
    double h;
    if (r == mx)
        h = (g - b) / d;
    else if (g == mx)
        h = (b - r) / d + 2.0;
    else
        h = (r - g) / d + 4.0;
    h *= 60.0;
    if (h < 0)
        h += 360.0;
    hsv.h = int(h);
    if (hsv.h == 360)
        hsv.h = 0;
    hsv.s = int(d / mx * 255.0);
    return hsv;
}

unsigned char GetWValue(unsigned char r, unsigned char g, unsigned char b, eWChanMode mode)
{
    const int mx = std::max(r, std::max(g, b));
    const int mn = std::min(r, std::min(g, b));
    const int sat = mx != mn ? int(double(mx - mn) / mx * 255.0) : 0;
    // Whiteness 0..1 in single precision.
    const float w = float((255 - sat) * mx) / 65025.0f;
    int level;
    // Whiteness 0.75 gives 191 in linear mode and 127 in upper-half mode. The exponential curve
    // still ends at 0 and 255. Manual mode is computed like linear.
    if (mode == wChanExponential)
        level = int(std::exp(w * 6.0f - 6.0f) * 255.0f);
    else if (mode == wChanUpperHalf)
        level = w < 0.5f ? 0 : int((w - 0.5f) * 255.0f * 2.0f);
    else
        level = int(w * 255.0f);
    return (unsigned char)(level < 0 ? 0 : level > 255 ? 255 : level);
}

unsigned char GetWValue(QColor const& color, eWChanMode mode)
{
    return GetWValue((unsigned char)color.red(), (unsigned char)color.green(), (unsigned char)color.blue(), mode);
}

int Distance(QPoint const& a, QPoint const& b)
{
    const int dx = a.x() - b.x();
    const int dy = a.y() - b.y();
    return int(std::sqrt(double(dx * dx + dy * dy)));
}

double AngleFromPoint(QPoint const& p, QPoint const& centre)
{
    if (p == centre)
        return 0;
    // The y difference is swapped so that angles grow counter-clockwise on screen. The result is
    // in radians from -pi to pi, whereas PtFromAngle takes degrees.
    return std::atan2(double(centre.y() - p.y()), double(p.x() - centre.x()));
}

QPoint PtFromAngle(double degrees, double value, int radius, QPoint const& centre)
{
    const double a = degrees * M_PI / 180.0;
    // Value 255 reaches the full radius: 90 degrees with radius 100 lands 100 pixels above the
    // centre.
    const double d = radius * value / 255.0;
    return QPoint(centre.x() + int(std::cos(a) * d), centre.y() - int(std::sin(a) * d));
}
