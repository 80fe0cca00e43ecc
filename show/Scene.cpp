/*
 * Holds a scene as a list of timed steps, with the effects that made some of them, and carries out
 * its editing, copying, patching and playback clock. Steps of one effect that follow each other
 * form a run, which the editing methods treat as one display row. UpdateLen sums the steps into
 * two lengths that playback relies on, so it has to follow a change of steps or times.
 * StartPlaying sets the clock and the fade-in, UpdatePlayingTime moves it and finds the current
 * step, and StartFadingOut goes on with a copy of that step.
 */
#include "Scene.h"
#include "UniverseBuffers.h"
#include "Fixture.h"
#include "FixtureProfile.h"
#include "MainHooks.h"
#include "PlayScene.h"
#include "Show.h"
#include "Step.h"
#include "effects/Effect.h"
#include "base/VXTranslate.h"
#include <QHash>
#include <QSet>
#include <QTime>
#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

namespace {
// Null entries in the effect's list do not count: a list of nulls alone is as good as empty.
bool HasFixtures(CEffect* effect)
{
    return effect->fixtures.count(nullptr) < effect->fixtures.size();
}
}

// ---------------------------------------------------------------- helpers

namespace {
// Compares by identity: a fixture is virtual only if it is the very object the show keeps for that
// address. The address is checked first, as it indexes the table.
bool IsVirtual(CFixture* fixture)
{
    return pShow && pShow->IsValidAddress(fixture->universe, fixture->address)
        && pShow->virtualFixtures[fixture->universe][fixture->address] == fixture;
}
}

// ---------------------------------------------------------------- construction

CScene::CScene(QString const& sceneName)
    : name(sceneName)
{
    nbUniverses = pShow ? pShow->nbUniverses : 0;
    activChannels = AllocUniverseBuffers(nbUniverses);
    snapChannels = AllocUniverseBuffers(nbUniverses);
}

CScene::CScene(CScene const& src, bool copyLive, bool copyTrigger, bool copySteps)
    : lenNoFirstFade(src.lenNoFirstFade)
    , loopLen(src.loopLen)
    , fadeInTime(src.fadeInTime)
    , fadeOutTime(src.fadeOutTime)
    , nbLoops(src.nbLoops)
    , delayInTime(src.delayInTime)
    , customFadeInTime(src.customFadeInTime)
    , delayOutTime(src.delayOutTime)
    , customFadeOutTime(src.customFadeOutTime)
    , fadeInId(src.fadeInId)
    , fadeOutId(src.fadeOutId)
    , fadeInList(src.fadeInList)
    , fadeOutList(src.fadeOutList)
    , checkInList(src.checkInList)
    , checkOutList(src.checkOutList)
    , dynamicFadeIn(src.dynamicFadeIn)
    , dynamicFadeOut(src.dynamicFadeOut)
    , name(src.name)
    , playMode(src.playMode)
    , autoJump(src.autoJump)
    , jump(src.jump)
    , jumpScene(src.jumpScene)
    , defaultButPic(src.defaultButPic)
    , useDefaultButPic(src.useDefaultButPic)
    , butPicPath(src.butPicPath)
    , butPic(src.butPic)
    , butPicHighlighted(src.butPicHighlighted)
    , playSound(src.playSound)
    , soundPath(src.soundPath)
{
    nbUniverses = pShow ? pShow->nbUniverses : 0;
    if (copyLive) {
        speed = src.speed;
        dimmer = src.dimmer;
        pause = src.pause;
        blackOut = src.blackOut;
        beamOn = src.beamOn;
        liveColor = src.liveColor;
        color = src.color;
    }
    if (copyTrigger) {
        trigger = src.trigger;
        // The last seen DMX input belongs to the source's own evaluation.
        trigger.dmx.lastValue = CDmxTrigger().lastValue;
        playInAllPages = src.playInAllPages;
    }
    if (copySteps)
        CopyStepsFrom(src);
    // Only the active channels are taken over, for the universes both scenes have; the snap
    // channels are not copied from the source.
    activChannels = AllocUniverseBuffers(nbUniverses);
    snapChannels = AllocUniverseBuffers(nbUniverses);
    CopyUniverseBuffers(activChannels, src.activChannels, qMin(nbUniverses, src.nbUniverses));
}

void CScene::CopyStepsFrom(CScene const& src)
{
    // A copy that fails leaves its steps as plain steps.
    QList<CEffect*> copies;
    // copies keeps a place for each source effect, null where the copy failed, so an index in
    // src.effects is also valid here. If effect 2 fails, copies[2] is null and its steps are made
    // without an effect.
    for (CEffect* effect : src.effects) {
        copies.append(CopyEffect(effect));
        if (copies.last())
            effects.append(copies.last());
    }
    for (CStep* step : src.steps) {
        const int e = step->effect ? src.effects.indexOf(step->effect) : -1;
        steps.append(new CStep(this, step, e >= 0 ? copies[e] : nullptr));
    }
}

