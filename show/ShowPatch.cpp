// Patch operations of the show: fixtures, matrices and groups added and
// removed, the used-universe flags, the selection summary and default levels.
#include "Show.h"
#include "Fixture.h"
#include "FixtureProfile.h"
#include "Group.h"
#include "MainHooks.h"
#include "Matrix.h"
#include "Page.h"
#include "PlayScene.h"
#include "ProfileRoles.h"
#include "Scene.h"
#include "Step.h"
#include "base/IniFile.h"
#include "effects/Effect.h"
#include <QSet>
#include <algorithm>
#include <cstring>

// Keeps the show's pointers to fixtures, matrices, groups and profiles consistent while the patch
// changes. New fixtures and matrices are made by globalGroup, which is group 0, then handed to the
// current group. Removal runs the other way: groups, scenes and effects forget the object before
// globalGroup lets it go. A group's index in groups is also the index of its IniPos entry in
// fixtures and matrices, so both must change together. UpdateShow follows a patch change and
// rebuilds the universe flags that playback reads.
bool CShow::IsAddrFree(int universe, int channel) const
{
    return globalGroup->GetFixtureFromAddr(universe, channel) == nullptr;
}

// The plain call refreshes what is derived from the patch. With startScenes it also starts the
// noted scenes, uses up their restart copies and puts the saved selection back.
void CShow::UpdateShow(bool sortGroups, bool startScenes)
{
    // Run after every change of the patch.
    CStepChanges::Note();
    selection.Reset();
    if (sortGroups)
        for (CGroup* group : groups)
            group->SortFixtArray();

    // Clearing first lets a universe that lost its last fixture drop out, since the loops below
    // can set a flag but not clear one. The size is in bytes, which fits flags of one byte.
    memset(usedUniverses, 0, nbUniverses);
    auto markUsed = [this](CFixture const* fixture) {
        // Universes named by a file beyond the show's count carry nothing.
        if (fixture->universe >= 0 && fixture->universe < nbUniverses)
            usedUniverses[fixture->universe] = 1;
    };
    for (CFixture* fixture : globalGroup->fixtures)
        markUsed(fixture);
    // Virtual fixtures are not found through globalGroup here, so a universe used by them alone
    // would stay unflagged without this second pass.
    for (CFixture* fixture : virtualFixtList)
        markUsed(fixture);

    // Leaving here keeps the restart copies and the loaded selection for a later call that does
    // start scenes.
    if (!startScenes)
        return;
    // Scenes saved as playing start again, the last noted first.
    if (pIniFile->startScenes) {
        for (int i = restartScenes.size() - 1; i >= 0; i--) {
            // The restart lists are read by the same index. value() gives null when this list is
            // shorter, and a null page is skipped below.
            CPage* page = restartPages.value(i);
            CScene* scene = restartScenes[i];
            if (scene && scene->IsEffect()) {
                // The restart copy's fixtures become the selection the copy
                // is made for; the restart copy itself is used up.
                auto* effectScene = static_cast<CEffectScene*>(scene);
                CEffect* restart = restartEffects.value(i);
                if (restart) {
                    SelectEffectFixtures(restart);
                    UpdateFixturesSelection();
                }
                // IsEffectPlaying looks at copies that have joined, so one started earlier in this
                // loop, still pending, does not hold back another start of the same scene for a
                // different selection.
                if (!IsEffectPlaying(effectScene) && StartPlaying(effectScene, -1, -1))
                    pMainWnd->UpdateReleaseEffects();
                continue;
            }
            if (!page || page->IsPlaying(scene))
                continue;
            if (page->StartPlaying(scene, -1, -1, false, false))
                pMainWnd->UpdateReleaseScenes(true);
        }
    }
    // The restart copies are used up; the entries stay, without them.
    for (CEffect*& restart : restartEffects) {
        delete restart;
        // The loop variable is a reference, so the null lands in the list itself. A second call
        // then finds nothing to delete or to select from.
        restart = nullptr;
    }
    // Restarted scenes may have changed group 0's selection; the one the
    // show was saved with wins.
    globalGroup->selectedFixtures = loadedSelFixtures;
    globalGroup->selectedMatrices = loadedSelMatrices;
    // The loaded lists are used up by this call. Calling again with startScenes would copy empty
    // lists and so clear group 0's selection.
    loadedSelFixtures.clear();
    loadedSelMatrices.clear();
}

