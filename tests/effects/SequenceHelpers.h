#pragma once
#include "effects/EffectGenerator.h"
#include "effects/EffectKinds.h"
#include <QList>

// Gives an effect `beams` beams (no fixture behind them: the generator only
// carries the pointers) and binds it.
inline void BindBeams(CEffectGenerator& gen, CEffect* effect, int beams)
{
    for (int b = 0; b < beams; b++) {
        effect->beamIndexes.append(b);
        effect->beamFixtures.append(nullptr);
        effect->beamFlags.append(true);
    }
    gen.SetEffect(effect);
}

// The raw colour of record k at step s.
inline CVXColor RawAt(CEffectGenerator const& gen, int k, int s)
{
    CColorEffectFixture const* rec = gen.colorFixtures[k];
    auto at = [s](QByteArray const& a) { return (unsigned char)a[s]; };
    return CVXColor(at(rec->rawR), at(rec->rawG), at(rec->rawB), at(rec->rawW));
}

// Binds a matrix effect with one record per pixel and computes it.
template <class Effect>
void Compute(CEffectGenerator& gen, Effect* e)
{
    BindBeams(gen, e, e->rows * e->columns);
    gen.ComputeEffect();
}

// The raw colour of pixel (r, c) at step s.
inline CVXColor Pixel(CEffectGenerator const& gen, int r, int c, int s)
{
    return RawAt(gen, r * gen.nbCols + c, s);
}

// A draw of the random source that lands on position q of a range of n.
inline int DrawFor(int q, int n)
{
    return int((2.0 * q + 1.0) / (2.0 * n) * 2147483648.0);
}
