// The main window's links to the pages window and its page view, and the
// triggers of the fixtures window's groups.
#include "Tavrex.h"
#include "ui/live/LiveCommandsWnd.h"
#include "ui/fixtures/FixturesWnd.h"
#include "ui/live/PageWnd.h"
#include "ui/live/FadingWnd.h"
#include "ui/live/PagesWnd.h"
#include "ui/live/TriggerDlg.h"
#include "base/widgets/VXMessageBox.h"
#include "ui/timeline/TimeLineWnd.h"
#include "ui/scene/CursorsWnd.h"
#include "ui/scene/EditSceneWnd.h"
#include "ui/scene/PresetsWnd.h"

namespace {
// Gives the scene editor only while it is the view on display; otherwise null, so calls made
// through it are dropped.
CEditSceneWnd* ShownSceneEditor(CPagesWnd* pages)
{
    if (!pages || pages->nShownView != CLiveEditor::SceneEditor)
        return nullptr;
    return qobject_cast<CEditSceneWnd*>(pages->editors[CLiveEditor::SceneEditor]);
}
}

CEditSceneWnd* Tavrex::ShownSceneEditor() const
{
    // The leading :: picks the free function above; without it the name would find this member.
    return ::ShownSceneEditor(pPagesWnd);
}

bool Tavrex::EditTrigger(CVXTrigger* trigger, bool valueOnly, bool allowAutoRelease, QWidget* parent)
{
    // One editor at a time: MIDI has one place to go.
    if (!trigger || pTriggerDlg)
        return false;
    // The editor lives on the stack, and pTriggerDlg points to it only while Run is going.
    // MidiEvent reaches it through that pointer, so it must be set before Run and cleared before
    // the return destroys the dialog.
    CTriggerDlg editor(trigger, valueOnly, allowAutoRelease, parent ? parent : this);
    pTriggerDlg = &editor;
    LockOnTopWnds();
    const int result = CTriggerDlg::Run(editor);
    RestoreOnTopWnds();
    pTriggerDlg = nullptr;
    return result == QDialog::Accepted;
}

