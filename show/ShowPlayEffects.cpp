// The library of effect scenes and their playing copies. Every copy plays in
// firstPage: it waits one tick in the page's stopping list, then joins
// playingEffects and takes the fixtures it drives away from older copies.
#include "Fixture.h"
#include "FixtureProfile.h"
#include "Group.h"
#include "MainHooks.h"
#include "Page.h"
#include "PlayScene.h"
#include "Scene.h"
#include "Show.h"
#include "Step.h"
#include "UniverseBuffers.h"
#include "effects/EffectKinds.h"
#include <algorithm>
#include <cstring>

namespace {
// A null group counts as having no selection, so callers can pass curGroup unchecked.
bool HasSelection(CGroup* group)
{
    return group && !group->selectedFixtures.isEmpty();
}
}

// ---------------------------------------------------------------- library

CEffectScene* CShow::AddEffectScene()
{
    // The number is the count plus one, not a unique id: after the first of three scenes is
    // removed, the next one is named Effect 3 again. Names therefore cannot serve as keys.
    auto* scene = new CEffectScene(QString("Effect %1").arg(effectScenes.size() + 1));
    effectScenes.append(scene);
    return scene;
}

// The first page's stopping list holds copies on their way out as well as copies waiting to join;
// the pending flag tells them apart. The result is a new list, so the caller may change stopScenes
// while walking it.
QList<CEffectScene*> CShow::PendingEffects() const
{
    QList<CEffectScene*> pending;
    if (firstPage)
        for (CScene* listed : firstPage->stopScenes)
            if (listed->IsEffect() && static_cast<CEffectScene*>(listed)->pending)
                pending.append(static_cast<CEffectScene*>(listed));
    return pending;
}

// Ends the scene's playback before deleting it. Joined copies are stopped through the page and
// lose their source pointer; waiting copies are deleted on the spot. An index out of range returns
// false.
bool CShow::RemoveEffectScene(int index)
{
    if (index < 0 || index >= effectScenes.size())
        return false;
    CEffectScene* scene = effectScenes[index];
    for (CEffectScene* copy : playingEffects)
        if (copy->sourceScene == scene && firstPage && firstPage->IsPlaying(copy)) {
            firstPage->StopPlaying(copy, true, false, true, true);
            // Deleted on the next tick; the library scene is gone by then.
            copy->sourceScene = nullptr;
        }
    // A copy still waiting to join would join with a dangling source.
    if (firstPage)
        for (int i = firstPage->stopScenes.size() - 1; i >= 0; i--) {
            // The walk goes backwards because entries are removed on the way, which would shift
            // the ones still to come.
            CScene* listed = firstPage->stopScenes[i];
            if (!listed->IsEffect())
                continue;
            auto* copy = static_cast<CEffectScene*>(listed);
            if (!copy->pending || copy->sourceScene != scene)
                continue;
            // stopScenes and stopRemoveFlags run in parallel, so an entry must leave both at the
            // same index.
            firstPage->stopScenes.removeAt(i);
            firstPage->stopRemoveFlags.removeAt(i);
            // The copy was started when it was queued, so it is stopped before it is deleted.
            copy->StopPlaying();
            delete copy;
        }
    // The flag follows the list, which the loop above may have emptied without going through the
    // page.
    if (firstPage && firstPage->stopScenes.isEmpty())
        firstPage->hasStopScenes = false;
    ForgetScene(scene);
    effectScenes.removeAt(index);
    delete scene;
    return true;
}

// Unlike RemoveEffectScene, this does not stop the copies in playingEffects: they play on without
// a source. IsEffectPlaying and StopPlaying match by sourceScene and no longer find them.
void CShow::DeleteEffectScene(int index)
{
    if (index < 0 || index >= effectScenes.size())
        return;
    CEffectScene* scene = effectScenes.takeAt(index);
    for (CEffectScene* copy : playingEffects)
        if (copy->sourceScene == scene)
            copy->sourceScene = nullptr;
    delete scene;
}

bool CShow::GetEffectId(int id) const
{
    return GetEffectFromId(id) != nullptr;
}

// The id is that of an effect, while the result is the library scene holding it. The first match
// wins, and null means there is none.
CEffectScene* CShow::GetEffectFromId(int id) const
{
    for (CEffectScene* scene : effectScenes)
        for (CEffect* effect : scene->effects)
            if (effect->id == id)
                return scene;
    return nullptr;
}

// ---------------------------------------------------------------- start and join

bool CShow::StartPlayingEffect(int index)
{
    if (index < 0 || index >= effectScenes.size())
        return false;
    return StartPlaying(effectScenes[index], -1, -1);
}

