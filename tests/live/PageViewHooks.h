#pragma once
#include "show/MainHooks.h"
#include "ui/live/PageWnd.h"
#include "ui/live/PagesWnd.h"

// The main window's routes to the page view while it is shown: the marks of
// started and stopped scenes, and its update.
struct PageViewHooks : CMainHooks {
    CPagesWnd* pages = nullptr;

    CPageWnd* View() const { return pages ? pages->ShownPageView() : nullptr; }
    void StartPlayingScene(CPage* page, CScene* scene) override
    {
        if (CPageWnd* view = View())
            view->StartPlayingScene(page, scene);
    }
    void StopPlayingScene(CPage* page, CScene* scene) override
    {
        if (CPageWnd* view = View())
            view->StopPlayingScene(page, scene);
    }
    void UpdatePageView() override
    {
        if (CPageWnd* view = View())
            view->Update();
    }
};