void CScene::RestoreFrom(CScene const& point)
{
    // Other scenes, the page's playing records, the fading window and the
    // time line hold this object: it stays, only its content is replaced.
    const int playIndex = curStep ? steps.indexOf(curStep) : -1;
    QList<CStep*> oldSteps = steps;
    QList<CEffect*> oldEffects = effects;
    steps.clear();
    effects.clear();
    // The selection points to steps that are deleted below.
    selectedSteps.clear();
    CopyStepsFrom(point);
    qDeleteAll(oldSteps);
    qDeleteAll(oldEffects);
    CopyUniverseBuffers(activChannels, point.activChannels, qMin(nbUniverses, point.nbUniverses));

    name = point.name;
    fadeInTime = point.fadeInTime;
    fadeOutTime = point.fadeOutTime;
    nbLoops = point.nbLoops;
    delayInTime = point.delayInTime;
    customFadeInTime = point.customFadeInTime;
    delayOutTime = point.delayOutTime;
    customFadeOutTime = point.customFadeOutTime;
    fadeInId = point.fadeInId;
    fadeOutId = point.fadeOutId;
    fadeInList = point.fadeInList;
    fadeOutList = point.fadeOutList;
    checkInList = point.checkInList;
    checkOutList = point.checkOutList;
    dynamicFadeIn = point.dynamicFadeIn;
    dynamicFadeOut = point.dynamicFadeOut;
    playMode = point.playMode;
    autoJump = point.autoJump;
    jumpScene = point.jumpScene;
    jump = point.jump;
    defaultButPic = point.defaultButPic;
    useDefaultButPic = point.useDefaultButPic;
    butPicPath = point.butPicPath;
    butPic = point.butPic;
    butPicHighlighted = point.butPicHighlighted;
    playSound = point.playSound;
    soundPath = point.soundPath;
    speed = point.speed;
    dimmer = point.dimmer;
    pause = point.pause;
    blackOut = point.blackOut;
    beamOn = point.beamOn;
    liveColor = point.liveColor;
    color = point.color;
    trigger = point.trigger;
    trigger.dmx.lastValue = CDmxTrigger().lastValue;
    playInAllPages = point.playInAllPages;
    UpdateLen();

    // A playing scene goes on at the same step index of the restored steps.
    curStep = nullptr;
    if (playIndex >= 0 && !steps.isEmpty()) {
        // With fewer steps than before, the last one is taken: index 5 of a scene restored to 3
        // steps becomes 2. stepStart stays, the end is worked out from the new step, and the time
        // within it is cut to its length.
        curStepIndex = qMin(playIndex, steps.size() - 1);
        curStep = steps[curStepIndex];
        stepEnd = stepStart + curStep->fade + curStep->wait;
        timeInStep = qMin(timeInStep, stepEnd - stepStart);
    }
}

CScene::~CScene()
{
    Release();
}

void CScene::Release()
{
    // The steps go before the effects they point to.
    qDeleteAll(steps);
    steps.clear();
    curStep = nullptr;
    delete fadeOutStep;
    fadeOutStep = nullptr;
    delete fadeOutRoom;
    fadeOutRoom = nullptr;
    qDeleteAll(effects);
    effects.clear();
    releaseList.clear();
    FreeUniverseBuffers(activChannels, nbUniverses);
    FreeUniverseBuffers(snapChannels, nbUniverses);
}

int CScene::TimeToMs(QTime const& time)
{
    // Hours are left out: 01:02:03.004 gives 123004.
    return time.minute() * 60000 + time.second() * 1000 + time.msec();
}

// ---------------------------------------------------------------- queries

bool CScene::CanPlay() const
{
    // The first pass leaves out the first step's fade. A single step with fade 500 and wait 0
    // therefore has nothing to play in one pass, but can play when it loops, with nbLoops 0
    // standing for endless.
    return lenNoFirstFade > 0 || (loopLen >= 1 && nbLoops != 1);
}

bool CScene::HasLiveTrigger() const
{
    return trigger.keyCode >= 0 || trigger.midi.type >= 1 || trigger.dmx.mode > 0;
}

QString CScene::T(int ms)
{
    // For example 61005 gives 01m 01s 005.
    const int m = ms / 60000;
    const int s = (ms % 60000) / 1000;
    const int z = ms % 1000;
    // The time format has no hours: from 60 minutes on the time is invalid.
    if (ms < 0 || m >= 60)
        return QString();
    return QString::asprintf("%02dm %02ds %03d", m, s, z);
}

QString CScene::GetStrFadeInType() const
{
    return CVXTranslate::GetVXWord(dynamicFadeIn ? 126 : 125);
}

QString CScene::GetStrFadeOutType() const
{
    return CVXTranslate::GetVXWord(dynamicFadeOut ? 126 : 125);
}

QString CScene::GetStrLoop() const
{
    if (nbLoops != 0)
        return QString("%1 %2").arg(nbLoops).arg(CVXTranslate::GetVXWord(1));
    return CVXTranslate::GetVXWord(186);
}

QString CScene::GetStrJump() const
{
    // An automatic jump takes precedence over a chosen scene.
    if (autoJump)
        return CVXTranslate::GetVXWord(2);
    if (jumpScene)
        return jumpScene->name;
    return CVXTranslate::GetVXWord(134);
}

