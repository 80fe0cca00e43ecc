#pragma once
#include <QPoint>
#include <QString>

class QColor;

// Four-byte colour: red, green, blue, white; copied by value.
class CVXColor {
public:
    unsigned char r = 0, g = 0, b = 0, w = 0;

    CVXColor() = default;
    CVXColor(unsigned char red, unsigned char green, unsigned char blue, unsigned char white = 0)
        : r(red), g(green), b(blue), w(white) {}
    // Text form "r|g|b|w"; any other number of parts gives black.
    explicit CVXColor(QString const& text);

    QString GetStrColor() const;
    bool operator==(CVXColor const& o) const { return r == o.r && g == o.g && b == o.b && w == o.w; }
    bool operator!=(CVXColor const& o) const { return !(*this == o); }
};

class RGBColor;

// Hue in degrees (0..359), saturation and value 0..255.
class HSVColor {
public:
    int h = 0, s = 0, v = 0;

    HSVColor() = default;
    HSVColor(int hue, int sat, int val) : h(hue), s(sat), v(val) {}
    RGBColor toRGB() const;
    bool operator==(HSVColor const& o) const { return h == o.h && s == o.s && v == o.v; }
};

// Red, green, blue 0..255.
class RGBColor {
public:
    int r = 0, g = 0, b = 0;

    RGBColor() = default;
    RGBColor(int red, int green, int blue) : r(red), g(green), b(blue) {}
    HSVColor toHSV() const;
    bool operator==(RGBColor const& o) const { return r == o.r && g == o.g && b == o.b; }
};

// How a white channel follows red, green and blue.
enum eWChanMode { wChanManual = 0, wChanLinear = 1, wChanUpperHalf = 2, wChanExponential = 3 };

unsigned char GetWValue(unsigned char r, unsigned char g, unsigned char b, eWChanMode mode);
unsigned char GetWValue(QColor const& color, eWChanMode mode);

// Colour-wheel geometry; screen y grows downward.
int Distance(QPoint const& a, QPoint const& b);
double AngleFromPoint(QPoint const& p, QPoint const& centre);
QPoint PtFromAngle(double degrees, double value, int radius, QPoint const& centre);
