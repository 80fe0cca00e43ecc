// Pages section (VXPages): pages, their scenes and steps.
#include "SectionParts.h"
#include "TavrexFile.h"
#include "base/IniFile.h"
#include "show/Fixture.h"
#include "show/Group.h"
#include "show/Page.h"
#include "show/Scene.h"
#include "show/Show.h"
#include "show/Step.h"
#include <algorithm>

namespace {
// Writes or reads scene attributes, so that one list of keys serves both.
// Reading leaves a field alone when its attribute is absent.
struct SceneIo {
    CTavrexFile& file;
    bool write;

    template <typename T> void operator()(const char* key, T& value)
    {
        // ExchangeParam takes a reading flag, the opposite of write, hence the negation.
        file.ExchangeParam(!write, QLatin1String(key), value);
    }
    // Paths are written only when set.
    void Path(const char* key, QString& value)
    {
        if (!write)
            file.GetParam(key, value);
        else if (!value.isEmpty())
            file.AddParam(key, value);
    }
    void Loops(short& loops)
    {
        // The attribute goes through an int. A count of 40000 in the file becomes -25536 in the
        // short, is written back as -25536, and reads as -25536 again, so saving and loading
        // repeatedly is stable. When the attribute is absent, value still holds the old count and
        // the field keeps it.
        int value = loops;
        (*this)("VXLoop", value);
        loops = short(quint16(value)); // the model keeps 16 bits
    }
    void Color(CVXColor& color)
    {
        // Starting from the present colour means that a missing VXColor rebuilds the same colour
        // instead of parsing an empty text.
        QString text = color.GetStrColor();
        (*this)("VXColor", text);
        color = CVXColor(text);
    }
};

// Live options and trigger, the tail that scenes and effect scenes share.
void LiveAndTrigger(SceneIo& io, CScene* scene)
{
    io("VXSpeed", scene->speed);
    io("VXDimmer", scene->dimmer);
    io("VXPause", scene->pause);
    io("VXBlOut", scene->blackOut);
    io("VXBeamOn", scene->beamOn);
    io("VXLiveColor", scene->liveColor);
    io.Color(scene->color);
    // Triggers have separate calls for the two directions, so this is the one place here that
    // branches by hand. It must stay between VXColor and VXPlayInCurPage to keep the written
    // order.
    if (io.write)
        scene->trigger.WriteTrigger(io.file);
    else
        scene->trigger.ReadTrigger(io.file);
    // Key and field names point in opposite directions, but the value is passed through without
    // inversion. Negating it on one side would flip the option in existing files.
    io("VXPlayInCurPage", scene->playInAllPages);
}

} // namespace

void EffectSceneParams(CTavrexFile& file, bool write, CScene* scene)
{
    // Shares its keys with SceneParams but covers fewer fields: jumps, sounds, button pictures,
    // fade lists and delays are not exchanged for an effect scene.
    SceneIo io{file, write};
    io("VXFadeIn", scene->fadeInTime);
    io("VXFadeOut", scene->fadeOutTime);
    io.Loops(scene->nbLoops);
    io("VXPosition", scene->position);
    LiveAndTrigger(io, scene);
}

namespace {
// The attributes of VXScene in the order they are written.
void SceneParams(SceneIo& io, CScene* scene)
{
    io("VXFadeIn", scene->fadeInTime);
    io("VXFadeOut", scene->fadeOutTime);
    io("VXFadeInList", scene->fadeInList);
    io("VXFadeOutList", scene->fadeOutList);
    io("VXFadeInId", scene->fadeInId);
    io("VXFadeOutId", scene->fadeOutId);
    io("VXCheckInList", scene->checkInList);
    io("VXCheckOutList", scene->checkOutList);
    io("VXFadeInDelay", scene->delayInTime);
    io("VXFadeOutDelay", scene->delayOutTime);
    io("VXCustomFadeIn", scene->customFadeInTime);
    io("VXCustomFadeOut", scene->customFadeOutTime);
    io("VXDynamicFadeIn", scene->dynamicFadeIn);
    io("VXDynamicFadeOut", scene->dynamicFadeOut);
    io.Loops(scene->nbLoops);
    io("VXJump", scene->jump);
    io("VXAutoJump", scene->autoJump);
    io("VXPlayMode", scene->playMode);
    io("VXPosition", scene->position);
    io("VXDefaultButPic", scene->defaultButPic);
    io.Path("VXButPic", scene->butPicPath);
    io("VXPlaySound", scene->playSound);
    io.Path("VXSound", scene->soundPath);
    LiveAndTrigger(io, scene);
}
}