QString CScene::GetStrLen() const
{
    // The first pass lacks the first fade, each later one has it: 5000 without the fade, a loop of
    // 6000 and 3 loops make 17000, shown as 00m 17s 000. An endless scene shows the length of one
    // pass.
    int len = lenNoFirstFade;
    if (nbLoops >= 2)
        len += (nbLoops - 1) * loopLen;
    const int d = len / 86400000;
    // Holds all the hours, not those within the day; the day format takes the rest by 24, so 25
    // hours become 01d 01h.
    const int h = len / 3600000;
    const int m = (len / 60000) % 60;
    const int s = (len % 60000) / 1000;
    const int z = len % 1000;
    if (len >= 86400000)
        return QString::asprintf("%.2dd %.2dh %.2dm %.2ds", d, h % 24, m, s);
    if (len >= 3600000)
        return QString::asprintf("%.2dh %.2dm %.2ds %.3d", h, m, s, z);
    return QString::asprintf("%.2dm %.2ds %.3d", m, s, z);
}

// ---------------------------------------------------------------- display rows

int CScene::EffectRunEnd(int i) const
{
    // Gives the last index of the run that i lies in; a plain step is a run of its own. For steps
    // P E E E P, with one effect E, index 1 gives 3. The index must be valid.
    CEffect* effect = steps[i]->effect;
    if (!effect)
        return i;
    while (i + 1 < steps.size() && steps[i + 1]->effect == effect)
        i++;
    return i;
}

int CScene::GetNbDisplaySteps() const
{
    int rows = 0;
    // Jumps from run to run, so P E E E P counts as 3 rows.
    for (int i = 0; i < steps.size(); i = EffectRunEnd(i) + 1)
        rows++;
    return rows;
}

int CScene::GetDisplayStepIndex(int row) const
{
    if (row < 0)
        return -1;
    // Counts runs up to the wanted row and gives the first step of that run: in P E E E P row 2 is
    // step 4. A row past the end gives -1.
    int r = 0;
    for (int i = 0; i < steps.size(); i = EffectRunEnd(i) + 1, r++)
        if (r == row)
            return i;
    return -1;
}

int CScene::GetDisplayStepRow(CStep* step) const
{
    int r = 0;
    for (int i = 0; i < steps.size(); r++) {
        // Each step of a run answers with the run's row, not only its first.
        const int end = EffectRunEnd(i);
        for (int k = i; k <= end; k++)
            if (steps[k] == step)
                return r;
        i = end + 1;
    }
    return -1;
}

CStep* CScene::GetDisplayStep(int row) const
{
    const int i = GetDisplayStepIndex(row);
    return i >= 0 ? steps[i] : nullptr;
}

// ---------------------------------------------------------------- step editing

void CScene::ResetSelectedSteps()
{
    selectedSteps.clear();
    curStep = nullptr;
}

void CScene::AddSelectedStep(int row)
{
    const int i = GetDisplayStepIndex(row);
    // A row that does not exist clears the current step but leaves the selection as it was.
    if (i < 0) {
        curStep = nullptr;
        return;
    }
    curStep = steps[i];
    // The whole run is selected, since an effect's steps are handled together.
    const int end = EffectRunEnd(i);
    for (int k = i; k <= end; k++)
        selectedSteps.append(steps[k]);
}

void CScene::AddStep(int row, bool flag, CStep* src)
{
    CStep* oldFirst = steps.isEmpty() ? nullptr : steps.first();
    // The new step goes behind the whole run, so that an effect's steps stay together. Without a
    // valid row i is -1 and the step becomes the first.
    int i = GetDisplayStepIndex(row);
    if (i >= 0)
        i = EffectRunEnd(i);
    // Only a plain source step is copied; a step of an effect leads to a new step instead.
    CStep* step = (src && !src->effect) ? new CStep(this, src, nullptr) : new CStep(this, true, flag);
    curStep = step;
    steps.insert(i + 1, step);
    // A copy of a step from this scene skips the check. For others, the steps are brought to hold
    // the fixtures of both the new step and the former first one.
    if (oldFirst && (!src || !steps.contains(src)))
        CheckActivFixtures(step, oldFirst);
}

void CScene::AddSteps(int row, QList<CStep*>& src)
{
    CStep* oldFirst = steps.isEmpty() ? nullptr : steps.first();
    int i = GetDisplayStepIndex(row);
    if (i >= 0)
        i = EffectRunEnd(i);
    int pos = i + 1;
    for (int k = 0; k < src.size();) {
        CStep* first = src[k];
        // Null entries in the source list are passed over.
        if (!first) {
            k++;
            continue;
        }
        if (!first->effect) {
            curStep = new CStep(this, first, nullptr);
            steps.insert(pos++, curStep);
            k++;
        } else {
            // One copy of the effect serves all the source steps of the run. If the copy fails,
            // copy is null and the steps are added as plain ones with their levels.
            CEffect* copy = CopyEffect(first->effect);
            if (copy)
                effects.append(copy);
            for (; k < src.size() && src[k] && src[k]->effect == first->effect; k++) {
                curStep = new CStep(this, src[k], copy);
                steps.insert(pos++, curStep);
            }
        }
        // One check for each plain step or run, made with the last step inserted.
        if (oldFirst && !steps.contains(first))
            CheckActivFixtures(curStep, oldFirst);
    }
}

