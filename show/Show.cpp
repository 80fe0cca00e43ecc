/*
 * Holds the show's root object: it sets up and tears down pages, groups and per-universe DMX
 * buffers, passes live settings to playing scenes and merges the output levels. On a tick, OnTimer
 * clears showLevels and lets the pages run; WriteDmxLevels then builds finalLevels from
 * showLevels, the live-held channels and the edited ones, in rising priority. The
 * one-byte-per-universe array usedUniverses steers this work, since most loops skip a universe
 * whose byte is 0. Its pointer also tells whether the buffers exist, so Init must have allocated
 * them before levels are touched.
 */
#include "Show.h"
#include "FadingButton.h"
#include "FilePlayer.h"
#include "Fixture.h"
#include "FixtureProfile.h"
#include "Group.h"
#include "MainHooks.h"
#include "Mask.h"
#include "Page.h"
#include "PlayScene.h"
#include "Scene.h"
#include "Step.h"
#include "UniverseBuffers.h"
#include "base/IniFile.h"
#include <cstring>
#include <initializer_list>

CShow* pShow = nullptr;
CFixtureProfile* pEditProfile = nullptr;


CShow::CShow() = default;

// Release has to come first: it deletes the virtual fixtures through the tables that FreeDmxArrays
// then frees.
CShow::~CShow()
{
    Release();
    FreeDmxArrays();
    delete soundPlayer;
}

// Appends the first page and the general group without looking for existing ones, so it expects a
// show that has neither, as after construction or Release. A negative count allocates nothing and
// leaves nbUniverses as it was.
void CShow::Init(int universes)
{
    // The buffers are sized once per process: a later count would no longer
    // match them.
    if (universes >= 0 && !usedUniverses) {
        nbUniverses = universes;
        InitDmxArrays();
    }
    firstPage = new CPage("Scenes");
    pages.append(firstPage);
    curPage = firstPage;
    globalGroup = new CGroup("General");
    groups.append(globalGroup);
    globalGroup->trigger.SetShortCut("F1");
    curGroup = globalGroup;
}

void CShow::InitDmxArrays()
{
    // A second call would leak the first buffers; the engine sizes them once.
    if (usedUniverses)
        return;
    usedUniverses = new unsigned char[nbUniverses];
    // Each universe starts as unused; GetVirtualFixture sets the byte when it creates a fixture
    // there.
    memset(usedUniverses, 0, nbUniverses);
    liveFlags = AllocUniverseBuffers(nbUniverses);
    editFlags = AllocUniverseBuffers(nbUniverses);
    fxFlags = AllocUniverseBuffers(nbUniverses);
    showLevels = AllocUniverseBuffers(nbUniverses);
    editLevels = AllocUniverseBuffers(nbUniverses);
    liveLevels = AllocUniverseBuffers(nbUniverses);
    finalLevels = AllocUniverseBuffers(nbUniverses);
    inputLevels = AllocUniverseBuffers(nbUniverses);
    recordLevels = AllocUniverseBuffers(nbUniverses);
    effectChanMarks = AllocUniverseBuffers(nbUniverses);
    effectFadeLevels = AllocUniverseBuffers(nbUniverses);
    virtualFixtures = new CFixture**[nbUniverses];
    effectFixtMarks = new CFixture**[nbUniverses];
    for (int u = 0; u < nbUniverses; u++) {
        // The trailing parentheses set the 512 pointers to null. GetVirtualFixture takes null as
        // "not created yet", and Release deletes each entry, which does nothing on null.
        virtualFixtures[u] = new CFixture*[512]();
        effectFixtMarks[u] = new CFixture*[512]();
    }
}

