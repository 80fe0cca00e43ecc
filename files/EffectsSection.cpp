// Effect scenes section (VXEffScenes) and the effect runs inside scene steps.
#include "SectionParts.h"
#include "TavrexFile.h"
#include "base/IniFile.h"
#include "effects/CurveEffect.h"
#include "effects/EffectKinds.h"
#include "effects/PanTiltEffect.h"
#include "show/Fixture.h"
#include "show/FixtureProfile.h"
#include "show/Group.h"
#include "show/MainHooks.h"
#include "show/TimeLine.h"
#include "show/Matrix.h"
#include "show/Mask.h"
#include "show/Page.h"
#include "show/PlayScene.h"
#include "show/Scene.h"
#include "show/Show.h"
#include "show/Step.h"
#include "show/VXTypes.h"
#include <QHash>
#include <QSet>
#include <algorithm>

namespace {
// A new effect of the stored kind; null for a code that names none, and for
// a preset effect where the caller cannot hold one.
CEffect* NewEffect(int kind, bool presetAllowed)
{
    // The caller owns the object returned. The kind chosen here must match the class, since
    // ModelCost::Effect later casts by effect->kind alone.
    switch (kind) {
    case effectGradient:
        return new CGradientEffect();
    case effectTrichro:
        return new CTrichroEffect();
    case effectCurve:
        return new CCurveEffect();
    case effectPanTilt:
        return new CPanTiltEffect();
    case effectPreset:
        // ReadEffects passes true, because an effect scene may hold a preset effect. ReadEffectRun
        // passes false, so a preset stored inside a scene step reads as no effect.
        return presetAllowed ? new CPresetEffect() : nullptr;
    case effectMatrixAnim:
        return new CMatrixAnimEffect();
    case effectMatrixGif:
        return new CMatrixGifEffect();
    case effectMatrixMedia:
        return new CMatrixMediaEffect();
    case effectMatrixText:
        return new CMatrixTextEffect();
    default:
        return nullptr;
    }
}

// The effect of the current VXEffect element, read; null without a kind.
CEffect* ReadEffectElement(CTavrexFile& file, bool presetAllowed)
{
    int kind = effectNone;
    if (!file.GetParam("VXEType", kind))
        return nullptr;
    // An unknown kind gives null and none of the element's parameters are read. The callers still
    // have to leave the element themselves.
    CEffect* effect = NewEffect(kind, presetAllowed);
    if (effect)
        effect->ReadEffect(file);
    return effect;
}

// The fixture an entry names: an empty matrix cell (-1) as null, a fixture
// of group 0, or nothing at all (false).
bool EntryFixture(CShow const& show, int id, CFixture*& fixture)
{
    fixture = nullptr;
    // True with a null fixture means "keep this entry": the callers append the null so that the
    // later cells of a matrix layout do not move up.
    if (id == -1)
        return true;
    // An id that finds no fixture returns false, and the callers then drop the whole entry from
    // their parallel lists.
    fixture = show.globalGroup ? show.ReadFixtureId(id) : nullptr;
    return fixture != nullptr;
}

// The inverse of EntryFixture: a null fixture is written as -1 and read back as null.
int EntryId(CFixture const* fixture)
{
    return fixture ? fixture->id : -1;
}
} // namespace

