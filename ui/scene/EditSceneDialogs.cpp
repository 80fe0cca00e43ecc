// The scene editor's property dialogs: release list, trigger, sound and picture.
#include "EditSceneWnd.h"
#include "SceneMediaDlg.h"
#include "ScenesListDlg.h"
#include "base/widgets/VXMessageBox.h"
#include "show/MainHooks.h"
#include "show/Scene.h"
#include <QPushButton>

namespace {
const int kReleaseList = 4;
}

int CEditSceneWnd::ExecDialog(QDialog& dialog)
{
    dialog.activateWindow();
    LockOnTopWnds();
    const int result = dialog.exec();
    RestoreOnTopWnds();
    return result;
}

void CEditSceneWnd::OnPlayModeChanged(int index)
{
    if (bBusy || !pScene || !pPage || index != kReleaseList)
        return;
    const QList<CScene*> kept = pScene->releaseList;
    CScenesListDlg dialog(pPage, pScene, this);
    const int result = ExecDialog(dialog);
    if (result != QDialog::Accepted)
        pScene->releaseList = kept;
    else
        pMainWnd->showModified = true;
}

void CEditSceneWnd::OnTriggers()
{
    if (!pScene)
        return;
    // The main window runs the trigger editor, which learns MIDI meanwhile.
    if (pMainWnd->EditTrigger(&pScene->trigger, false, true, this)) {
        pTriggers->setText(pScene->trigger.GetStrTrigger());
        pMainWnd->showModified = true;
    }
}

void CEditSceneWnd::OnMedias()
{
    if (!pScene)
        return;
    CSceneMediaDlg dialog(pScene, this);
    const int result = ExecDialog(dialog);
    if (result == QDialog::Accepted)
        pMainWnd->showModified = true;
}
