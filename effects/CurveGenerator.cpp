#include "CurveGenerator.h"
#include <QtGlobal>
#include <cmath>
#include <cstring>

namespace {
// Angle between two points; kept in double until the end, the waveform then
// runs in float.
inline float AngularStep(float ratio, double factor)
{
    return float(double(ratio) * factor * 2.0 * M_PI / double(CCurveGenerator::nbPoints));
}

// Points a square or triangle is shifted by for a phase. A stored phase
// outside 0..100 is taken modulo the period, which keeps the walk short.
inline int PhaseShift(int phase, int half)
{
    if (phase >= 0 && phase <= 100)
        return 2 * phase;
    const qint64 period = 2 * qint64(half);
    return int(((2 * qint64(phase)) % period + period) % period);
}
}

void CCurveGenerator::Update(int type, int amplitude, int phase, int offset, float& ratio)
{
    if (type != lastType) {
        lastType = type;
        lastRatio = 0.0f;
    }
    // Only a file holds a ratio outside the range (NaN included); it is
    // written back like a raised one.
    if (type >= 0 && type <= 3 && !(ratio >= minRatio && ratio <= maxRatio))
        ratio = ratio > maxRatio ? maxRatio : minRatio;
    const bool adjust = lastRatio != ratio;
    switch (type) {
    case 0:
        Sinus(amplitude, phase, offset, ratio, adjust);
        break;
    case 1:
        Square(amplitude, phase, offset, ratio, adjust);
        break;
    case 2:
        Triangle(amplitude, phase, offset, ratio, adjust);
        break;
    case 3:
        Pulse(amplitude / 2, phase, offset, 100, ratio, false);
        break;
    default:
        Reset();
        break;
    }
    lastRatio = ratio;
}

void CCurveGenerator::ParamToPercent(int& amplitude, int& offset) const
{
    amplitude = int(float(amplitude) * amplitudeFactor);
    offset = int(float(offset) * offsetFactor) - 50;
}

int CCurveGenerator::Output(int v) const
{
    if (v <= 0)
        return outputMin;
    if (v >= 65535)
        return outputMax;
    return outputMin + int(float(v) * scale);
}

int CCurveGenerator::Centre(int offsetPercent) const
{
    return int(float(offsetPercent) * (2.0f * halfRange / 100.0f) + halfRange);
}

void CCurveGenerator::Reset()
{
    if (buffer)
        memset(buffer, outputMin & 0xff, nbPoints * sizeof(int));
}

void CCurveGenerator::Sinus(int amplitude, int phase, int offset, float& ratio, bool adjust)
{
    if (!buffer)
        return;
    ParamToPercent(amplitude, offset);
    const float a = float(amplitude) * 0.02f * halfRange;
    const float x = float(phase) * 0.2f;
    const float centre = float(Centre(offset));
    auto value = [&](int i, float w) { return int(std::sin(float(i) * w + x) * a + centre); };

    float w = AngularStep(ratio, 0.2);
    const int first = value(0, w);
    if (adjust && value(nbPoints - 1, w) != first) {
        // Stretch the period until the last point repeats the first. The
        // step limit only guards against a search that cannot close; the
        // ratio is then kept.
        float r = ratio;
        float rw = w;
        int steps = 0;
        do {
            r += 0.00001f;
            rw = AngularStep(r, 0.2);
        } while (value(nbPoints - 1, rw) != first && ++steps < maxCloseSteps);
        if (steps < maxCloseSteps) {
            ratio = r;
            w = rw;
        }
    }
    for (int i = 0; i < nbPoints; i++)
        buffer[i] = Output(value(i, w));
}

CCurveGenerator::Segments CCurveGenerator::SegmentsOf(int amplitude, int phase, int offset, float& ratio,
                                                       bool adjust) const
{
    ParamToPercent(amplitude, offset);
    Segments seg;
    seg.high = int(float(amplitude) / 100.0f * 131070.0f);
    seg.base = int(float(offset) * (2.0f * halfRange / 100.0f));
    int half = int(200.0f / (0.25f * ratio));
    if (adjust && (half < 1 || 200 % (2 * half) != 0)) {
        // Ends by a half period of 1 at the latest (ratio 401..800).
        do {
            ratio += 1.0f;
            half = int(200.0f / (ratio * 0.25f));
        } while (half >= 1 && 200 % (2 * half) != 0);
    }
    seg.half = qMax(1, half);
    seg.shift = PhaseShift(phase, seg.half);
    return seg;
}

void CCurveGenerator::Square(int amplitude, int phase, int offset, float& ratio, bool adjust)
{
    if (!buffer)
        return;
    const Segments seg = SegmentsOf(amplitude, phase, offset, ratio, adjust);
    for (int i = 0; i < nbPoints; i++) {
        const int j = i + seg.shift;
        buffer[i] = Output(((j / seg.half) % 2 ? seg.high : 0) + seg.base);
    }
}

void CCurveGenerator::Triangle(int amplitude, int phase, int offset, float& ratio, bool adjust)
{
    if (!buffer)
        return;
    const Segments seg = SegmentsOf(amplitude, phase, offset, ratio, adjust);
    // Walked from the start: each segment starts from the truncated end of
    // the one before, so the value at a point depends on the whole way there.
    float slope = float(seg.high) / float(seg.half);
    int start = 0;
    int from = seg.base;
    int turn = seg.half;
    int previous = seg.base;
    for (int j = 0; j < seg.shift + nbPoints; j++) {
        if (j == turn) {
            slope = -slope;
            from = previous;
            start = j;
            turn += seg.half;
        }
        previous = int(float(from) + float(j - start) * slope);
        if (j >= seg.shift)
            buffer[j - seg.shift] = Output(previous);
    }
}

void CCurveGenerator::Pulse(int amplitude, int phase, int offset, int halfLength, float& ratio, bool)
{
    if (!buffer)
        return;
    ParamToPercent(amplitude, offset);
    const float k = float(amplitude) * 0.001f * halfRange;
    const float x = float(phase) * 0.2f;
    const float w = AngularStep(ratio, 0.4);
    const float centre = float(Centre(offset));
    float envelope = 0.0f;
    float step = 0.5f;
    for (int i = 0; i < nbPoints; i++) {
        buffer[i] = Output(int(std::sin(float(i) * w + x) * (k * envelope) + centre));
        const float used = step;
        if (halfLength > 0 && (i + 1) % halfLength == 0)
            step = -step;
        envelope += used;
    }
}