// ---------------------------------------------------------------- writing

void CShow::WritePages(CTavrexFile& file)
{
    file.InsertPages(pages.size());
    for (int i = 0; i < pages.size(); i++) {
        CPage* page = pages[i];
        // GetScenePlace accepts a page only if the list holds it at page->index, so a stale number
        // after pages were moved would make references to its scenes disappear from the file.
        page->index = i;
        file.InsertPage(page->name);
        page->trigger.WriteTrigger(file);
        WriteScenes(file, page);
    }
}

void CShow::WriteScenes(CTavrexFile& file, CPage* page)
{
    // Fading buttons and time lines name scenes by these numbers, and
    // VXJump must follow the jump scene as it is now.
    page->UpdateScenesIndexes();
    file.InsertScenes(page->scenes.size());
    // By index: the file breathes between steps.
    for (int s = 0; s < page->scenes.size(); s++) {
        CScene* scene = page->scenes[s];
        file.Breathe();
        file.InsertScene(scene->name);
        SceneIo io{file, true};
        SceneParams(io, scene);
        // Kept out of SceneParams because ReadScenes asks for this attribute only when the
        // startScenes option is on.
        file.AddParam("VXPlayingScene", playingAtSave.scenes.contains(scene));

        // The number passed is that of the configured universes, not of the elements that follow:
        // unused universes are skipped below. Each element therefore carries its own universe
        // number, which ReadActiveChannels relies on.
        file.InsertActivUniverses(nbUniverses);
        for (int u = 0; u < nbUniverses && u < scene->nbUniverses; u++) {
            if (!usedUniverses[u])
                continue;
            QString flags;
            CVXFile::WriteBoolBuffer(scene->activChannels[u], flags, CVXFile::UniverseChannels);
            file.InsertActivUniverse(u, flags);
        }

        // Reset per scene, so the first plain step does not lean on the layout of the scene
        // before. An effect run leaves it alone, so the layout carries across the run to the next
        // plain step.
        bool firstStep = true;
        // This counts steps, not elements. With five steps of which three in a row share one
        // effect, 5 is passed but three elements are written.
        file.InsertSteps(scene->steps.size());
        const QList<CStep*>& steps = scene->steps;
        for (int i = 0; i < steps.size();) {
            CStep* step = steps[i];
            if (!step->effect) {
                WriteStep(file, step, firstStep);
                i++;
                file.Breathe();
                continue;
            }
            // One element for all consecutive steps of one effect object.
            WriteEffectRun(file, step);
            // Advances at least once, past the step just written, then to the first step with
            // another effect or none. The same effect met again after a plain step starts a new
            // element.
            do
                i++;
            while (i < steps.size() && steps[i]->effect == step->effect);
        }
    }
}

void CShow::WriteStep(CTavrexFile& file, CStep* step, bool& firstStep)
{
    if (firstStep) {
        lastIdArray.clear();
        firstStep = false;
    }
    file.InsertStep(step->fade, step->wait);

    // The layout says how to cut up the level bytes. A fixture with id 7 and four levels adds 7, 4
    // and four bytes; one with id -1 at universe 0, address 12 adds -1, 0, 12 and one byte. Three
    // numbers per record is thus the largest size needed.
    QVector<int> layout;
    layout.reserve(step->fixtureLevels.size() * 3);
    QByteArray levels;
    int channels = 0;
    for (CFixtureLevels* record : step->fixtureLevels)
        channels += record->levels.size();
    levels.reserve(channels);
    for (CFixtureLevels* record : step->fixtureLevels) {
        CFixture* fixture = record->fixture;
        // A record without a fixture is left out of both layout and levels, which must stay in
        // step.
        if (!fixture)
            continue;
        if (fixture->id == -1) {
            layout.append(-1);
            layout.append(fixture->universe);
            layout.append(fixture->address);
            levels.append(char(record->GetLevel(0)));
        } else {
            layout.append(fixture->id);
            layout.append(record->levels.size());
            levels.append(record->levels.constData(), record->levels.size());
        }
    }
    // The layout is stored only when it differs from the step before.
    if (layout == lastIdArray) {
        // ReadStepData then reuses the layout it read last, so steps must be read in the order
        // they were written.
        file.InsertStepData(levels);
    } else {
        lastIdArray = layout;
        file.InsertStepData(layout, levels);
    }
}

