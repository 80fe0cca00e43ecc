// Effects applied to scenes: the fixtures an effect is made for, and the
// conversion of the generator's per-beam step records into scene steps.
#include "Fixture.h"
#include "FixtureProfile.h"
#include "Group.h"
#include "Matrix.h"
#include "Scene.h"
#include "Show.h"
#include "Step.h"
#include "effects/CurveEffect.h"
#include "effects/EffectKinds.h"
#include "effects/PanTiltEffect.h"
#include <QHash>
#include <QSet>
#include <algorithm>
#include <vector>

namespace {
// Level k of a step array, 0 past its end.
inline unsigned char At(QByteArray const& steps, int k)
{
    // The cast matters because QByteArray holds plain char, which may be signed: a stored 200
    // would otherwise read as -56. An array shorter than the step count reads as zero for the
    // steps it lacks.
    return k >= 0 && k < steps.size() ? (unsigned char)steps[k] : 0;
}

// A range test on the enumerators, so it depends on their order: whatever is declared from
// vxChannelRed to vxChannelWhite counts as a colour.
inline bool IsColorKind(int kind)
{
    return kind >= vxChannelRed && kind <= vxChannelWhite;
}

// The new steps of one conversion, inserted at index, index + 1, ... Every
// step made from one effect holds the same records in the same order, so a
// fixture's record is found by its position in the first one.
class StepMaker {
public:
    // The position is clamped to 0..size, so a stale or negative index still gives a valid
    // insertion point. The downcast is made after IsEffect() has confirmed the kind of scene.
    StepMaker(CScene* stepScene, CEffect* stepEffect, int at)
        : scene(stepScene), effect(stepEffect), index(qBound(0, at, stepScene->steps.size())),
          effectScene(stepScene->IsEffect() ? static_cast<CEffectScene*>(stepScene) : nullptr)
    {
    }

    // Returns a step that is already in the scene's list, ready for the caller to fill. The
    // fixture positions are collected on the first call and reused for the steps that follow.
    CStep* Make(int fade, int wait)
    {
        auto* step = new CStep(scene, fade, wait, effect);
        if (made == 0) {
            recordSlots.reserve(step->fixtureLevels.size());
            for (int i = 0; i < step->fixtureLevels.size(); i++)
                recordSlots.insert(step->fixtureLevels[i]->fixture, i);
        }
        // Adding the count so far keeps the steps in playing order: with index 4, the third step
        // goes in at 6, and steps that stood at 4 or later move behind it.
        scene->steps.insert(index + made, step);
        made++;
        return step;
    }

    // Gives null for a fixture that had no record in the first step, so callers must test the
    // result before writing.
    CFixtureLevels* Record(CStep* step, CFixture* fixture) const
    {
        auto it = recordSlots.constFind(fixture);
        return it == recordSlots.constEnd() ? nullptr : step->fixtureLevels.value(*it);
    }

    // The effect scene whose played channels are registered: only while the
    // first new step is filled.
    CEffectScene* Registering() const { return made == 1 ? effectScene : nullptr; }

private:
    CScene* scene;
    CEffect* effect;
    int index;
    // Null for an ordinary scene, which makes Registering() return null throughout and switches
    // channel registration off.
    CEffectScene* effectScene;
    // Both the insertion offset and the marker for the first step; Make raises it before
    // returning, so Registering() is meant to be asked after Make.
    int made = 0;
    QHash<CFixture*, int> recordSlots;
};

// Colour levels of step k of the generator's colour records into a step.
// perBeam: each record's beam is one colour group (or dimmer) of its
// fixture; otherwise every selected group of the fixture takes the colour.
void WriteColorStep(StepMaker const& maker, QList<CColorEffectFixture*> const& records, CStep* step, int k,
                    bool perBeam)
{
    // Null from the second step on, so the played channels are registered once per conversion
    // while levels are written for every step.
    CEffectScene* reg = maker.Registering();
    for (CColorEffectFixture const* r : records) {
        CFixture* fixture = r->fixture;
        CFixtureProfile* profile = fixture ? fixture->profile : nullptr;
        CFixtureLevels* rec = profile ? maker.Record(step, fixture) : nullptr;
        if (!rec)
            continue;
        // The records are parallel arrays indexed by step; At supplies 0 where one of them is too
        // short.
        const unsigned char red = At(r->outR, k), green = At(r->outG, k), blue = At(r->outB, k),
                            white = At(r->outW, k);
        // A fixture with a dimmer but no colour shows the colour as brightness, the mean of red,
        // green and blue: 255, 128, 0 gives 383 / 3 = 127. The sum is done in int, so it cannot
        // overflow a byte, and white is left out.
        if (!profile->hasColor && profile->hasDimmer) {
            const auto level = (unsigned char)((red + green + blue) / 3);
            if (!perBeam) {
                fixture->SetStepDimmerLevels(rec, level);
                if (reg)
                    reg->AddDimmerPlayChannels(fixture);
            } else if (fixture->SetStepDimmerLevel(rec, r->beam, level) && reg) {
                // Reached when the setter reports success, so a beam it turned down is not
                // registered as played.
                reg->AddDimmerPlayChannel(fixture, r->beam);
            }
            continue;
        }
        if (!perBeam) {
            fixture->SetStepColorLevels(rec, red, green, blue, white, false, true);
            // A profile with neither colour nor dimmer also gets this far, hence the second look
            // at hasColor before colour channels are registered.
            if (reg && profile->hasColor)
                reg->AddColorPlayChannels(fixture);
        } else if (fixture->SetStepColorLevel(rec, r->beam, red, green, blue, white) && reg) {
            reg->AddColorPlayChannel(fixture, r->beam);
        }
    }
}

// Sequence and matrix kinds: one step per computed step, each of one step time.
void AddColorSequence(CEffectGenerator& gen, CEffect* effect, int stepTime, CScene* scene, int index)
{
    StepMaker maker(scene, effect, index);
    // Make runs as an argument, before the body of WriteColorStep, so the first step is already
    // counted when the body asks for Registering().
    for (int k = 0; k < gen.nbSteps; k++)
        WriteColorStep(maker, gen.colorFixtures, maker.Make(stepTime, 0), k, true);
}

// Layout entries by index; indices from a matrix's cells may fall outside.
template <class T> void SetEntry(QList<T>& list, qint64 k, T const& value)
{
    // The index is compared as 64 bits and narrowed after the check, so a large value cannot wrap
    // round into a valid position.
    if (k >= 0 && k < list.size())
        list[int(k)] = value;
}
}