void CScene::CheckActivFixtures(CStep* a, CStep* b)
{
    if (!a || !b)
        return;
    // Same result as CheckActivFixture for each fixture of a, then of b, but
    // the fixtures are hashed once: a matrix effect of 1,000 fixtures over 200
    // steps would otherwise cost 200 million record comparisons. A step marks
    // what it holds in one reused array and allocates only its missing records.
    QVector<CFixture*> fixtures;
    // Maps a fixture to its place in fixtures and in present. If a holds F1 and F2, and b holds F2
    // and F3, the list is F1, F2, F3, and a step with only F2 gains records for F1 and F3.
    QHash<CFixture*, int> number;
    for (CStep* step : {a, b})
        for (CFixtureLevels* rec : step->fixtureLevels)
            if (!number.contains(rec->fixture)) {
                number.insert(rec->fixture, fixtures.size());
                fixtures.append(rec->fixture);
            }
    std::vector<char> present(size_t(fixtures.size()));
    for (CStep* step : steps) {
        std::fill(present.begin(), present.end(), 0);
        for (CFixtureLevels* rec : step->fixtureLevels) {
            auto it = number.constFind(rec->fixture);
            if (it != number.constEnd())
                present[size_t(*it)] = 1;
        }
        for (int k = 0; k < fixtures.size(); k++)
            if (!present[size_t(k)]) {
                step->AppendFixtureLevels(new CFixtureLevels(fixtures[k], this, false, true));
                present[size_t(k)] = 1;
            }
    }
}

void CScene::CheckActivFixture(CFixture* fixture)
{
    // Indexed steps (an edit in progress) answer in constant time.
    for (CStep* step : steps)
        if (!step->GetFixtureLevels(fixture))
            step->AppendFixtureLevels(new CFixtureLevels(fixture, this, false, true));
}

void CScene::RemoveSelectedSteps(bool deleteSteps)
{
    for (CStep* step : selectedSteps) {
        // Also passes over a step selected twice: it has left the list by its second turn.
        const int i = steps.indexOf(step);
        if (i < 0)
            continue;
        // Read now, as the step may be deleted on the next lines.
        CEffect* effect = step->effect;
        if (deleteSteps)
            delete step;
        // Has to come before RemoveEffect, which keeps an effect as long as a listed step uses it.
        // With deleteSteps false, steps and effects leave the scene undeleted and whoever holds
        // them has to free them.
        steps.removeAt(i);
        if (effect)
            RemoveEffect(effect, deleteSteps);
    }
    selectedSteps.clear();
}

void CScene::RemoveEffect(CEffect* effect, bool deleteIt)
{
    // The effect goes with its last step; until then this call changes nothing.
    for (CStep* step : steps)
        if (step->effect == effect)
            return;
    const int i = effects.indexOf(effect);
    if (i >= 0)
        effects.removeAt(i);
    if (deleteIt)
        delete effect;
}

// ---------------------------------------------------------------- triggers

bool CScene::IsShortCut(int key, bool onShownPage) const
{
    return trigger.keyCode == key && (playInAllPages || onShownPage);
}

bool CScene::IsMidiTrigger(eMidiCmdType type, int channel, int number, bool onShownPage) const
{
    return trigger.midi.type == type && trigger.midi.channel == channel && trigger.midi.number == number
        && (playInAllPages || onShownPage);
}

bool CScene::IsSaTrigger(unsigned char b0, unsigned char b1, unsigned char b2, bool onShownPage) const
{
    const unsigned char in[3] = {b0, b1, b2};
    bool match = false;
    // One equal byte in the same place is enough, and 0 in the trigger means not set: {0, 4, 0}
    // matches any input whose second byte is 4.
    for (int k = 0; k < 3; k++)
        if (trigger.saInputs[k] != 0 && trigger.saInputs[k] == in[k])
            match = true;
    return match && (playInAllPages || onShownPage);
}

// ---------------------------------------------------------------- patch support

void CScene::UpdateActivChannels(QList<int>& oldU, QList<int>& oldA, QList<int>& newU, QList<int>& newA,
                                 QList<int>& counts)
{
    // The five lists run in parallel; the shortest decides how many moves are made.
    const int n = qMin(qMin(oldU.size(), oldA.size()), qMin(qMin(newU.size(), newA.size()), counts.size()));
    // Ranges come from the patch: clip them to the buffers.
    auto span = [this](int u, int a, int count) { return ChannelsInUniverse(u, a, count, nbUniverses); };
    // Built in a second buffer, so that moves may overlap: the levels are read from the untouched
    // original even when two fixtures swap places.
    unsigned char** copy = AllocUniverseBuffers(nbUniverses);
    CopyUniverseBuffers(copy, activChannels, nbUniverses);
    for (int k = 0; k < n; k++) {
        const int len = span(oldU[k], oldA[k], counts[k]);
        if (len)
            memset(copy[oldU[k]] + oldA[k], 0, len);
    }
    // A pass of its own after the clearing: in one loop, clearing a later old range could wipe
    // levels just moved there.
    for (int k = 0; k < n; k++) {
        // The shorter of the two clipped lengths, so neither the read nor the write runs past its
        // universe.
        const int len = qMin(span(oldU[k], oldA[k], counts[k]), span(newU[k], newA[k], counts[k]));
        if (len)
            memcpy(copy[newU[k]] + newA[k], activChannels[oldU[k]] + oldA[k], len);
    }
    FreeUniverseBuffers(activChannels, nbUniverses);
    activChannels = copy;
}

