#include "Page.h"
#include "FadeLevel.h"
#include "UniverseBuffers.h"
#include "Fixture.h"
#include "FixtureProfile.h"
#include "Group.h"
#include "MainHooks.h"
#include "PlayScene.h"
#include "Scene.h"
#include "Show.h"
#include "Step.h"
#include "FilePlayer.h"
#include "base/IniFile.h"
#include "base/UserFile.h"
#include <algorithm>
#include <cstring>
#include <utility>

CScene* g_pSoundScene = nullptr;
bool g_bSoundPlaying = false;

namespace {
// A fade fraction in single precision; a length of 0 never divides and
// counts as a finished fade.
float Fraction(int done, int len)
{
    return len > 0 ? float(done) / float(len) : 1.0f;
}

unsigned char Mix(int from, int to, float f)
{
    return (unsigned char)FadeLevel(from, to, f);
}

// Whether a playing scene, its clocks as they stand after a tick's advance,
// ends its step or loop (and so copies the show levels as its fades' start).
bool EndsStep(CScene const* S, CStep const* C, int loopTime, int timeInStep)
{
    return loopTime >= S->loopLen || timeInStep >= C->fade + C->wait;
}
}

// ---------------------------------------------------------------- page record

CPage::CPage(QString const& pageName)
    : name(pageName)
{
    nbLevelUniverses = pShow ? pShow->nbUniverses : 0;
    pageLevels = AllocUniverseBuffers(nbLevelUniverses);
    pageDirty = new bool[nbLevelUniverses];
    overwritten = AllocUniverseBuffers(nbLevelUniverses);
    fadeOverwritten = AllocUniverseBuffers(nbLevelUniverses);
    for (int u = 0; u < nbLevelUniverses; u++)
        pageDirty[u] = true;
}

CPage::~CPage()
{
    Release();
    FreeUniverseBuffers(pageLevels, nbLevelUniverses);
    FreeUniverseBuffers(overwritten, nbLevelUniverses);
    FreeUniverseBuffers(fadeOverwritten, nbLevelUniverses);
    delete[] pageDirty;
}

void CPage::Release()
{
    qDeleteAll(playScenes);
    playScenes.clear();
    for (CScene* scene : scenes)
        if (scene == g_pSoundScene) {
            StopPlayingSound(scene);
            g_pSoundScene = nullptr;
        }
    qDeleteAll(scenes);
    scenes.clear();
}

// ---------------------------------------------------------------- scene list

CScene* CPage::AddScene(QString const& sceneName, bool withStep)
{
    auto* scene = new CScene(sceneName);
    if (withStep) {
        pShow->CopyLiveLevels();
        scene->AddStep(0, false, nullptr);
        scene->UpdateLen();
    }
    scene->index = scenes.size();
    scenes.append(scene);
    return scene;
}

void CPage::RemoveScene(CScene* scene)
{
    const int i = scenes.indexOf(scene);
    if (i < 0)
        return;
    // Nothing may keep pointing to the scene once it is gone.
    if (CPlayScene* record = GetPlayScene(scene)) {
        playScenes.removeOne(record);
        delete record;
    }
    DropStopScene(scene);
    hasStopScenes = hasStopScenes && !stopScenes.isEmpty();
    pShow->ForgetScene(scene);
    UnlinkScene(scene);
    if (g_pSoundScene == scene) {
        StopPlayingSound(scene);
        g_pSoundScene = nullptr;
    }
    scenes.removeAt(i);
    delete scene;
    NumberScenes();
    if (playScenes.isEmpty() && isPlaying) {
        isPlaying = false;
        pShow->StopPlaying();
    }
    pMainWnd->UpdatePageView();
}

void CPage::UnlinkScene(CScene* scene)
{
    for (CScene* other : scenes) {
        if (other == scene)
            continue;
        if (other->jumpScene == scene)
            other->LoseJumpTarget();
        other->releaseList.removeOne(scene);
    }
}

CScene* CPage::TakeScene(CScene* scene)
{
    if (!scenes.removeOne(scene))
        return nullptr;
    UnlinkScene(scene);
    // Its links named scenes of this page.
    if (scene->jumpScene)
        scene->LoseJumpTarget();
    scene->releaseList.clear();
    UpdateScenesIndexes();
    return scene;
}

void CPage::AddStopScene(CScene* scene, bool remove)
{
    // One entry per scene: a second entry would stop (and delete) it twice.
    const int i = stopScenes.indexOf(scene);
    if (i >= 0) {
        stopRemoveFlags[i] = stopRemoveFlags[i] || remove;
    } else {
        stopScenes.append(scene);
        stopRemoveFlags.append(remove);
    }
    hasStopScenes = true;
}

void CPage::DropStopScene(CScene* scene)
{
    SettleLeftOutTarget(scene);
    for (int k = stopScenes.size() - 1; k >= 0; k--)
        if (stopScenes[k] == scene) {
            stopScenes.removeAt(k);
            stopRemoveFlags.removeAt(k);
        }
    for (int k = doneScenes.size() - 1; k >= 0; k--)
        if (doneScenes[k] == scene) {
            doneScenes.removeAt(k);
            doneFlags.removeAt(k);
        }
}

CScene* CPage::GetScene(QString const& sceneName) const
{
    for (CScene* scene : scenes)
        if (scene->name == sceneName)
            return scene;
    return nullptr;
}

QString CPage::GetSceneName(QString const& sceneName) const
{
    if (!GetScene(sceneName))
        return sceneName;
    for (int n = 1;; n++) {
        const QString candidate = QString("%1_copy_%2").arg(sceneName).arg(n);
        if (!GetScene(candidate))
            return candidate;
    }
}