// Frees the tables but not the fixtures they point to. nbUniverses must still be the count used at
// allocation, because it bounds the loops over the rows.
void CShow::FreeDmxArrays()
{
    if (!usedUniverses)
        return;
    FreeUniverseBuffers(liveFlags, nbUniverses);
    FreeUniverseBuffers(editFlags, nbUniverses);
    FreeUniverseBuffers(fxFlags, nbUniverses);
    FreeUniverseBuffers(showLevels, nbUniverses);
    FreeUniverseBuffers(editLevels, nbUniverses);
    FreeUniverseBuffers(liveLevels, nbUniverses);
    FreeUniverseBuffers(finalLevels, nbUniverses);
    FreeUniverseBuffers(inputLevels, nbUniverses);
    FreeUniverseBuffers(recordLevels, nbUniverses);
    FreeUniverseBuffers(effectChanMarks, nbUniverses);
    FreeUniverseBuffers(effectFadeLevels, nbUniverses);
    for (int u = 0; u < nbUniverses; u++) {
        delete[] virtualFixtures[u];
        delete[] effectFixtMarks[u];
    }
    delete[] virtualFixtures;
    virtualFixtures = nullptr;
    delete[] effectFixtMarks;
    effectFixtMarks = nullptr;
    delete[] usedUniverses;
    // The null pointer marks the buffers as gone: IsValidAddress then refuses every address, and
    // InitDmxArrays would allocate again.
    usedUniverses = nullptr;
}

// Empties the show but keeps the DMX buffers allocated, so the next show can use them with the
// same universe count. Afterwards there is no page and no group, and curPage, firstPage, curGroup
// and globalGroup are null.
void CShow::Release()
{
    effectGenerator.Release(true);
    restartPages.clear();
    restartScenes.clear();
    // The restart list's effect copies belong to nobody else.
    qDeleteAll(restartEffects);
    restartEffects.clear();
    // Copies still waiting to join sit only in firstPage's stopping list.
    if (firstPage)
        for (int i = firstPage->stopScenes.size() - 1; i >= 0; i--) {
            // The loop runs from the end, so removing an entry shifts only those already visited.
            CScene* scene = firstPage->stopScenes[i];
            if (scene->IsEffect() && static_cast<CEffectScene*>(scene)->pending) {
                // stopScenes and stopRemoveFlags run in parallel, one flag per scene, so both lose
                // the same index.
                firstPage->stopScenes.removeAt(i);
                firstPage->stopRemoveFlags.removeAt(i);
                delete scene;
            }
        }
    qDeleteAll(profiles);
    profiles.clear();
    editedProfiles.clear();
    qDeleteAll(pages);
    pages.clear();
    // Both pointed at pages just deleted through the list.
    curPage = firstPage = nullptr;
    qDeleteAll(effectScenes);
    effectScenes.clear();
    qDeleteAll(playingEffects);
    playingEffects.clear();
    if (globalGroup)
        globalGroup->Release(true);
    qDeleteAll(groups);
    groups.clear();
    curGroup = globalGroup = nullptr;
    qDeleteAll(masks);
    masks.clear();
    qDeleteAll(fadingButtons);
    fadingButtons.clear();
    if (usedUniverses) {
        for (int u = 0; u < nbUniverses; u++)
            for (int c = 0; c < 512; c++) {
                // The table owns the virtual fixtures. virtualFixtList holds the same pointers and
                // is therefore only cleared below, not deleted.
                delete virtualFixtures[u][c];
                virtualFixtures[u][c] = nullptr;
            }
    }
    virtualFixtList.clear();
    invPanTiltFixtures.clear();
    loadedSelFixtures.clear();
    loadedSelMatrices.clear();
    hasInvPanTilt = false;
    dmxConfigs.clear();
    dmxOutputMode = 0;
    editScene = nullptr;
    recordScene = nullptr;
    playing = false;
    if (usedUniverses) {
        memset(usedUniverses, 0, nbUniverses);
        // Zeroes these buffers over the full universe count. ClearUsedUniverses would do nothing
        // here, as the used bytes have just been set to 0.
        for (unsigned char** buffers :
             {liveFlags, editFlags, fxFlags, showLevels, editLevels, liveLevels, finalLevels})
            ClearUniverseBuffers(buffers, nbUniverses);
    }
}

