// Pan/tilt effects: one step per figure point, split into coarse and fine
// pan and tilt bytes and spread over the beams.
#include "EffectGenerator.h"
#include "PanTiltEffect.h"

namespace {
inline unsigned char ClampByte(qint64 v)
{
    return (unsigned char)qBound<qint64>(0, v, 255);
}
}

void CEffectGenerator::ComputePanTiltEffect()
{
    auto* panTilt = static_cast<CPanTiltEffect*>(effect);
    // The figure as held: its stored count may say more than was computed.
    const int n = panTilt->HeldPoints();
    if (n < 1 || !AllocateEffectMemory(n))
        return;
    FillPanTiltShape(panTilt);
    // A stored phase may be anything; beyond 100 the shift would pass a
    // whole figure.
    FillPanTiltBuffers(qBound(0, panTilt->phase, 100), panTilt->offsetX, panTilt->offsetY);
}

void CEffectGenerator::FillPanTiltShape(CPanTiltEffect* panTilt)
{
    if (!panTilt)
        return;
    const int n = panTilt->HeldPoints();
    const int steps = qMin(qMin(nbSteps, pan.size()), qMin(qMin(panFine.size(), tilt.size()), tiltFine.size()));
    if (n < 1)
        return;
    unsigned char* coarseX = StepBytes(pan);
    unsigned char* fineX = StepBytes(panFine);
    unsigned char* coarseY = StepBytes(tilt);
    unsigned char* fineY = StepBytes(tiltFine);
    for (int i = 0; i < steps; i++) {
        // Reverse runs the figure backwards from the start point.
        const int q = panTilt->reverse ? n - 1 - CPanTiltGenerator::Wrap(qint64(n) - 1 - panTilt->start + i, n)
                                       : CPanTiltGenerator::Wrap(qint64(panTilt->start) + i, n);
        const int x = panTilt->pointX[q];
        const int y = panTilt->pointY[q];
        coarseX[i] = (unsigned char)(x >> 8);
        fineX[i] = (unsigned char)x;
        coarseY[i] = (unsigned char)(y >> 8);
        fineY[i] = (unsigned char)y;
    }
}

void CEffectGenerator::FillClassicPanTiltBuffers(int offsetX, int offsetY)
{
    // Without a phase every beam runs the same step.
    FillPhasingPanTiltBuffers(0, offsetX, offsetY);
}

void CEffectGenerator::FillPhasingPanTiltBuffers(int phase, int offsetX, int offsetY)
{
    const int n = qMin(qMin(nbSteps, pan.size()), qMin(qMin(panFine.size(), tilt.size()), tiltFine.size()));
    if (n < 1)
        return;
    const qint64 shift = qint64(qBound(0, phase, 100)) * n / 100;
    const int beams = panTiltFixtures.size();
    // The fan is centred on the figure: beam b at (b - N / 2) offsets, half
    // an offset further for an even number of beams.
    const bool fan = offsetX >= 1 || offsetY >= 1;
    const qint64 panStart = -qint64(beams / 2) * offsetX + (beams % 2 == 0 ? offsetX / 2 : 0);
    const qint64 tiltStart = -qint64(beams / 2) * offsetY + (beams % 2 == 0 ? offsetY / 2 : 0);
    unsigned char const* masterPan = StepBytes(pan);
    unsigned char const* masterPanFine = StepBytes(panFine);
    unsigned char const* masterTilt = StepBytes(tilt);
    unsigned char const* masterTiltFine = StepBytes(tiltFine);
    for (int b = 0; b < beams; b++) {
        CPanTiltEffectFixture* rec = panTiltFixtures[b];
        if (qMin(qMin(rec->pan.size(), rec->panFine.size()), qMin(rec->tilt.size(), rec->tiltFine.size())) < n)
            continue;
        unsigned char* beamPan = StepBytes(rec->pan);
        unsigned char* beamPanFine = StepBytes(rec->panFine);
        unsigned char* beamTilt = StepBytes(rec->tilt);
        unsigned char* beamTiltFine = StepBytes(rec->tiltFine);
        const qint64 panOffset = panStart + qint64(b) * offsetX;
        const qint64 tiltOffset = tiltStart + qint64(b) * offsetY;
        for (int i = 0; i < n; i++) {
            // Beam b follows the figure b x shift steps later.
            const int s = CPanTiltGenerator::Wrap(i - b * shift, n);
            beamPan[i] = fan ? ClampByte(masterPan[s] + panOffset) : masterPan[s];
            beamTilt[i] = fan ? ClampByte(masterTilt[s] + tiltOffset) : masterTilt[s];
            beamPanFine[i] = masterPanFine[s];
            beamTiltFine[i] = masterTiltFine[s];
        }
    }
}

void CEffectGenerator::FillPanTiltBuffers(int phase, int offsetX, int offsetY)
{
    if (phase == 0)
        FillClassicPanTiltBuffers(offsetX, offsetY);
    else
        FillPhasingPanTiltBuffers(phase, offsetX, offsetY);
}