void CPage::InitScenePos(int index)
{
    if (index < 0 || index >= scenes.size())
        return;
    CScene* scene = scenes[index];
    for (int pos = 0;; pos++) {
        bool used = false;
        for (CScene* other : scenes)
            if (other != scene && other->position == pos) {
                used = true;
                break;
            }
        if (!used) {
            scene->position = pos;
            return;
        }
    }
}

void CPage::SetJumpScenes()
{
    for (CScene* scene : scenes)
        if (scene->jump >= 0 && scene->jump < scenes.size())
            scene->jumpScene = scenes[scene->jump];
}

void CPage::NumberScenes()
{
    for (int i = 0; i < scenes.size(); i++)
        scenes[i]->index = i;
}

void CPage::UpdateScenesIndexes()
{
    NumberScenes();
    for (CScene* scene : scenes)
        scene->jump = scene->jumpScene ? scene->jumpScene->index : -1;
}

void CPage::UpdatePlayingScene(CScene* oldScene, CScene* edited)
{
    for (CPlayScene* record : playScenes)
        if (record->scene == oldScene) {
            record->scene = edited;
            // The playing counts go with the playing record.
            if (edited != oldScene)
                edited->countedFixtures = std::exchange(oldScene->countedFixtures, {});
        }
    // Its stop stops the sound the old object started.
    if (g_pSoundScene == oldScene)
        g_pSoundScene = edited;
    const int i = stopScenes.indexOf(oldScene);
    if (i >= 0)
        stopScenes[i] = edited;
}

bool CPage::CanRemoveFixtures(QList<CFixture*>& fixtures)
{
    for (CPlayScene* record : playScenes)
        if (!record->scene->CanRemoveFixtures(fixtures))
            return false;
    return true;
}

void CPage::RemoveFixtures(QList<CFixture*>& fixtures)
{
    for (CScene* scene : scenes)
        scene->RemoveFixtures(fixtures);
}

void CPage::PatchFixturesOnFreeSpaces(QList<CFixture*>& fixtures)
{
    CAddressOwners owners(fixtures);
    for (CScene* scene : scenes)
        if (scene->addressRecords > 0 && !IsPlaying(scene))
            scene->PatchFixturesOnFreeSpaces(fixtures, &owners);
}

// ---------------------------------------------------------------- playback control

CPlayScene* CPage::GetPlayScene(CScene* scene) const
{
    for (CPlayScene* record : playScenes)
        if (record->scene == scene)
            return record;
    return nullptr;
}

bool CPage::StartPlaying(CScene* scene, int startStep, int startTime, bool custom, bool fromTimeLine)
{
    if (!scene || !scene->CanPlay())
        return false;
    if (!custom)
        ReleasePlayingScenes(scene);
    CPlayScene* record = GetPlayScene(scene);
    SettleLeftOutTarget(scene);
    if (!scene->StartPlaying(startStep, startTime, record == nullptr, custom, fromTimeLine))
        return false;
    if (record)
        record->MemDmxLevels();
    else
        playScenes.append(new CPlayScene(scene, custom));
    // The started scene may overlap the others: marked from the next tick.
    barrenTicks = 0;
    if (!fromTimeLine && !scene->IsEffect())
        StartPlayingSound(scene);
    isPlaying = true;
    pShow->StartPlaying();
    return true;
}

void CPage::ReleasePlayingScenes(CScene* scene)
{
    if (!scene || scene->IsEffect() || scene->playMode < 0 || scene->playMode > 4)
        return;
    const int mode = scene->playMode;
    if (mode == 1)
        return;
    auto stoppable = [this, scene](CScene* candidate) {
        return candidate && candidate != scene && !candidate->IsEffect() && !stopScenes.contains(candidate);
    };
    if (mode == 4) {
        const QList<CScene*> list = scene->releaseList;
        for (CScene* candidate : list)
            if (stoppable(candidate))
                StopPlaying(candidate, false, false, true, true);
        return;
    }
    // A snapshot: stops can hand over to scenes that then join the list.
    const QList<CPlayScene*> records = playScenes;
    for (CPlayScene* record : records) {
        CScene* candidate = record->scene;
        if (!stoppable(candidate))
            continue;
        bool release = mode == 3 || (mode == 2 && candidate->playMode == 2);
        if (mode == 0) {
            const int n = qMin(scene->nbUniverses, candidate->nbUniverses);
            for (int u = 0; u < n && !release; u++) {
                const unsigned char* a = scene->activChannels[u];
                const unsigned char* b = candidate->activChannels[u];
                for (int c = 0; c < 512; c++)
                    if (a[c] && b[c]) {
                        release = true;
                        break;
                    }
            }
        }
        if (release)
            StopPlaying(candidate, false, false, true, true);
    }
}

void CPage::ReleasePlayingScenes()
{
    const QList<CPlayScene*> records = playScenes;
    for (CPlayScene* record : records)
        if (!record->scene->IsEffect())
            StopPlaying(record->scene, false, false, false, false);
}

bool CPage::StopPlaying(CScene* scene, bool remove, bool custom, bool jumpOnEnd, bool fadeOut)
{
    const int listed = stopScenes.indexOf(scene);
    if (listed >= 0) {
        // A second stop ends a running delay or fade-out on the next tick.
        if (scene->delayOutElapsed > 0 || scene->fadeOutElapsed >= 1) {
            scene->delayOutElapsed = scene->delayOutTime;
            scene->fadeOutElapsed = scene->fadeOutLen;
        }
        // A stop that deletes must not be lost behind an earlier plain stop.
        if (remove)
            stopRemoveFlags[listed] = true;
        return true;
    }
    CPlayScene* record = GetPlayScene(scene);
    if (!record)
        return false;
    scene->jumpOnEnd = jumpOnEnd;
    if (!remove && !scene->stopping && scene != pShow->editScene) {
        if (!custom) {
            // A fade-out needs the step it fades from: without one (deleted
            // in the editor) the fade would not start and its jump would
            // stop the scene again, without end.
            if (fadeOut && scene->fadeOutTime >= 1 && scene->fadeOutElapsed < 0 && scene->curStep) {
                record->MemDmxLevels(pShow->showLevels);
                EndScene(scene, true);
            }
        } else if ((scene->delayOutTime >= 1 || scene->customFadeOutTime >= 1) && scene->fadeOutElapsed < 0) {
            record->MemDmxLevels(pShow->showLevels);
            if (scene->dynamicFadeOut) {
                record->CreateDynFadingLevels();
                record->ResetDynFadingLevels();
            }
            scene->StartFadingOut(true);
        }
    }
    AddStopScene(scene, remove);
    return true;
}

