#pragma once
#include <algorithm>

// The level a fraction f of the way through a fade from `from` to `to`:
// from x (1 - f) + to x f in single precision, truncated. The float sum can
// land just below an end (30 to 30 gives 29.999998, so 29): the result is
// held between the two ends, and equal ends give that level. Serves 8-bit
// levels and 16-bit pairs (coarse x 256 + fine) alike.
inline int FadeLevel(int from, int to, float f)
{
    const int v = int(float(from) * (1.0f - f) + float(to) * f);
    return std::clamp(v, std::min(from, to), std::max(from, to));
}
