/*
 * Holds one bound effect, keeps a step record for each of its beams and runs the computation that
 * fits its kind. SetEffect chooses the buffer kind, which decides which record list and master
 * arrays are in use, and must run again after the beams change, because the records and nbBeams
 * are taken from the effect's lists at that time. ComputeEffect then dispatches; steps are sized
 * through AllocateEffectMemory before they are written. For colour effects UpdateEffectIntensity
 * derives the output levels from the raw ones. The Stretch functions stand apart and only resample
 * arrays.
 */
#include "EffectGenerator.h"
#include "CurveEffect.h"
#include "EffectKinds.h"
#include "PanTiltEffect.h"
#include "show/Matrix.h"
#include <cstring>

CEffectGenerator::~CEffectGenerator()
{
    Release(true);
}

void CEffectGenerator::DeleteRecords()
{
    // Only the list of the current buffer kind holds records; emptying all
    // three keeps that true whatever happened before.
    qDeleteAll(effectFixtures);
    // qDeleteAll frees the records but leaves their pointers in the list, so the list must be
    // cleared as well.
    effectFixtures.clear();
    qDeleteAll(colorFixtures);
    colorFixtures.clear();
    qDeleteAll(panTiltFixtures);
    panTiltFixtures.clear();
}

void CEffectGenerator::Release(bool all)
{
    recomputeOnApply = false;
    if (!effect)
        return;
    if (all) {
        // The pan/tilt generator keeps its own pointer to the effect and has to let go of it
        // before the effect is deleted.
        if (panTiltGen.effect == effect)
            panTiltGen.SetEffect(nullptr);
        delete effect;
        effect = nullptr;
    }
    // This tests the kind the buffers were filled under, so SetEffect must release before it
    // assigns a new bufferKind.
    if (bufferKind == bufferCoarseFine) {
        coarse.clear();
        fine.clear();
    } else if (bufferKind == bufferPanTilt) {
        pan.clear();
        panFine.clear();
        tilt.clear();
        tiltFine.clear();
    }
    DeleteRecords();
}

void CEffectGenerator::SetEffect(CEffect* newEffect)
{
    if (!newEffect) {
        if (!effect)
            return;
        Release(false);
    } else {
        // Binding the same effect again only drops the records; deleting it here would leave
        // newEffect dangling.
        Release(newEffect != effect);
        effect = newEffect;
        switch (effect->kind) {
        case effectCurve:
            bufferKind = bufferCoarseFine;
            break;
        case effectPanTilt:
            bufferKind = bufferPanTilt;
            panTiltGen.SetEffect(static_cast<CPanTiltEffect*>(effect));
            break;
        default:
            bufferKind = bufferColor;
            break;
        }
    }
    // The new records have empty arrays. If the old count stayed, AllocateEffectMemory could find
    // it equal to the new one and skip sizing them.
    nbSteps = 0;
    nbBeams = effect->beamFixtures.size();
    BuildRecords();

    switch (effect->kind) {
    case effectMatrixAnim:
    case effectMatrixGif:
    case effectMatrixMedia:
    case effectMatrixText: {
        auto* m = static_cast<CMatrixColorEffect*>(effect);
        nbRows = m->rows;
        nbCols = m->columns;
        break;
    }
    case effectCurve: {
        auto* curve = static_cast<CCurveEffect*>(effect);
        // The bound matrix decides, overriding the flag that was read from the file.
        curve->isMatrix = curve->matrix != nullptr;
        if (curve->matrix) {
            nbRows = curve->matrix->rows;
            nbCols = curve->matrix->columns;
        }
        // Needs nbBeams, so it comes after the count is set above.
        AddCurveEffectFixtures(curve);
        curve->recomputeAll = true;
        break;
    }
    case effectTrichro:
        if (effect->matrix) {
            nbRows = effect->matrix->paintHeight;
            nbCols = effect->matrix->paintWidth;
        }
        break;
    default:
        break;
    }
}

void CEffectGenerator::BuildRecords()
{
    for (int k = 0; k < nbBeams; k++) {
        CFixture* fixture = effect->beamFixtures[k];
        // value() gives 0 where the index list is shorter than the fixture list.
        const int beam = effect->beamIndexes.value(k);
        if (bufferKind == bufferCoarseFine)
            effectFixtures.append(new CEffectFixture(fixture, beam));
        else if (bufferKind == bufferPanTilt)
            panTiltFixtures.append(new CPanTiltEffectFixture(fixture, beam));
        else
            colorFixtures.append(new CColorEffectFixture(fixture, beam));
    }
}