void CPage::EndScene(CScene* scene, bool fadeOut)
{
    if (scene->stopping) {
        StopPlaying(scene, false, false, true, true);
        return;
    }
    if (fadeOut) {
        scene->StartFadingOut(false);
        if (scene->jumpOnEnd) {
            if (scene->autoJump)
                NextScene(scene);
            else if (scene->jumpScene)
                JumpHandOver(scene, scene->jumpScene);
        }
        return;
    }
    if (scene->jumpOnEnd && scene->autoJump)
        NextScene(scene);
    else if (scene->jumpOnEnd && scene->jumpScene)
        JumpHandOver(scene, scene->jumpScene);
    else
        StopPlaying(scene, false, false, true, true);
}

void CPage::JumpHandOver(CScene* scene, CScene* target)
{
    StopPlaying(scene, false, false, true, true);
    if (StartPlaying(target, -1, -1, false, false))
        pMainWnd->StartPlayingScene(this, target);
}

void CPage::JumpScene(CScene* scene, CScene* target)
{
    if (scene && target)
        JumpHandOver(scene, target);
}

void CPage::NextScene(CScene* scene)
{
    const int i = scene ? scenes.indexOf(scene) : -1;
    if (i < 0)
        return;
    const int n = scenes.size();
    CScene* target = scene;
    for (int k = 1; k <= n; k++) {
        CScene* candidate = scenes[(i + k) % n];
        if (candidate->CanPlay()) {
            target = candidate;
            break;
        }
    }
    JumpHandOver(scene, target);
}

void CPage::StopScene(CScene* scene, bool remove)
{
    if (CPlayScene* record = GetPlayScene(scene)) {
        if (scene->IsEffect()) {
            // A removed copy goes; otherwise it loses its deleted fixtures
            // and plays on with the others.
            auto* copy = static_cast<CEffectScene*>(scene);
            if (remove)
                pShow->RemovePlayingEffects(copy);
            else
                pShow->RemovePlayingEffectFixtures(copy);
        } else {
            if (scene->customFade) {
                pMainWnd->StopFading(scene);
                scene->customFade = false;
            }
            scene->StopPlaying();
            playScenes.removeOne(record);
            delete record;
            pMainWnd->StopPlayingScene(this, scene);
            StopPlayingSound(scene);
        }
    }
    if (playScenes.isEmpty()) {
        isPlaying = false;
        pShow->StopPlaying();
    }
}

bool CPage::FinishStop(CScene* scene)
{
    const int listed = stopScenes.indexOf(scene);
    if (listed < 0 || stopRemoveFlags[listed])
        return false;
    stopScenes.removeAt(listed);
    stopRemoveFlags.removeAt(listed);
    hasStopScenes = !stopScenes.isEmpty();
    StopScene(scene, false);
    return true;
}

bool CPage::ShortCut(CScene* scene, bool canStart, bool canStop, bool fromTimeLine)
{
    // A scene on its way out (released as the time line's Play began, or
    // fading out) still has its record until the page's next tick: a block
    // entering now would find it playing and leave it dark.
    if (fromTimeLine && canStart)
        FinishStop(scene);
    if (IsPlaying(scene)) {
        if (canStop)
            StopPlaying(scene, false, false, !fromTimeLine, true);
        return false;
    }
    return canStart && StartPlaying(scene, -1, -1, false, fromTimeLine);
}

bool CPage::StartMidiScene(CScene* scene, eMidiCmdType type, int value)
{
    if (!scene)
        return false;
    return MidiStartRule(
        scene->trigger, type, value, IsPlaying(scene), [&] { return StartPlaying(scene, -1, -1, false, false); },
        [&] { StopPlaying(scene, false, false, true, true); });
}

void CPage::UpdateDimmer(CScene* scene)
{
    CPlayScene* record = GetPlayScene(scene);
    if (!record || !scene->curStep || scene->steps.isEmpty())
        return;
    if (scene->timeInStep >= scene->curStep->fade)
        return;
    const int i = scene->steps.indexOf(scene->curStep);
    CStep* previous = i > 0 ? scene->steps[i - 1] : scene->steps.last();
    previous->WriteDmxLevels(pShow->editLevels, true);
    record->MemDmxLevels(pShow->editLevels);
}

// ---------------------------------------------------------------- tick

void CPage::OnTimer(int ms)
{
    if (hasStopScenes && StopPlayingTimer())
        pMainWnd->OnStopPlayingScene();
    if (!isPlaying)
        return;
    // The patch and the profiles change only between ticks.
    finePairsFound = false;
    // Starts during the tick append records; they play from the next tick.
    const int n = playScenes.size();
    // Marking walks the records of the scenes that write: a page whose
    // scenes have not overlapped for a while marks only every 16th tick.
    const bool mark = !writeEveryScene && (barrenTicks < 16 || barrenTicks % 16 == 0);
    bool found = false;
    if (mark) {
        found = MarkDeadWrites(0, n, ms);
    } else {
        for (CPlayScene* record : playScenes)
            record->deadWrite = false;
    }
    for (int i = 0; i < n && i < playScenes.size(); i++) {
        const bool quiet = playScenes[i]->quietTurn;
        Play(playScenes[i], ms);
        // A scene's end, a fade or an effect may start, stop or fade out the
        // scenes after it: what was marked for them no longer holds.
        if (mark && !quiet)
            found = MarkDeadWrites(i + 1, n, ms) || found;
    }
    WriteLeftOutTarget();
    if (!writeEveryScene)
        PrepareImages();
    if (found)
        barrenTicks = 0;
    else if (++barrenTicks >= 1 << 16)
        barrenTicks = 16;
}