bool CScene::CanRemoveFixtures(QList<CFixture*>& fixtures)
{
    // A fade-out plays its own copy of a step, which edits of the steps leave.
    if (fadeOutStep)
        for (CFixture* fixture : fixtures)
            if (fadeOutStep->GetFixtureLevels(fixture))
                return false;
    // Looks at one step for each run: an effect's own fixture list answers for its steps.
    for (int i = 0; i < steps.size(); i = EffectRunEnd(i) + 1) {
        CStep* step = steps[i];
        for (CFixture* fixture : fixtures) {
            if (step->effect ? step->effect->fixtures.contains(fixture) : step->GetFixtureLevels(fixture) != nullptr)
                return false;
        }
    }
    return true;
}

void CScene::RemoveFixtures(QList<CFixture*>& fixtures, bool keepLevels)
{
    // Plain steps are changed in place in the first loop. Effects are only collected there and
    // rebuilt afterwards, since that deletes and inserts steps and would upset the loop's indices.
    QList<CEffect*> changed;
    QSet<CFixture*> gone;
    for (int i = 0; i < steps.size(); i = EffectRunEnd(i) + 1) {
        CStep* step = steps[i];
        if (step->effect) {
            bool removed = false;
            for (CFixture* fixture : fixtures)
                removed |= step->effect->RemoveFixture(fixture);
            if (removed && !changed.contains(step->effect))
                changed.append(step->effect);
            continue;
        }
        // One pass over the step, not one per fixture: a step without any of
        // them is left as it is.
        if (gone.isEmpty())
            gone = QSet<CFixture*>(fixtures.begin(), fixtures.end());
        QList<CFixtureLevels*>& records = step->fixtureLevels;
        if (std::none_of(records.begin(), records.end(),
                         [&](CFixtureLevels* rec) { return gone.contains(rec->fixture); }))
            continue;
        QList<CFixtureLevels*> kept;
        kept.reserve(records.size());
        for (CFixtureLevels* rec : records) {
            CFixture* fixture = rec->fixture;
            // Every record of the fixture goes, not only its first: a file
            // may hold one fixture twice in a step, and a record left would
            // point to the deleted fixture.
            if (!gone.contains(fixture)) {
                kept.append(rec);
                continue;
            }
            // Keep sending the same levels to the freed addresses.
            const int count = rec->nbChannels;
            // One record by address for each channel: a fixture at address 20 with 3 channels
            // leaves its levels at 20, 21 and 22. Addresses without a virtual fixture are dropped.
            for (int c = 0; c < count; c++) {
                CFixture* virt = pShow->GetVirtualFixture(fixture->universe, fixture->address + c);
                if (!virt)
                    continue;
                auto* vrec = new CFixtureLevels(virt, this, false, true);
                vrec->SetLevel(0, rec->GetLevel(c), false, false);
                kept.append(vrec);
            }
            delete rec;
        }
        records = kept;
        // The index was built from the old record list, whose records may be deleted by now.
        if (step->IsIndexed())
            step->BuildIndex();
    }
    for (CEffect* effect : changed) {
        int first = -1;
        for (int i = 0; i < steps.size(); i++)
            if (steps[i]->effect == effect) {
                first = i;
                break;
            }
        if (first < 0)
            continue;
        // Has to happen before the effect's steps are deleted, as the levels come from the first
        // of them.
        if (keepLevels)
            for (CFixtureLevels* rec : steps[first]->fixtureLevels)
                rec->WriteDmxLevels(pShow->showLevels, false);
        // takeAt moves the next step to the same index, so first stays put and ends as the place
        // where the rebuilt steps go in.
        while (first < steps.size() && steps[first]->effect == effect)
            delete steps.takeAt(first);
        if (HasFixtures(effect))
            pShow->BuildEffectAndAddToScene(CopyEffect(effect), this, first);
    }
    UpdateLen();
}

int CAddressOwners::Of(CFixture const* virt)
{
    const int universes = pShow ? pShow->nbUniverses : 0;
    // The table is filled at the first question, one entry for each address: universe 1, address
    // 10 is entry 522. -1 means no owner, and where fixtures overlap the first in the list keeps
    // the address. Virtual fixtures are left out, or they would own the addresses being asked
    // about.
    if (owner.empty()) {
        owner.assign(size_t(universes) * 512, -1);
        for (int f = 0; f < fixtures.size(); f++) {
            CFixture* fixture = fixtures[f];
            const int u = fixture->universe;
            if (u < 0 || u >= universes || IsVirtual(fixture))
                continue;
            const int count = fixture->GetNbChannels();
            for (int k = 0; k < count; k++) {
                const int c = fixture->address + k;
                if (c >= 0 && c < 512 && owner[size_t(u) * 512 + size_t(c)] < 0)
                    owner[size_t(u) * 512 + size_t(c)] = f;
            }
        }
    }
    // Used without a range check: the caller must have made sure of the address, as
    // PatchFixturesOnFreeSpaces does through IsVirtual.
    return owner[size_t(virt->universe) * 512 + size_t(virt->address)];
}