// Estimates the memory one effect takes. ReadEffectRun charges it for the effect it has built, and
// ReadEffects charges it for each playing copy before making that copy.
qint64 ModelCost::Effect(CEffect const* effect)
{
    // The object, then every entry of its lists, which a copy holds as well.
    qint64 bytes = Fixture;
    // The lists shared by all kinds. Ten fixtures with their flags count as 20 entries, and ten
    // beams as 30, since a beam has an index, a fixture and a flag.
    qint64 entries = effect->fixtures.size() + effect->fixtureFlags.size() + effect->beamIndexes.size()
        + effect->beamFixtures.size() + effect->beamFlags.size();
    switch (effect->kind) {
    case effectGradient: {
        auto const* e = static_cast<CGradientEffect const*>(effect);
        entries += e->pegColors.size() + e->pegPositions.size() + e->stepTimes.size();
        break;
    }
    case effectTrichro:
        entries += static_cast<CTrichroEffect const*>(effect)->colors.size();
        break;
    case effectMatrixAnim:
        entries += static_cast<CMatrixAnimEffect const*>(effect)->colors.size();
        break;
    // Each curve parameter costs an object plus its table of curvePoints ints. The results are
    // nested lists, so their inner sizes are added up as plain entries.
    case effectCurve: {
        auto const* e = static_cast<CCurveEffect const*>(effect);
        bytes += e->params.size() * (Object + CCurveEffect::curvePoints * qint64(sizeof(int)));
        for (auto const& results : e->results)
            entries += results.size();
        break;
    }
    case effectPanTilt: {
        auto const* e = static_cast<CPanTiltEffect const*>(effect);
        entries += e->ctrlX.size() + e->ctrlY.size() + e->pointX.size() + e->pointY.size();
        break;
    }
    case effectPreset: {
        auto const* e = static_cast<CPresetEffect const*>(effect);
        entries += e->channelTypes.size() + e->presetTypes.size() + e->presetEffectTypes.size();
        break;
    }
    case effectMatrixMedia:
        entries += static_cast<CMatrixMediaEffect const*>(effect)->videoFrames.size();
        break;
    case effectMatrixText:
        // Two bytes for each character unit, so a text of 40 units adds 80 bytes.
        bytes += 2 * qint64(static_cast<CMatrixTextEffect const*>(effect)->text.size());
        break;
    // Kinds without a case, such as effectMatrixGif, are counted by the shared lists and the
    // matrix alone.
    default:
        break;
    }
    // Only a temporary matrix adds to the cost; one of the patch is shared and not part of the
    // effect.
    if (effect->matrix && effect->matrix->temporary)
        bytes += Matrix(effect->matrix->columns, effect->matrix->rows);
    return bytes + Entry * entries;
}

// ---------------------------------------------------------------- effect fixtures

CShow::EffectPlace::EffectPlace(CEffect const* effect)
    : hasMatrix(effect->matrix != nullptr),
      matrixId(effect->matrix ? effect->matrix->id : -1),
      tempMatrix(effect->IsMatrixEffect() && static_cast<CMatrixColorEffect const*>(effect)->tempMatrix),
      fixtures(effect->fixtures),
      fixtureFlags(effect->fixtureFlags),
      beamIndexes(effect->beamIndexes),
      beamFixtures(effect->beamFixtures),
      beamFlags(effect->beamFlags)
{
}

// Works from an EffectPlace and not from an effect, so the same code serves a run in a scene step
// and a playing copy recorded earlier by TakePlayingAtSave.
void CShow::WriteEffectFixtures(CTavrexFile& file, EffectPlace const& place)
{
    // Tests hasMatrix and not the id, because matrixId is also -1 when there is no matrix.
    if (place.hasMatrix)
        file.InsertEffectMatrix(place.matrixId, place.tempMatrix);
    // Empty cells of a matrix layout keep their place as id -1.
    file.InsertEffectFixts(place.fixtures.size());
    // Using value(i) reads a missing flag as false when fixtureFlags is shorter than fixtures. An
    // empty cell is written as not selected, whatever its flag says.
    for (int i = 0; i < place.fixtures.size(); i++) {
        CFixture* fixture = place.fixtures[i];
        file.InsertEffectFixt(EntryId(fixture), fixture && place.fixtureFlags.value(i));
    }
    // The three beam lists are written in step, so the shortest sets the count: sizes 12, 12 and
    // 10 give 10 beams. The count announced then matches the entries, and no index passes the end
    // of a list.
    const int beams = std::min({place.beamIndexes.size(), place.beamFixtures.size(), place.beamFlags.size()});
    file.InsertEffectBeamFixts(beams);
    for (int k = 0; k < beams; k++) {
        CFixture* fixture = place.beamFixtures[k];
        file.InsertEffectBeamFixt(EntryId(fixture), place.beamIndexes[k], fixture && place.beamFlags[k]);
    }
}