bool CPage::StopPlayingTimer()
{
    // Finished entries keep the order they had in the stopping list. Off
    // the list, a finished copy is no longer spared by the joins and stops
    // of the other entries: one that leaves it without a fixture deletes it,
    // and drops it from the finished entries too.
    doneScenes.clear();
    doneFlags.clear();
    for (int i = stopScenes.size() - 1; i >= 0; i--) {
        CScene* scene = stopScenes[i];
        const bool remove = stopRemoveFlags[i];
        if (scene->IsEffect() && static_cast<CEffectScene*>(scene)->pending) {
            // A new copy joins the playing effects one tick after its start,
            // taking its fixtures from older copies only now.
            auto* copy = static_cast<CEffectScene*>(scene);
            stopScenes.removeAt(i);
            stopRemoveFlags.removeAt(i);
            pShow->RemovePlayingEffectFixtures(copy);
            pShow->PlayEffect(copy);
            if (copy->fadeOnPlay) {
                // A part split off for a fade-out fades from the levels of
                // the tick it was made in.
                copy->fadeOnPlay = false;
                pShow->RestoreEffectFadeLevels();
                StopPlaying(copy, remove, false, true, true);
            }
            continue;
        }
        if (remove || scene == pShow->editScene || scene->IsFadingOutFinished()) {
            stopScenes.removeAt(i);
            stopRemoveFlags.removeAt(i);
            doneScenes.prepend(scene);
            doneFlags.prepend(remove);
        }
    }
    const bool finished = !doneScenes.isEmpty();
    while (!doneScenes.isEmpty()) {
        CScene* scene = doneScenes.takeFirst();
        const bool remove = doneFlags.takeFirst();
        const bool effect = scene->IsEffect();
        StopScene(scene, remove);
        if (remove && !effect)
            RemoveScene(scene);
    }
    if (stopScenes.isEmpty())
        hasStopScenes = false;
    return finished;
}

void CPage::Play(CPlayScene* record, int ms)
{
    if (!record || !record->scene)
        return;
    CScene* S = record->scene;
    CStep* C = S->curStep;
    unsigned char** show = pShow->showLevels;
    if (!C) {
        StopPlaying(S, false, false, true, true);
        return;
    }
    if (S == pShow->editScene) {
        PlayScene(record, C, ms, show, false);
        return;
    }
    if (S->fadingIn) {
        if (S->customFade && S->delayInTime > 0 && S->delayInElapsed < S->delayInTime) {
            if (S->pause)
                return;
            pMainWnd->UpdateFadingTime(S);
            S->delayInElapsed += ms;
            if (S->delayInElapsed >= S->delayInTime) {
                if (S->dynamicFadeIn) {
                    record->CreateDynFadingLevels();
                    record->MemDynFadingLevels();
                } else {
                    record->MemDmxLevels();
                }
            }
            return;
        }
        const float f = std::min(1.0f, Fraction(S->fadeInElapsed + 40, S->fadeInLen));
        if (S->customFade && S->dynamicFadeIn && record->dynFadeLevels) {
            WriteLeftOutTarget();
            PlayScene(record, C, ms, pageLevels, true);
            WriteDynamicFadingDmxLevels(record, C, f, show);
        } else {
            WriteFadeTurn(record, C, f, show);
        }
        if (S->pause)
            return;
        if (S->customFade)
            pMainWnd->UpdateFadingTime(S);
        S->fadeInElapsed += ms;
        if (S->fadeInElapsed >= S->fadeInLen) {
            record->MemDmxLevels();
            S->loopCount = 0;
            S->fadingIn = false;
            if (S->customFade) {
                pMainWnd->StopFading(S);
                S->customFade = false;
            }
        }
        return;
    }
    if (S->fadingOut) {
        if (S->customFade && S->delayOutTime > 0 && S->delayOutElapsed < S->delayOutTime) {
            PlayScene(record, C, ms, show, true);
            if (S->pause)
                return;
            pMainWnd->UpdateFadingTime(S);
            S->delayOutElapsed += ms;
            if (S->delayOutElapsed >= S->delayOutTime) {
                if (S->dynamicFadeOut) {
                    record->CreateDynFadingLevels();
                    record->ResetDynFadingLevels();
                } else {
                    record->MemDmxLevels();
                }
            }
            return;
        }
        const float f = Fraction(S->fadeOutElapsed + 40, S->fadeOutLen);
        if (S->customFade && S->dynamicFadeOut && record->dynFadeLevels) {
            WriteLeftOutTarget();
            PlayScene(record, C, ms, pageLevels, true);
            WriteDynamicFadingDmxLevels(record, S->fadeOutStep, std::max(0.0f, 1.0f - f), show);
        } else {
            WriteFadeTurn(record, S->fadeOutStep, std::min(1.0f, f), show);
        }
        if (S->pause)
            return;
        if (S->customFade)
            pMainWnd->UpdateFadingTime(S);
        S->fadeOutElapsed += ms;
        if (S->fadeOutElapsed >= S->fadeOutLen)
            EndScene(S, false);
        return;
    }
    PlayScene(record, C, ms, show, false);
}