// Rebuilds the selection summary from the current group: first the list of distinct profiles, then
// UpdateSelection, which runs once that list is complete.
void CShow::UpdateFixturesSelection()
{
    selection.Reset();
    for (CFixture* fixture : curGroup->selectedFixtures) {
        CFixtureProfile* profile = fixture->profile;
        if (!profile)
            continue;
        bool known = false;
        // Profiles are compared by path and mode, not by pointer. Two objects with the same path
        // and mode give one entry, while the same path in two modes gives two.
        for (CFixtureProfile* listed : selection.profiles)
            known = known || (listed->GetPath() == profile->GetPath() && listed->curMode == profile->curMode);
        if (!known)
            selection.profiles.append(profile);
    }
    selection.UpdateSelection();
}

// The fixture is made in globalGroup even when another group is current; that group then receives
// the same pointer, not a second fixture.
CFixture* CShow::AddFixture(int address, int universe, int id, int matrixId, QString const& name,
                            CFixtureProfile* profile, bool invertPan, bool invertTilt, CFixtureItem* item)
{
    // groups.size() is passed because a fixture keeps one IniPos entry per group, which AddGroup
    // and RemoveGroup later extend and shorten.
    CFixture* fixture = globalGroup->AddFixture(address, universe, id, matrixId, name, profile, invertPan,
                                                invertTilt, groups.size(), item);
    if (curGroup != globalGroup)
        curGroup->AddFixture(fixture);
    // This list and its flag go together: both removal paths recompute the flag from what is left
    // in the list.
    if (invertPan || invertTilt) {
        invPanTiltFixtures.append(fixture);
        hasInvPanTilt = true;
    }
    return fixture;
}

CMatrix* CShow::AddMatrix(CFixtureProfile* profile, int id, int columns, int rows, CMatrixItem* item)
{
    CMatrix* matrix = globalGroup->AddMatrix(profile, id, columns, rows, groups.size(), item);
    if (curGroup != globalGroup)
        curGroup->AddMatrix(matrix);
    return matrix;
}

// An empty newAddresses means nothing moved. Otherwise the five lists are handed unchanged to the
// page scenes, the library scenes and the copies in playback.
void CShow::UpdateAddresses(QList<int>& oldUniverses, QList<int>& oldAddresses, QList<int>& newUniverses,
                            QList<int>& newAddresses, QList<int>& channelCounts)
{
    if (newAddresses.isEmpty())
        return;
    CStepChanges::Note(); // the moved fixtures' records write elsewhere
    auto update = [&](CScene* scene) {
        scene->UpdateActivChannels(oldUniverses, oldAddresses, newUniverses, newAddresses, channelCounts);
    };
    for (CPage* page : pages)
        for (CScene* scene : page->scenes)
            update(scene);
    // A playing copy is an object of its own, so updating its library scene does not reach it.
    // That is why the copies get a pass of their own below.
    for (CEffectScene* scene : effectScenes)
        update(scene);
    // A started copy joins on the next tick with the channels it has now.
    for (QList<CEffectScene*> const& copies : {playingEffects, PendingEffects()})
        for (CEffectScene* copy : copies)
            update(copy);
}

// Takes the lowest free number: with Untitled1.kvp and Untitled3.kvp listed it returns
// Untitled2.kvp. The loop ends because the list is finite. Names are checked against the show's
// profiles, not against files on disk.
QString CShow::GetFreeProfilePath() const
{
    for (int n = 1;; n++) {
        QString path = QString("Untitled%1.kvp").arg(n);
        bool taken = false;
        for (CFixtureProfile* profile : profiles)
            taken = taken || profile->GetPath() == path;
        if (!taken)
            return path;
    }
}

