// The main window's links to the pages window and its page view.
#include "Tavrex.h"
#include "ui/live/PageWnd.h"
#include "ui/live/PagesWnd.h"
#include "ui/timeline/TimeLineWnd.h"

bool CTavrexWindows::Shown(Wnd wnd) const
{
    if (wnd == TriggerDlg)
        return window.pTriggerDlg != nullptr;
    CPagesWnd* pages = window.pPagesWnd;
    if (!pages)
        return false;
    switch (wnd) {
    case Pages:
        return true;
    case PageView:
        return pages->ShownPageView() != nullptr;
    case SceneEditor:
        return pages->nShownView == CLiveEditor::SceneEditor;
    default:
        return false;
    }
}

bool CTavrexWindows::PageViewEffectMode() const
{
    CPageWnd* view = window.pPagesWnd ? window.pPagesWnd->ShownPageView() : nullptr;
    return view && view->effectMode;
}

void CTavrexWindows::UpdateSelection(Wnd wnd)
{
    if (UpdatePresets(wnd, false))
        return;
    if (!window.pPagesWnd)
        return;
    if (wnd == Pages)
        window.pPagesWnd->UpdateSelection();
    else if (wnd == PageView)
        if (CPageWnd* view = window.pPagesWnd->ShownPageView())
            view->UpdateSelection(true);
}

bool CTavrexWindows::KeyPressed(Wnd wnd, int key, bool ctrl)
{
    if (wnd == Pages && window.pPagesWnd)
        window.pPagesWnd->KeyPressedEvent(key, ctrl);
    else if (wnd == TimeLine && window.pTimeLineWnd)
        return window.pTimeLineWnd->KeyPressedEvent(key, ctrl);
    return false;
}

void CTavrexWindows::KeyReleased(Wnd wnd, int key)
{
    if (wnd == Pages && window.pPagesWnd)
        window.pPagesWnd->KeyReleaseEvent(key);
}

void CTavrexWindows::MidiEvent(Wnd wnd, int kind, int channel, int number, int value)
{
    if (wnd == Pages && window.pPagesWnd)
        window.pPagesWnd->MidiEvent(eMidiCmdType(kind), channel, number, value);
}

void CTavrexWindows::CheckDmxTriggers(Wnd wnd, int universe)
{
    if (wnd == Pages && window.pPagesWnd)
        window.pPagesWnd->CheckDmxTriggers(universe);
}

void CTavrexWindows::CheckSaTriggers(Wnd wnd, unsigned char button, unsigned char remote, unsigned char contact)
{
    if (wnd == Pages && window.pPagesWnd)
        window.pPagesWnd->CheckSaTriggers(button, remote, contact);
}

void Tavrex::StartPlayingScene(CPage* page, CScene* scene)
{
    if (CPageWnd* view = pPagesWnd ? pPagesWnd->ShownPageView() : nullptr)
        view->StartPlayingScene(page, scene);
}

void Tavrex::StopPlayingScene(CPage* page, CScene* scene)
{
    if (CPageWnd* view = pPagesWnd ? pPagesWnd->ShownPageView() : nullptr)
        view->StopPlayingScene(page, scene);
}

void Tavrex::UpdatePageView()
{
    if (CPageWnd* view = pPagesWnd ? pPagesWnd->ShownPageView() : nullptr)
        view->Update();
}

void Tavrex::GetCurPageScene(CPage*& page, CScene*& scene) const
{
    CPageWnd* view = pPagesWnd ? pPagesWnd->ShownPageView() : nullptr;
    page = view ? view->page : nullptr;
    scene = view ? view->GetCurScene() : nullptr;
}

void Tavrex::PagesTick(int ms)
{
    if (pPagesWnd)
        pPagesWnd->OnTimer(ms);
}