void CPage::PlayScene(CPlayScene* record, CStep* C, int ms, unsigned char** out, bool force)
{
    CScene* S = record->scene;
    const int shared = qMin(record->nbUniverses, nbLevelUniverses);
    const bool edit = S == pShow->editScene;
    const bool dead = std::exchange(record->deadWrite, false);
    const bool write = (!edit || pIniFile->sendEditDmx) && !dead;
    if (dead && S->timeInStep < C->fade)
        leftOutTarget = C;
    if (write) {
        if (S->timeInStep < C->fade) {
            const float f = std::min(1.0f, Fraction(S->Advance(40) + S->timeInStep, C->fade));
            WriteFadingDmxLevels(record, C, f, out);
        } else if (out == pageLevels) {
            WritePageLevels(C, S);
        } else if (edit || S->IsEffect() || writeEveryScene) {
            // The edit scene's levels and an effect's steps change as they play.
            C->WriteDmxLevels(out, true);
        } else {
            C->WriteSceneLevels(S, out);
        }
    }
    if (S->pause && (edit || !force))
        return;
    S->curTime += S->Advance(ms);
    S->UpdateStepTime();
    if (edit) {
        // The edit scene loops endlessly, whatever its loop count.
        if (S->loopTime >= S->loopLen) {
            if (write)
                CopyUniverseBuffers(record->startLevels, out, shared);
            S->Restart();
            pMainWnd->UpdateCurStep(S);
        } else if (S->timeInStep >= C->fade + C->wait) {
            if (write)
                CopyUniverseBuffers(record->startLevels, out, shared);
            S->UpdateCurStep();
            pMainWnd->UpdateCurStep(S);
        }
        return;
    }
    if (!EndsStep(S, C, S->loopTime, S->timeInStep))
        return;
    if (S->loopTime >= S->loopLen) {
        CopyUniverseBuffers(record->startLevels, out, shared);
        if (S->nbLoops > 0 && !S->endless) {
            S->loopCount++;
            S->loopTime = S->curTime = 0;
            if (S->loopCount < S->nbLoops && S->loopLen != 0)
                S->Restart();
            else
                EndScene(S, S->fadeOutTime > 0 && S->fadeOutElapsed < 0);
        } else {
            S->Restart();
        }
    } else {
        CopyUniverseBuffers(record->startLevels, out, shared);
        S->UpdateCurStep();
    }
}

void CPage::ClearPageLevels()
{
    for (int u = 0; u < nbLevelUniverses; u++)
        if (pageDirty[u]) {
            memset(pageLevels[u], 0, 512);
            pageDirty[u] = false;
        }
}

// Every scene of a page writes the show levels in turn and the last write of
// a channel wins: with many scenes on the same fixtures most writes are lost
// before anyone reads them. Going back from the tick's last scene, a record
// is marked dead when every channel it may write is written again by later
// scenes before the next read. Reads are a scene's copy at a step or loop
// end (after its own write), everything a fade in or out, the edit scene or
// an effect does, and the end of the page.
bool CPage::MarkDeadWrites(int from, int n, int ms)
{
    n = std::min(n, int(playScenes.size()));
    const int universes = pShow->nbUniverses;
    const bool usable = universes <= nbLevelUniverses;
    bool found = false;
    // Marks are made only when a scene below needs them: when many scenes
    // end their steps on one tick, each end would throw the marks away again.
    // Pending: the written (not dead) records of (i, top], not yet marked.
    bool stale = true;
    int top = -1;
    auto clear = [&] {
        stale = true;
        top = -1;
    };
    auto flush = [&](int i) {
        if (stale) {
            for (int u = 0; u < universes; u++)
                memset(overwritten[u], 0, 512);
            stale = false;
            fadeOverwrittenMade = false;
        }
        if (top > i)
            fadeOverwrittenMade = false;
        for (int j = i + 1; j <= top; j++) {
            CPlayScene* written = playScenes[j];
            if (written->deadWrite)
                continue;
            const TurnPlan turn = PlanTurn(written, ms);
            if (turn.step)
                MarkWritten(written->scene, turn.step, turn.fading);
        }
        top = -1;
    };
    for (int i = n - 1; i >= from; i--) {
        CPlayScene* record = playScenes[i];
        record->deadWrite = false;
        record->quietTurn = false;
        CScene* S = record->scene;
        const TurnPlan turn = PlanTurn(record, ms);
        if (turn.unknown || S->nbUniverses < universes) {
            record->quietTurn = turn.unknown && turn.quiet;
            if (usable)
                clear();
            continue;
        }
        record->quietTurn = turn.quiet;
        if (!usable)
            continue;
        if (!turn.step) {
            if (turn.ends)
                clear();
            continue;
        }
        const bool ends = turn.ends;
        if (!ends && !S->blackOut && !S->beamOn && !S->liveColor) {
            flush(i);
            if (AllOverwritten(S, turn.fading ? FadeOverwritten() : overwritten)) {
                record->deadWrite = found = true;
                continue;
            }
        }
        if (ends)
            clear();
        if (top < 0)
            top = i;
    }
    return found;
}