bool CScene::PatchFixturesOnFreeSpaces(QList<CFixture*>& fixtures, CAddressOwners* owners)
{
    // Each address's owner is found once, the first fixture of the list
    // covering it, and only the records held by address are looked at: the
    // merge costs what the scene holds by address, not fixtures x records.
    if (addressRecords <= 0)
        return false;
    // Costs no table unless it is asked. Owners passed in must have been made from the same
    // fixture list, as their answers are used as indices into it.
    CAddressOwners own(fixtures);
    if (!owners)
        owners = &own;
    struct Move {
        int owner;  // in the list
        int record; // in the step
    };
    std::vector<Move> moves;
    bool changed = false;
    int left = 0; // records by address that stay
    for (CStep* step : steps) {
        moves.clear();
        QList<CFixtureLevels*>& records = step->fixtureLevels;
        for (int i = 0; i < records.size(); i++) {
            CFixture* fixture = records[i]->fixture;
            // A record by address is one whose fixture has no profile; the others are not touched.
            if (!fixture || fixture->profile)
                continue;
            // Counts each record by address, also those of effects, which stay; the ones that move
            // are taken off again below.
            left++;
            if (step->effect || !IsVirtual(fixture))
                continue;
            if (const int f = owners->Of(fixture); f >= 0)
                moves.push_back({f, i});
        }
        if (moves.empty())
            continue;
        left -= int(moves.size());
        changed = true;
        // As the fixtures take them in list order, each from the step's end.
        std::sort(moves.begin(), moves.end(), [](Move const& a, Move const& b) {
            return a.owner != b.owner ? a.owner < b.owner : a.record > b.record;
        });
        // Holds the first record of each fixture, should a step have it twice.
        QHash<CFixture*, CFixtureLevels*> own;
        for (CFixtureLevels* rec : records)
            if (!own.contains(rec->fixture))
                own.insert(rec->fixture, rec);
        std::vector<bool> gone(size_t(records.size()), false);
        QList<CFixtureLevels*> added;
        for (Move const& move : moves) {
            CFixture* fixture = fixtures[move.owner];
            // The reference goes into the table itself, so a record made for the first move is
            // found again by the fixture's later ones.
            CFixtureLevels*& levels = own[fixture];
            if (!levels) {
                levels = new CFixtureLevels(fixture, this, false, true);
                added.append(levels);
            }
            CFixtureLevels* rec = records[move.record];
            // The channel is the distance between the addresses: a level at 23 becomes channel 3
            // of a fixture at 20.
            levels->SetLevel(rec->fixture->address - fixture->address, rec->GetLevel(0), false, false);
            // Only marked here: removing records now would shift the indices held by the moves
            // still to come.
            gone[size_t(move.record)] = true;
        }
        QList<CFixtureLevels*> kept;
        kept.reserve(records.size() - int(moves.size()) + added.size());
        for (int i = 0; i < records.size(); i++) {
            if (gone[size_t(i)])
                delete records[i];
            else
                kept.append(records[i]);
        }
        kept.append(added);
        records = kept;
        if (step->IsIndexed())
            step->BuildIndex();
        // Its image was made for the records by address.
        step->DropImage();
    }
    // Kept for the next call, which returns at once when none are left.
    addressRecords = left;
    return changed;
}

void CScene::UpdateButtonPic()
{
    // A file that is missing, no plain file, too large or not a picture
    // leaves the default look, as does one still on its way.
    ShowPictures::Picture picture;
    // Gives up a picture still awaited, so that its arrival does not call back for a button that
    // uses the default look.
    if (defaultButPic)
        butPicWaiter.Cancel();
    else if (ShowPictures::Want(ShowPictures::Kind::Button, butPicPath, butPicWaiter, picture)
             && !picture.normal.isNull()) {
        butPic = picture.normal;
        butPicHighlighted = picture.highlighted;
        useDefaultButPic = false;
        return;
    }
    useDefaultButPic = true;
}

// ---------------------------------------------------------------- playback

void CScene::UpdateLen()
{
    lenNoFirstFade = 0;
    loopLen = 0;
    if (steps.isEmpty())
        return;
    // Steps of fade 1000, wait 2000 and fade 500, wait 1500 give 4000 without the first fade and a
    // loop of 5000.
    lenNoFirstFade = steps[0]->wait;
    for (int i = 1; i < steps.size(); i++)
        lenNoFirstFade += steps[i]->fade + steps[i]->wait;
    loopLen = lenNoFirstFade + steps[0]->fade;
}

int CScene::GetFullLen() const
{
    // -1 stands for endless. Otherwise the fade-in takes the place of the first step's fade: 3
    // loops of 5000, 4000 for the first pass and a fade-in of 800 make 14800.
    if (nbLoops == 0)
        return -1;
    return (nbLoops - 1) * loopLen + lenNoFirstFade + fadeInTime;
}