// Starts a copy, so the library scene stays free for editing and can play several times. True
// means that the copy is queued in the stopping list; it joins playingEffects later, through
// PlayEffect. A copy that fails to start is deleted here.
bool CShow::StartPlaying(CEffectScene* scene, int step, int time)
{
    if (!scene || !scene->CanPlay() || !firstPage)
        return false;
    auto* copy = new CEffectScene(*scene, false, true, false, true);
    copy->sourceScene = scene;
    if (!copy->StartPlaying(step, time, true, false, false)) {
        delete copy;
        return false;
    }
    copy->UpdateDeletedFixtures(curGroup);
    // Set before the copy enters the stopping list, where this flag is what marks it as waiting to
    // join and not as ending.
    copy->pending = true;
    firstPage->AddStopScene(copy, false);
    playing = true;
    return true;
}

// Moves a waiting copy into playback: it enters playingEffects and gets a play record on the first
// page.
void CShow::PlayEffect(CEffectScene* copy)
{
    if (!copy || !firstPage)
        return;
    // Cleared first, so that PendingEffects no longer reports the copy. Code that walks both lists
    // would otherwise meet it twice.
    copy->pending = false;
    playingEffects.append(copy);
    firstPage->playScenes.append(new CPlayScene(copy, false));
    firstPage->isPlaying = true;
    // indexOf gives -1 when the source scene has left the library in the meantime.
    pMainWnd->StartPlaying(effectScenes.indexOf(copy->sourceScene));
}

// Puts back the levels that StartEffectFading saved, for the universes flagged as used. 512 bytes
// are the channels of one DMX universe.
void CShow::RestoreEffectFadeLevels()
{
    for (int u = 0; u < nbUniverses; u++)
        if (usedUniverses[u])
            memcpy(showLevels[u], effectFadeLevels[u], 512);
}

// ---------------------------------------------------------------- stop

bool CShow::IsEffectPlaying(CEffectScene* scene) const
{
    if (!scene || !firstPage)
        return false;
    for (CEffectScene* copy : playingEffects)
        if (copy->sourceScene == scene && firstPage->IsPlaying(copy))
            return true;
    return false;
}

// With allCopies, every recorded copy of the scene stops and the result is true even if there was
// none. Otherwise the selection decides: the first copy driving at least one selected fixture is
// stopped or faded, and later copies are left as they are.
bool CShow::StopPlaying(CEffectScene* scene, bool allCopies)
{
    if (!scene || !firstPage)
        return false;
    if (allCopies) {
        // The loop walks a copy of the list, since stopping a scene may change playScenes
        // underneath it.
        for (CPlayScene* record : QList<CPlayScene*>(firstPage->playScenes))
            if (record->scene->IsEffect() && static_cast<CEffectScene*>(record->scene)->sourceScene == scene)
                firstPage->StopPlaying(record->scene, true, false, true, true);
        return true;
    }
    if (!HasSelection(curGroup) || !playing)
        return false;
    QList<CFixture*> const& selection = curGroup->selectedFixtures;
    for (CPlayScene* record : firstPage->playScenes) {
        if (!record->scene->IsEffect())
            continue;
        auto* copy = static_cast<CEffectScene*>(record->scene);
        if (copy->sourceScene != scene)
            continue;
        // One shared fixture is enough. GetPlayingEffectCurStep is stricter and wants the copy to
        // drive the whole selection.
        if (std::none_of(selection.cbegin(), selection.cend(),
                         [copy](CFixture* f) { return copy->playFixtures.contains(f); }))
            continue;
        // Without a fade-out time the selected fixtures are marked as deleted and the stop is
        // direct. Otherwise a separate copy carries the fade.
        if (copy->fadeOutTime < 1) {
            copy->deletedFixtures = selection;
            return firstPage->StopPlaying(copy, false, false, true, true);
        }
        return StartEffectFading(copy, false);
    }
    return false;
}

bool CShow::StopPlayingEffect(int index)
{
    if (index < 0 || index >= effectScenes.size())
        return false;
    return StopPlaying(effectScenes[index], false);
}