CPage::TurnPlan CPage::PlanTurn(CPlayScene* record, int ms) const
{
    TurnPlan turn;
    CScene* S = record->scene;
    CStep* C = S ? S->curStep : nullptr;
    if (!C || S == pShow->editScene)
        return turn;
    if (S->IsEffect()) {
        // What it writes is unknown; but looping endlessly, neither fading
        // nor stopping, its turn changes no other scene's: the scenes after
        // it need no marking again (5 effects would mark 100 scenes 6 times).
        turn.quiet = !S->fadingIn && !S->fadingOut && !S->stopping && (S->nbLoops <= 0 || S->endless);
        return turn;
    }
    if (S->fadingIn) {
        if (S->customFade && S->delayInTime > 0 && S->delayInElapsed < S->delayInTime) {
            // The delay writes nothing; its end copies the show levels.
            turn.unknown = false;
            turn.ends = !S->pause && S->delayInElapsed + ms >= S->delayInTime;
            turn.quiet = true;
            return turn;
        }
        if (S->customFade && S->dynamicFadeIn && record->dynFadeLevels)
            return turn;
        // The end copies the show levels; the end of a fading window's
        // fade-in may let the window's paused scenes go on.
        turn.ends = !S->pause && S->fadeInElapsed + ms >= S->fadeInLen;
        turn.quiet = !(turn.ends && S->customFade);
        turn.step = C;
        turn.fading = true;
        turn.unknown = false;
        return turn;
    }
    if (S->fadingOut) {
        if ((S->customFade && S->delayOutTime > 0 && S->delayOutElapsed < S->delayOutTime)
            || (S->customFade && S->dynamicFadeOut && record->dynFadeLevels) || !S->fadeOutStep)
            return turn;
        // The end of a stopping scene's fade-out only lists it to stop.
        turn.quiet = S->stopping || S->pause || S->fadeOutElapsed + ms < S->fadeOutLen;
        turn.step = S->fadeOutStep;
        turn.fading = true;
        turn.unknown = false;
        return turn;
    }
    turn.step = C;
    turn.fading = S->timeInStep < C->fade;
    turn.unknown = false;
    bool lastLoop = false;
    if (!S->pause) {
        const int t = S->curTime + S->Advance(ms);
        turn.ends = EndsStep(S, C, (t / 40) * 40, t - S->stepStart);
        lastLoop = (t / 40) * 40 >= S->loopLen && S->nbLoops > 0 && !S->endless;
    }
    // A step or loop change stays within the scene; an end may stop others.
    turn.quiet = !lastLoop;
    return turn;
}

void CPage::FindFinePairs()
{
    finePairsFound = true;
    finePairs.clear();
    const int universes = pShow->nbUniverses;
    CFixtureProfile* seen = nullptr;
    bool seenPairs = false;
    for (CFixture* fixture : pShow->globalGroup->fixtures) {
        CFixtureProfile* profile = fixture->profile;
        const CVXMode* mode = profile ? profile->GetCurMode() : nullptr;
        if (!mode)
            continue;
        if (profile != seen) {
            seen = profile;
            seenPairs = std::any_of(mode->channels.begin(), mode->channels.end(),
                                    [](const CVXChannel* ch) { return ch->msb && ch->channel16Bits; });
        }
        if (!seenPairs)
            continue;
        const int u = fixture->universe;
        const int a = fixture->address;
        const int count = ChannelsInUniverse(u, a, mode->channels.size(), universes);
        for (int k = 0; k < count; k++) {
            const CVXChannel* ch = mode->channels.at(k);
            const int fine = a + (ch->channel16Bits ? ch->channel16Bits->index : 0);
            if (ch->msb && ch->channel16Bits && fine >= 0 && fine < 512)
                finePairs.push_back({short(u), short(a + k), short(fine)});
        }
    }
}

void CPage::ReserveFinePairs()
{
    FindFinePairs();
    finePairsFound = false;
}

unsigned char* const* CPage::FadeOverwritten()
{
    // A fade also writes the fine channel of a 16-bit pair whose coarse
    // channel the scene drives, driven or not: such a coarse channel counts
    // as overwritten only with its fine one. Made once for the many scenes
    // checked against the same marks.
    if (fadeOverwrittenMade)
        return fadeOverwritten;
    fadeOverwrittenMade = true;
    if (!finePairsFound)
        FindFinePairs();
    for (int u = 0; u < pShow->nbUniverses; u++)
        memcpy(fadeOverwritten[u], overwritten[u], 512);
    for (FinePair const& pair : finePairs)
        if (!overwritten[pair.universe][pair.fine])
            fadeOverwritten[pair.universe][pair.coarse] = 0;
    return fadeOverwritten;
}

bool CPage::AllOverwritten(CScene* scene, unsigned char const* const* done) const
{
    // Without live options a scene writes only its active channels, and its
    // snap flags are all clear (so its write leaves them as they are). Most
    // scenes that are not overwritten show it on their first fixture.
    if (!scene->curStep->fixtureLevels.isEmpty()) {
        CFixture* fixture = scene->curStep->fixtureLevels.first()->fixture;
        const int u = fixture->universe;
        const int a = fixture->address;
        const int count = ChannelsInUniverse(u, a, fixture->GetNbChannels(), pShow->nbUniverses);
        for (int c = a; c < a + count; c++)
            if (scene->activChannels[u][c] && !done[u][c])
                return false;
    }
    // A whole universe at a time, without a branch inside: the compiler
    // makes it a vector loop (a hundred scenes are checked on most ticks).
    for (int u = 0; u < pShow->nbUniverses; u++) {
        const unsigned char* activ = scene->activChannels[u];
        const unsigned char* snap = scene->snapChannels[u];
        const unsigned char* d = done[u];
        unsigned char missed = 0;
        for (int c = 0; c < 512; c++)
            missed |= snap[c] | (activ[c] & ~d[c]);
        if (missed)
            return false;
    }
    return true;
}