void CEffectGenerator::AddCurveEffectFixtures(CCurveEffect* curve)
{
    if (!curve)
        return;
    // The old results go first, since the loop appends. Afterwards results[c][k] is channel c on
    // beam k: 3 channels over 4 beams make 12 records, apart from those in effectFixtures.
    curve->ReleaseEffectFixtures();
    for (int c = 0; c < curve->channelTypes.size(); c++) {
        QList<CEffectFixture*> list;
        for (int k = 0; k < nbBeams; k++)
            list.append(new CEffectFixture(curve->fixtures.value(k), curve->beamIndexes.value(k)));
        curve->results.append(list);
    }
}

void CEffectGenerator::ComputeEffect()
{
    // The computing flag turns away a call that arrives while a computation is still running.
    if (!effect || computing || nbBeams == 0)
        return;
    computing = true;
    switch (effect->kind) {
    case effectGradient:
        ComputeGradientEffect();
        break;
    case effectTrichro:
        ComputeTrichroEffect();
        break;
    case effectCurve:
        ComputeCurveEffect();
        break;
    case effectPanTilt:
        ComputePanTiltEffect();
        break;
    case effectMatrixAnim:
        ComputeMatrixAnimEffect();
        break;
    case effectMatrixGif:
        ComputeMatrixGifEffect();
        break;
    case effectMatrixMedia:
        ComputeMatrixMediaEffect();
        break;
    case effectMatrixText:
        ComputeMatrixTextEffect();
        break;
    default:
        // A preset effect is applied from its own parameters.
        break;
    }
    computing = false;
}

namespace {
// A level scaled by an intensity factor, in single precision, truncated and
// clamped: a file may hold any intensity and saturation.
inline unsigned char ScaleLevel(unsigned char raw, float factor)
{
    const float v = float(raw) * factor;
    // Catches zero and negative products. Both limits are tested before the cast, because
    // converting a float outside the integer's range is undefined.
    if (!(v > 0.0f))
        return 0;
    return v >= 255.0f ? 255 : (unsigned char)int(v);
}
}

void CEffectGenerator::UpdateEffectIntensity()
{
    if (!effect || !effect->IsColorEffect())
        return;
    auto const* color = static_cast<CColorEffect const*>(effect);
    const int intensity = color->intensity;
    const int saturation = color->saturation;
    // At 100 and 0 both factors are 1, so the bytes can be copied as they are.
    const bool raw = intensity == 100 && saturation == 0;
    const float a = float(intensity) / 100.0f;
    // Saturation scales red, green and blue on top of intensity, while white takes intensity
    // alone. With both at 50, a is 0.5 and b is 0.75, so a raw 200 gives 150 for a colour and 100
    // for white. The 64-bit sum keeps a huge stored saturation from overflowing.
    const float b = float(qint64(saturation) + 100) / 100.0f * a;
    for (CColorEffectFixture* rec : colorFixtures) {
        // Records may hold fewer steps than nbSteps; rawR stands for all eight arrays, which
        // UpdateDataSize resizes together.
        const int n = qMin(nbSteps, rec->rawR.size());
        if (n < 1)
            continue;
        if (raw) {
            memcpy(StepBytes(rec->outR), rec->rawR.constData(), size_t(n));
            memcpy(StepBytes(rec->outG), rec->rawG.constData(), size_t(n));
            memcpy(StepBytes(rec->outB), rec->rawB.constData(), size_t(n));
            memcpy(StepBytes(rec->outW), rec->rawW.constData(), size_t(n));
            continue;
        }
        auto const* rawR = reinterpret_cast<unsigned char const*>(rec->rawR.constData());
        auto const* rawG = reinterpret_cast<unsigned char const*>(rec->rawG.constData());
        auto const* rawB = reinterpret_cast<unsigned char const*>(rec->rawB.constData());
        auto const* rawW = reinterpret_cast<unsigned char const*>(rec->rawW.constData());
        unsigned char* outR = StepBytes(rec->outR);
        unsigned char* outG = StepBytes(rec->outG);
        unsigned char* outB = StepBytes(rec->outB);
        unsigned char* outW = StepBytes(rec->outW);
        for (int s = 0; s < n; s++) {
            outR[s] = ScaleLevel(rawR[s], b);
            outG[s] = ScaleLevel(rawG[s], b);
            outB[s] = ScaleLevel(rawB[s], b);
            outW[s] = ScaleLevel(rawW[s], a);
        }
    }
}