// Splits the selected fixtures off into a new copy, called part, which starts at the same step and
// time and fades out. Like a normal start it waits in the stopping list before it joins.
bool CShow::StartEffectFading(CEffectScene* copy, bool remove)
{
    if (!copy || !firstPage)
        return false;
    // A copy that is already in the stopping list is not split again; the request goes to the
    // page.
    if (firstPage->stopScenes.contains(copy))
        return firstPage->StopPlaying(copy, remove, false, true, true);
    // The step is passed on as an index, because curStep points into the old copy's list and means
    // nothing in the new one.
    const int stepIndex = copy->curStep ? copy->steps.indexOf(copy->curStep) : -1;
    const int time = copy->timeInStep;
    auto* part = new CEffectScene(*copy, true, true, true, true);
    part->sourceScene = copy->sourceScene;
    // Fixtures outside the selection are listed for removal. If the copy drives A, B and C and B
    // is selected, A and C are listed and B is left to fade. Without a current group all of them
    // are listed.
    for (CFixture* fixture : part->playFixtures)
        if (!curGroup || !curGroup->selectedFixtures.contains(fixture))
            part->deletedFixtures.append(fixture);
    if (!part->deletedFixtures.isEmpty())
        part->RemoveEffectFixtures(part);
    // If the part cannot start, it is deleted and the original copy plays on unchanged.
    if (!part->StartPlayingScene(stepIndex, time, true, false, false)) {
        delete part;
        return false;
    }
    part->UpdateDeletedFixtures(curGroup);
    part->pending = true;
    part->fadeOnPlay = true;
    firstPage->AddStopScene(part, remove);
    playing = true;
    // Kept in a buffer of the show: an open editor owns editLevels.
    for (int u = 0; u < nbUniverses; u++)
        if (usedUniverses[u])
            memcpy(effectFadeLevels[u], showLevels[u], 512);
    return true;
}

// Stops the effects of the first page whatever their source or the selection. As in StopPlaying, a
// copy of the list is walked.
void CShow::ReleasePlayingEffects()
{
    if (!firstPage)
        return;
    for (CPlayScene* record : QList<CPlayScene*>(firstPage->playScenes))
        if (record->scene->IsEffect())
            firstPage->StopPlaying(record->scene, true, false, false, false);
}

// Works as a toggle, and true means that a start was made; a stop returns false. The stop is the
// selection-bound one, so with nothing selected a playing effect goes on.
bool CShow::ShortCut(CEffectScene* scene, bool canStart, bool canStop)
{
    if (IsEffectPlaying(scene)) {
        if (canStop)
            StopPlaying(scene, false);
        return false;
    }
    return canStart && StartPlaying(scene, -1, -1);
}

// Hands the scene's trigger, its playing state and both actions to MidiStartRule, which picks the
// action. The result is that rule's answer.
bool CShow::StartMidiEffect(CEffectScene* scene, eMidiCmdType type, int value)
{
    if (!scene)
        return false;
    return MidiStartRule(
        scene->trigger, type, value, IsEffectPlaying(scene), [&] { return StartPlaying(scene, -1, -1); },
        [&] { StopPlaying(scene, false); });
}

// ---------------------------------------------------------------- removal

void CShow::RemovePlayingEffect(int index, CEffectScene* copy)
{
    if (!copy)
        return;
    if (firstPage) {
        if (CPlayScene* record = firstPage->GetPlayScene(copy)) {
            firstPage->playScenes.removeOne(record);
            delete record;
        }
        // Nothing may keep pointing to a deleted copy.
        firstPage->DropStopScene(copy);
    }
    // The fixtures let go while the copy still exists, since its own list names them.
    for (CFixture* fixture : copy->playFixtures)
        fixture->RemovePlayingScene(copy);
    if (index >= 0 && index < playingEffects.size()) {
        delete playingEffects[index];
        playingEffects.removeAt(index);
    }
}

// Removes the copy and others whose first effect is the same object. Effects are compared by
// pointer, so a clone made by UpdatePlayingEffect does not match.
void CShow::RemovePlayingEffects(CEffectScene* copy)
{
    if (!copy)
        return;
    // Read before the loop, because the copy may be deleted in it; afterwards both pointers are
    // merely compared.
    CEffect* effect = copy->effects.value(0);
    for (int i = playingEffects.size() - 1; i >= 0; i--) {
        CEffectScene* c = playingEffects[i];
        if (c == copy || (effect && c->effects.value(0) == effect))
            RemovePlayingEffect(i, c);
    }
}

// Takes the fixtures of this copy away from the other playing copies and removes those for which
// RemoveEffectFixtures returns true. The copy itself is handled last, so that it still exists
// while the others are compared with it.
void CShow::RemovePlayingEffectFixtures(CEffectScene* copy)
{
    if (!copy || !firstPage)
        return;
    int self = -1;
    for (int i = playingEffects.size() - 1; i >= 0; i--) {
        CEffectScene* c = playingEffects[i];
        if (c == copy) {
            self = i;
            continue;
        }
        // Copies in the stopping list are on their way out already and are left to the page.
        if (firstPage->stopScenes.contains(c))
            continue;
        if (c->RemoveEffectFixtures(copy)) {
            RemovePlayingEffect(i, c);
            // Removing an entry below shifts the copy down: with the copy at 4 and entry 2
            // removed, it is at 3. While self is still -1 nothing is adjusted.
            if (self > i)
                self--;
        }
    }
    if (self >= 0 && !firstPage->stopScenes.contains(copy) && copy->RemoveEffectFixtures(copy))
        RemovePlayingEffect(self, copy);
}

