/*
 * Computes a matrix animation in two stages: the matrix generator builds the frames of the chosen
 * pattern, then the frames are copied pixel by pixel into the step records of the beams. The frame
 * count returned by the generator links the stages: it sets the number of steps and the effect's
 * length, and a count of 0 or a failed allocation leaves the length at 0.
 */
#include "EffectGenerator.h"
#include "EffectKinds.h"
#include "FrameStore.h"
#include <cmath>

static_assert(FrameStore::maxEntries == CEffectGenerator::maxStepEntries, "one budget for frames and steps");

void CEffectGenerator::ComputeMatrixAnimEffect()
{
    auto* e = static_cast<CMatrixAnimEffect*>(effect);
    // Size, number and palette may come from a file: the computation works
    // on valid copies and the effect keeps what it holds.
    const int count = nbBeams;
    const int size = qMax(1, e->size);
    const QList<CVXColor> palette = FrameStore::Palette(e->colors);
    const int number = qBound(1, e->number, palette.size());
    const int skip = FrameStore::Skip(count, size, 20);
    const int R = nbRows, C = nbCols;
    CMatrixGenerator& gen = matrixGen;
    int n;
    switch (e->animType) {
    case matrixCircle:
        n = gen.Circle(R, C, size, number, skip, e->direction, e->fade, e->comeBack, e->vertical, palette);
        break;
    case matrixSquare:
        n = gen.Square(R, C, size, number, skip, e->direction, e->fade, e->comeBack, e->vertical, palette);
        break;
    case matrixRain: {
        // Drops grow with the lines across the fall: 20 lines and number 8 give 8 drops. Small
        // products would divide to 0, hence the minimum of 1.
        const int drops = int(qMax<qint64>(1, qint64(e->vertical ? C : R) * number / 20));
        n = gen.Rain(R, C, size, drops, skip, e->direction, e->fade, e->comeBack, e->vertical, palette);
        break;
    }
    case matrixButterfly: {
        // Size 2 on a 16 x 32 matrix gives 2 pi / 64, about 0.098. The 64-bit product keeps the
        // doubling from overflowing.
        const float halfAngle = float(size * M_PI) / float(2 * qint64(qMax(R, C)));
        n = gen.Butterfly(R, C, halfAngle, e->direction, e->fade, e->comeBack, e->vertical, palette);
        break;
    }
    case matrixLines:
        n = gen.Lines(R, C, size, number, e->direction, e->fade, e->comeBack, e->vertical, palette);
        break;
    case matrixRainbow:
        n = gen.Rainbow(R, C, size, number, skip, e->direction, e->fade, e->comeBack, e->vertical, palette);
        break;
    case matrixWave:
        n = gen.Wave(R, C, size, number, skip, e->direction, e->fade, e->comeBack, e->vertical, palette);
        break;
    case matrixWave2:
        n = gen.Wave2(R, C, size, number, skip, e->direction, e->fade, e->comeBack, e->vertical, palette);
        break;
    default:
        // An unknown type leaves the effect's steps and length as they were.
        return;
    }
    StoreMatrixFrames(n);
}

void CEffectGenerator::StoreFrames(int n, int stepTime, bool (CEffectGenerator::*fill)(int))
{
    // The fill must succeed before the length is set: 50 frames at a step time of 40 give 2000.
    if (n > 0 && (this->*fill)(n)) {
        effect->length = FrameStore::Length(stepTime, n);
        UpdateEffectIntensity();
    } else {
        effect->length = 0;
    }
}

void CEffectGenerator::StoreMatrixFrames(int n)
{
    StoreFrames(n, static_cast<CMatrixColorEffect*>(effect)->stepTime, &CEffectGenerator::FillMatrixEffectData);
}

bool CEffectGenerator::FillMatrixEffectData(int n)
{
    // Frame(s) does no range check, so n must not pass the frames the generator holds.
    n = qMin(n, matrixGen.nbFrames);
    if (!AllocateEffectMemory(n))
        return false;
    // Rows, columns and beams are stored separately: only pixels inside both
    // the frames and the records are copied.
    const int rows = qMin(nbRows, matrixGen.nbRows);
    const int cols = qMin(nbCols, matrixGen.nbCols);
    for (int r = 0; r < rows; r++) {
        for (int c = 0; c < cols; c++) {
            CColorEffectFixture* rec = GetPixelFixture(r, c);
            if (!rec)
                continue;
            // The writer keeps raw pointers, so it is made after AllocateEffectMemory has sized
            // the arrays.
            FrameStore::RawWriter raw(rec);
            // Frames are laid out with the generator's own column count, which may differ from
            // nbCols: with 8 columns, row 2 and column 3 is pixel 19.
            const int pixel = r * matrixGen.nbCols + c;
            for (int s = 0; s < n; s++)
                raw.Put(s, matrixGen.Frame(s)[pixel]);
        }
    }
    return true;
}
