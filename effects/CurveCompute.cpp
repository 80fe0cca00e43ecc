// Curve effects: each channel's waveform is cut into coarse and fine step
// bytes, then spread over the beams, alike, fanned out, delayed beam by beam
// or, on a matrix, delayed along a direction of the grid.
#include "CurveEffect.h"
#include "EffectGenerator.h"
#include <cstring>

namespace {
// A source index from a delay that may be negative or past the curve.
inline int Wrap(qint64 x, int n)
{
    return int((x % n + n) % n);
}

inline unsigned char const* Bytes(QByteArray const& a)
{
    return reinterpret_cast<unsigned char const*>(a.constData());
}

// Fans the coarse byte out over N beams: beam b moves by b x d around the
// middle, so the spread runs from the first beam to the last.
struct LevelSpread {
    qint64 first = 0;
    qint64 d = 0;
    LevelSpread(int spread, int beams)
    {
        d = beams >= 2 ? spread / (beams - 1) : 0;
        first = -(beams / 2) * d + (beams % 2 == 0 ? d / 2 : 0);
    }
    unsigned char Level(int level, int b) const { return (unsigned char)qBound<qint64>(0, level + first + b * d, 255); }
};

// Steps the step buffers hold for a fill, 0 when they are not sized for it.
int CurveSteps(CEffectGenerator const& gen, bool fine)
{
    const int n = gen.nbSteps;
    if (n < 1 || gen.coarse.size() < n || (fine && gen.fine.size() < n))
        return 0;
    return n;
}

// Beam b takes step i - b x shift of the step buffers: it follows the curve
// b x shift steps later. Without shift every beam takes the curve as it is.
void FillShifted(CEffectGenerator& gen, qint64 shift, int spread, bool fine)
{
    const int n = CurveSteps(gen, fine);
    if (n == 0)
        return;
    unsigned char const* srcCoarse = Bytes(gen.coarse);
    unsigned char const* srcFine = Bytes(gen.fine);
    const bool spreading = spread >= 1;
    const LevelSpread fan(spreading ? spread : 0, gen.nbBeams);
    for (int b = 0; b < gen.effectFixtures.size(); b++) {
        CEffectFixture* rec = gen.effectFixtures[b];
        if (rec->coarse.size() < n || (fine && rec->fine.size() < n))
            continue;
        unsigned char* dstCoarse = StepBytes(rec->coarse);
        unsigned char* dstFine = fine ? StepBytes(rec->fine) : nullptr;
        const int delay = Wrap(qint64(b) * Wrap(shift, n), n);
        for (int i = 0; i < n; i++) {
            const int src = Wrap(i - delay, n);
            dstCoarse[i] = spreading ? fan.Level(srcCoarse[src], b) : srcCoarse[src];
            if (fine)
                dstFine[i] = srcFine[src];
        }
    }
}

// Pixel (r, c) takes step i + cells(r, c) x shift: a feature of the curve
// travels towards the side the cells count away from.
template <class Cells>
void FillDirection(CEffectGenerator& gen, int shift, bool fine, Cells cells)
{
    const int n = CurveSteps(gen, fine);
    const int records = gen.effectFixtures.size();
    const int rows = gen.nbRows;
    const int cols = gen.nbCols;
    if (n == 0 || cols < 1)
        return;
    const qint64 s = Wrap(shift, n);
    // Rows and columns are stored apart from the beams: stop at the records.
    for (int r = 0; r < rows && qint64(r) * cols < records; r++) {
        for (int c = 0; c < cols; c++) {
            const qint64 beam = qint64(r) * cols + c;
            if (beam >= records)
                break;
            const qint64 delay = Wrap(Wrap(cells(qint64(r), qint64(c), qint64(rows), qint64(cols)), n) * s, n);
            for (int i = 0; i < n; i++)
                gen.SetCurveMatrixLevel(int(beam), i, int((i + delay) % n), fine);
        }
    }
}

void CopySteps(QByteArray& dst, QByteArray const& src)
{
    if (dst.size() != src.size())
        dst.resize(src.size());
    if (!src.isEmpty())
        memcpy(dst.data(), src.constData(), size_t(src.size()));
}
}

void CEffectGenerator::ComputeCurveEffect()
{
    auto* curve = static_cast<CCurveEffect*>(effect);
    if (!curve->recomputeAll) {
        ComputeCurveEffectChannel(curve, curve->curChannel);
        return;
    }
    for (int k = 0; k < curve->activeFlags.size(); k++)
        if (curve->activeFlags[k] || k == curve->curChannel)
            ComputeCurveEffectChannel(curve, k);
    curve->recomputeAll = false;
}

void CEffectGenerator::ComputeCurveEffectChannel(CCurveEffect* curve, int channel)
{
    if (!curve || channel < 0 || channel >= curve->results.size() || channel >= curve->params.size() ||
        channel >= curve->curveBuffers.size())
        return;
    QVector<int>& points = curve->curveBuffers[channel];
    if (points.size() != CCurveEffect::curvePoints)
        points.resize(CCurveEffect::curvePoints);
    curveEffectParam& param = curve->params[channel];
    curveGen.buffer = points.data();
    curveGen.Update(param.type, param.amplitude, param.phase, param.offset, param.ratio);
    curveGen.buffer = nullptr;
    if (!FillCurveSteps(curve, channel))
        return;

    // Only a file holds a phi outside 0..100.
    const int phi = qBound(0, param.phi, 100);
    if (curve->isMatrix)
        FillCurveMatrixBuffers(phi, param.direction, param.fine);
    else if (phi != 0)
        FillCurvePhasingBuffers(phi, param.offset2, param.fine);
    else
        FillCurveClassicBuffers(param.offset2, param.fine);

    QList<CEffectFixture*>& results = curve->results[channel];
    for (int b = 0; b < nbBeams && b < results.size() && b < effectFixtures.size(); b++) {
        CopySteps(results[b]->coarse, effectFixtures[b]->coarse);
        if (param.fine)
            CopySteps(results[b]->fine, effectFixtures[b]->fine);
    }
}