void CScene::InitCurStep(int index, int t)
{
    if (steps.isEmpty())
        return;
    // An index out of range starts at the first step with its fade already done, so the scene's
    // fade-in leads straight to the step's levels.
    if (index < 0 || index >= steps.size()) {
        CStep* first = steps[0];
        curStep = first;
        loopTime = curTime = timeInStep = first->fade;
        startOffset = 0;
        stepStart = 0;
        stepEnd = first->fade + first->wait;
        curStepIndex = 0;
        return;
    }
    int before = 0;
    for (int i = 0; i < index; i++)
        before += steps[i]->fade + steps[i]->wait;
    CStep* step = steps[index];
    const int f = step->fade;
    const int w = step->wait;
    curStep = step;
    // A time strictly inside the step is kept, any other starts at the end of its fade. With 3000
    // before a step of fade 500 and wait 1500, t = 700 gives 3700 and t = 0 gives 3500.
    if (t >= 1 && t < f + w) {
        timeInStep = t;
        curTime = before + t;
    } else {
        timeInStep = f;
        curTime = before + f;
    }
    // UpdatePlayingTime adds its time to startOffset, so playback goes on from the chosen point.
    loopTime = startOffset = curTime;
    stepStart = before;
    stepEnd = before + f + w;
    curStepIndex = index;
}

bool CScene::StartPlaying(int startStep, int startTime, bool notPlaying, bool custom, bool fromTimeLine)
{
    // Besides an empty scene this refuses one whose steps take no time; loopLen must be up to
    // date.
    if (steps.isEmpty() || loopLen == 0)
        return false;
    if (fadeOutStep) {
        // Kept as the room of the next fade-out.
        delete fadeOutRoom;
        fadeOutRoom = std::exchange(fadeOutStep, nullptr);
    }
    InitCurStep(startStep, startTime);
    // A negative value means that no fade-out has begun, which IsFadingOutFinished reads as
    // finished.
    fadeOutElapsed = -1;
    fadeOutLen = 0;
    loopCount = 0;
    jumpOnEnd = true;
    endless = fromTimeLine;
    // Done only for a scene that was not playing; otherwise its fixtures would be counted twice.
    if (notPlaying)
        UpdatePlayingFixtures();
    StartFadingIn(custom);
    return true;
}

bool CScene::StartFadingIn(bool custom)
{
    fadeInElapsed = 0;
    if (custom) {
        delayInElapsed = 0;
        fadeInLen = customFadeInTime;
    } else {
        // A plain start counts the delay as already over; a custom one runs it from 0.
        delayInElapsed = delayInTime;
        fadeInLen = fadeInTime;
    }
    customFade = custom;
    stopping = false;
    fadingIn = custom ? (delayInTime > 0 || customFadeInTime > 0) : fadeInTime > 0;
    fadingOut = false;
    return fadingIn;
}

void CScene::UpdatePlayingFixtures()
{
    if (steps.isEmpty())
        return;
    // The first step's records stand for the fixtures of the whole scene.
    QList<CFixtureLevels*> const& records = steps[0]->fixtureLevels;
    const bool effect = IsEffect();
    size_t n = countedFixtures.size();
    countedFixtures.resize(n + size_t(records.size()));
    for (CFixtureLevels* rec : records) {
        CFixture* fixture = rec->fixture;
        fixture->AddPlaying(effect);
        // StopPlaying goes by this list and not by the steps, so it takes back the counts made
        // here even if the steps were edited meanwhile.
        countedFixtures[n++] = fixture;
    }
}

void CScene::StopPlaying()
{
    fadingIn = false;
    for (CStep* step : steps)
        step->DropImage();
    const bool effect = IsEffect();
    // The list keeps its room: the next start fills it without the heap.
    for (CFixture* fixture : countedFixtures)
        fixture->RemovePlaying(effect);
    countedFixtures.clear();
}

void CScene::StartFadingOut(bool custom)
{
    if (!curStep)
        return;
    fadeOutElapsed = 0;
    // Time given to UpdatePlayingTime from now on counts from the moment of the stop.
    startOffset = curTime;
    // Marks a fade-in that was still running as complete.
    fadeInElapsed = fadeInLen;
    if (custom) {
        delayOutElapsed = 0;
        fadeOutLen = customFadeOutTime;
        fadingOut = customFadeOutTime >= 1 || delayOutTime > 0;
    } else {
        // As with the fade-in, a plain stop has its delay counted as over.
        delayOutElapsed = delayOutTime;
        fadeOutLen = fadeOutTime;
        fadingOut = fadeOutTime > 0;
    }
    bool made = false;
    if (!fadeOutStep) {
        // Made once per stop, outside the steady tick: in the room made for
        // it, when there is one. Only the copy's own records are written:
        // 99 stops together leave the other scenes' images current.
        CStepChanges::Unseen copyOnly;
        if (fadeOutRoom) {
            fadeOutStep = std::exchange(fadeOutRoom, nullptr);
            fadeOutStep->CopyOf(this, curStep);
        } else {
            fadeOutStep = new CStep(this, curStep, nullptr);
        }
        fadeOutStep->ResetDmxLevels();
        made = true;
    }
    if (custom)
        endless = true;
    customFade = custom;
    stopping = true;
    // The copy's image is the step's, which is no longer written, or is made
    // in its buffers.
    if (made && WritesFadeOutStepAlone())
        fadeOutStep->TakeImageBuffers(curStep, this);
}