// ---------------------------------------------------------------- live settings

template <typename F> void CShow::ForEachPlayingScene(F f)
{
    // Visits the scenes found in the pages' play records at this moment and skips records without
    // one. A scene that starts later is not reached, so the setters also keep the value in the
    // show itself.
    for (CPage* page : pages)
        for (CPlayScene* record : page->playScenes)
            if (record->scene)
                f(record->scene);
}

void CShow::SetPause(bool on)
{
    pause = on;
    ForEachPlayingScene([on](CScene* s) { s->pause = on; });
}

// In the playing scenes, blackout and beam exclude each other when one is switched on: blackout on
// clears beamOn, and SetBeamOn does the reverse. Switching one off leaves the other as it is.
void CShow::SetBlackOut(bool on)
{
    blackOut = on;
    ForEachPlayingScene([on](CScene* s) {
        if (on)
            s->beamOn = false;
        s->blackOut = on;
    });
}

void CShow::SetBeamOn(bool on)
{
    beamOn = on;
    ForEachPlayingScene([on](CScene* s) {
        if (on)
            s->blackOut = false;
        s->beamOn = on;
    });
}

void CShow::SetSpeed(int value)
{
    speed = value;
    ForEachPlayingScene([value](CScene* s) { s->speed = value; });
}

void CShow::SetDimmer(int value)
{
    dimmer = value;
    ForEachPlayingScene([value](CScene* s) { s->dimmer = value; });
}

void CShow::SetLiveColor(bool on)
{
    liveColor = on;
    ForEachPlayingScene([on](CScene* s) { s->liveColor = on; });
}

// Leaves the white part as it was; SetW in turn leaves red, green and blue. ApplyLiveColor then
// sends the whole colour to the scenes.
void CShow::SetColor(unsigned char red, unsigned char green, unsigned char blue)
{
    color.r = red;
    color.g = green;
    color.b = blue;
    ApplyLiveColor();
}

void CShow::SetW(unsigned char white)
{
    color.w = white;
    ApplyLiveColor();
}

void CShow::ApplyLiveColor()
{
    liveColor = true;
    const CVXColor c = color;
    ForEachPlayingScene([c](CScene* s) {
        s->color = c;
        s->liveColor = true;
    });
}

void CShow::SetVolume(int value)
{
    volume = value;
    // The player may not exist; the value is kept in volume and the time line is told either way.
    if (soundPlayer)
        soundPlayer->setVolume(value);
    pMainWnd->SetTimeLineVolume(value);
}

// ---------------------------------------------------------------- buffers

void CShow::ClearUsedUniverses(unsigned char** buffers)
{
    for (int u = 0; u < nbUniverses; u++)
        if (usedUniverses[u])
            memset(buffers[u], 0, 512);
}

void CShow::ResetDmxLevels()
{
    ClearUsedUniverses(showLevels);
}

void CShow::ResetFinalDmxLevels()
{
    ClearUsedUniverses(finalLevels);
}

void CShow::ResetFxChannels()
{
    ClearUsedUniverses(fxFlags);
}

// Looks for the highest used universe from the top and returns its index plus one, but never less
// than 4. With 8 universes and index 5 the highest in use, the result is 6; with only index 1 in
// use, it is 4.
int CShow::GetNbUniversesUsed() const
{
    for (int u = nbUniverses - 1; u >= 3; u--)
        if (usedUniverses[u])
            return u + 1;
    return 4;
}

// Creates the fixture on the first request for an address and returns the same one afterwards,
// until Release. The caller gets null for an invalid address and does not own the result.
CFixture* CShow::GetVirtualFixture(int universe, int channel)
{
    // Addresses can come from files: never index outside the tables.
    if (!IsValidAddress(universe, channel))
        return nullptr;
    // A reference to the table slot, so that assigning the new fixture also stores it in the
    // table.
    CFixture*& entry = virtualFixtures[universe][channel];
    if (!entry) {
        entry = new CFixture(channel, universe);
        virtualFixtList.append(entry);
        usedUniverses[universe] = 1;
    }
    return entry;
}

