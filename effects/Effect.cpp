/*
 * Implements what the effect kinds share: ownership of the matrix, the lists of fixtures and
 * beams, and the choice of behaviour by kind code. Ownership rests on a pair of helpers:
 * AdoptMatrix duplicates a temporary matrix when an effect is copied or takes over another's
 * fixtures, and DropMatrix deletes it when the effect lets go. Copy constructors chain down to
 * CEffect, so the matrix is adopted once, in the base. CopyEffect and IsEffectChannel cast by kind
 * without a runtime check, so the kind given at construction has to match the class.
 */
#include "Effect.h"
#include "CurveEffect.h"
#include "EffectKinds.h"
#include "PanTiltEffect.h"
#include "show/Matrix.h"
#include "show/VXTypes.h"

const CVXColor defaultClrArray[10] = {
    CVXColor(0, 57, 229, 0),    CVXColor(0, 229, 229, 0),   CVXColor(76, 254, 121, 0),
    CVXColor(191, 255, 127, 0), CVXColor(255, 197, 25, 0),  CVXColor(255, 25, 25, 0),
    CVXColor(255, 0, 255, 0),   CVXColor(0, 128, 128, 0),   CVXColor(76, 254, 121, 0),
    CVXColor(76, 121, 254, 0),
};

// ---------------------------------------------------------------- CEffect

CEffect::CEffect(CEffect const* src)
    : id(src->id), phase(src->phase), length(src->length), kind(src->kind), matrix(AdoptMatrix(src->matrix)),
      fixtures(src->fixtures), fixtureFlags(src->fixtureFlags), beamIndexes(src->beamIndexes),
      beamFixtures(src->beamFixtures), beamFlags(src->beamFlags)
{
}

CEffect::~CEffect()
{
    // Calls the helper and not the virtual ReleaseMatrix, since the derived parts are already gone
    // when this runs.
    DropMatrix();
}

CMatrix* CEffect::AdoptMatrix(CMatrix* m)
{
    // Two effects holding the same temporary matrix would each delete it, so the copy gets its
    // own; null and patched matrices pass through unchanged.
    return m && m->temporary ? new CMatrix(m) : m;
}

void CEffect::DropMatrix()
{
    // Only the matrix's own flag decides: a patched matrix is never deleted,
    // whatever an effect-level flag read from a file says.
    if (matrix && matrix->temporary)
        delete matrix;
    // Forgetting the pointer makes a second call harmless, as when ReleaseMatrix is later followed
    // by the destructor.
    matrix = nullptr;
}

QString CEffect::NameOf(int value, std::initializer_list<const char*> names, const char* other)
{
    // With three names, 2 gives the last one, while 3 and -1 give the fallback.
    if (value >= 0 && value < int(names.size()))
        return QString::fromLatin1(names.begin()[value]);
    return QString::fromLatin1(other);
}

QString CEffect::GetDefaultName() const
{
    return QStringLiteral("Effect");
}

void CEffect::ReleaseMatrix()
{
    DropMatrix();
}

bool CEffect::IsEffectChannel(int channelType, unsigned char channelNumber) const
{
    switch (kind) {
    case effectGradient:
    case effectTrichro:
    case effectMatrixAnim:
    case effectMatrixGif:
    case effectMatrixMedia:
    case effectMatrixText:
        // Colour kinds decide by type alone, as pan/tilt does below; the channel number matters
        // only for a curve.
        return channelType >= vxChannelRed && channelType <= vxChannelWhite;
    case effectPanTilt:
        return channelType == vxChannelPan || channelType == vxChannelTilt;
    case effectCurve: {
        auto const* curve = static_cast<CCurveEffect const*>(this);
        // Several channels may share a type, so the search goes on after each hit until the number
        // matches too. The first full match decides, and an inactive channel counts as not driven.
        for (int i = curve->channelTypes.indexOf(channelType); i >= 0;
             i = curve->channelTypes.indexOf(channelType, i + 1))
            if (curve->channelNumbers.value(i) == channelNumber)
                return curve->activeFlags.value(i) != 0;
        return false;
    }
    default:
        return false;
    }
}

void CEffect::ReleaseFixtures()
{
    fixtures.clear();
    fixtureFlags.clear();
    beamIndexes.clear();
    beamFixtures.clear();
    beamFlags.clear();
}