// Makes a group from the current selection, appends it and makes it current. The IniPos entries
// are extended before the append, while slot still equals the number of existing groups.
CGroup* CShow::AddGroup(QString const& name)
{
    auto* group = new CGroup(name);
    const int slot = groups.size();
    // indexOf gives -1 when the current group is not in the list; max turns that into slot 0, the
    // global group's entry.
    const int curSlot = std::max(0, groups.indexOf(curGroup));

    for (CFixture* fixture : curGroup->selectedFixtures) {
        // A matrix brings its unselected cells too, so a cell met later in the selection may
        // already be in the group.
        if (group->fixtures.contains(fixture))
            continue;
        if (fixture->matrixId < 0) {
            group->AddFixture(fixture);
            continue;
        }
        // A matrix fixture brings its whole matrix.
        if (CMatrix* matrix = curGroup->GetMatrixFromID(fixture->matrixId))
            for (CFixture* cell : matrix->fixtures)
                if (!group->fixtures.contains(cell))
                    group->AddFixture(cell);
    }
    group->matrices = curGroup->selectedMatrices;
    group->selectedFixtures = curGroup->selectedFixtures;
    group->selectedMatrices = curGroup->selectedMatrices;
    group->commonPositions = curGroup->commonPositions;

    // Fixtures outside matrices get the new entry even when they are not members, because the
    // entry's index must match the group's index. It starts as a copy of group 0's entry.
    for (CFixture* fixture : globalGroup->fixtures)
        if (fixture->matrixId < 0)
            fixture->AddIniPos(fixture->GetIniPos(0));
    for (CMatrix* matrix : globalGroup->matrices)
        matrix->AddIniPos(matrix->GetIniPos(0));
    // Members then take over the entry of the group they were selected in. This must follow the
    // loops above, which create the slot written here.
    for (CFixture* fixture : group->fixtures)
        if (fixture->matrixId < 0)
            fixture->SetIniPos(slot, fixture->GetIniPos(curSlot));
    for (CMatrix* matrix : group->matrices)
        matrix->SetIniPos(slot, matrix->GetIniPos(curSlot));

    // The key follows the slot and wraps after twelve: slot 1 gives F2, slot 11 gives F12 and slot
    // 12 gives F1 again. If another group holds that key, the new one gets no shortcut.
    const QString key = QString("F%1").arg(slot % 12 + 1);
    bool taken = false;
    for (CGroup* other : groups)
        taken = taken || other->trigger.shortCut == key;
    if (!taken)
        group->trigger.SetShortCut(key);

    groups.append(group);
    curGroup = group;
    return group;
}

// Adds the current selection to an existing group and switches to it. Index 0 is refused, as is
// one past the end. Fixtures and matrices that are already members are skipped and do not become
// selected.
void CShow::AddSelectedToGroup(int index)
{
    if (index < 1 || index >= groups.size())
        return;
    CGroup* target = groups[index];
    const int curSlot = std::max(0, groups.indexOf(curGroup));
    // The target's own selection is dropped before its new members are selected.
    QList<CFixture*> fixtures = curGroup->selectedFixtures;
    // Both lists are held as values, not references: the target may be the current group, and the
    // clear() calls below would then empty the lists being walked.
    QList<CMatrix*> matrices = curGroup->selectedMatrices;
    target->selectedFixtures.clear();
    target->selectedMatrices.clear();
    for (CFixture* fixture : fixtures) {
        if (target->fixtures.contains(fixture))
            continue;
        fixture->SetIniPos(index, fixture->GetIniPos(curSlot));
        target->AddFixture(fixture);
        target->selectedFixtures.append(fixture);
    }
    for (CMatrix* matrix : matrices) {
        if (target->matrices.contains(matrix))
            continue;
        matrix->SetIniPos(index, matrix->GetIniPos(curSlot));
        target->matrices.append(matrix);
        target->selectedMatrices.append(matrix);
    }
    curGroup = target;
}