bool CShow::GetScenePlace(CPage* page, CScene* scene, int& pageNumber, int& sceneNumber) const
{
    // The stored indexes are only hints, checked against the lists; value() gives null for an
    // index out of range, so a scene that was removed or moved without renumbering fails here.
    // Both objects must still exist, as their indexes are read. On false the two numbers are left
    // untouched.
    if (!page || !scene || pages.value(page->index) != page || page->scenes.value(scene->index) != scene)
        return false;
    pageNumber = page->index;
    sceneNumber = scene->index;
    return true;
}

// ---------------------------------------------------------------- reading

bool CShow::ReadScenePlace(CTavrexFile& file, QString const& pageKey, QString const& sceneKey, CPage*& page,
                           CScene*& scene) const
{
    int pageNumber = -1;
    int sceneNumber = -1;
    if (!file.GetParam(pageKey, pageNumber) || !file.GetParam(sceneKey, sceneNumber))
        return false;
    // Pages must have been read before this is called. A page can be set even when the scene is
    // not found, so callers must go by the result.
    page = pages.value(pageNumber);
    scene = page ? page->scenes.value(sceneNumber) : nullptr;
    return scene != nullptr;
}

void CShow::ReadPages(CTavrexFile& file)
{
    if (file.SeekPages()) {
        for (int i = 0; file.SeekCharged("VXPage", i, ModelCost::Scene(nbUniverses)); i++) {
            QString name;
            file.GetParam("VXName", name);
            CPage* page = new CPage(name);
            page->trigger.ReadTrigger(file);
            ReadScenes(file, page);
            // References in the file name pages by position, so each VXPage element yields one
            // entry, even without a name.
            pages.append(page);
            file.SeekPages();
        }
    }
    // A show always has a page to put scenes on.
    if (pages.isEmpty())
        pages.append(new CPage("Scenes"));
    // first() needs a non-empty list, which the fallback page above guarantees.
    firstPage = curPage = pages.first();
}

void CShow::ReadScenes(CTavrexFile& file, CPage* page)
{
    if (!file.Seek("VXScenes", -1))
        return;
    for (int i = 0; file.SeekCharged("VXScene", i, ModelCost::Scene(nbUniverses)); i++) {
        QString name;
        file.GetParam("VXName", name);
        CScene* scene = new CScene(name);
        SceneIo io{file, false};
        SceneParams(io, scene);

        bool wasPlaying = false;
        if (pIniFile->startScenes && file.GetParam("VXPlayingScene", wasPlaying) && wasPlaying) {
            // The three restart lists are filled together so that one index fits all of them; a
            // plain scene has no effect, hence the null.
            restartPages.append(page);
            restartScenes.append(scene);
            restartEffects.append(nullptr);
        }

        ReadActiveChannels(file, scene, nbUniverses);

        if (file.Seek("VXSteps", -1)) {
            bool firstStep = true;
            for (int k = 0; file.SeekCharged("VXStep", k, ModelCost::Object); k++) {
                // Just a probe: it steps back out at once, so ReadEffectRun starts at the VXStep
                // element.
                if (file.Seek("VXEffect", -1)) {
                    file.Seek("..", -1);
                    ReadEffectRun(file, scene);
                } else {
                    CStep* step = new CStep(scene, false, true);
                    ReadStep(file, scene, step, firstStep);
                    scene->steps.append(step);
                }
                file.Seek("..", -1);
            }
            file.Seek("..", -1);
        }

        scene->UpdateLen();
        scene->UpdateButtonPic();
        page->scenes.append(scene);
        file.Seek("..", -1);
    }
    file.Seek("..", -1);
    // Done after the loop because a jump may lead to a scene further down the page.
    page->SetJumpScenes();
    page->NumberScenes();
}

void ReadActiveChannels(CVXFile& file, CScene* scene, int universes)
{
    if (!file.Seek("VXActivUniverses", -1))
        return;
    for (int k = 0; file.Seek("VXActivUniverse", k); k++) {
        int u = -1;
        QString flags;
        // The universe must fit both the show and the scene's own buffers. With four universes, 0
        // to 3 are taken and an element naming 4 is skipped.
        if (file.GetParam("VXUniverse", u) && file.GetParam("VXActivBuffer", flags) && u >= 0 && u < universes
            && u < scene->nbUniverses)
            CVXFile::ReadBoolBuffer(scene->activChannels[u], flags);
        file.Seek("..", -1);
    }
    file.Seek("..", -1);
}