bool CTavrexWindows::Shown(Wnd wnd) const
{
    // Answered before the pages window is looked at, since the trigger dialog can be open without
    // one.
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
    // The presets get the first go; when they take the update, the pages window is not asked.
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

// The result comes from the time line, fading and live commands windows. The fixtures and pages
// windows get the key too, but false is returned for them.
bool CTavrexWindows::KeyPressed(Wnd wnd, int key, bool ctrl)
{
    if (wnd == Fixtures && window.pFixturesWnd)
        window.pFixturesWnd->KeyPressedEvent(key, ctrl);
    if (wnd == Pages && window.pPagesWnd)
        window.pPagesWnd->KeyPressedEvent(key, ctrl);
    else if (wnd == TimeLine && window.pTimeLineWnd)
        return window.pTimeLineWnd->KeyPressedEvent(key, ctrl);
    else if (wnd == Fading && window.pFadingWnd)
        return window.pFadingWnd->KeyPressedEvent(key, ctrl);
    else if (wnd == LiveCommands && window.pLiveCommandsWnd)
        return window.pLiveCommandsWnd->KeyPressedEvent(key, ctrl);
    return false;
}

void CTavrexWindows::KeyReleased(Wnd wnd, int key)
{
    if (wnd == Pages && window.pPagesWnd)
        window.pPagesWnd->KeyReleaseEvent(key);
}

// The kind travels as a plain int and becomes an eMidiCmdType only here, so callers must pass one
// of that type's values. An event for a window that does not exist is dropped.
void CTavrexWindows::MidiEvent(Wnd wnd, int kind, int channel, int number, int value)
{
    if (wnd == TriggerDlg && window.pTriggerDlg)
        window.pTriggerDlg->MidiEvent(eMidiCmdType(kind), channel, number, value);
    if (wnd == Fixtures && window.pFixturesWnd)
        window.pFixturesWnd->MidiEvent(eMidiCmdType(kind), channel, number, value);
    if (wnd == Pages && window.pPagesWnd)
        window.pPagesWnd->MidiEvent(eMidiCmdType(kind), channel, number, value);
}

// The caller names one window per call; to reach both fixtures and pages it has to call twice.
void CTavrexWindows::CheckDmxTriggers(Wnd wnd, int universe)
{
    if (wnd == Fixtures && window.pFixturesWnd)
        window.pFixturesWnd->CheckDmxTriggers(universe);
    if (wnd == Pages && window.pPagesWnd)
        window.pPagesWnd->CheckDmxTriggers(universe);
}

void CTavrexWindows::CheckSaTriggers(Wnd wnd, unsigned char button, unsigned char remote, unsigned char contact)
{
    if (wnd == Fixtures && window.pFixturesWnd)
        window.pFixturesWnd->CheckSaTriggers(button, remote, contact);
    if (wnd == Pages && window.pPagesWnd)
        window.pPagesWnd->CheckSaTriggers(button, remote, contact);
}

void Tavrex::StartPlayingScene(CPage* page, CScene* scene)
{
    // Only the page view on display is told. With another editor shown there is no view, and the
    // call does nothing.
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

void Tavrex::RedrawPageView()
{
    // Once at the next paint: a cross-fade's scenes end their fades in one tick.
    if (CPageWnd* view = pPagesWnd ? pPagesWnd->ShownPageView() : nullptr)
        view->MarksChanged();
}

void Tavrex::GetCurPageScene(CPage*& page, CScene*& scene) const
{
    // Both outputs are written in every case, null without a page view, so callers need not preset
    // them. The scene can be null on its own when the view has no current one.
    CPageWnd* view = pPagesWnd ? pPagesWnd->ShownPageView() : nullptr;
    page = view ? view->page : nullptr;
    scene = view ? view->GetCurScene() : nullptr;
}

CScene* Tavrex::GetCurScene()
{
    CPage* page = nullptr;
    CScene* scene = nullptr;
    GetCurPageScene(page, scene);
    return scene;
}

void Tavrex::ShowPage(int page)
{
    // Ignored while another editor is shown, so a page change does not pull the user out of it.
    if (pPagesWnd && pPagesWnd->nShownView == CLiveEditor::PageView)
        pPagesWnd->SetCurPage(page);
}

void Tavrex::PagesTick(int ms)
{
    if (pPagesWnd)
        pPagesWnd->OnTimer(ms);
}

void CTavrexWindows::ResetUndoType()
{
    // Undo calls count only for the editor on display: with another view shown, neither the reset
    // here nor a point from AddUndoPoint is kept for later.
    if (CEditSceneWnd* editor = ShownSceneEditor(window.pPagesWnd))
        editor->ResetUndoType();
}

void CTavrexWindows::UpdateCurStep(CScene* scene)
{
    if (CEditSceneWnd* editor = ShownSceneEditor(window.pPagesWnd))
        editor->UpdateCurStep(scene);
}

void Tavrex::StopEditorRecording()
{
    // CMainLoop::StopRecording asks its host for this while its own recording flag is still set,
    // so code reached from here still sees a running recording.
    if (CEditSceneWnd* editor = ShownSceneEditor())
        editor->StopRecording();
}

void CTavrexWindows::AddUndoPoint(int type, QString const& text)
{
    if (CEditSceneWnd* editor = ShownSceneEditor(window.pPagesWnd))
        editor->AddUndoPoint(type, text);
}

void CTavrexWindows::ForgetFixtures(QList<CFixture*> const& fixtures)
{
    CPagesWnd* pages = window.pPagesWnd;
    // Taken straight from the editors list, not through ShownSceneEditor: a hidden scene editor
    // may still hold pointers to these fixtures and has to drop them as well.
    if (auto* editor = pages ? qobject_cast<CEditSceneWnd*>(pages->editors[CLiveEditor::SceneEditor]) : nullptr)
        editor->ForgetFixtures(fixtures);
}

void Tavrex::EnableToolPanels(bool enable)
{
    // Both panels must exist by the time this is called; unlike the other windows here, their
    // pointers are not tested.
    pPresetsWnd->setEnabled(enable);
    pCursorsWnd->setEnabled(enable);
}