void CPage::MarkWritten(CScene* scene, CStep* step, bool fading)
{
    // The channels the write below certainly sets, whatever the levels.
    const int universes = pShow->nbUniverses;
    // A fade writes the channels of the image's fade cover, and the fine
    // channel of each pair whose coarse one the scene drives: 99 scenes
    // fading in would walk their records on every tick.
    if (CStepImage const* image = step->ReadyImage(scene)) {
        for (size_t i = 0; i < image->touched.size(); i++) {
            const int u = image->touched[i];
            if (u >= scene->nbUniverses)
                continue;
            const unsigned char* cover = (fading ? image->fadeCover : image->cover).data() + i * 512;
            const unsigned char* activ = scene->activChannels[u];
            unsigned char* done = overwritten[u];
            for (int c = 0; c < 512; c++)
                done[c] |= cover[c] & (activ[c] ? 0xFF : 0);
        }
        if (fading)
            for (CStepImage::FinePair const& pair : image->finePairs) {
                const int u = image->touched[size_t(pair.place)];
                if (u < scene->nbUniverses && scene->activChannels[u][pair.coarse])
                    overwritten[u][pair.fine] = 0xFF;
            }
        return;
    }
    for (CFixtureLevels* rec : step->fixtureLevels) {
        CFixture* fixture = rec->fixture;
        const int u = fixture->universe;
        const int a = fixture->address;
        if (u < 0 || u >= universes || u >= scene->nbUniverses)
            continue;
        const unsigned char* activ = scene->activChannels[u];
        unsigned char* done = overwritten[u];
        if (!fading) {
            const int count = ChannelsInUniverse(u, a, rec->nbChannels, universes);
            for (int c = a; c < a + count; c++)
                if (activ[c])
                    done[c] = 0xFF;
            continue;
        }
        if (!fixture->profile) {
            if (ChannelsInUniverse(u, a, 1, universes) && activ[a])
                done[a] = 0xFF;
            continue;
        }
        const CVXMode* mode = fixture->profile->GetCurMode();
        if (!mode)
            continue;
        const int count = ChannelsInUniverse(u, a, mode->channels.size(), universes);
        for (int k = 0; k < count; k++) {
            const CVXChannel* ch = mode->channels.at(k);
            const int c = a + k;
            if (!activ[c])
                continue;
            if (ch->msb && ch->channel16Bits) {
                const int fineChannel = a + ch->channel16Bits->index;
                if (fineChannel >= 0 && fineChannel < 512)
                    done[c] = done[fineChannel] = 0xFF;
            } else if (!ch->lsb) {
                done[c] = 0xFF;
            }
        }
    }
}

void CPage::WritePageLevels(CStep* step, CScene* scene)
{
    // A fade writes its target on every tick: through the step's image when
    // it serves, noting the universes the image touches.
    // The edit scene's levels and an effect's steps change as they play.
    if (scene && nbLevelUniverses >= pShow->nbUniverses && !writeEveryScene && scene != pShow->editScene
        && !scene->IsEffect())
        if (CStepImage const* image = step->WriteThroughImage(scene, pageLevels)) {
            for (int u : image->touched)
                pageDirty[u] = true;
            return;
        }
    // One pass: the universes written are noted as the records are.
    for (CFixtureLevels* rec : step->fixtureLevels) {
        rec->WriteDmxLevels(pageLevels, true);
        const int u = rec->fixture->universe;
        if (u >= 0 && u < nbLevelUniverses)
            pageDirty[u] = true;
    }
}

void CPage::PrepareImages()
{
    const int n = playScenes.size();
    int made = 0;
    for (int k = 0; k < n && made < imagesPerTick; k++) {
        imageCursor = (imageCursor + 1) % n;
        CScene* S = playScenes[imageCursor]->scene;
        CStep* C = S ? S->curStep : nullptr;
        // A scene fading out writes its fade-out step, whose write makes its image.
        if (C && !S->IsEffect() && S != pShow->editScene && !S->WritesFadeOutStepAlone() && C->PrepareImage(S))
            made++;
    }
}

void CPage::WriteLeftOutTarget()
{
    if (!leftOutTarget)
        return;
    ClearPageLevels();
    WritePageLevels(std::exchange(leftOutTarget, nullptr));
}

void CPage::SettleLeftOutTarget(CScene* scene)
{
    if (leftOutTarget && (leftOutTarget == scene->fadeOutStep || scene->steps.contains(leftOutTarget)))
        WriteLeftOutTarget();
}

void CPage::WriteFadingDmxLevels(CPlayScene* record, CStep* step, float f, unsigned char** out)
{
    if (!step)
        return;
    // At its end a fade sets the target's levels: through the step's image,
    // its target written into pageLevels only when they are read. Many
    // scenes ending their fade-ins on one tick each copy the show levels,
    // so none of their writes is left out.
    CScene* S = record->scene;
    if (f >= 1.0f && out != pageLevels && !writeEveryScene && nbLevelUniverses >= pShow->nbUniverses
        && S != pShow->editScene && !S->IsEffect() && step->WriteFadeEnd(S, out)) {
        leftOutTarget = step;
        return;
    }
    // The target: the step with the live options, which also sets the snap flags.
    leftOutTarget = nullptr;
    ClearPageLevels();
    WritePageLevels(step, S);
    MixStepLevels(record->scene, step, f, record->startLevels, out);
}

void CPage::WriteFadeTurn(CPlayScene* record, CStep* step, float f, unsigned char** out)
{
    // Left out, the fade's target is written into pageLevels only when they are read.
    if (std::exchange(record->deadWrite, false) && step)
        leftOutTarget = step;
    else
        WriteFadingDmxLevels(record, step, f, out);
}

void CPage::WriteDynamicFadingDmxLevels(CPlayScene* record, CStep* step, float f, unsigned char** out)
{
    if (!step || !record->dynFadeLevels)
        return;
    // The target is what PlayScene has just written into pageLevels.
    MixStepLevels(record->scene, step, f, record->dynFadeLevels, out);
}