void CEffect::CopyFixtures(CEffect* other)
{
    // Has to come before the release, which would otherwise empty the very lists about to be
    // copied.
    if (other == this)
        return;
    ReleaseFixtures();
    ReleaseMatrix();
    // A null source therefore leaves the effect with no fixtures, beams or matrix.
    if (!other)
        return;
    matrix = AdoptMatrix(other->matrix);
    // The matrix was assigned directly and not through SetMatrix, so the flag that mirrors its
    // ownership is brought up to date here.
    if (IsMatrixEffect())
        static_cast<CMatrixColorEffect*>(this)->tempMatrix = matrix && matrix->temporary;
    fixtures = other->fixtures;
    fixtureFlags = other->fixtureFlags;
    beamIndexes = other->beamIndexes;
    beamFixtures = other->beamFixtures;
    beamFlags = other->beamFlags;
}

// Removes the first entry of the fixture but every one of its beams. The result tells only whether
// the fixture itself was listed, even if beams were removed.
bool CEffect::RemoveFixture(CFixture* fixture)
{
    const int i = fixtures.indexOf(fixture);
    if (i >= 0) {
        fixtures.removeAt(i);
        if (i < fixtureFlags.size())
            fixtureFlags.removeAt(i);
    }
    // After a removal the next beam sits at the same index, so the search resumes at b and not b +
    // 1. With beams A, B, B, C, removing B hits index 1 twice.
    for (int b = beamFixtures.indexOf(fixture); b >= 0; b = beamFixtures.indexOf(fixture, b)) {
        beamFixtures.removeAt(b);
        if (b < beamIndexes.size())
            beamIndexes.removeAt(b);
        if (b < beamFlags.size())
            beamFlags.removeAt(b);
    }
    return i >= 0;
}

// True as soon as one fixture of the list is found; an empty list gives false.
bool CEffect::Contains(QList<CFixture*>& list) const
{
    for (CFixture* fixture : list)
        if (fixtures.contains(fixture))
            return true;
    return false;
}

// ---------------------------------------------------------------- colour effects

CColorEffect::CColorEffect(CColorEffect const* src)
    : CEffect(src), intensity(src->intensity), saturation(src->saturation)
{
}

CMatrixColorEffect::CMatrixColorEffect(eEffect effectKind, CMatrix* m, int frameTime)
    : CColorEffect(effectKind), stepTime(frameTime)
{
    // A temporary matrix is taken over, not copied, so the caller must not delete it afterwards.
    SetMatrix(m);
}

CMatrixColorEffect::CMatrixColorEffect(CMatrixColorEffect const* src)
    : CColorEffect(src), rows(src->rows), columns(src->columns), stepTime(src->stepTime),
      applyToSelection(src->applyToSelection), tempMatrix(src->tempMatrix)
{
}

void CMatrixColorEffect::ReleaseMatrix()
{
    // The grid size stays as it was; only the matrix and its flag are reset.
    DropMatrix();
    tempMatrix = false;
}

void CMatrixColorEffect::SetMatrix(CMatrix* m)
{
    // A selection matrix bound before would otherwise be lost.
    if (m != matrix)
        DropMatrix();
    // Passing the matrix already bound skips the deletion above, which would leave this pointer
    // dangling, and simply reads its grid size again.
    matrix = m;
    tempMatrix = m && m->temporary;
    if (m) {
        rows = m->paintHeight;
        columns = m->paintWidth;
    }
}

// ---------------------------------------------------------------- copies

CEffect* CopyEffect(CEffect const* effect)
{
    if (!effect)
        return nullptr;
    // The base copy constructor is protected and copies only the common part, so the concrete
    // class has to be named here. A new kind needs its own case, or its copies come back null. The
    // caller owns the returned effect.
    switch (effect->kind) {
    case effectGradient:
        return new CGradientEffect(static_cast<CGradientEffect const*>(effect));
    case effectTrichro:
        return new CTrichroEffect(static_cast<CTrichroEffect const*>(effect));
    case effectCurve:
        return new CCurveEffect(static_cast<CCurveEffect const*>(effect));
    case effectPanTilt:
        return new CPanTiltEffect(static_cast<CPanTiltEffect const*>(effect));
    case effectPreset:
        return new CPresetEffect(static_cast<CPresetEffect const*>(effect));
    case effectMatrixAnim:
        return new CMatrixAnimEffect(static_cast<CMatrixAnimEffect const*>(effect));
    case effectMatrixGif:
        return new CMatrixGifEffect(static_cast<CMatrixGifEffect const*>(effect));
    case effectMatrixMedia:
        return new CMatrixMediaEffect(static_cast<CMatrixMediaEffect const*>(effect));
    case effectMatrixText:
        return new CMatrixTextEffect(static_cast<CMatrixTextEffect const*>(effect));
    default:
        return nullptr;
    }
}
