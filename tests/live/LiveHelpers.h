#pragma once
#include "../show/SceneHelpers.h"
#include "../show/ShowFixture.h"
#include "PageViewHooks.h"
#include "show/Page.h"
#include "ui/live/PageWnd.h"
#include "ui/live/PagesWnd.h"
#include "base/widgets/VXTabs.h"
#include <QStringList>
#include <memory>

// The main window's part that the live windows rely on: the page view's
// marks while it is shown, and a log of what reaches the main window.
struct LiveHooks : PageViewHooks {
    QStringList log;

    void SetEditMode(bool edit, bool release) override { log << QString("edit %1 %2").arg(edit).arg(release); }
    void UpdatePlayingScene(CScene* scene, bool playing) override
    {
        log << QString("playing %1 %2").arg(scene->name).arg(playing);
    }
};

// A show with pages of playable scenes on virtual fixtures and the pages
// window over it, 560 x 400 (four columns).
struct LiveFixture : ShowFixture {
    LiveHooks hooks;
    std::unique_ptr<CPagesWnd> pages;

    LiveFixture()
    {
        pMainWnd = &hooks;
    }
    ~LiveFixture()
    {
        pages.reset();
        pMainWnd = nullptr;
    }
    // Page 0 is the show's first page; more pages are added as needed.
    CPage* Page(int i)
    {
        while (show->pages.size() <= i)
            show->AddPage(QString("Page %1").arg(show->pages.size() + 1));
        return show->pages[i];
    }
    // A scene of one step (fade 0, wait 1000 ms) driving channel ch to full.
    CScene* Scene(int page, QString const& name, int ch = 0)
    {
        CScene* scene = Page(page)->AddScene(name, false);
        AddVirtualStep(scene, 0, 1000, {{ch, 255}});
        return scene;
    }
    CPagesWnd& Open()
    {
        show->curPage = show->firstPage;
        pages.reset(new CPagesWnd);
        hooks.pages = pages.get();
        pages->resize(560 + 20, 440);
        // Hidden widgets get their resize event only when shown.
        View()->resize(560, 400);
        View()->UpdateRects();
        return *pages;
    }
    CPageWnd* View() const { return pages->pPageWnd; }
    // The operator picks a tab.
    void ChooseTab(int tab)
    {
        pages->pTabsWnd->m_pTabs->m_nCurTab = tab;
        pages->OnTabChanged(tab);
    }
    // Names of the scenes that play, over all pages, after a tick has ended
    // the stops.
    QString Playing()
    {
        show->OnTimer(25);
        QStringList names;
        for (CPage* page : show->pages)
            for (CScene* scene : page->scenes)
                if (page->IsPlaying(scene))
                    names << scene->name;
        return names.join(',');
    }
};
