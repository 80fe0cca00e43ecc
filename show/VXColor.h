#pragma once
#include <QString>

// Four-byte colour: red, green, blue, white; copied by value.
class CVXColor {
public:
    unsigned char r = 0, g = 0, b = 0, w = 0;

    CVXColor() = default;
    CVXColor(unsigned char red, unsigned char green, unsigned char blue, unsigned char white = 0)
        : r(red), g(green), b(blue), w(white) {}
    explicit CVXColor(QString const& text);

    QString GetStrColor() const;
    bool operator==(CVXColor const& o) const { return r == o.r && g == o.g && b == o.b && w == o.w; }
    bool operator!=(CVXColor const& o) const { return !(*this == o); }
};