// Expects the file at the element that holds the matrix and fixture lists, and leaves it there:
// each Seek that succeeds is paired with a Seek to "..". Entries are appended without clearing the
// lists, so whatever the effect already holds stays in front.
void CShow::ReadEffectFixtures(CTavrexFile& file, CEffect* effect)
{
    if (file.Seek("VXEMatrix", -1)) {
        int id = -1;
        if (file.GetParam("VXMatrixId", id)) {
            // The effect never owns a matrix of the patch.
            if (effect->IsMatrixEffect())
                static_cast<CMatrixColorEffect*>(effect)->SetMatrix(nullptr);
            else
                effect->ReleaseMatrix();
            // The old matrix was let go just above, so this plain assignment does not lose one.
            // Without a group 0 the effect is left with no matrix.
            effect->matrix = globalGroup ? globalGroup->GetMatrixFromID(id) : nullptr;
            bool temporary = false;
            if (effect->IsMatrixEffect() && file.GetParam("VXVirtualMatrix", temporary))
                static_cast<CMatrixColorEffect*>(effect)->tempMatrix = temporary;
        }
        file.Seek("..", -1);
    }
    if (file.Seek("VXEFixts", -1)) {
        // Charged as two entries because each element feeds two lists, the same count that
        // ModelCost::Effect uses.
        for (int i = 0; file.SeekCharged("VXEFixt", i, 2 * ModelCost::Entry); i++) {
            int id = 0;
            bool selected = false;
            CFixture* fixture = nullptr;
            // Both parameters and the fixture must be there before anything is appended, so the
            // two lists stay equally long. Ids 5, -1 and 99, with 99 unknown, give two entries:
            // fixture 5 and null.
            if (file.GetParam("VXId", id) && file.GetParam("VXESel", selected) && EntryFixture(*this, id, fixture)) {
                effect->fixtures.append(fixture);
                effect->fixtureFlags.append(fixture && selected);
            }
            file.Seek("..", -1);
        }
        file.Seek("..", -1);
    }
    if (file.Seek("VXEBeamFixts", -1)) {
        for (int i = 0; file.SeekCharged("VXEBeamFixt", i, 3 * ModelCost::Entry); i++) {
            int id = 0;
            int beam = 0;
            bool selected = false;
            CFixture* fixture = nullptr;
            // Same rule as for the fixtures, here for three lists: an incomplete entry adds to
            // none of them, so an index means the same beam in each list.
            if (file.GetParam("VXId", id) && file.GetParam("VXBeamIndex", beam) && file.GetParam("VXESel", selected)
                && EntryFixture(*this, id, fixture)) {
                effect->beamIndexes.append(beam);
                effect->beamFixtures.append(fixture);
                effect->beamFlags.append(fixture && selected);
            }
            file.Seek("..", -1);
        }
        file.Seek("..", -1);
    }
}

// ---------------------------------------------------------------- effect runs

void CShow::WriteEffectSteps(CTavrexFile& file, CStep* step)
{
    // Writes the records of a single step. On reading, ReadEffectSteps spreads their levels over
    // all steps of the run.
    file.InsertStepFixts(step->fixtureLevels.size());
    for (CFixtureLevels* record : step->fixtureLevels) {
        QByteArray levels = record->levels;
        file.InsertStepFixt(EntryId(record->fixture), levels);
    }
}

// Stores a run as its effect and the levels of its first step. The other steps are not written,
// since ReadEffectRun computes them again from the effect. The step passed in must have an effect.
void CShow::WriteEffectRun(CTavrexFile& file, CStep* first)
{
    CEffect* effect = first->effect;
    file.InsertStep();
    file.InsertEffect(effect->kind);
    effect->WriteEffect(file);
    WriteEffectFixtures(file, EffectPlace(effect));
    WriteEffectSteps(file, first);
}