CFixtureLevels* NewLevelRecord(CFixture* fixture, CScene* scene, QByteArray const& levels)
{
    // Bytes beyond the channel count are kept. A fixture with five channels given three bytes gets
    // two zeros.
    CFixtureLevels* record = new CFixtureLevels(fixture, scene, false, true);
    record->levels = levels;
    // A short record gets zeros up to its channel count, so nothing that
    // walks the fixture's channels reads past its bytes.
    if (record->levels.size() < record->nbChannels)
        record->levels.append(QByteArray(record->nbChannels - record->levels.size(), 0));
    return record;
}

void CShow::ReadStep(CTavrexFile& file, CScene* scene, CStep* step, bool& firstStep)
{
    ReadStepData(file, scene, step, firstStep, false);
}

bool CShow::ReadStepData(CVXFile& file, CScene* scene, CStep* step, bool& firstStep, bool import)
{
    // fixtArray and chanArray outlive the call so that later steps can reuse them. Clearing them
    // at a scene's first step keeps the previous scene's layout out.
    if (firstStep) {
        fixtArray.clear();
        chanArray.clear();
        firstStep = false;
    }
    file.GetParam("VXFade", step->fade);
    file.GetParam("VXWait", step->wait);
    if (!file.Seek("SData", -1))
        return false;
    QString levelText;
    QString idsText;
    const bool hasLevels = file.GetParam("SLvl", levelText);
    const bool hasIds = hasLevels && file.GetParam("SIds", idsText);
    file.Seek("..", -1);
    // Leaves before the layout is touched, so a step without levels does not disturb the one that
    // later steps reuse.
    if (!hasLevels)
        return true;

    if (hasIds) {
        QList<int> ids;
        CVXFile::ReadIntBuffer(ids, idsText);
        fixtArray.clear();
        chanArray.clear();
        for (int i = 0; i < ids.size();) {
            if (ids[i] == -1) {
                // A cut-off tail is dropped number by number: for -1, 2 the -1 is skipped here,
                // then the 2 fails the pair check below.
                if (ids.size() - i < 3) {
                    i++; // incomplete entry
                    continue;
                }
                const int universe = ids[i + 1];
                const int channel = ids[i + 2];
                i += 3;
                // An address outside the configured universes has no virtual
                // fixture: its one byte is skipped.
                fixtArray.append(IsValidAddress(universe, channel) ? GetVirtualFixture(universe, channel) : nullptr);
                chanArray.append(1);
            } else {
                if (ids.size() - i < 2) {
                    i++;
                    continue;
                }
                int id = ids[i];
                const bool named = !import || RaiseImportId(id);
                // An id that finds no fixture still takes its place with a null, so its bytes are
                // skipped and the fixtures after it get their own.
                fixtArray.append(globalGroup && named ? ReadFixtureId(id) : nullptr);
                // A negative count would move the read position backwards.
                chanArray.append(std::max(ids[i + 1], 0));
                i += 2;
            }
        }
    }

    // Never expand more than the layout can place.
    qint64 needed = 0;
    // Summed in 64 bits, since counts come from the file and could overflow an int.
    for (int count : chanArray)
        needed += count;
    const int maxBytes = int(std::min<qint64>(needed, CVXFile::MaxLevelBytes(nbUniverses)));
    QByteArray levels;
    file.ReadCompressedDmxBuffer(levels, levelText, maxBytes);

    // A step without a layout of its own builds the last one again: each
    // record is charged before it is made.
    int pos = 0;
    for (int i = 0; i < fixtArray.size(); i++) {
        // When levels run out, the count drops to what is left. With counts 4 and 2 but five
        // bytes, the second fixture gets one byte and NewLevelRecord fills the rest with zeros.
        const int count = std::min(chanArray[i], levels.size() - pos);
        if (CFixture* fixture = fixtArray[i]) {
            // Charged by the larger of the two sizes because NewLevelRecord pads short records. If
            // the charge is refused, the step keeps the records made so far and the result is
            // still true.
            if (!file.Charge(ModelCost::Record(std::max(count, fixture->GetNbChannels()))))
                break;
            step->fixtureLevels.append(NewLevelRecord(fixture, scene, levels.mid(pos, count)));
        }
        pos += count;
    }
    return true;
}
