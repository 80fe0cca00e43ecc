#pragma once
#include "show/VXColor.h"
#include <QPoint>
#include <algorithm>
#include <cmath>

// The colour a point of the hue wheel stands for, at the given value: the hue
// is the angle from the centre (red to the right, counter-clockwise), the
// saturation the distance as a share of the radius, held at 255 beyond the
// rim. The wheel picture is drawn from the same sums, so it shows what a
// click picks.
inline HSVColor WheelColor(QPoint const& point, QPoint const& centre, int radius, int value)
{
    int hue = int(AngleFromPoint(point, centre) * 180 / M_PI);
    if (hue < 0)
        hue += 360;
    const int saturation = std::min(255, int(Distance(point, centre) * 255.0 / radius));
    return HSVColor(hue, saturation, value);
}