// False for a copy in the stopping list, the same exception that RemovePlayingEffectFixtures
// makes.
bool CShow::RemoveEffectFixtures(CEffectScene* copy, CEffectScene* other)
{
    if (!copy || (firstPage && firstPage->stopScenes.contains(copy)))
        return false;
    return copy->RemoveEffectFixtures(other);
}

// ---------------------------------------------------------------- edits of the library

bool CShow::UpdatePlayingEffect(int index, int step, int time)
{
    CEffectScene* c = playingEffects.value(index);
    CPlayScene* record = c && firstPage ? firstPage->GetPlayScene(c) : nullptr;
    if (!record || !c->sourceScene || c->sourceScene->effects.isEmpty())
        return false;
    CEffect* e = CopyEffect(c->sourceScene->effects.first());
    if (!e)
        return false;
    e->CopyFixtures(c->effects.value(0));
    auto* n = new CEffectScene(*c, true, true, false, false);
    n->sourceScene = c->sourceScene;
    n->effects.append(e);
    // Nothing has been swapped yet, so on failure the old copy simply plays on.
    if (!n->UpdatePlaying(step, time)) {
        delete n;
        return false;
    }
    // The new copy takes the same place in the list, then on the page. The old one is deleted
    // last, when neither refers to it any more.
    playingEffects[index] = n;
    firstPage->UpdatePlayingScene(c, n);
    record->MemDmxLevels(n == editScene ? editLevels : showLevels);
    delete c;
    return true;
}

// Either starts a new copy, which needs a selection, or rebuilds the scene's copies in place.
void CShow::UpdatePlayingEffects(CEffectScene* scene, bool startNew, int step, int time)
{
    if (startNew) {
        if (HasSelection(curGroup))
            StartPlaying(scene, step, time);
        return;
    }
    // Walking by index is fine here because UpdatePlayingEffect replaces an entry without changing
    // the length of the list.
    for (int i = 0; i < playingEffects.size(); i++)
        if (playingEffects[i]->sourceScene == scene)
            UpdatePlayingEffect(i, step, time);
}

// Copies options straight into the running copies without rebuilding them, so they keep their step
// and time. The dimmer is separate because the page has to apply it as well.
void CShow::UpdatePlayingEffectsLiveOpts(CEffectScene* scene, bool dimmerOnly)
{
    if (!scene)
        return;
    for (CEffectScene* copy : playingEffects) {
        if (copy->sourceScene != scene)
            continue;
        if (dimmerOnly) {
            copy->dimmer = scene->dimmer;
            if (firstPage)
                firstPage->UpdateDimmer(copy);
        } else {
            copy->speed = scene->speed;
            copy->pause = scene->pause;
            copy->blackOut = scene->blackOut;
            copy->beamOn = scene->beamOn;
        }
    }
}