// ---------------------------------------------------------------- selection

bool CShow::CanApplyEffect(CEffect* effect, CFixtureProfile* profile, bool inMatrix, bool colourOnly,
                           bool anyCurve)
{
    if (!effect || !profile)
        return false;
    // The answer depends on the kind of effect: colour kinds ask for colour or a dimmer, curves
    // and presets look for a matching channel, and an unlisted kind is refused.
    switch (effect->kind) {
    case effectMatrixAnim:
    case effectMatrixGif:
    case effectMatrixMedia:
    case effectMatrixText:
        // The matrix kinds have one extra condition, being on a matrix; once it holds they share
        // the colour test of the gradient below.
        if (!inMatrix)
            return false;
        [[fallthrough]];
    case effectGradient:
    case effectTrichro:
        // A fixture with just a dimmer is accepted because WriteColorStep can turn colour into
        // brightness; colourOnly rules that out.
        return profile->hasColor || (profile->hasDimmer && !colourOnly);
    case effectCurve: {
        // With anyCurve the channel types are not compared at all, so a profile without a current
        // mode is accepted too.
        if (anyCurve)
            return true;
        auto* curve = static_cast<CCurveEffect*>(effect);
        CVXMode* mode = profile->GetCurMode();
        if (!mode)
            return false;
        // One active curve with a matching channel in the current mode is enough. The two lists
        // are read in parallel, so the loop stops at the shorter.
        for (int c = 0; c < curve->channelTypes.size() && c < curve->activeFlags.size(); c++) {
            if (!curve->activeFlags[c])
                continue;
            for (CVXChannel const* channel : mode->channels)
                if (channel && channel->type == curve->channelTypes[c])
                    return true;
        }
        return false;
    }
    case effectPanTilt:
        return profile->hasPanTilt;
    case effectPreset: {
        auto* preset = static_cast<CPresetEffect*>(effect);
        // A channel without presets matches by its type alone; the second loop then asks
        // ChannelPreset about each channel. AddPresetEffect writes levels along the same two
        // routes.
        for (CVXChannel const* channel : profile->otherChannels)
            if (channel->presets.isEmpty() && preset->channelTypes.contains(channel->type))
                return true;
        for (CVXChannel const* channel : profile->otherChannels)
            if (preset->ChannelPreset(channel))
                return true;
        return false;
    }
    default:
        return false;
    }
}