// Deletes a group but not its fixtures, which belong to group 0; group 0 itself cannot be removed.
void CShow::RemoveGroup(int index)
{
    if (index < 1 || index >= groups.size())
        return;
    CGroup* group = groups[index];
    // curGroup is moved off the group before the delete, or it would point to freed memory.
    if (group == curGroup)
        curGroup = globalGroup;
    delete group;
    groups.removeAt(index);
    // Dropping the entry shifts the later ones down along with their groups: after group 2 goes,
    // group 3 becomes group 2 and its entry moves from 3 to 2.
    for (CFixture* fixture : globalGroup->fixtures)
        fixture->RemoveIniPos(index);
    for (CMatrix* matrix : globalGroup->matrices)
        matrix->RemoveIniPos(index);
}

// A query that removes nothing: the first page or copy to object ends it with false.
// RemoveFixtures does not ask it, so the question is up to the caller.
bool CShow::CanRemoveFixtures(QList<CFixture*>& fixtures)
{
    for (CPage* page : pages)
        if (!page->CanRemoveFixtures(fixtures))
            return false;
    // A playing effect copy counts as a playing scene, and so does a started
    // one still waiting to join: it plays its records from the next tick.
    for (QList<CEffectScene*> const& copies : {playingEffects, PendingEffects()})
        for (CEffectScene* copy : copies)
            if (!copy->CanRemoveFixtures(fixtures))
                return false;
    return true;
}

// Calls f for the effects of page scenes, library scenes, playing and waiting copies, the restart
// copies and the generator. An effect held by two scenes is visited twice, so f must bear
// repetition. As a template defined here, it is meant for use within this source file.
template <typename F> void CShow::ForEachEffect(F f)
{
    auto sceneEffects = [&f](CScene* scene) {
        for (CEffect* effect : scene->effects)
            if (effect)
                f(effect);
    };
    for (CPage* page : pages)
        for (CScene* scene : page->scenes)
            sceneEffects(scene);
    for (CEffectScene* scene : effectScenes)
        sceneEffects(scene);
    // A started copy waiting to join plays its effect from the next tick.
    for (QList<CEffectScene*> const& copies : {playingEffects, PendingEffects()})
        for (CEffectScene* copy : copies)
            sceneEffects(copy);
    for (CEffect* effect : restartEffects)
        if (effect)
            f(effect);
    if (effectGenerator.effect)
        f(effectGenerator.effect);
}

// Clears the pointers to a matrix that is about to be deleted, and leaves the matrix itself alive.
// It must run before globalGroup deletes it.
void CShow::ForgetMatrix(CMatrix* matrix)
{
    for (CGroup* group : groups)
        if (group != globalGroup)
            group->RemoveMatrix(matrix, false);
    // The effects only share a patched matrix: they forget it, nobody deletes
    // it but the global group.
    ForEachEffect([matrix](CEffect* effect) {
        if (effect->matrix != matrix)
            return;
        effect->matrix = nullptr;
        // IsMatrixEffect must be tested before the cast, since tempMatrix exists in the matrix
        // effects' class and not in CEffect.
        if (effect->IsMatrixEffect())
            static_cast<CMatrixColorEffect*>(effect)->tempMatrix = false;
    });
}