// Rebuilds the steps of a run: reads the effect and its fixtures, binds the matrix, computes,
// appends the steps to the scene, then puts back stored levels the effect does not drive. The file
// stands at the step's element on entry and on return. A step without a VXEffect element, or with
// an unusable kind, adds nothing.
void CShow::ReadEffectRun(CTavrexFile& file, CScene* scene)
{
    if (!file.Seek("VXEffect", -1))
        return;
    CEffect* effect = ReadEffectElement(file, false);
    if (!effect) {
        file.Seek("..", -1);
        return;
    }
    ReadEffectFixtures(file, effect);
    // Back to the step's element, because ReadEffectSteps looks for VXStepFixts there and not
    // inside the effect.
    file.Seek("..", -1);

    // Comes after the fixtures are read and before the matrix is asked for its selected part
    // below.
    SelectEffectFixtures(effect);
    if (effect->IsMatrixEffect()) {
        auto* matrixEffect = static_cast<CMatrixColorEffect*>(effect);
        if (matrixEffect->tempMatrix && matrixEffect->matrix) {
            CMatrix* selected = matrixEffect->matrix->GetSelectedMatrix();
            // Only a temporary selection replaces the matrix. If the selection is a matrix of the
            // patch, the effect keeps the one found by its id, and the flag read from the file is
            // cleared below.
            if (selected && selected->temporary)
                matrixEffect->SetMatrix(selected);
        }
        // The flag follows the bound matrix: a matrix of the patch that the
        // whole selection covers is shared, never the effect's to delete.
        matrixEffect->tempMatrix = matrixEffect->matrix && matrixEffect->matrix->temporary;
    }

    // The generator bounds one computation; the steps it gives stay with the
    // scene and count against the read's budget.
    const int before = scene->steps.size();
    effectGenerator.SetEffect(effect);
    effectGenerator.ComputeEffect();
    // The new steps start at index before: a scene with 4 steps that gains 10 has them at 4 to 13.
    // The cost loop and ReadEffectSteps both work on that range.
    AddEffectToScene(scene, before);
    qint64 built = ModelCost::Effect(effect);
    for (int s = before; s < scene->steps.size(); s++) {
        built += ModelCost::Object;
        for (CFixtureLevels const* record : scene->steps[s]->fixtureLevels)
            built += ModelCost::Record(record->levels.size());
    }
    // The steps are already in the scene at this point. A refused charge skips only the restoring
    // of stored levels.
    if (file.Charge(built))
        ReadEffectSteps(file, scene, effect, before, scene->steps.size());
}

// Puts the stored levels back on channels the effect leaves alone, in steps first up to but not
// including last. It works in two passes: collect the levels to keep for each fixture, then write
// them into every step of the range.
void CShow::ReadEffectSteps(CTavrexFile& file, CScene* scene, CEffect* effect, int first, int last)
{
    if (first >= last || !file.Seek("VXStepFixts", -1))
        return;
    // The stored levels to put back, per fixture in file order: (channel, level).
    QHash<CFixture*, QVector<QPair<int, char>>> keep;
    QByteArray stored;
    for (int i = 0; file.SeekCharged("VXStepFixt", i, ModelCost::Entry); i++) {
        int id = -1;
        QString text;
        CFixture* fixture = nullptr;
        if (file.GetParam("VXId", id) && file.GetParam("VXDmxBuffer", text) && id != -1 && globalGroup)
            fixture = ReadFixtureId(id);
        // The mode gives the type of each channel, without which driven channels cannot be told
        // from the others. A record without a fixture, profile or mode is skipped.
        CVXMode* mode = fixture && fixture->profile ? fixture->profile->GetCurMode() : nullptr;
        // Leaves the element before any continue or break below, so each way out of the loop body
        // has the file back at VXStepFixts.
        file.Seek("..", -1);
        if (!mode)
            continue;
        CVXFile::ReadDmxBuffer(stored, text);
        // Counts the channels of each type within one fixture, so it starts at zero for each
        // record. Channels of types A, B, A are asked about as A 0, B 0 and A 1, which lets the
        // effect tell the first channel of a type from the second.
        unsigned char counters[vxChannelTypeCount] = {};
        // The stored buffer and the mode may differ in length: 16 stored levels against 12
        // channels give 12, and the rest are ignored.
        const int n = std::min(stored.size(), mode->channels.size());
        // The pairs kept are built beside the model: charged as if all were kept.
        if (!file.Charge(qint64(sizeof(QPair<int, char>)) * n))
            break;
        for (int k = 0; k < n; k++) {
            const int type = mode->channels[k]->type;
            bool driven = false;
            // A type outside the table cannot be counted, so its channel passes as not driven and
            // its level is kept.
            if (type >= 0 && type < vxChannelTypeCount)
                driven = effect->IsEffectChannel(type, counters[type]++);
            const char level = stored.at(k);
            // A stored zero is not kept, so it does not overwrite what the step has. If the file
            // names a fixture twice, its pairs are appended, and for the same channel the later
            // one is written last and wins.
            if (level != '\0' && !driven)
                keep[fixture].append(qMakePair(k, level));
        }
    }
    file.Seek("..", -1);
    if (keep.isEmpty())
        return;
    // Each step's first record of a fixture takes its levels.
    QSet<CFixture*> seen;
    for (int s = first; s < last && s < scene->steps.size(); s++) {
        seen.clear();
        for (CFixtureLevels* record : scene->steps[s]->fixtureLevels) {
            auto it = keep.constFind(record->fixture);
            // Further records of the same fixture in this step keep their computed levels.
            if (it == keep.constEnd() || seen.contains(record->fixture))
                continue;
            seen.insert(record->fixture);
            for (auto const& level : *it) {
                const int k = level.first;
                // A channel the record does not have is passed over; the levels are not extended
                // beyond nbChannels.
                if (record->nbChannels <= k)
                    continue;
                // Fills up with zeros to make index k valid: with 5 levels and k = 7, three zeros
                // are added and the size becomes 8.
                if (record->levels.size() <= k)
                    record->levels.append(QByteArray(k + 1 - record->levels.size(), '\0'));
                record->levels[k] = level.second;
            }
        }
    }
}

