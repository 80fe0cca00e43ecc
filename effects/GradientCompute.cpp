/*
 * Turns colour pegs into effect steps. Type 0 spreads the pegs over the beams in a single step;
 * other types give all beams the colour of one peg per step and derive the step times from the peg
 * distances. Memory is allocated before any colour is written, and a refused allocation ends the
 * computation early.
 */
#include "EffectGenerator.h"
#include "EffectKinds.h"
#include "FrameStore.h"
#include <climits>

void CEffectGenerator::ComputeGradientEffect()
{
    auto* e = static_cast<CGradientEffect*>(effect);
    const int pegs = qMin(e->pegColors.size(), e->pegPositions.size());
    if (e->gradientType == 0) {
        if (!AllocateEffectMemory(1))
            return;
        int seg = 0;
        for (int k = 0; k < nbBeams; k++) {
            // Fewer than two pegs: no segment, the one colour or black.
            CVXColor color = pegs == 1 ? e->pegColors[0] : CVXColor();
            if (pegs >= 2) {
                const double x = double(float(k) / float(nbBeams));
                // seg moves forward by at most one per beam and stops at pegs - 2, so seg + 1
                // stays a valid peg.
                if (seg < pegs - 2 && x > e->pegPositions[seg + 1])
                    seg++;
                const double p0 = e->pegPositions[seg];
                const float width = float(e->pegPositions[seg + 1] - p0);
                const float f = width == 0.0f ? 0.0f : float((x - p0) / double(width));
                color = FrameStore::Mix(e->pegColors[seg + 1], e->pegColors[seg], f);
            }
            FrameStore::RawWriter(colorFixtures[k]).Put(0, color);
        }
    } else {
        if (pegs < 1 || !AllocateEffectMemory(pegs))
            return;
        qint64 total = 0;
        for (int i = 0; i < pegs; i++) {
            int t = 40;
            if (i > 0) {
                // Pegs out of order give a negative span: no time.
                const double span = double(e->length) * (e->pegPositions[i] - e->pegPositions[i - 1]);
                // Spans are cut to multiples of 40: 330 becomes 320.
                t = span > 0.0 ? int(qMin(span, double(INT_MAX))) / 40 * 40 : 0;
                total += t;
            }
            if (i < e->stepTimes.size())
                e->stepTimes[i] = t;
            else
                e->stepTimes.append(t);
            for (CColorEffectFixture* rec : colorFixtures)
                FrameStore::RawWriter(rec).Put(i, e->pegColors[i]);
        }
        // The time lost to rounding goes to the last peg. With length 1000 and pegs at 0, 0.5 and
        // 1, both spans become 480, so the last gets 40 more, 520.
        const qint64 rest = qint64(e->length) - total;
        if (rest > 0)
            e->stepTimes[pegs - 1] = int(qMin<qint64>(qint64(e->stepTimes[pegs - 1]) + rest, INT_MAX));
    }
    UpdateEffectIntensity();
}
