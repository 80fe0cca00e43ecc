// Where the main window's routing and the engine's hooks reach the fading window.
#include "Tavrex.h"
#include "ui/live/FadingWnd.h"

void CTavrexWindows::UpdateShow(Wnd wnd)
{
    if (wnd == Fading && window.pFadingWnd)
        window.pFadingWnd->UpdateShow();
}

void CTavrexWindows::SetEditMode(Wnd wnd, bool edit)
{
    if (wnd == Fading && window.pFadingWnd)
        window.pFadingWnd->SetEditMode(edit);
}

void CTavrexWindows::UpdatePlayingScene(Wnd wnd, CScene* scene, bool playing)
{
    if (wnd == Fading && window.pFadingWnd)
        window.pFadingWnd->UpdatePlayingScene(scene, playing);
}

bool CTavrexWindows::KeyPressed(Wnd wnd, int key, bool ctrl)
{
    if (wnd == Fading && window.pFadingWnd)
        return window.pFadingWnd->KeyPressedEvent(key, ctrl);
    return false;
}

void CTavrexWindows::DeleteSelected(int area)
{
    if (!window.pFadingWnd)
        return;
    if (area == 3)
        window.pFadingWnd->DelOut();
    else if (area == 4)
        window.pFadingWnd->DelIn();
}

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

void Tavrex::UpdateSceneName(CScene* scene)
{
    if (pFadingWnd)
        pFadingWnd->UpdateSceneName(scene);
}

void Tavrex::UpdateScenePage(CScene* scene, CPage* page)
{
    if (pFadingWnd)
        pFadingWnd->UpdateScenePage(scene, page);
}

void Tavrex::UpdateScene(CScene* oldScene, CScene* newScene)
{
    CMainHooks::UpdateScene(oldScene, newScene);
    if (pFadingWnd)
        pFadingWnd->UpdateScene(oldScene, newScene);
}