// Rebuilds the effect's fixture and beam lists from the current selection. Off a matrix the lists
// hold just the chosen fixtures; on a matrix they have one entry per cell or beam position, with a
// false flag where nothing is selected, so the position in the list carries the layout. curGroup
// must be set when this is called with an effect.
void CShow::UpdateSelectedEffectFixtures(CEffect* effect, bool colourOnly, bool anyCurve)
{
    if (!effect)
        return;
    effect->ReleaseFixtures();
    QList<CFixture*> const& selection = curGroup->selectedFixtures;
    const bool matricesSelected = !curGroup->selectedMatrices.isEmpty();
    CMatrix* m = effect->matrix;

    // fixtures and fixtureFlags are parallel lists; adding to both here keeps their indices in
    // step.
    auto fixtureEntry = [&](CFixture* fixture, bool flag) {
        effect->fixtures.append(fixture);
        effect->fixtureFlags.append(flag);
    };
    // The three beam lists share one index as well, and their common length becomes the
    // generator's beam count at the end.
    auto beamEntry = [&](int beam, CFixture* fixture, bool flag) {
        effect->beamIndexes.append(beam);
        effect->beamFixtures.append(fixture);
        effect->beamFlags.append(flag);
    };
    // One beam entry per fixture, with beam 0, whatever beams are selected: the effects laid out
    // this way treat a fixture as a whole.
    auto layoutA = [&] {
        for (CFixture* f : selection)
            if (CanApplyEffect(effect, f->profile, false, colourOnly, anyCurve)) {
                fixtureEntry(f, true);
                beamEntry(0, f, true);
            }
    };
    // One beam entry per selected beam: a four-beam fixture with beams 1 and 3 selected gives one
    // fixture entry and two beam entries. value() reads a missing selection flag as false.
    auto layoutB = [&] {
        for (CFixture* f : selection) {
            if (!CanApplyEffect(effect, f->profile, false, colourOnly, false))
                continue;
            fixtureEntry(f, true);
            const int beams = f->profile->GetNbBeams();
            for (int b = 0; b < beams; b++)
                if (f->selectedBeams.value(b))
                    beamEntry(b, f, true);
        }
    };
    // The product is taken in 64 bits so that large dimensions cannot overflow int, then held
    // between 0 and 16777216 to bound the number of entries created.
    auto cellCount = [](CMatrix* matrix) { return int(qBound<qint64>(0, qint64(matrix->columns) * matrix->rows, 1 << 24)); };
    auto cellLayout = [&](CMatrix* matrix) {
        const int n = cellCount(matrix);
        // Every cell gets a blank entry first, because the fixtures are then written by cell index
        // and not in list order. Cells without a fixture keep the null pointer and false flag.
        for (int k = 0; k < n; k++) {
            fixtureEntry(nullptr, false);
            beamEntry(0, nullptr, false);
        }
        for (int i = 0; i < matrix->fixtures.size(); i++) {
            CFixture* f = matrix->fixtures[i];
            const int k = matrix->GetFixtIndex(i);
            // On a cell layout a fixture counts as selected as soon as one of its beams is.
            const bool any = f->selectedBeams.contains(true);
            SetEntry(effect->fixtures, k, f);
            SetEntry(effect->fixtureFlags, k, any);
            SetEntry(effect->beamFixtures, k, f);
            SetEntry(effect->beamFlags, k, any);
        }
    };
    auto beamLayout = [&](CMatrix* matrix) {
        const int cells = cellCount(matrix);
        for (int k = 0; k < cells; k++)
            fixtureEntry(nullptr, false);
        // The beam lists follow the painted size and the fixture lists follow the cells, so the
        // two can differ in length when a fixture has several beams.
        const int beams = int(qBound<qint64>(0, qint64(matrix->paintWidth) * matrix->paintHeight, 1 << 24));
        for (int k = 0; k < beams; k++)
            beamEntry(-1, nullptr, false);
        CFixtureProfile* profile = matrix->profile;
        // The grids have been filled with blanks by now, so a matrix without a profile leaves
        // entries that are all unselected.
        if (!profile)
            return;
        const bool dimmerMode = !profile->hasColor && profile->hasDimmer;
        // One lead channel stands for each beam: red for a colour profile, the dimmer otherwise.
        // The test for dimmerMode is the same one WriteColorStep uses, so both agree on what a
        // beam number means.
        QList<CVXChannel*> const& leads = dimmerMode ? profile->dimmerChannels : profile->redChannels;
        for (int i = 0; i < matrix->fixtures.size(); i++) {
            CFixture* f = matrix->fixtures[i];
            const bool any = f->selectedBeams.contains(true);
            const int k = matrix->GetFixtIndex(i);
            SetEntry(effect->fixtures, k, f);
            SetEntry(effect->fixtureFlags, k, any);
            for (int j = 0; j < leads.size(); j++) {
                CVXChannel* channel = leads[j];
                // j is the beam's number inside its fixture and b its place in the painted grid;
                // the entry at b records j so that the generated colour finds its way back to the
                // right beam.
                const int b = matrix->GetBeamIndex(i, channel);
                SetEntry(effect->beamIndexes, b, j);
                SetEntry(effect->beamFixtures, b, f);
                // The fixture must have a selected beam and this lead channel must belong to the
                // selection; other beams stay in the layout but unflagged.
                SetEntry(effect->beamFlags, b, any && CFixtureProfile::IsSelected(channel, f->selectedBeams));
            }
        }
    };
    // The matrix layout is used when the effect has a matrix with a profile, a matrix is selected,
    // and no selected fixture lies outside a matrix. One loose fixture sends the whole selection
    // to the plain layout.
    auto onMatrix = [&] {
        if (!m || !matricesSelected || !m->profile)
            return false;
        for (CFixture* f : selection)
            if (f->matrixId < 0)
                return false;
        return true;
    };

    switch (effect->kind) {
    case effectMatrixAnim:
    case effectMatrixGif:
    case effectMatrixMedia:
    case effectMatrixText: {
        // Leaving here adds no entries, so the lists stay as ReleaseFixtures left them.
        if (!m || !CanApplyEffect(effect, m->profile, true, colourOnly, anyCurve))
            break;
        auto* matrixEffect = static_cast<CMatrixColorEffect*>(effect);
        // The layout is then built on the matrix returned for the selection, which the effect
        // takes over if it is a temporary one. SetMatrix comes before beamLayout.
        if (matrixEffect->applyToSelection) {
            m = m->GetSelectedMatrix();
            if (m->temporary)
                matrixEffect->SetMatrix(m);
        }
        beamLayout(m);
        break;
    }
    case effectGradient:
    case effectCurve:
    case effectPreset:
        if (onMatrix()) {
            if (CanApplyEffect(effect, m->profile, true, colourOnly, anyCurve))
                cellLayout(m);
        } else {
            // m still holds the earlier pointer but is not read after this; layoutA works from the
            // selection alone.
            effect->ReleaseMatrix();
            layoutA();
        }
        break;
    default:
        if (onMatrix()) {
            if (CanApplyEffect(effect, m->profile, true, colourOnly, anyCurve))
                beamLayout(m);
        } else {
            effect->ReleaseMatrix();
            layoutB();
        }
        break;
    }
    // Counts the blank positions too, since they are part of the layout.
    effectGenerator.nbBeams = effect->beamFixtures.size();
}

