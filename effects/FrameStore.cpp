/*
 * Allocates and mirrors flat frame blocks and does the colour, random and step arithmetic that the
 * generators share.
 */
#include "FrameStore.h"
#include "EffectKinds.h"
#include "EffectRandom.h"
#include "show/FadeLevel.h"
#include <climits>
#include <cstring>

bool FrameStore::Allocate(QVector<CVXColor>& frames, qint64 n, qint64 frameSize)
{
    frames.clear();
    // Dividing the budget avoids a product that could overflow, and keeps the int conversion below
    // within range.
    if (n < 0 || frameSize < 0 || (frameSize > 0 && n > maxEntries / frameSize))
        return false;
    frames.resize(int(n * frameSize));
    return true;
}

void FrameStore::FillComeBack(QVector<CVXColor>& frames, int frameSize, int& curFrame, int nbFrames)
{
    if (frameSize < 1 || qint64(nbFrames) * frameSize > frames.size()) {
        curFrame = qMax(curFrame, nbFrames);
        return;
    }
    CVXColor* data = frames.data();
    for (; curFrame < nbFrames; curFrame++) {
        // With 6 frames of which 3 are built, frames 3, 4 and 5 copy 2, 1 and 0. The middle frame
        // of an odd count can be its own source, which memcpy must not be given.
        const int from = nbFrames - 1 - curFrame;
        if (from != curFrame)
            memcpy(data + qint64(curFrame) * frameSize, data + qint64(from) * frameSize,
                   size_t(frameSize) * sizeof(CVXColor));
    }
}

namespace {
inline unsigned char MixChannel(unsigned char a, unsigned char b, float t)
{
    if (t >= 0.0f && t <= 1.0f)
        return (unsigned char)FadeLevel(b, a, t);
    // A file's gradient pegs can put a weight outside 0..1: the mix goes on
    // past its ends there, held in the byte range, and equal ends stay.
    if (a == b)
        return a;
    const float v = float(b) * (1.0f - t) + float(a) * t;
    // Written as a negation so that a NaN also ends as 0.
    if (!(v > 0.0f))
        return 0;
    return v >= 255.0f ? 255 : (unsigned char)int(v);
}
}

CVXColor FrameStore::Mix(CVXColor const& a, CVXColor const& b, float t)
{
    return CVXColor(MixChannel(a.r, b.r, t), MixChannel(a.g, b.g, t), MixChannel(a.b, b.b, t),
                    MixChannel(a.w, b.w, t));
}

CVXColor FrameStore::Cycle(QList<CVXColor> const& colors, int number, float p, bool fade)
{
    const qint64 k = qint64(p);
    // Needs number of at least 1 and p not negative. With number 3, p = 2.25 fades from colour 2,
    // at weight 0.75, to colour 0.
    const int ci = int(k % number);
    if (!fade)
        return colors[ci];
    return Mix(colors[ci], colors[(ci + 1) % number], 1.0f - (p - float(k)));
}

QList<CVXColor> FrameStore::Palette(QList<CVXColor> const& colors)
{
    QList<CVXColor> palette = colors;
    CompletePalette(palette);
    return palette;
}

int FrameStore::RandomValue(unsigned int range)
{
    // A draw of 2^30 with range 10 gives 5.
    return int(float(EffectRandom::Draw()) * 4.656613e-10f * float(range));
}

int FrameStore::Skip(qint64 count, qint64 size, int factor)
{
    // For 100 beams, size 40 and factor 20, d is 50 and the result 2. Both lower bounds of 1
    // prevent a division by zero and keep the result at least 1.
    const qint64 d = qMax<qint64>(1, count * factor / qMax<qint64>(1, size));
    return int(qMax(d, count) / d);
}

int FrameStore::Length(int stepTime, qint64 n)
{
    return int(qBound<qint64>(INT_MIN, qint64(stepTime) * n, INT_MAX));
}