// ---------------------------------------------------------------- static levels

void CShow::WriteStaticEffectLevels(CTavrexFile& file, CEffectScene* scene)
{
    // With nothing to store no element is written, and ReadStaticEffectLevels takes its absence as
    // no levels.
    if (scene->staticLevels.isEmpty() && scene->profileLevels.isEmpty())
        return;
    file.InsertStaticEffectLevels(scene->profileLevels.size());
    if (!scene->staticLevels.isEmpty()) {
        file.InsertStaticEffectChannels(scene->staticLevels.size());
        for (channelLevel const& entry : scene->staticLevels)
            file.InsertStaticEffectChannel(entry.universe, entry.channel, entry.level);
    }
    for (CEffectLevels const& record : scene->profileLevels) {
        file.InsertStaticEffectLevel(record.profilePath, record.mode);
        // A record without levels gets no channel list. The reader takes back only records that
        // have one.
        if (record.levels.isEmpty())
            continue;
        file.InsertStaticEffectChannels(record.levels.size());
        for (channelLevel const& entry : record.levels)
            file.InsertStaticEffectChannel(entry.channel, entry.level);
    }
}

// Called while the file is still inside VXEffect, where WriteEffects puts these levels, and
// returns it there. Incomplete entries are skipped one by one.
void CShow::ReadStaticEffectLevels(CTavrexFile& file, CEffectScene* scene)
{
    if (!file.Seek("VXStaticELevels", -1))
        return;
    // Levels outside the buffers are kept as read; applying them skips them.
    auto readChannels = [&file](bool withUniverse, QList<channelLevel>& levels) {
        for (int i = 0; file.SeekCharged("VXStaticEChan", i, ModelCost::Entry); i++) {
            channelLevel entry;
            entry.universe = -1;
            int level = 0;
            // Levels of a profile carry no universe: for them the parameter is not asked for and
            // the entry keeps -1.
            if ((!withUniverse || file.GetParam("VXUniverse", entry.universe))
                && file.GetParam("VXChannel", entry.channel) && file.GetParam("VXLevel", level)) {
                // Keeps the low byte only: 300 becomes 44 and -1 becomes 255.
                entry.level = (unsigned char)(level & 0xff);
                levels.append(entry);
            }
            file.Seek("..", -1);
        }
        // The lambda leaves the VXStaticEChannels element that its caller entered, so a caller
        // must not seek back for it.
        file.Seek("..", -1);
    };
    if (file.Seek("VXStaticEChannels", -1))
        readChannels(true, scene->staticLevels);
    for (int i = 0; file.SeekCharged("VXStaticELevel", i, ModelCost::Object); i++) {
        QString path;
        int mode = 0;
        // The Seek comes last in the condition, so the channel list is entered only when
        // readChannels will run and leave it. The single Seek to ".." below is then right for both
        // outcomes.
        if (file.GetParam("VXProfile", path) && file.GetParam("VXMode", mode) && file.Seek("VXStaticEChannels", -1)) {
            CEffectLevels record(path, mode);
            readChannels(false, record.levels);
            scene->profileLevels.append(record);
        }
        file.Seek("..", -1);
    }
    file.Seek("..", -1);
}

// ---------------------------------------------------------------- effect scenes