// The reverse of UpdateSelectedEffectFixtures: it rebuilds the global group's selection from the
// effect's flagged beam entries.
void CShow::SelectEffectFixtures(CEffect* effect)
{
    if (!effect || !globalGroup)
        return;
    globalGroup->selectedFixtures.clear();
    globalGroup->selectedMatrices.clear();
    // Old beam selections are wiped on every fixture of the group, because the loop below can only
    // switch beams on.
    for (CFixture* fixture : globalGroup->fixtures)
        std::fill(fixture->selectedBeams.begin(), fixture->selectedBeams.end(), false);
    QSet<CFixture*> selected;
    // The lists are meant to run in parallel; taking the shortest keeps each index valid in all
    // three.
    const int n = std::min({effect->beamFlags.size(), effect->beamFixtures.size(), effect->beamIndexes.size()});
    for (int k = 0; k < n; k++) {
        CFixture* fixture = effect->beamFixtures[k];
        if (!effect->beamFlags[k] || !fixture)
            continue;
        const int beam = effect->beamIndexes[k];
        // A beam number the fixture does not have is ignored, yet the fixture itself is still
        // selected below.
        if (beam >= 0 && beam < fixture->selectedBeams.size())
            fixture->selectedBeams[beam] = true;
        // A fixture appears once per beam in the effect but once in the selection, in order of
        // first appearance. The set spares a search through the list for each beam.
        if (selected.contains(fixture))
            continue;
        selected.insert(fixture);
        globalGroup->selectedFixtures.append(fixture);
        if (fixture->matrixId >= 0) {
            CMatrix* matrix = globalGroup->GetMatrixFromID(fixture->matrixId);
            if (matrix && !globalGroup->selectedMatrices.contains(matrix))
                globalGroup->selectedMatrices.append(matrix);
        }
    }
}

// ---------------------------------------------------------------- conversion

void CShow::BuildEffectAndAddToScene(CEffect* effect, CScene* scene, int index)
{
    if (!effect)
        return;
    // The order is fixed: the generator needs its effect before it can compute, and
    // AddEffectToScene reads the computed records from the generator.
    effectGenerator.SetEffect(effect);
    effectGenerator.ComputeEffect();
    AddEffectToScene(scene, index);
}

// Needs a generator that has already computed its effect. The scene receives a copy, its new
// steps, and for an effect scene the stored static levels on top.
void CShow::AddEffectToScene(CScene* scene, int index)
{
    CEffect* edited = effectGenerator.effect;
    // With no flagged fixture the scene is left untouched, including its list of played channels.
    if (!scene || !edited || !edited->fixtureFlags.contains(true))
        return;
    // The steps and the scene refer to this copy, so they do not depend on the edited effect,
    // which the generator gives up in ApplyEffect.
    CEffect* copy = CopyEffect(edited);
    if (!copy)
        return;
    CEffectScene* effectScene = scene->IsEffect() ? static_cast<CEffectScene*>(scene) : nullptr;
    // Cleared before the conversion because the functions below register the channels afresh while
    // they fill their first step.
    if (effectScene)
        effectScene->playChannels.clear();
    switch (copy->kind) {
    case effectGradient:
        AddGradientEffect(static_cast<CGradientEffect*>(copy), scene, index);
        break;
    case effectTrichro:
        AddTrichroEffect(static_cast<CTrichroEffect*>(copy), scene, index);
        break;
    case effectCurve:
        AddCurveEffect(static_cast<CCurveEffect*>(copy), scene, index);
        break;
    case effectPanTilt:
        AddPanTiltEffect(static_cast<CPanTiltEffect*>(copy), scene, index);
        break;
    case effectPreset:
        AddPresetEffect(static_cast<CPresetEffect*>(copy), scene, index);
        break;
    case effectMatrixAnim:
    case effectMatrixGif:
    case effectMatrixMedia:
    case effectMatrixText:
        AddMatrixColorEffect(static_cast<CMatrixColorEffect*>(copy), scene, index);
        break;
    default:
        break;
    }
    scene->effects.append(copy);
    // Runs after the steps exist, since the static levels are written into each of them.
    if (effectScene)
        AddStaticEffectLevels(effectScene, copy);
    scene->UpdateLen();
}

void CShow::AddGradientEffect(CGradientEffect* effect, CScene* scene, int index)
{
    StepMaker maker(scene, effect, index);
    // Type 0 does not move: it becomes a single step with no fade that waits for the whole length
    // of the effect.
    if (effect->gradientType == 0) {
        if (effectGenerator.nbSteps >= 1)
            WriteColorStep(maker, effectGenerator.colorFixtures, maker.Make(0, effect->length), 0, false);
        return;
    }
    // Each step brings its own fade time; value() gives 0 if the list of times is shorter than the
    // number of steps.
    for (int k = 0; k < effectGenerator.nbSteps; k++)
        WriteColorStep(maker, effectGenerator.colorFixtures, maker.Make(effect->stepTimes.value(k), 0), k, false);
}

