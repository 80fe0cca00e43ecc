// The scene editor's step operations and its clipboard.
#include "EditSceneWnd.h"
#include "TimeStepDlg.h"
#include "base/widgets/VXTimeEdit.h"
#include "effects/Effect.h"
#include "show/MainHooks.h"
#include "show/Scene.h"
#include "show/Show.h"
#include "show/Step.h"
#include "ui/live/PageWnd.h"
#include <QHash>
#include <QSet>
#include <algorithm>
#include <QTableWidget>

namespace {
// The selected steps in their order, cut into plain steps and effect runs:
// a run's effect (null for a plain step) with the steps taken for it.
struct Run {
    CEffect* effect;
    QList<CStep*> steps;
};

QList<Run> SelectedRuns(CScene const* scene)
{
    QList<Run> runs;
    QList<CStep*> const& selected = scene->selectedSteps;
    for (int i = 0; i < selected.size();) {
        Run run{selected[i]->effect, {selected[i++]}};
        if (run.effect)
            while (i < selected.size() && selected[i]->effect == run.effect)
                run.steps << selected[i++];
        runs << run;
    }
    return runs;
}

// The tool tab that shows the channel faders.
const int kFadersTab = 1;
}

void CEditSceneWnd::AddStep()
{
    if (bPlaying || !pScene)
        return;
    bBusy = true;
    const int row = pStepTable->currentRow();
    // With the channel faders shown the new step takes every edited channel,
    // else the selected fixtures.
    const bool faders = CPageWnd::displayTab && CPageWnd::displayTab() == kFadersTab;
    pScene->AddStep(row, !faders, pScene->curStep);
    UpdateSteps(row + 1);
    UpdateSceneLen();
    if (pScene->steps.size() == 1)
        pMainWnd->UpdateActivChannels();
    AddUndoPoint(3, "New Step");
    bBusy = false;
}

void CEditSceneWnd::RemoveSteps(bool deleteSteps)
{
    pScene->RemoveSelectedSteps(deleteSteps);
    if (!pScene->steps.contains(pScene->curStep))
        pScene->curStep = nullptr;
    UpdateSteps(0);
    UpdateSceneLen();
}

void CEditSceneWnd::DelSteps()
{
    if (bPlaying || !pScene)
        return;
    RemoveSteps(true);
    AddUndoPoint(3, "Remove Step(s)");
}

void CEditSceneWnd::TimeSteps()
{
    if (bPlaying || !pScene || !pScene->curStep || pScene->curStep->effect)
        return;
    CTimeStepDlg dialog(pScene->curStep, this);
    const int result = ExecDialog(dialog);
    if (result != QDialog::Accepted)
        return;
    const int fade = CScene::TimeToMs(dialog.pFadeTime->time());
    int hold = CScene::TimeToMs(dialog.pHoldTime->time());
    if (fade == 0 && hold == 0)
        hold = 40;
    for (CStep* step : pScene->selectedSteps) {
        step->fade = fade;
        step->wait = hold;
    }
    UpdateSteps(0);
    UpdateSceneLen();
    AddUndoPoint(3, "Time Step(s)");
}

void CEditSceneWnd::CutSteps()
{
    if (bPlaying || !pScene)
        return;
    ReleaseCopySteps();
    const QList<Run> runs = SelectedRuns(pScene);
    pScene->RemoveSelectedSteps(false);
    // An effect that left the scene goes with its steps; one that some step
    // of the scene still uses stays the scene's, and the clipboard takes a copy.
    QHash<CEffect*, CEffect*> taken;
    for (Run const& run : runs) {
        CEffect* effect = run.effect;
        if (effect && !taken.contains(effect)) {
            CEffect* owned = pScene->effects.contains(effect) ? CopyEffect(effect) : effect;
            taken.insert(effect, owned);
            if (owned)
                clipEffects << owned;
        }
        for (CStep* step : run.steps) {
            if (effect)
                step->effect = taken.value(effect);
            clipSteps << step;
        }
    }
    if (!pScene->steps.contains(pScene->curStep))
        pScene->curStep = nullptr;
    UpdateSteps(0);
    UpdateSceneLen();
    AddUndoPoint(3, "Cut Step(s)");
}

void CEditSceneWnd::CopySteps()
{
    if (bPlaying || !pScene)
        return;
    bBusy = true;
    ReleaseCopySteps();
    for (Run const& run : SelectedRuns(pScene)) {
        CEffect* copy = run.effect ? CopyEffect(run.effect) : nullptr;
        if (copy)
            clipEffects << copy;
        for (CStep* step : run.steps)
            clipSteps << new CStep(pScene, step, copy);
    }
    EnableButtons();
    bBusy = false;
}

void CEditSceneWnd::PasteSteps()
{
    if (bPlaying || !pScene)
        return;
    bBusy = true;
    int row = pStepTable->currentRow();
    if (row < 0)
        row = pStepTable->rowCount() - 1;
    // The scene takes copies, with a new copy of each run's effect: the
    // clipboard can be pasted again.
    pScene->AddSteps(row, clipSteps);
    UpdateSteps(row);
    UpdateSceneLen();
    pMainWnd->UpdateActivChannels();
    AddUndoPoint(3, "Paste Step(s)");
    bBusy = false;
}

void CEditSceneWnd::ReadEditLevels(QString const& undoName)
{
    bBusy = true;
    for (CStep* step : pScene->selectedSteps)
        step->ReadDmxLevels(pScene, false);
    pShow->UpdateDmxLevels(true);
    pMainWnd->UpdateActivChannels();
    AddUndoPoint(6, undoName);
    bBusy = false;
}

void CEditSceneWnd::CopyLive()
{
    if (bPlaying || !pScene || pScene->selectedSteps.isEmpty())
        return;
    pShow->CopyLiveLevels();
    ReadEditLevels("Copy Live");
}

void CEditSceneWnd::OnMaskChanged(int mask)
{
    if (bPlaying || !pScene || pScene->selectedSteps.isEmpty() || !pShow->CopyMaskLevels(mask))
        return;
    ReadEditLevels("Apply Mask");
}

void CEditSceneWnd::ForgetFixtures(QList<CFixture*> const& fixtures)
{
    QList<CFixture*> gone = fixtures;
    for (CScene* point : undoPoints)
        point->RemoveFixtures(gone, false);
    if (pOpening)
        pOpening->RemoveFixtures(gone, false);
    const QSet<CFixture*> set(gone.begin(), gone.end());
    auto holds = [&set](QList<CFixture*> const& list) {
        return std::any_of(list.begin(), list.end(), [&set](CFixture* f) { return set.contains(f); });
    };
    bool held = std::any_of(clipEffects.begin(), clipEffects.end(),
                            [&](CEffect* effect) { return effect && holds(effect->fixtures); });
    for (CStep* step : clipSteps)
        for (CFixtureLevels* record : step->fixtureLevels)
            held = held || set.contains(record->fixture);
    if (held) {
        ReleaseCopySteps();
        EnableButtons();
    }
}

void CEditSceneWnd::ReleaseCopySteps()
{
    qDeleteAll(clipSteps);
    clipSteps.clear();
    qDeleteAll(clipEffects);
    clipEffects.clear();
}