CStep* CScene::FadeOutRoomFor() const
{
    // Null means there is nothing to reserve: an effect, a fade-out already under way, no steps,
    // or room that is large enough.
    if (IsEffect() || fadeOutStep)
        return nullptr;
    CStep* largest = nullptr;
    for (CStep* step : steps)
        if (!largest || step->fixtureLevels.size() > largest->fixtureLevels.size())
            largest = step;
    // Size is counted in records, so room for the largest step also serves the others.
    if (!largest || (fadeOutRoom && fadeOutRoom->fixtureLevels.size() >= largest->fixtureLevels.size()))
        return nullptr;
    return largest;
}

void CScene::ReserveFadeOut()
{
    CStep* largest = FadeOutRoomFor();
    if (!largest)
        return;
    // Existing room that is too small is filled again from the larger step instead of being
    // replaced.
    if (fadeOutRoom)
        fadeOutRoom->CopyOf(this, largest);
    else
        fadeOutRoom = new CStep(this, largest, nullptr);
}

void CScene::SetCustomFadeTime(int t, bool out)
{
    const int delay = out ? delayOutTime : delayInTime;
    int& delayElapsed = out ? delayOutElapsed : delayInElapsed;
    int& fadeElapsed = out ? fadeOutElapsed : fadeInElapsed;
    // Splits one time between delay and fade. With a delay of 1000 and a fade of 2000, t = 400
    // gives 400 and 0, and t = 1500 gives 1000 and 500.
    if (t < delay) {
        delayElapsed = t;
        fadeElapsed = 0;
        // Under a static fade-out the steps play on during the delay.
        if (out && !dynamicFadeOut)
            UpdatePlayingTime(t);
    } else {
        delayElapsed = delay;
        // Held 40 below the full fade, so setting a time does not complete it: for a fade of 2000
        // the largest value is 1960.
        fadeElapsed = std::min(t - delay, std::max(0, (out ? customFadeOutTime : customFadeInTime) - 40));
    }
}

bool CScene::IsFadingOutFinished() const
{
    if (fadeOutElapsed < 0)
        return true;
    // A custom fade-out must first get through its delay; a plain one has none left.
    if (customFade) {
        if (delayOutTime > 0 && delayOutElapsed < delayOutTime)
            return false;
        return customFadeOutTime <= 0 || fadeOutElapsed >= fadeOutLen;
    }
    return fadeOutTime <= 0 || fadeOutElapsed >= fadeOutLen;
}

void CScene::UpdateCurStep()
{
    // Only moves forward; to go back, the caller first returns to step 0, as UpdatePlayingTime
    // does. A time equal to stepEnd still belongs to the step: with an end of 3000, 3001 is the
    // first time in the next one.
    if (stepEnd < curTime) {
        const int last = steps.size() - 1;
        while (curStepIndex < last && stepEnd < curTime) {
            curStepIndex++;
            stepStart = stepEnd;
            stepEnd += steps[curStepIndex]->fade + steps[curStepIndex]->wait;
        }
    }
    curStep = (curStepIndex >= 0 && curStepIndex < steps.size()) ? steps[curStepIndex] : nullptr;
    timeInStep = curTime - stepStart;
}

void CScene::Restart()
{
    if (steps.isEmpty()) {
        curStep = nullptr; // never left pointing at a removed step
        return;
    }
    CStep* first = steps[0];
    curStep = first;
    // Starts before the first step's fade, whereas InitCurStep starts after it.
    loopTime = curTime = timeInStep = 0;
    stepStart = 0;
    stepEnd = first->fade + first->wait;
    curStepIndex = 0;
}

void CScene::UpdatePlayingTime(int t)
{
    if (loopLen == 0 || steps.isEmpty())
        return;
    // Wraps at the loop's end: offset 3700 and t = 1500 in a loop of 5000 give 200. loopTime is
    // rounded down to a multiple of 40, so 3710 gives 3680.
    curTime = (t + startOffset) % loopLen;
    loopTime = (curTime / 40) * 40;
    CStep* first = steps[0];
    curStep = first;
    stepStart = 0;
    stepEnd = first->fade + first->wait;
    curStepIndex = 0;
    UpdateCurStep();
}

void CScene::WriteStepTime(int t, CPlayScene* record, unsigned char** levels)
{
    UpdatePlayingTime(t);
    if (!curStep || !record)
        return;
    curStep->WriteDmxLevels(levels, true);
    // Remembers the levels just written, so that the next fade starts from them.
    record->MemDmxLevels(levels);
}

int CScene::GetCurTime() const
{
    if (!curStep)
        return 0;
    int t = 0;
    for (CStep* step : steps) {
        // Gives the point in the scene where the current step's fade ends, not the running
        // curTime: 3000 before a step with fade 500 gives 3500. A step not in the list gives 0.
        if (step == curStep)
            return t + step->fade;
        t += step->fade + step->wait;
    }
    return 0;
}