void CShow::AddTrichroEffect(CTrichroEffect* effect, CScene* scene, int index)
{
    AddColorSequence(effectGenerator, effect, effect->stepTime, scene, index);
}

void CShow::AddMatrixColorEffect(CMatrixColorEffect* effect, CScene* scene, int index)
{
    AddColorSequence(effectGenerator, effect, effect->stepTime, scene, index);
}

void CShow::AddPanTiltEffect(CPanTiltEffect* effect, CScene* scene, int index)
{
    StepMaker maker(scene, effect, index);
    for (int k = 0; k < effectGenerator.nbSteps; k++) {
        CStep* step = maker.Make(effect->fade, 0);
        CEffectScene* reg = maker.Registering();
        for (CPanTiltEffectFixture const* r : effectGenerator.panTiltFixtures) {
            CFixture* fixture = r->fixture;
            CFixtureLevels* rec = fixture && fixture->profile ? maker.Record(step, fixture) : nullptr;
            // The levels are written for every step; the test of reg comes last so that it limits
            // the registration and not the writing.
            if (rec && fixture->SetStepPanTiltLevel(rec, r->beam, At(r->pan, k), At(r->tilt, k), At(r->panFine, k),
                                                    At(r->tiltFine, k))
                && reg)
                reg->AddPanTiltPlayChannel(fixture, r->beam);
        }
    }
}

void CShow::AddCurveEffect(CCurveEffect* effect, CScene* scene, int index)
{
    if (effect->channelTypes.isEmpty())
        return;
    StepMaker maker(scene, effect, index);
    const int n = effect->pointCount;
    const float t = effect->pointTime;
    // Spreads the points evenly over 200 curve positions: 50 points advance by 4 each, reading
    // positions 0, 4, 8 up to 196.
    const float pointStep = n > 0 ? 200.0f / float(n) : 0.0f;
    float acc = 0.0f;
    float pointSum = 0.0f;
    int elapsed = 0;
    const int entries = std::min(effect->fixtures.size(), effect->fixtureFlags.size());
    // pointSum advances in the loop header, so a point skipped by the continue below still moves
    // the curve forward.
    for (int i = 0; i < n; i++, pointSum += pointStep) {
        acc += t;
        const int d = int(acc - float(elapsed));
        // Step times are whole multiples of 40, and the remainder is carried because elapsed
        // counts just the time really used. With pointTime 50 the steps last 40, 40, 40 and 80,
        // which adds up to the exact 200.
        const int d40 = d / 40 * 40;
        // Points too short to fill 40 are merged into a later one: with pointTime 15 the first two
        // make no step and the third, at 45, makes one of 40.
        if (d40 <= 0)
            continue;
        CStep* step = maker.Make(d40, 0);
        CEffectScene* reg = maker.Registering();
        // Keeps the index inside the curve table even if float sums drift past the last point.
        const int point = qBound(0, int(pointSum), CCurveEffect::curvePoints - 1);
        for (int j = 0; j < entries; j++) {
            CFixture* fixture = effect->fixtures[j];
            if (!effect->fixtureFlags[j] || !fixture || !fixture->profile)
                continue;
            // j is passed on because the curve results are stored by fixture entry, not by
            // fixture.
            if (CFixtureLevels* rec = maker.Record(step, fixture))
                SetCurveEffect(reg, effect, fixture, rec, j, point);
        }
        elapsed += d40;
    }
}