void CEffectGenerator::UpdateDataSize()
{
    if (bufferKind == bufferCoarseFine) {
        ResizeStepArray(coarse, nbSteps);
        ResizeStepArray(fine, nbSteps);
        for (CEffectFixture* rec : effectFixtures)
            rec->UpdateDataSize(nbSteps);
    } else if (bufferKind == bufferPanTilt) {
        for (QByteArray* a : {&pan, &panFine, &tilt, &tiltFine})
            ResizeStepArray(*a, nbSteps);
        for (CPanTiltEffectFixture* rec : panTiltFixtures)
            rec->UpdateDataSize(nbSteps);
    } else {
        for (CColorEffectFixture* rec : colorFixtures)
            rec->UpdateDataSize(nbSteps);
    }
}

bool CEffectGenerator::FitsBudget(qint64 steps) const
{
    // With 100 beams, 167772 steps still fit and 167773 do not. No beams count as one, so the
    // limit holds for the master arrays too.
    return steps >= 1 && steps * qMax(1, nbBeams) <= maxStepEntries;
}

bool CEffectGenerator::AllocateEffectMemory(int n)
{
    if (!FitsBudget(n))
        return false;
    // With an unchanged count the arrays keep their earlier contents, so a fill must write or
    // clear every step itself.
    if (n != nbSteps) {
        nbSteps = n;
        UpdateDataSize();
    }
    return true;
}

CColorEffectFixture* CEffectGenerator::GetPixelFixture(int r, int c) const
{
    if (r < 0 || c < 0 || r >= nbRows || c >= nbCols)
        return nullptr;
    // Records run row by row: row 2, column 3 of a grid 10 wide is record 23. The product is
    // 64-bit because stored sizes may be large.
    const qint64 index = qint64(r) * nbCols + c;
    return index < colorFixtures.size() ? colorFixtures[int(index)] : nullptr;
}

// ---------------------------------------------------------------- resampling

namespace {
// n entries from len source values: a copy when the lengths agree, every
// (len / n)-th value when shrinking, linear between neighbours when growing.
template <class Get, class Put>
void Resample(int len, int n, Get get, Put put)
{
    if (len < 1) {
        for (int i = 0; i < n; i++)
            put(i, 0);
        return;
    }
    if (len == n) {
        for (int i = 0; i < n; i++)
            put(i, get(i));
        return;
    }
    if (len > n) {
        // Six values into three gives a ratio of 2 and picks sources 0, 2 and 4; those between are
        // dropped, not averaged.
        const float ratio = float(len) / float(n);
        for (int i = 0; i < n; i++)
            put(i, get(qMin(len - 1, int(float(i) * ratio))));
        return;
    }
    // Maps the first and last entries onto the first and last sources. Values 0, 100, 200 grown to
    // five entries are read at 0, 0.5, 1, 1.5 and 2, giving 0, 50, 100, 150, 200.
    const float ratio = n > 1 ? float(len - 1) / float(n - 1) : 0.0f;
    for (int i = 0; i < n; i++) {
        const float pos = float(i) * ratio;
        const int i0 = qMin(len - 1, int(pos));
        // The last position has no right neighbour and uses itself.
        const int i1 = qMin(len - 1, i0 + 1);
        const float v0 = float(get(i0));
        put(i, int(v0 + (float(get(i1)) - v0) * (pos - float(i0))));
    }
}

// The cast keeps levels above 127 positive where char is signed. An index past the end reads 0,
// which covers a fine array shorter than its coarse one.
inline int ByteAt(QByteArray const& a, int i)
{
    return i < a.size() ? (unsigned char)a[i] : 0;
}
}

void CEffectGenerator::Stretch(QByteArray const& src, QByteArray& dst, int n)
{
    n = qMax(0, n);
    // Filled apart from dst, so src and dst may be the same array.
    QByteArray out(n, 0);
    unsigned char* d = StepBytes(out);
    Resample(
        src.size(), n, [&](int i) { return ByteAt(src, i); }, [&](int i, int v) { d[i] = (unsigned char)v; });
    dst = out;
}

void CEffectGenerator::Stretch16Bits(QByteArray const& srcCoarse, QByteArray const& srcFine, QByteArray& dstCoarse,
                                     QByteArray& dstFine, int n)
{
    n = qMax(0, n);
    QByteArray outCoarse(n, 0), outFine(n, 0);
    unsigned char* c = StepBytes(outCoarse);
    unsigned char* f = StepBytes(outFine);
    // The pair is joined before interpolating so that carries work: halfway between 1/255 (511)
    // and 2/1 (513) lies 512, split again into 2/0. Each byte on its own would give 1/128.
    Resample(
        srcCoarse.size(), n, [&](int i) { return (ByteAt(srcCoarse, i) << 8) | ByteAt(srcFine, i); },
        [&](int i, int v) {
            c[i] = (unsigned char)(v >> 8);
            f[i] = (unsigned char)v;
        });
    dstCoarse = outCoarse;
    dstFine = outFine;
}