void CPage::MixStepLevels(CScene* scene, CStep* step, float f, unsigned char** from, unsigned char** out)
{
    // A pair's target is read after its coarse channel's own mix: not where
    // the fade writes into its target (a dynamic fade's step fade).
    if (!writeEveryScene && out != pageLevels && nbLevelUniverses >= pShow->nbUniverses
        && scene->nbUniverses >= pShow->nbUniverses)
        if (CStepImage const* image = step->ReadyImage(scene); image && image->fadeApart) {
            MixImage(*image, scene, f, from, out);
            return;
        }
    for (CFixtureLevels* rec : step->fixtureLevels) {
        CFixture* fixture = rec->fixture;
        if (fixture->profile)
            WriteFixtureFadingDmxLevels(scene, fixture, f, from, out);
        else
            WriteVirtualFixtFadingDmxLevels(scene, fixture, f, from, out);
    }
}

void CPage::MixImage(CStepImage const& I, CScene* scene, float f, unsigned char** from, unsigned char** out)
{
    // What the fixtures' writes below do, a universe at a time: the
    // fixtures' channels lie apart, so their order does not matter.
    for (size_t i = 0; i < I.touched.size(); i++) {
        const int u = I.touched[i];
        const unsigned char* reach = I.fadeCover.data() + i * 512;
        const unsigned char* snap = scene->snapChannels[u];
        const unsigned char* activ = scene->activChannels[u];
        const unsigned char* target = pageLevels[u];
        const unsigned char* start = from[u];
        unsigned char* dst = out[u];
        for (int c = 0; c < 512; c += 8) {
            quint64 r;
            memcpy(&r, reach + c, 8);
            if (!r)
                continue;
            for (int k = c; k < c + 8; k++) {
                if (!reach[k])
                    continue;
                if (snap[k])
                    dst[k] = target[k];
                else if (activ[k])
                    dst[k] = Mix(start[k], target[k], f);
            }
        }
    }
    // A pair's coarse channel was mixed alone above: its pair is mixed again as one level.
    for (CStepImage::FinePair const& pair : I.finePairs) {
        const int u = I.touched[size_t(pair.place)];
        const int c = pair.coarse;
        const int fine = pair.fine;
        const unsigned char* target = pageLevels[u];
        const unsigned char* start = from[u];
        unsigned char* dst = out[u];
        if (scene->snapChannels[u][c]) {
            dst[c] = target[c];
            dst[fine] = target[fine];
        } else if (scene->activChannels[u][c]) {
            const int v = FadeLevel(start[c] * 256 + start[fine], target[c] * 256 + target[fine], f);
            dst[c] = (unsigned char)(v / 256);
            dst[fine] = (unsigned char)(v % 256);
        }
    }
}

void CPage::WriteVirtualFixtFadingDmxLevels(CScene* scene, CFixture* fixture, float f, unsigned char** from,
                                            unsigned char** out)
{
    const int u = fixture->universe;
    const int a = fixture->address;
    if (!ChannelsInUniverse(u, a, 1, qMin(nbLevelUniverses, scene->nbUniverses)))
        return;
    if (scene->snapChannels[u][a])
        out[u][a] = pageLevels[u][a];
    else if (scene->activChannels[u][a])
        out[u][a] = Mix(from[u][a], pageLevels[u][a], f);
}

void CPage::WriteFixtureFadingDmxLevels(CScene* scene, CFixture* fixture, float f, unsigned char** from,
                                        unsigned char** out)
{
    CFixtureProfile* profile = fixture->profile;
    const int u = fixture->universe;
    if (!profile || u < 0 || u >= nbLevelUniverses || u >= scene->nbUniverses)
        return;
    const CVXMode* mode = profile->GetCurMode();
    if (!mode)
        return;
    const QList<CVXChannel*>& channels = mode->channels;
    const int a = fixture->address;
    const int count = ChannelsInUniverse(u, a, channels.size(), pShow->nbUniverses);
    const unsigned char* snap = scene->snapChannels[u];
    const unsigned char* activ = scene->activChannels[u];
    const unsigned char* target = pageLevels[u];
    const unsigned char* start = from[u];
    unsigned char* dst = out[u];
    for (int k = 0; k < count; k++) {
        const CVXChannel* ch = channels.at(k);
        const int c = a + k;
        if (ch->msb && ch->channel16Bits) {
            const int fine = a + ch->channel16Bits->index;
            if (fine < 0 || fine >= 512)
                continue;
            if (snap[c]) {
                dst[c] = target[c];
                dst[fine] = target[fine];
            } else if (activ[c]) {
                const int F = start[c] * 256 + start[fine];
                const int T = target[c] * 256 + target[fine];
                const int v = FadeLevel(F, T, f);
                dst[c] = (unsigned char)(v / 256);
                dst[fine] = (unsigned char)(v % 256);
            }
        } else if (!ch->lsb) {
            if (snap[c])
                dst[c] = target[c];
            else if (activ[c])
                dst[c] = Mix(start[c], target[c], f);
        }
    }
}

// ---------------------------------------------------------------- scene sound

void StartPlayingSound(CScene* scene)
{
    if (!scene || !scene->playSound || UserFile::Check(scene->soundPath) != UserFile::Fits)
        return;
    // Made only when a sound is to play: without an audio device the player
    // stays silent and no backend is loaded for shows without sounds.
    if (!pShow->soundPlayer) {
        pShow->soundPlayer = new CFilePlayer;
        pShow->soundPlayer->setVolume(pShow->volume);
    }
    // A file that is no longer a plain one is left unplayed, as a missing one.
    if (!pShow->soundPlayer->SetFile(scene->soundPath)) {
        g_bSoundPlaying = false;
        return;
    }
    pShow->soundPlayer->play();
    g_pSoundScene = scene;
    g_bSoundPlaying = true;
}

void StopPlayingSound(CScene* scene)
{
    if (g_pSoundScene == scene && g_bSoundPlaying) {
        if (pShow->soundPlayer)
            pShow->soundPlayer->stop();
        g_bSoundPlaying = false;
    }
}