// Writes one point of every active curve into one fixture's record. A null effectScene means the
// levels are written without registering the channels.
void CShow::SetCurveEffect(CEffectScene* effectScene, CCurveEffect* curve, CFixture* fixture,
                           CFixtureLevels* levels, int fixtureEntry, int point)
{
    CFixtureProfile* profile = fixture ? fixture->profile : nullptr;
    if (!profile || !levels)
        return;
    // Accepts null so that callers can pass a partner channel that may not exist.
    auto set = [&](CVXChannel* channel, unsigned char level) {
        if (!channel)
            return;
        fixture->SetStepChannelLevel(levels, channel, level, true);
        if (effectScene)
            effectScene->AddPlayChannel(fixture, channel);
    };
    auto setAll = [&](QList<CVXChannel*> const& channels, unsigned char level) {
        for (CVXChannel* channel : channels)
            set(channel, level);
    };
    // One counter per channel type, zeroed for each fixture and point. The kind indexes this
    // array, so its range check in the default case has to come first.
    unsigned char counters[vxChannelTypeCount] = {};
    const int count = std::min({curve->activeFlags.size(), curve->channelTypes.size(), curve->results.size()});
    for (int c = 0; c < count; c++) {
        if (!curve->activeFlags[c])
            continue;
        CEffectFixture const* result = curve->results[c].value(fixtureEntry);
        if (!result)
            continue;
        const unsigned char coarse = At(result->coarse, point);
        const unsigned char fine = At(result->fine, point);
        const int kind = curve->channelTypes[c];
        switch (kind) {
        case vxChannelPan:
        case vxChannelTilt:
            if (profile->hasPanTilt) {
                const bool pan = kind == vxChannelPan;
                QList<CVXChannel*> const& coarseList = pan ? profile->panChannels : profile->tiltChannels;
                QList<CVXChannel*> const& fineList = pan ? profile->panFineChannels : profile->tiltFineChannels;
                // Coarse and fine channels are paired by position; where the fine list is shorter,
                // value() gives null and set ignores it.
                for (int k = 0; k < coarseList.size(); k++) {
                    set(coarseList[k], coarse);
                    set(fineList.value(k), fine);
                }
            }
            break;
        case vxChannelRed:
        // Cyan goes to the same channel list as red, and the level is written as computed, without
        // inversion. Magenta and yellow are handled likewise with green and blue.
        case vxChannelCyan:
            if (profile->hasColor)
                setAll(profile->redChannels, coarse);
            break;
        case vxChannelGreen:
        case vxChannelMagenta:
            if (profile->hasColor)
                setAll(profile->greenChannels, coarse);
            break;
        case vxChannelBlue:
        case vxChannelYellow:
            if (profile->hasColor)
                setAll(profile->blueChannels, coarse);
            break;
        case vxChannelWhite:
            if (profile->hasColor && profile->hasW)
                setAll(profile->whiteChannels, coarse);
            break;
        default: {
            if (kind < 0 || kind >= vxChannelTypeCount)
                break;
            CVXChannel* channel = profile->HasChannel(vxChannelType(kind), counters[kind]);
            if (!channel)
                break;
            set(channel, coarse);
            // The fine byte is written when the channel is the high half of a 16-bit pair, has its
            // partner, and the curve's parameters ask for fine levels.
            if (channel->msb && channel->channel16Bits && curve->params.value(c).fine)
                set(channel->channel16Bits, fine);
            break;
        }
        }
    }
}

void CShow::AddPresetEffect(CPresetEffect* effect, CScene* scene, int index)
{
    StepMaker maker(scene, effect, index);
    // The levels do not change over time, so one step without a fade is enough.
    CStep* step = maker.Make(0, 10000);
    CEffectScene* reg = maker.Registering();
    const int range = effect->percentMode ? effect->percentMax - effect->percentMin : effect->dmxMax - effect->dmxMin;
    // effect->value is a percentage of the way through the chosen range: from 50 to 150 at 25
    // gives 50 + 100 * 25 / 100 = 75. The product is taken in 64 bits.
    const int value = (effect->percentMode ? effect->percentMin : effect->dmxMin) + int(qint64(range) * effect->value / 100);
    // A channel without presets has no range to scale into, so a percentage is mapped to the full
    // byte: 50 becomes 50 * 255 / 100 = 127.
    const int plain = effect->percentMode ? int(qint64(value) * 255 / 100) : value;
    const int entries = std::min(effect->fixtures.size(), effect->fixtureFlags.size());
    for (int j = 0; j < entries; j++) {
        CFixture* fixture = effect->fixtures[j];
        CFixtureProfile* profile = fixture ? fixture->profile : nullptr;
        CFixtureLevels* rec = effect->fixtureFlags[j] && profile ? maker.Record(step, fixture) : nullptr;
        if (!rec)
            continue;
        // The level is clamped before the cast, which would otherwise wrap 256 round to 0.
        auto set = [&](CVXChannel* channel, int level) {
            fixture->SetStepChannelLevel(rec, channel, (unsigned char)qBound(0, level, 255), true);
            if (reg)
                reg->AddPlayChannel(fixture, channel);
        };
        for (int type : effect->channelTypes)
            for (CVXChannel* channel : profile->otherChannels)
                if (channel->type == type && channel->presets.isEmpty())
                    set(channel, plain);
        for (int i = 0; i < effect->presetTypes.size(); i++) {
            for (CVXChannel* channel : profile->otherChannels) {
                CVXPreset const* preset = effect->TypePreset(channel, i);
                if (!preset)
                    continue;
                // In percent mode the value runs from start to end: 50 in 100..200 gives 150, and
                // in 200..100 also 150. Otherwise it is a level pulled into the range, so 30 in
                // 100..200 becomes 100.
                const int start = preset->dmxStart, end = preset->dmxEnd;
                // A profile may hold a range written backwards.
                set(channel, effect->percentMode ? start + int(qint64(end - start) * value / 100)
                                                 : qBound(std::min(start, end), value, std::max(start, end)));
            }
        }
    }
}