// The busy flag stops a nested call, so an update triggered from within this one returns at once.
void CShow::UpdateDmxLevels(bool editStep)
{
    if (busy)
        return;
    busy = true;
    if (editStep && editScene) {
        // The edit levels are rebuilt from zero: static effect levels first, then the current
        // step. The editFlags are not cleared here.
        ClearUsedUniverses(editLevels);
        UpdateStaticEffectLevels();
        if (editScene->curStep)
            editScene->curStep->WriteDmxLevels(editLevels, true);
    }
    pMainWnd->UpdateDmxLevels();
    busy = false;
}

// Takes over only the channels held live and marks them as edited. The live flags stay set, so
// ReleaseLiveCtrls must come after this call, not before, if the levels are to be kept.
void CShow::CopyLiveLevels()
{
    for (int u = 0; u < nbUniverses; u++) {
        if (!usedUniverses[u])
            continue;
        for (int c = 0; c < 512; c++)
            if (liveFlags[u][c]) {
                editLevels[u][c] = liveLevels[u][c];
                editFlags[u][c] = 1;
            }
    }
}

void CShow::ReleaseLiveCtrls()
{
    ClearUsedUniverses(liveFlags);
    ClearUsedUniverses(liveLevels);
}

bool CShow::HasLiveChannels() const
{
    for (int u = 0; u < nbUniverses; u++) {
        if (!usedUniverses[u])
            continue;
        for (int c = 0; c < 512; c++)
            if (liveFlags[u][c])
                return true;
    }
    return false;
}

// Returns false only for an index outside the mask list; a mask whose entries are all skipped
// still gives true. If an address occurs twice, the later entry wins.
bool CShow::CopyMaskLevels(int maskIndex)
{
    if (maskIndex < 0 || maskIndex >= masks.size())
        return false;
    for (channelLevel const& entry : masks[maskIndex]->levels) {
        // Mask entries come from files: an address outside the buffers is skipped.
        if (!IsValidAddress(entry.universe, entry.channel))
            continue;
        editLevels[entry.universe][entry.channel] = entry.level;
        editFlags[entry.universe][entry.channel] = 1;
    }
    return true;
}

// ---------------------------------------------------------------- tick and merge

void CShow::OnTimer(int ms)
{
    // Returning before the clearing leaves the last showLevels in place once nothing plays.
    if (!playing)
        return;
    // Cleared once, before the first page, so that no page wipes what an earlier one wrote in this
    // tick.
    ResetDmxLevels();
    for (CPage* page : pages)
        page->OnTimer(ms);
}

