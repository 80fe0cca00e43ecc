// Show commands of the main tool bar and of other windows: adding a scene,
// the three release commands, masks, the DMX levels monitor and the end of
// the effect channel mode.
#include "Tavrex.h"
#include "base/VXTranslate.h"
#include "show/Mask.h"
#include "show/Scene.h"
#include "ui/live/PageWnd.h"
#include "ui/live/PagesWnd.h"
#include "ui/scene/DMXLevelsDlg.h"
#include <QAction>
#include <QInputDialog>

// Carries out commands on the show and brings the windows in line afterwards. Adding a scene or a
// mask marks the show as modified; the release commands let go of what plays or is set live and
// disable their own action. AddMask takes its levels from the edit or the live state, depending on
// the mode. For the DMX levels monitor, DmxLevels and CloseDmxLevelsWnd keep the action's check
// mark and loop.dmxLevelsOpen in step.
void Tavrex::AddScene()
{
    if (!pPagesWnd || pPagesWnd->nShownView != CLiveEditor::PageView)
        return;
    CPageWnd* view = pPagesWnd->ShownPageView();
    // Without a shown page a plain scene is added, as outside effect mode. AddLiveLevels asks its
    // question only if there are live channels.
    if (view && view->effectMode)
        show.AddEffectScene();
    else
        show.AddScene(AddLiveLevels());
    if (view)
        view->UpdateRects();
    showModified = true;
}

void Tavrex::ReleaseScenes()
{
    show.ReleasePlayingScenes();
    pReleaseScenesAct->setEnabled(false);
}

void Tavrex::ReleaseEffects()
{
    show.ReleasePlayingEffects();
    pReleaseEffectsAct->setEnabled(false);
}

void Tavrex::ReleaseLive()
{
    show.ReleaseLiveCtrls();
    // The output, the fixtures window and the tool tab's levels, then its marks.
    router.UpdateDmxLevels();
    router.UpdateActivChannels();
    pReleaseLiveAct->setEnabled(false);
}

void Tavrex::EnableReleaseLive(bool enable)
{
    pReleaseLiveAct->setEnabled(enable);
}

void Tavrex::AddMask()
{
    QInputDialog dialog(this);
    dialog.setWindowTitle(CVXTranslate::GetVXWord(0));
    dialog.setLabelText(CVXTranslate::GetVXWord(0));
    // With two masks in the show this proposes "Mask 3".
    dialog.setTextValue(QString("Mask %1").arg(show.masks.size() + 1));
    if (RunFrameDialog(dialog) != QDialog::Accepted || dialog.textValue().isEmpty())
        return;
    auto* mask = new CMask(dialog.textValue());
    CScene const* scene = show.editScene;
    for (int u = 0; u < show.nbUniverses; u++) {
        if (!show.usedUniverses[u])
            continue;
        // The edited scene may have fewer universes than the show, or no channel table; this is
        // tested before the table is indexed.
        const bool sceneUniverse = scene && scene->activChannels && u < scene->nbUniverses;
        for (int c = 0; c < 512; c++) {
            channelLevel entry;
            entry.universe = u;
            entry.channel = c;
            // In edit mode a channel counts if it is flagged or active in the edited scene, and
            // its level comes from editLevels either way. Otherwise only flagged live channels
            // count.
            if (loop.editMode) {
                if (!show.editFlags[u][c] && !(sceneUniverse && scene->activChannels[u][c]))
                    continue;
                entry.level = show.editLevels[u][c];
            } else {
                if (!show.liveFlags[u][c])
                    continue;
                entry.level = show.liveLevels[u][c];
            }
            mask->levels.append(entry);
        }
    }
    show.masks.append(mask);
    if (pPagesWnd && pPagesWnd->nShownView == CLiveEditor::SceneEditor)
        if (CLiveEditor* editor = pPagesWnd->editors[CLiveEditor::SceneEditor])
            editor->UpdateMasks();
    showModified = true;
}

void Tavrex::EditMask()
{
    if (pPagesWnd)
        pPagesWnd->EditMasks();
}

void Tavrex::DmxLevels()
{
    if (loop.dmxLevelsOpen) {
        if (pDmxLevelsDlg)
            pDmxLevelsDlg->close();
        // Also connected to closedWnd. It only sets two states, so running twice does no harm.
        CloseDmxLevelsWnd();
        return;
    }
    // Made once, then shown again with its universe and rows.
    if (!pDmxLevelsDlg) {
        // The main window is its parent and deletes it.
        pDmxLevelsDlg = new CDMXLevelsDlg(iniFile.nbDmxRows, this);
        connect(pDmxLevelsDlg, &CDMXLevelsDlg::closedWnd, this, &Tavrex::CloseDmxLevelsWnd);
    }
    pDmxLevelsDlg->Update(true);
    pDmxLevelsDlg->show();
    pDmxLevelsAct->setChecked(true);
    loop.dmxLevelsOpen = true;
}

void Tavrex::CloseDmxLevelsWnd()
{
    loop.dmxLevelsOpen = false;
    pDmxLevelsAct->setChecked(false);
}

void Tavrex::UpdateDmxLevelsWnd(bool liveChanged)
{
    if (pDmxLevelsDlg)
        pDmxLevelsDlg->Update(liveChanged);
}

void Tavrex::RestoreEffectMode()
{
    show.ResetFxChannels();
    windows.RestoreEffectMode(CMainWindows::Presets);
    windows.RestoreEffectMode(CMainWindows::Channels);
    router.UpdateActivChannels();
}