// Adds two sorts of fixed levels to the steps: those stored by absolute address and those stored
// per fixture profile. Being written after the effect's own levels, they replace them on a shared
// channel.
void CShow::AddStaticEffectLevels(CEffectScene* effectScene, CEffect* effect)
{
    if (!effectScene || !effect || !effectScene->HasStaticLevels() || effectScene->steps.isEmpty())
        return;
    // Stored levels come from files: an address outside the show is never
    // written nor registered.
    QList<channelLevel> absolute;
    for (channelLevel const& entry : effectScene->staticLevels)
        if (IsValidAddress(entry.universe, entry.channel))
            absolute.append(entry);
    const int entries = std::min(effect->fixtures.size(), effect->fixtureFlags.size());
    // Runs parallel to effect->fixtures; a null entry means that fixture is unflagged or has
    // nothing stored for its profile. Looking this up once avoids repeating it for each step.
    std::vector<CEffectLevels*> levels(size_t(std::max(0, entries)), nullptr);
    bool anyProfileLevels = false;
    for (int j = 0; j < entries; j++) {
        CFixture* fixture = effect->fixtures[j];
        if (!effect->fixtureFlags[j] || !fixture || !fixture->profile)
            continue;
        CEffectLevels* found = effectScene->GetEffectLevels(fixture->profile);
        if (found && !found->levels.isEmpty()) {
            levels[size_t(j)] = found;
            anyProfileLevels = true;
        }
    }
    // Records by position in the first step, checked before use: a step of
    // another layout falls back to the search.
    QHash<CFixture*, int> recordSlots;
    if (anyProfileLevels)
        for (int i = 0; i < effectScene->steps.first()->fixtureLevels.size(); i++)
            recordSlots.insert(effectScene->steps.first()->fixtureLevels[i]->fixture, i);
    auto recordOf = [&](CStep* step, CFixture* fixture) {
        // An unknown fixture gives position -1, for which value() returns null, and the search
        // takes over. The comparison of fixtures catches a step whose records stand in another
        // order.
        CFixtureLevels* rec = step->fixtureLevels.value(recordSlots.value(fixture, -1), nullptr);
        return rec && rec->fixture == fixture ? rec : step->GetFixtureLevels(fixture);
    };

    for (int s = 0; s < effectScene->steps.size(); s++) {
        CStep* step = effectScene->steps[s];
        const bool first = s == 0;
        for (channelLevel const& entry : absolute) {
            CFixture* virt = GetVirtualFixture(entry.universe, entry.channel);
            CFixtureLevels* rec = step->GetFixtureLevels(virt);
            // An existing record is reused, so two entries that reach the same virtual fixture
            // share one record and the later level stands.
            if (!rec) {
                rec = new CFixtureLevels(virt, effectScene, false, true);
                step->fixtureLevels.append(rec);
            }
            rec->SetLevel(0, entry.level, true, false);
            // Registering from the first step is enough, as the same addresses are written into
            // every step.
            if (first)
                effectScene->AddPlayChan(entry.universe, entry.channel);
        }
        // The absolute levels above are written even when no fixture has profile levels.
        if (!anyProfileLevels)
            continue;
        for (int j = 0; j < entries; j++) {
            if (!levels[size_t(j)])
                continue;
            CFixture* fixture = effect->fixtures[j];
            CFixtureProfile* profile = fixture->profile;
            CVXMode* mode = profile->GetCurMode();
            CFixtureLevels* rec = mode ? recordOf(step, fixture) : nullptr;
            if (!rec)
                continue;
            for (channelLevel const& entry : levels[size_t(j)]->levels) {
                // An index that is not a channel of the mode is never written.
                CVXChannel* channel = mode->GetChannel(entry.channel);
                if (!channel)
                    continue;
                const int kind = channel->type;
                // A static pan or tilt is skipped when the effect itself moves the fixture, as it
                // would freeze the movement; it is also skipped if the profile has no pan and
                // tilt.
                if ((kind == vxChannelPan || kind == vxChannelTilt)
                    && !(profile->hasPanTilt && !effect->IsPanTiltEffect()))
                    continue;
                // The same rule for colours: a colour effect keeps control of its colour channels.
                if (IsColorKind(kind) && !(profile->hasColor && !effect->IsColorEffect()))
                    continue;
                fixture->SetStepPresetLevels(rec, entry.channel, entry.level, true);
                // Channels that do not fit into the fixture's universe are kept out of the played
                // channels, so the sum below stays with the universe named beside it.
                if (first && entry.channel < fixture->GetChannelsInUniverse(512))
                    effectScene->AddPlayChan(fixture->universe, fixture->address + entry.channel);
            }
        }
    }
}

// ---------------------------------------------------------------- applying