bool CEffectGenerator::FillCurveSteps(CCurveEffect* curve, int channel)
{
    // 200 steps whatever the precision: the show picks its points from them.
    const int n = CCurveEffect::curvePoints;
    if (!curve || channel < 0 || channel >= curve->curveBuffers.size() || channel >= curve->params.size() ||
        curve->curveBuffers[channel].size() < n || !AllocateEffectMemory(n))
        return false;
    if (coarse.size() != n || fine.size() != n)
        UpdateDataSize(); // released without unbinding
    const bool withFine = curve->params[channel].fine;
    int const* points = curve->curveBuffers[channel].constData();
    unsigned char* c = StepBytes(coarse);
    unsigned char* f = StepBytes(fine);
    for (int i = 0; i < n; i++) {
        c[i] = (unsigned char)(points[i] >> 8);
        if (withFine)
            f[i] = (unsigned char)points[i];
    }
    return true;
}

void CEffectGenerator::FillCurveBuffers(int phi, int spread, bool fine)
{
    if (phi == 0)
        FillCurveClassicBuffers(spread, fine);
    else
        FillCurvePhasingBuffers(phi, spread, fine);
}

void CEffectGenerator::FillCurveClassicBuffers(int spread, bool fine)
{
    FillShifted(*this, 0, spread, fine);
}

void CEffectGenerator::FillCurvePhasingBuffers(int phi, int spread, bool fine)
{
    // A percent of the curve; the matrix fill passes its grid shift here,
    // which may pass 100.
    FillShifted(*this, qint64(phi) * nbSteps / 100, spread, fine);
}

void CEffectGenerator::FillCurveMatrixBuffers(int phi, int direction, bool fine)
{
    phi = qBound(0, phi, 100);
    const int shift = int(qint64(qMax(nbRows, nbCols)) * phi / 100);
    switch (direction) {
    case fullDirLeft:
        FillCurveMatrixBufferLeft(shift, fine);
        break;
    case fullDirLeftUp:
        FillCurveMatrixBufferLeftUp(shift, fine);
        break;
    case fullDirUp:
        FillCurveMatrixBufferUp(shift, fine);
        break;
    case fullDirRightUp:
        FillCurveMatrixBufferRightUp(shift, fine);
        break;
    case fullDirRight:
        FillCurveMatrixBufferRight(shift, fine);
        break;
    case fullDirRightDown:
        FillCurveMatrixBufferRightDown(shift, fine);
        break;
    case fullDirDown:
        FillCurveMatrixBufferDown(shift, fine);
        break;
    case fullDirLeftDown:
        FillCurveMatrixBufferLeftDown(shift, fine);
        break;
    default:
        // The centre, and any direction a file may hold: a phase over the
        // beams in index order.
        if (shift != 0)
            FillCurvePhasingBuffers(shift, 0, fine);
        else
            FillCurveClassicBuffers(0, fine);
        break;
    }
}

void CEffectGenerator::FillCurveMatrixBufferLeft(int shift, bool fine)
{
    FillDirection(*this, shift, fine, [](qint64, qint64 c, qint64, qint64) { return c; });
}

void CEffectGenerator::FillCurveMatrixBufferLeftUp(int shift, bool fine)
{
    FillDirection(*this, shift, fine, [](qint64 r, qint64 c, qint64, qint64) { return r + c; });
}

void CEffectGenerator::FillCurveMatrixBufferUp(int shift, bool fine)
{
    FillDirection(*this, shift, fine, [](qint64 r, qint64, qint64, qint64) { return r; });
}

void CEffectGenerator::FillCurveMatrixBufferRightUp(int shift, bool fine)
{
    FillDirection(*this, shift, fine, [](qint64 r, qint64 c, qint64, qint64) { return r - c; });
}

void CEffectGenerator::FillCurveMatrixBufferRight(int shift, bool fine)
{
    FillDirection(*this, shift, fine, [](qint64, qint64 c, qint64, qint64 cols) { return cols - 1 - c; });
}

void CEffectGenerator::FillCurveMatrixBufferRightDown(int shift, bool fine)
{
    FillDirection(*this, shift, fine,
                  [](qint64 r, qint64 c, qint64 rows, qint64 cols) { return (rows - 1 - r) + (cols - 1 - c); });
}

void CEffectGenerator::FillCurveMatrixBufferDown(int shift, bool fine)
{
    FillDirection(*this, shift, fine, [](qint64 r, qint64, qint64 rows, qint64) { return rows - 1 - r; });
}

void CEffectGenerator::FillCurveMatrixBufferLeftDown(int shift, bool fine)
{
    FillDirection(*this, shift, fine, [](qint64 r, qint64 c, qint64, qint64) { return c - r; });
}

void CEffectGenerator::SetCurveMatrixLevel(int beam, int step, int source, bool fine)
{
    if (beam < 0 || beam >= effectFixtures.size() || step < 0 || source < 0 || source >= coarse.size())
        return;
    CEffectFixture* rec = effectFixtures[beam];
    if (step >= rec->coarse.size())
        return;
    StepBytes(rec->coarse)[step] = Bytes(coarse)[source];
    if (fine && step < rec->fine.size() && source < this->fine.size())
        StepBytes(rec->fine)[step] = Bytes(this->fine)[source];
}