// holders narrows the work on page scenes to the listed ones; null means the scenes of all pages.
// A given list must therefore name each page scene that refers to the fixtures, or pointers to
// removed fixtures remain there. Scenes and effects are cleaned first, and globalGroup's own
// removal comes last for each fixture.
void CShow::RemoveFixtures(QList<CFixture*>& fixtures, bool fromMatrix, QList<CScene*> const* holders)
{
    if (fixtures.isEmpty())
        return;
    if (holders)
        for (CScene* scene : *holders)
            scene->RemoveFixtures(fixtures);
    else
        for (CPage* page : pages)
            page->RemoveFixtures(fixtures);
    pMainWnd->ForgetFixtures(fixtures);

    // Effects outside the pages' scenes drop the fixtures too; the steps of a
    // library effect scene are recomputed at each start, so its records of
    // them simply go.
    QSet<CFixture*> removed(fixtures.begin(), fixtures.end());
    auto dropRecords = [&removed](CScene* scene) {
        // Steps are walked from the last record down, because takeAt shifts the records behind the
        // one taken out.
        for (CStep* step : scene->steps)
            for (int i = step->fixtureLevels.size() - 1; i >= 0; i--)
                if (removed.contains(step->fixtureLevels[i]->fixture))
                    delete step->fixtureLevels.takeAt(i);
    };
    for (CEffectScene* scene : effectScenes) {
        dropRecords(scene);
        for (CEffect* effect : scene->effects)
            for (CFixture* fixture : fixtures)
                effect->RemoveFixture(fixture);
    }
    // A waiting copy's selection names fixtures it does not drive.
    // One pass over each list, not one per fixture.
    auto drop = [&removed](auto& list) {
        if (!list.empty())
            list.erase(std::remove_if(list.begin(), list.end(), [&](CFixture* f) { return removed.contains(f); }),
                       list.end());
    };
    for (QList<CEffectScene*> const& list : {effectScenes, playingEffects, PendingEffects()})
        for (CEffectScene* scene : list) {
            drop(scene->playFixtures);
            drop(scene->deletedFixtures);
            drop(scene->countedFixtures);
        }
    // The same choice as at the top: countedFixtures is cleaned in the scenes that were asked to
    // remove the fixtures.
    if (holders)
        for (CScene* scene : *holders)
            drop(scene->countedFixtures);
    else
        for (CPage* page : pages)
            for (CScene* scene : page->scenes)
                drop(scene->countedFixtures);
    for (CEffect* effect : restartEffects)
        for (CFixture* fixture : fixtures)
            if (effect)
                effect->RemoveFixture(fixture);
    if (CEffect* bound = effectGenerator.effect) {
        bool changed = false;
        // The |= makes the call for each fixture. A short-circuiting || would stop removing after
        // the first success.
        for (CFixture* fixture : fixtures)
            changed |= bound->RemoveFixture(fixture);
        // The generator's per-beam records point to fixtures too.
        if (changed)
            effectGenerator.SetEffect(nullptr);
    }

    for (CFixture* fixture : fixtures) {
        for (CGroup* group : groups)
            if (group != globalGroup)
                group->RemoveFixture(fixture, false, false);
        // The flags are read from the fixture, so this must come before globalGroup removes it.
        if (fixture->invertPan || fixture->invertTilt) {
            invPanTiltFixtures.removeAll(fixture);
            hasInvPanTilt = !invPanTiltFixtures.isEmpty();
        }
        loadedSelFixtures.removeAll(fixture);
        // A matrix that loses its last fixture is deleted by the global
        // group: nothing else may keep pointing to it.
        if (fromMatrix && fixture->matrixId >= 0)
            for (CMatrix* matrix : globalGroup->matrices)
                if (matrix->id == fixture->matrixId && matrix->fixtures.contains(fixture)) {
                    // A size of one means this fixture is the last cell. While more cells remain
                    // the matrix lives on, and its effects keep their pointer.
                    if (matrix->fixtures.size() == 1) {
                        ForgetMatrix(matrix);
                        loadedSelMatrices.removeAll(matrix);
                    }
                    break;
                }
        // Taken before the removal, because the fixture must not be read after it.
        CFixtureProfile* profile = fixture->profile;
        globalGroup->RemoveFixture(fixture, fromMatrix, true);
        if (!profile)
            continue;
        bool used = false;
        // There is no break on a hit: each group without a fixture of this profile has to drop it
        // from its own list, even when another group still uses it.
        for (CGroup* group : groups) {
            if (group->Contains(profile))
                used = true;
            else
                group->RemoveProfile(profile);
        }
        if (used)
            continue;
        // No group uses the profile now, so it leaves the show's lists and is then deleted.
        // Fixtures later in the loop cannot refer to it, since they would still have counted as
        // users.
        profiles.removeAll(profile);
        editedProfiles.removeAll(profile);
        selection.profiles.removeAll(profile);
        delete profile;
    }
}

// Offers the fixtures to page scenes that have address records and are not playing. Scenes in
// playback are left out.
void CShow::PatchFixturesOnFreeSpaces(QList<CFixture*>& fixtures)
{
    if (fixtures.isEmpty())
        return;
    // A scene plays from the list of the page it was started on, which an
    // import may have moved it from since.
    QSet<CScene*> playing;
    for (CPage* page : pages)
        for (CPlayScene* record : page->playScenes)
            playing.insert(record->scene);
    // Built once and shared by the scenes below, not built again for each.
    CAddressOwners owners(fixtures);
    for (CPage* page : pages)
        for (CScene* scene : page->scenes)
            if (scene->addressRecords > 0 && !playing.contains(scene))
                scene->PatchFixturesOnFreeSpaces(fixtures, &owners);
}