// Later layers overwrite earlier ones. With show level 100, live level 50 and edit level 200 on a
// channel, 200 goes out; without the edit, 50 does. MergedLevel states the same priority for a
// single channel, so the two must change together.
void CShow::WriteDmxLevels()
{
    const bool outputEdit = IsEditOutput();
    for (int u = 0; u < nbUniverses; u++) {
        if (!usedUniverses[u])
            continue;
        unsigned char* out = finalLevels[u];
        memcpy(out, showLevels[u], 512);
        const unsigned char* lf = liveFlags[u];
        const unsigned char* ll = liveLevels[u];
        for (int c = 0; c < 512; c++)
            if (lf[c])
                out[c] = ll[c];
        if (outputEdit) {
            const unsigned char* ef = editFlags[u];
            const unsigned char* el = editLevels[u];
            // The edited scene can have fewer universes than the show; beyond its count only
            // editFlags select the edit level.
            const unsigned char* act = u < editScene->nbUniverses ? editScene->activChannels[u] : nullptr;
            for (int c = 0; c < 512; c++)
                if (ef[c] || (act && act[c]))
                    out[c] = el[c];
        }
    }

    if (!hasInvPanTilt)
        return;
    // Mirrored fixtures: invert the merged level, so that a live-held or
    // edited pan/tilt of an inverted fixture moves it too. The merged level
    // is recomputed rather than read back from finalLevels, so inverting is
    // never applied twice (unused universes are not rebuilt above).
    for (CFixture* fixt : invPanTiltFixtures) {
        CFixtureProfile* profile = fixt->profile;
        if (!profile || fixt->universe < 0 || fixt->universe >= nbUniverses)
            continue;
        const int u = fixt->universe;
        auto invert = [&](CVXChannel* ch) {
            if (!ch)
                return;
            const int c = fixt->address + ch->index;
            // A merged level of 200 becomes 55. Two inverted fixtures on one address both write
            // 55, rather than the second restoring 200.
            if (c >= 0 && c < 512)
                finalLevels[u][c] = (unsigned char)(255 - MergedLevel(u, c, outputEdit));
        };
        for (int k = 0; k < profile->nbPanTilts; k++) {
            if (fixt->invertPan) {
                // value(k) gives null past the end of the list, which invert skips.
                invert(profile->panChannels.value(k));
                // Coarse and fine bytes are inverted separately, which equals inverting the 16-bit
                // value: 10 and 20 (2580) become 245 and 235 (62955, or 65535 - 2580).
                if (profile->is16BitPanTilt)
                    invert(profile->panFineChannels.value(k));
            }
            if (fixt->invertTilt) {
                invert(profile->tiltChannels.value(k));
                if (profile->is16BitPanTilt)
                    invert(profile->tiltFineChannels.value(k));
            }
        }
    }
}

// True only with an edited scene, and WriteDmxLevels and MergedLevel rely on that when they use
// editScene without a null check. An ordinary scene that is playing keeps its edit levels out of
// the output; an effect scene does not.
bool CShow::IsEditOutput() const
{
    return editScene && pIniFile->sendEditDmx && (editScene->IsEffect() || !IsPlaying(editScene));
}

unsigned char CShow::MergedLevel(int u, int c, bool outputEdit) const
{
    if (outputEdit && (editFlags[u][c] || (u < editScene->nbUniverses && editScene->activChannels[u][c])))
        return editLevels[u][c];
    if (liveFlags[u][c])
        return liveLevels[u][c];
    return showLevels[u][c];
}

void CShow::StartPlaying()
{
    playing = true;
    pMainWnd->StartPlaying(-1);
}

// Does nothing while a page still plays, so it takes effect only after the last page has stopped.
void CShow::StopPlaying()
{
    for (CPage* page : pages)
        if (page->isPlaying)
            return;
    playing = false;
    pMainWnd->StopPlaying();
}

void CShow::ReserveFadeOutRecords()
{
    QList<CScene*> scenes;
    for (CPage* page : pages)
        scenes.append(page->scenes);
    ReserveFadeOutRecords(scenes);
}

void CShow::ReserveFadeOutRecords(QList<CScene*> const& scenes)
{
    // A stop joins its page's stopping list.
    for (CPage* page : pages) {
        // One place per scene of the page, in both parallel lists. Every page is covered even when
        // only some scenes are passed in.
        page->stopScenes.reserve(page->scenes.size());
        page->stopRemoveFlags.reserve(page->scenes.size());
        page->ReserveFinePairs();
    }
    for (CScene* scene : scenes)
        scene->ReserveFadeOut();
}

// ---------------------------------------------------------------- pages

bool CShow::IsPlaying(CScene* scene) const
{
    if (!scene)
        return false;
    // An effect scene plays through copies, so it counts as playing when a copy names it as its
    // source. Without such a copy the pages are still asked.
    if (scene->IsEffect())
        for (CEffectScene* copy : playingEffects)
            if (copy->sourceScene == scene)
                return true;
    for (CPage* page : pages)
        if (page->IsPlaying(scene))
            return true;
    return false;
}
