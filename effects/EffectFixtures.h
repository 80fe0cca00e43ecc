#pragma once
#include <QByteArray>

class CFixture;

// Resizes a step array; steps beyond the old size start at level 0, so no
// step a fill leaves unwritten reaches the output undefined.
void ResizeStepArray(QByteArray& steps, int n);

// The bytes of a step array for the fills. Take it after the last resize:
// a resize may move the bytes.
inline unsigned char* StepBytes(QByteArray& steps)
{
    return reinterpret_cast<unsigned char*>(steps.data());
}

// Per-beam step records of the effect generator: one byte per step in every
// array. The fixture is never owned.

struct CColorEffectFixture {
    QByteArray rawR, rawG, rawB, rawW; // as the effect computes them
    QByteArray outR, outG, outB, outW; // after intensity and saturation
    CFixture* fixture = nullptr;
    int beam = 0;

    CColorEffectFixture(CFixture* f, int b) : fixture(f), beam(b) {}
    void UpdateDataSize(int n);
};

struct CPanTiltEffectFixture {
    QByteArray pan, panFine, tilt, tiltFine;
    CFixture* fixture = nullptr;
    int beam = 0;

    CPanTiltEffectFixture(CFixture* f, int b) : fixture(f), beam(b) {}
    void UpdateDataSize(int n);
};

struct CEffectFixture {
    CFixture* fixture = nullptr;
    int beam = 0;
    QByteArray coarse, fine;

    CEffectFixture(CFixture* f, int b) : fixture(f), beam(b) {}
    // Same fixture and beam with arrays of its own.
    explicit CEffectFixture(CEffectFixture const* other);
    void UpdateDataSize(int n);
};
