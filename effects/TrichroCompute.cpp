/*
 * Computes a beam colour effect in two stages: the generator method for the effect's type builds
 * the frames, then StoreFrames is given FillTrichroEffectData, which copies them beam by beam into
 * the colour fixtures. An unknown type returns early and stores nothing.
 */
#include "EffectGenerator.h"
#include "EffectKinds.h"
#include "FrameStore.h"

void CEffectGenerator::ComputeTrichroEffect()
{
    auto* e = static_cast<CTrichroEffect*>(effect);
    // Size, number and palette may come from a file: the computation works
    // on valid copies and the effect keeps what it holds.
    const int count = nbBeams;
    const int size = qMax(1, e->size);
    const QList<CVXColor> palette = FrameStore::Palette(e->colors);
    const int number = qBound(1, e->number, palette.size());
    const int skip = FrameStore::Skip(count, size, 10);
    CTrichroGenerator& gen = trichroGen;
    int n;
    switch (e->trichroType) {
    case trichroRainbow:
        n = gen.Rainbow(count, size, number, skip, e->direction, e->fade, e->comeBack, e->isContinue, palette);
        break;
    case trichroWave:
        n = gen.Wave(count, size, skip, e->direction, e->fade, e->comeBack, e->isContinue, palette);
        break;
    case trichroHalfWave:
        n = gen.HalfWave(count, qMax(1, size / 2), number, skip, e->direction, e->fade, e->comeBack, e->isContinue,
                         palette);
        break;
    case trichroRandom:
        n = gen.Random(count, size, number, e->direction, e->fade, e->comeBack, e->isContinue, palette);
        break;
    case trichroWagons:
        // The length leaves room for two wagons per colour, one the mirror image of the other: 24
        // beams and 3 colours give 4. With few beams the division yields 0, hence the minimum of
        // 1.
        n = gen.Wagons(count, size, qMax(1, count / (number * 2)), number, skip, e->direction, e->fade, e->comeBack,
                       e->isContinue, palette);
        break;
    default:
        return;
    }
    StoreFrames(n, e->stepTime, &CEffectGenerator::FillTrichroEffectData);
}

bool CEffectGenerator::FillTrichroEffectData(int n)
{
    // Reads no more frames, and below no more beams, than the generator holds.
    n = qMin(n, trichroGen.nbFrames);
    if (!AllocateEffectMemory(n))
        return false;
    const int beams = qMin(nbBeams, trichroGen.nbBeams);
    for (int k = 0; k < beams; k++) {
        FrameStore::RawWriter raw(colorFixtures[k]);
        for (int s = 0; s < n; s++)
            raw.Put(s, trichroGen.Frame(s)[k]);
    }
    return true;
}