void CShow::TakePlayingAtSave()
{
    // Starts from an empty record, so nothing from an earlier save remains. WriteEffects later
    // reads the copies from here, and so writes the state of one moment even though it breathes
    // between scenes.
    playingAtSave = PlayingAtSave();
    if (CTimeLineState* state = pMainWnd->GetTimeLineState()) {
        playingAtSave.timeLineTime = state->curTime;
        playingAtSave.timeLinePlaying = state->playing;
    }
    for (CPage* page : pages)
        for (CPlayScene* record : page->playScenes)
            playingAtSave.scenes.insert(record->scene);
    auto keep = [this](CEffectScene* copy) {
        // Takes the place of the copy's first effect by value, so the record has its own lists. A
        // copy without a source scene or without an effect has nothing to restart and is left out.
        if (copy->sourceScene && !copy->effects.isEmpty())
            playingAtSave.copies.append({copy->sourceScene, EffectPlace(copy->effects.first())});
    };
    for (CEffectScene* copy : playingEffects) {
        playingAtSave.scenes.insert(copy->sourceScene);
        keep(copy);
    }
    // A copy started since the last tick still waits to join; it plays all
    // the same and must start again with the show.
    for (CScene* waiting : firstPage ? firstPage->stopScenes : QList<CScene*>())
        if (waiting->IsEffect() && static_cast<CEffectScene*>(waiting)->pending)
            keep(static_cast<CEffectScene*>(waiting));
}

void CShow::WriteEffects(CTavrexFile& file)
{
    file.InsertEffectScenes(effectScenes.size());
    // By index: the file breathes between effect scenes.
    for (int e = 0; e < effectScenes.size(); e++) {
        CEffectScene* scene = effectScenes[e];
        file.Breathe();
        file.InsertEffectScene(scene->name);
        EffectSceneParams(file, true, scene);
        // A scene without an effect is still written with its name and parameters. Only the first
        // effect is stored, and ReadEffects reads one.
        if (!scene->effects.isEmpty()) {
            CEffect* effect = scene->effects.first();
            file.InsertEffect(effect->kind);
            effect->WriteEffect(file);
            WriteStaticEffectLevels(file, scene);
        }
        bool any = false;
        for (auto const& copy : playingAtSave.copies) {
            if (copy.first != scene)
                continue;
            if (!any) {
                // Remembers the current element before the first playing copy moves the file into
                // its list, so that SeekMemory can return to it. A scene with no playing copy gets
                // no such list.
                file.memElement = file.curElement;
                file.InsertPlayingEffects();
                any = true;
            }
            file.InsertPlayingEffect();
            WriteEffectFixtures(file, copy.second);
        }
        if (any)
            file.SeekMemory();
    }
}

void CShow::ReadEffects(CTavrexFile& file)
{
    if (!file.SeekEffects())
        return;
    // The cost of a scene is charged before the object is created, and the loop ends at the first
    // index for which SeekCharged returns false.
    for (int i = 0; file.SeekCharged("VXEffScene", i, ModelCost::Scene(nbUniverses)); i++) {
        QString name;
        file.GetParam("VXName", name);
        auto* scene = new CEffectScene(name);
        EffectSceneParams(file, false, scene);

        CEffect* effect = nullptr;
        if (file.Seek("VXEffect", -1)) {
            effect = ReadEffectElement(file, true);
            // An effect of unknown kind leaves the scene in the show without an effect, and its
            // static levels are then not read.
            if (effect) {
                scene->effects.append(effect);
                ReadStaticEffectLevels(file, scene);
            }
            file.Seek("..", -1);
        }
        // Playing copies are read only when the startScenes setting is on and there is an effect
        // to copy.
        if (effect && pIniFile->startScenes && file.Seek("VXPlayingEffects", -1)) {
            // Each copy holds all of the effect until the show restarts it.
            for (int k = 0; file.SeekCharged("VXPlayingEffect", k, ModelCost::Effect(effect)); k++) {
                if (CEffect* copy = CopyEffect(effect)) {
                    // The effect's parameters come from the copy; its matrix, fixtures and beams
                    // come from the stored playing element.
                    ReadEffectFixtures(file, copy);
                    // The three restart lists go by the same index, so an effect scene, which has
                    // no page here, still adds a null page.
                    restartPages.append(nullptr);
                    restartScenes.append(scene);
                    restartEffects.append(copy);
                }
                file.Seek("..", -1);
            }
            file.Seek("..", -1);
        }
        // Added whatever became of the effect, so the order of scenes in the file is kept.
        effectScenes.append(scene);
        file.Seek("..", -1);
    }
}