// A null matrix is ignored. The effects, the other groups and the loaded selection let go first;
// the global group then removes the matrix.
void CShow::RemoveMatrix(CMatrix* matrix)
{
    if (!matrix)
        return;
    ForgetMatrix(matrix);
    loadedSelMatrices.removeAll(matrix);
    globalGroup->RemoveMatrix(matrix, true);
}

// The flag is recomputed from the list, so it stays set while another inverted fixture remains.
void CShow::RemoveInvPanTiltFixture(CFixture* fixture)
{
    invPanTiltFixtures.removeOne(fixture);
    hasInvPanTilt = !invPanTiltFixtures.isEmpty();
}

// Writes default levels for the selected fixtures to the buffer, then lets either the edited
// scene's steps or the main window pick them up.
void CShow::SetDefaultDmxLevels()
{
    if (curGroup->selectedFixtures.isEmpty())
        return;
    for (CFixture* fixture : curGroup->selectedFixtures) {
        CFixtureProfile* profile = fixture->profile;
        if (!profile)
            continue;
        // Bounds the channel indices that set() accepts, so that a fixture reaching past the end
        // of its universe writes nothing there.
        const int inUniverse = fixture->GetChannelsInUniverse(fixture->GetNbChannels());
        // A null channel is ignored. The loops below rely on this: value(k) yields null where one
        // colour or axis list is shorter than the leading one.
        auto set = [&](CVXChannel const* channel, unsigned char value) {
            if (channel && channel->index >= 0 && channel->index < inUniverse)
                SetBufferLevel(fixture->universe, fixture->address + channel->index, value);
        };
        if (profile->hasColor) {
            // White light needs full red, green and blue, but no cyan, magenta or yellow, hence
            // 255 for the one kind and 0 for the other.
            const unsigned char c = profile->isCMY ? 0 : 255;
            for (int k = 0; k < profile->redChannels.size(); k++) {
                set(profile->redChannels[k], c);
                set(profile->greenChannels.value(k), c);
                set(profile->blueChannels.value(k), c);
                if (profile->hasW)
                    set(profile->whiteChannels.value(k), 255);
            }
        }
        if (profile->hasPanTilt) {
            // 127 is about the middle of 0 to 255. With the fine channel also at 127 the 16-bit
            // value is 127 * 256 + 127 = 32639, close to half of 65535.
            for (int k = 0; k < profile->panChannels.size(); k++) {
                set(profile->panChannels[k], 127);
                set(profile->tiltChannels.value(k), 127);
                if (profile->is16BitPanTilt) {
                    set(profile->panFineChannels.value(k), 127);
                    set(profile->tiltFineChannels.value(k), 127);
                }
            }
        }
        // In each of these channels the first preset marked as default decides; a channel without
        // one keeps its level.
        for (CVXChannel* channel : profile->otherChannels)
            for (CVXPreset* preset : channel->presets)
                if (preset->defaultPreset) {
                    set(channel, preset->dmxDefault);
                    break;
                }
    }

    const bool readSteps = editScene && !IsEditScenePlayingHere() && !editScene->steps.isEmpty();
    if (readSteps) {
        {
            // The index lives just for this inner block, so it is gone before UpdateDmxLevels
            // runs.
            CStepIndexScope index(editScene);
            for (CStep* step : editScene->steps)
                step->ReadDmxLevels(editScene, true);
        }
        UpdateDmxLevels(true);
    } else if (!busy) {
        // busy is raised around the window's update so that a nested call of this method does not
        // start another one. If it is already raised, the update is skipped.
        busy = true;
        pMainWnd->UpdateDmxLevels();
        busy = false;
    }
    pMainWnd->UpdateActivChannels();
    pMainWnd->showModified = true;
}
