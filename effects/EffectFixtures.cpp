/*
 * Sizes the step arrays of the per-beam records through one helper, so the arrays of a record
 * share one length and added steps start at 0.
 */
#include "EffectFixtures.h"
#include <cstring>

void ResizeStepArray(QByteArray& steps, int n)
{
    // Taken before the resize, as the zero fill starts there. A negative count empties the array.
    const int old = steps.size();
    steps.resize(qMax(0, n));
    if (n > old)
        memset(steps.data() + old, 0, size_t(n - old));
}

void CColorEffectFixture::UpdateDataSize(int n)
{
    for (QByteArray* a : {&rawR, &rawG, &rawB, &rawW, &outR, &outG, &outB, &outW})
        ResizeStepArray(*a, n);
}

void CPanTiltEffectFixture::UpdateDataSize(int n)
{
    for (QByteArray* a : {&pan, &panFine, &tilt, &tiltFine})
        ResizeStepArray(*a, n);
}

// Building the arrays from pointer and size copies the bytes at once, so the records share no
// data. The source must not be null.
CEffectFixture::CEffectFixture(CEffectFixture const* other)
    : fixture(other->fixture), beam(other->beam),
      coarse(other->coarse.constData(), other->coarse.size()),
      fine(other->fine.constData(), other->fine.size())
{
}

void CEffectFixture::UpdateDataSize(int n)
{
    ResizeStepArray(coarse, n);
    ResizeStepArray(fine, n);
}
