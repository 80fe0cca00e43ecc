// Where the main window's routing and the engine's hooks reach the fading window.
#include "Tavrex.h"
#include "ui/live/FadingWnd.h"
#include "ui/timeline/TimeLineCtrl.h"
#include "ui/timeline/TimeLineWnd.h"

// Only the value Fading is acted on; for other values of wnd nothing happens here.
void CTavrexWindows::UpdatePlayingScene(Wnd wnd, CScene* scene, bool playing)
{
    if (wnd == Fading && window.pFadingWnd)
        window.pFadingWnd->UpdatePlayingScene(scene, playing);
}

// With no fading window the call does nothing and is not kept for later; the same holds for
// StopFading and RemoveFadingScene.
void Tavrex::UpdateFadingTime(CScene* scene)
{
    if (pFadingWnd)
        pFadingWnd->UpdateFadingTime(scene);
}

void Tavrex::StopFading(CScene* scene)
{
    if (pFadingWnd)
        pFadingWnd->StopFading(scene);
}

void Tavrex::RemoveFadingScene(CScene* scene)
{
    if (pFadingWnd)
        pFadingWnd->RemoveScene(scene);
}

// The two windows are tested separately, so a missing one does not keep the other from its update.
// pCtrl is not tested: it must be set whenever pTimeLineWnd is.
void Tavrex::UpdateSceneName(CScene* scene)
{
    if (pFadingWnd)
        pFadingWnd->UpdateSceneName(scene);
    if (pTimeLineWnd)
        pTimeLineWnd->pCtrl->UpdateSceneName(scene);
}

void Tavrex::UpdateScenePage(CScene* scene, CPage* page)
{
    if (pFadingWnd)
        pFadingWnd->UpdateScenePage(scene, page);
    if (pTimeLineWnd)
        pTimeLineWnd->pCtrl->UpdateScenePage(scene, page);
}