// Writes the preset cursor into the first step of the playing copies. Nothing happens if fixtures
// are selected but forSelection is false; without a selection the copies' flagged fixtures are
// updated.
void CShow::UpdatePlayingPresetEffects(CEffectScene* scene, bool forSelection)
{
    if (!scene || scene->effects.isEmpty() || scene->effects.first()->kind != effectPreset)
        return;
    auto* source = static_cast<CPresetEffect*>(scene->effects.first());
    const int v = source->value;
    // The cursor runs from 0 to 100 between the limits: with 20 and 80, a cursor of 50 gives 20 +
    // 60 * 50 / 100 = 50 percent, and plain becomes 50 * 255 / 100 = 127.
    const int p = source->percentMin + (source->percentMax - source->percentMin) * v / 100;
    const int d = source->dmxMin + (source->dmxMax - source->dmxMin) * v / 100;
    const int plain = source->percentMode ? p * 255 / 100 : d;
    const bool selection = HasSelection(curGroup);
    if (selection && !forSelection)
        return;
    for (CEffectScene* copy : playingEffects) {
        if (copy->sourceScene != scene || copy->steps.isEmpty() || copy->effects.isEmpty()
            || copy->effects.first()->kind != effectPreset)
            continue;
        CStep* s = copy->steps.first();
        auto* e = static_cast<CPresetEffect*>(copy->effects.first());
        // The two lists are read by one index, so the shorter one sets the end.
        const int entries = std::min(e->fixtures.size(), e->fixtureFlags.size());
        for (int j = 0; j < entries; j++) {
            CFixture* f = e->fixtures[j];
            if (!e->fixtureFlags[j] || !f || !f->profile)
                continue;
            if (selection && (!copy->playFixtures.contains(f) || !curGroup->selectedFixtures.contains(f)))
                continue;
            CFixtureLevels* rec = s->GetFixtureLevels(f);
            CVXMode* mode = f->profile->GetCurMode();
            if (!rec || !mode)
                continue;
            // Channels without presets have no range to fit into and take the plain level.
            for (int t : e->channelTypes)
                for (CVXChannel* channel : mode->channels)
                    if (channel->type == t && channel->presets.isEmpty())
                        f->SetStepChannelLevel(rec, channel, (unsigned char)qBound(0, plain, 255), true);
            for (CVXChannel* channel : mode->channels) {
                CVXPreset* preset = e->ChannelPreset(channel);
                if (!preset)
                    continue;
                // In percent mode a range from 100 to 200 at 50 percent gives 150, and one from
                // 200 to 100 at 25 percent gives 175. Otherwise the DMX value is clamped: 50
                // becomes 100 in the first range.
                const int start = preset->dmxStart, end = preset->dmxEnd;
                // A profile may hold a range written backwards.
                const int level = source->percentMode
                                      ? start + (end - start) * p / 100
                                      : qBound(std::min(start, end), d, std::max(start, end));
                // Clamped before the cast, which would wrap: 300 would turn into 44.
                f->SetStepChannelLevel(rec, channel, (unsigned char)qBound(0, level, 255), true);
            }
        }
    }
}

// The way back: derives the cursor from a level already in the first step. The first selected
// fixture and channel that fit decide, and the rest are not read.
void CShow::UpdatePlayingPresetEffectLevel(CPresetEffect* effect, CEffectScene* copy)
{
    if (!effect || !copy || copy->steps.isEmpty() || copy->effects.isEmpty() || !curGroup)
        return;
    CStep* s = copy->steps.first();
    CEffect* e = copy->effects.first();
    for (CFixture* f : e->fixtures) {
        if (!f || !f->profile || !copy->playFixtures.contains(f) || !curGroup->selectedFixtures.contains(f))
            continue;
        CFixtureLevels* rec = s->GetFixtureLevels(f);
        CVXMode* mode = f->profile->GetCurMode();
        if (!rec || !mode)
            continue;
        for (CVXChannel* channel : mode->channels) {
            const int L = rec->GetLevel(channel->index);
            int percent;
            if (channel->presets.isEmpty() && effect->channelTypes.contains(channel->type)) {
                // Integer division loses a little on the way back: 127 gives 49 percent, and with
                // limits 20 and 80 the cursor becomes 29 * 100 / 60 = 48, not the 50 that was set.
                percent = L * 100 / 255;
            } else if (CVXPreset* preset = effect->ChannelPreset(channel)) {
                if (effect->percentMode) {
                    // A range of one value says nothing of the cursor.
                    const int width = preset->dmxEnd - preset->dmxStart;
                    if (width == 0)
                        return;
                    percent = (L - preset->dmxStart) * 100 / width;
                } else {
                    // Not used in this mode, where the cursor is taken from the level itself.
                    percent = 0;
                }
            } else {
                continue;
            }
            if (effect->percentMode) {
                const int width = effect->percentMax - effect->percentMin;
                // Equal limits would divide by zero, so the cursor then keeps its value.
                if (width != 0)
                    effect->value = (percent - effect->percentMin) * 100 / width;
            } else {
                const int width = effect->dmxMax - effect->dmxMin;
                if (width != 0)
                    effect->value = (L - effect->dmxMin) * 100 / width;
            }
            return;
        }
    }
}

// Finds the first copy of the scene that drives the whole selection and returns the index of its
// current step. The result is -1 if no copy fits or the copy has no current step.
int CShow::GetPlayingEffectCurStep(CEffectScene* scene)
{
    QList<CFixture*> const empty;
    QList<CFixture*> const& selection = curGroup ? curGroup->selectedFixtures : empty;
    for (CEffectScene* copy : playingEffects) {
        if (copy->sourceScene != scene)
            continue;
        // all_of is true for an empty list, so without a selection the first copy of the scene
        // answers.
        if (std::all_of(selection.cbegin(), selection.cend(),
                        [copy](CFixture* f) { return copy->playFixtures.contains(f); }))
            return copy->curStep ? copy->steps.indexOf(copy->curStep) : -1;
    }
    return -1;
}