void CShow::ApplyEffect(CScene* scene, bool replace, int mode, int stepIndex, int stepTime)
{
    CEffect* edited = effectGenerator.effect;
    // The generator is released on every way out of this function, also when there is nothing to
    // apply.
    if (!scene || !edited) {
        effectGenerator.Release(true);
        return;
    }
    if (scene->IsEffect()) {
        // The steps are rebuilt from the effect when the scene next starts;
        // steps left pointing at the deleted effect would dangle.
        if (!scene->effects.isEmpty()) {
            CEffect* old = scene->effects.takeFirst();
            // Runs backwards so that removing a step does not shift those still to be visited.
            for (int i = scene->steps.size() - 1; i >= 0; i--)
                if (scene->steps[i]->effect == old)
                    delete scene->steps.takeAt(i);
            delete old;
            qDeleteAll(scene->effects);
            scene->effects.clear();
            // The selection and the current step may point at steps just deleted, so both are
            // emptied.
            scene->selectedSteps.clear();
            scene->curStep = nullptr;
            scene->UpdateLen();
        }
        for (int u = 0; u < scene->nbUniverses; u++)
            std::fill(scene->activChannels[u], scene->activChannels[u] + 512, 0);
        // The copy must be taken before Release, because edited is the generator's own effect.
        if (CEffect* copy = CopyEffect(edited))
            scene->effects.append(copy);
        effectGenerator.Release(true);
        // The close action decides what plays: a new copy for the selection,
        // or the playing copies rebuilt from the changed effect.
        auto* effectScene = static_cast<CEffectScene*>(scene);
        // Mode 0 starts the effect if fixtures are selected, a positive mode rebuilds its playing
        // copies, and a negative mode does neither.
        if (mode == 0) {
            if (curGroup && !curGroup->selectedFixtures.isEmpty())
                StartPlaying(effectScene, stepIndex, stepTime);
        } else if (mode > 0) {
            for (int i = 0; i < playingEffects.size(); i++)
                if (playingEffects[i]->sourceScene == effectScene)
                    UpdatePlayingEffect(i, stepIndex, stepTime);
        }
        return;
    }

    if (effectGenerator.recomputeOnApply) {
        effectGenerator.ComputeEffect();
        // Checked before the scene is altered, so an effect that yields no steps cannot cost the
        // user the steps it was to replace.
        if (effectGenerator.nbSteps == 0) {
            effectGenerator.Release(true);
            return;
        }
    }
    QList<CStep*>& steps = scene->steps;
    const int cur = scene->curStep ? steps.indexOf(scene->curStep) : -1;
    CEffect* e = cur >= 0 ? steps[cur]->effect : nullptr;
    int i;
    // Picks the insertion index: at the end without a current step, or when replacing a step that
    // belongs to no effect; otherwise in place of the current effect's steps or behind them.
    if (!scene->curStep || (replace && !e)) {
        i = steps.size();
    } else if (replace) {
        i = cur;
        // Removes the unbroken run of steps of this effect from the current one on. i stays put
        // because each removal brings the next step to the same index.
        while (i < steps.size() && steps[i]->effect == e) {
            scene->selectedSteps.removeAll(steps[i]);
            delete steps.takeAt(i);
        }
        // The current step was deleted in the loop. The null also tells the code after the
        // insertion to select the first new step.
        scene->curStep = nullptr;
        // Comes after the removal of the steps that pointed at the effect.
        scene->RemoveEffect(e, true);
    } else if (e) {
        i = cur + 1;
        // Moves past the rest of the run so that the new steps do not split an effect: with steps
        // A A B B and the first A current, insertion is at 2.
        while (i < steps.size() && steps[i]->effect == e)
            i++;
    } else {
        i = cur + 1;
    }
    const int before = steps.size();
    AddEffectToScene(scene, i);
    // Needs a step from before the insertion and a step at i to compare; if nothing was added at
    // the end, i equals the size and the check is skipped.
    if (before > 0 && i < steps.size())
        scene->CheckActivFixtures(steps[0], steps[i]);
    if (replace && !scene->curStep && i < steps.size())
        scene->curStep = steps[i];
    effectGenerator.Release(true);
}

// Stores a copy of the effect without building steps and leaves the generator as it is; a failed
// copy adds nothing.
void CShow::AddEffectToEffectScene(CEffectScene* effectScene)
{
    if (!effectScene)
        return;
    if (CEffect* copy = CopyEffect(effectGenerator.effect))
        effectScene->effects.append(copy);
}

// Puts the stored static levels into the edit state of the show: absolute ones straight into the
// edit arrays, profile ones through the selected fixtures.
void CShow::UpdateStaticEffectLevels()
{
    if (!editScene || !editScene->IsEffect())
        return;
    auto* effectScene = static_cast<CEffectScene*>(editScene);
    for (channelLevel const& entry : effectScene->staticLevels) {
        // Universe and channel index the edit arrays directly, so an invalid address has to be
        // dropped first.
        if (!IsValidAddress(entry.universe, entry.channel))
            continue;
        editLevels[entry.universe][entry.channel] = entry.level;
        editFlags[entry.universe][entry.channel] = 1;
    }
    if (effectScene->profileLevels.isEmpty() || !curGroup)
        return;
    for (CFixture* fixture : curGroup->selectedFixtures) {
        CEffectLevels* levels = effectScene->GetEffectLevels(fixture->profile);
        CVXMode* mode = fixture->profile ? fixture->profile->GetCurMode() : nullptr;
        if (!levels || !mode)
            continue;
        // Entries hold channel indices of a mode; those the fixture's current mode does not have
        // are skipped.
        for (channelLevel const& entry : levels->levels)
            if (CVXChannel* channel = mode->GetChannel(entry.channel))
                fixture->SetShowChannelLevel(channel, entry.level, false);
    }
}

void CShow::InitEffectPos(int index)
{
    if (index < 0 || index >= effectScenes.size())
        return;
    // The smallest position no other effect scene uses: among n others one
    // of 0..n is free.
    const int n = effectScenes.size() - 1;
    // One flag for each candidate 0..n. If the others hold 0, 1 and 3, then n is 3, the flags read
    // true, true, false, true, and the result is 2.
    std::vector<bool> used(size_t(n) + 1, false);
    for (int k = 0; k < effectScenes.size(); k++) {
        const int position = effectScenes[k]->position;
        // The scene's own position does not block it, and positions outside 0..n can be ignored
        // because a free one is sure to exist inside.
        if (k != index && position >= 0 && position <= n)
            used[size_t(position)] = true;
    }
    // The search cannot run off the end: there are n + 1 flags and the n other scenes set at most
    // one each.
    effectScenes[index]->position = int(std::find(used.begin(), used.end(), false) - used.begin());
}
