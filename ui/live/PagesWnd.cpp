/*
 * Swaps one scroll area between the page view and the editors, and keeps the tab strip, the show's
 * current page and the page window in step. Place records the view on show in nShownView, while
 * nCurTab outlives an editor so that ShowDefaultWnd can return to the same tab. To open an editor,
 * Editor makes it, the old view is taken out and a Show method places the new one; its close
 * signal reaches an OnEnd slot, which deletes it and picks the next view, partly from nReturnView.
 * pShow and pMainWnd are used unchecked, so they must exist before this window is built.
 */
#include "PagesWnd.h"
#include "PageOptionsDlg.h"
#include "PageWnd.h"
#include "base/widgets/VXMessageBox.h"
#include "base/widgets/VXTabs.h"
#include "show/Group.h"
#include "show/MainHooks.h"
#include "show/Page.h"
#include "show/Scene.h"
#include "show/Show.h"
#include <QElapsedTimer>
#include <QPointer>
#include <QScrollArea>
#include <QTimer>
#include <QVBoxLayout>

std::function<CLiveEditor*(int, QWidget*)> CPagesWnd::createEditor;
std::function<bool()> CPagesWnd::editLocked;
std::function<void(CScene*)> CPagesWnd::sceneRenamed;

namespace {
// Indexed by view, with the page view at 0.
const int kMinWidths[5] = {282, 820, 400, 600, 400};

// A closed scene editor goes a few widgets at a time, with a turn of the
// event loop (and so the tick) between: its teardown never holds the output.
void DeleteInSlices(QPointer<QWidget> dying)
{
    // Context: gone with the widget, should its parent take it first.
    QTimer::singleShot(0, dying.data(), [dying] {
        QElapsedTimer slice;
        slice.start();
        while (dying) {
            // Whole controls only: a control's own parts go with it.
            const QList<QWidget*> widgets = dying->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
            // With the direct child widgets gone, the last delete has little left to do, and the
            // guarded pointer turns null.
            if (widgets.isEmpty()) {
                delete dying.data();
                return;
            }
            delete widgets.last();
            // Tested after a delete, so a slice removes at least one control even with a limit of
            // 0. With a limit of 4 and controls that take 3 ms, the first leaves 3 and the loop
            // goes on; the second makes 6 and the rest waits for the next turn.
            if (slice.elapsed() >= CPagesWnd::teardownSliceMs) {
                DeleteInSlices(dying);
                return;
            }
        }
    });
}

// Called from the end slot of each of the four editors, so that no effect editing flag outlives
// the editor it was set for.
void ClearFxEdit()
{
    pShow->colorFxEdit = false;
    pShow->dimmerFxEdit = false;
    pShow->panTiltFxEdit = false;
}
}

CPagesWnd::CPagesWnd(QWidget* parent) : QWidget(parent)
{
    pTabsWnd = new CVXTabsWnd(TabNames(), this);
    CHTabsWnd* bar = pTabsWnd->m_pTabs;
    connect(bar, SIGNAL(tabAdded()), this, SLOT(OnTabAdded()));
    connect(bar, SIGNAL(tabClosed(int)), this, SLOT(OnTabClosed(int)));
    connect(bar, SIGNAL(tabChanged(int)), this, SLOT(OnTabChanged(int)));
    connect(bar, SIGNAL(doubleClicked(int)), this, SLOT(OnDoubleClicked(int)));
    pScrollArea = new QScrollArea(this);
    pScrollArea->setWidgetResizable(true);
    pScrollArea->setAlignment(Qt::AlignCenter);
    // A view wider than the window could not be scrolled sideways, so Place raises the window's
    // minimum width to suit the view.
    pScrollArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pTabsWnd);
    layout->addWidget(pScrollArea);
    // Comes after the tab strip and the scroll area exist, since it uses both; it also creates the
    // page window.
    ShowDefaultWnd();
    setMinimumWidth(kMinWidths[0]);
}

QStringList CPagesWnd::TabNames() const
{
    // This first entry is what shifts the pages by one: two pages give three tabs, and page 1 is
    // tab 2.
    QStringList names{QStringLiteral("Effects")};
    for (CPage* page : pShow->pages)
        names.append(page->name);
    return names;
}

// The page window goes on existing behind an editor, so a test of pPageWnd alone would not tell
// whether it is on show.
CPageWnd* CPagesWnd::ShownPageView() const
{
    return nShownView == CLiveEditor::PageView ? pPageWnd : nullptr;
}

void CPagesWnd::TakeOut()
{
    // The scroll area gives its widget up parentless; it stays ours.
    if (QWidget* w = pScrollArea->takeWidget()) {
        w->hide();
        // With this window as parent the widget is still owned and is deleted with it if nobody
        // places it again.
        w->setParent(this);
        w->hide();
    }
}

// Puts a widget on show and records it as the current view, which decides where keys, ticks and
// selection updates go. The widget must be the one that belongs to the view number.
void CPagesWnd::Place(QWidget* w, int view, int minWidth)
{
    if (pScrollArea->widget() != w) {
        // QScrollArea deletes its old widget when a new one is set, so the old one has to be taken
        // out first to survive.
        TakeOut();
        pScrollArea->setWidget(w);
    }
    w->show();
    nShownView = view;
    setMinimumWidth(minWidth);
}

// Returns to the page view from an editor, or builds it on the first call; later calls reuse the
// same page window and its connections.
void CPagesWnd::ShowDefaultWnd()
{
    pTabsWnd->show();
    if (!pPageWnd) {
        pPageWnd = new CPageWnd(this);
        connect(pPageWnd, SIGNAL(editScene(int)), this, SLOT(OnEditScene(int)));
        connect(pPageWnd, SIGNAL(editEffect(int)), this, SLOT(OnEditEffectScene(int)));
    }
    Place(pPageWnd, CLiveEditor::PageView, kMinWidths[0]);
    pMainWnd->SetEditMode(false, true);
    CHTabsWnd* bar = pTabsWnd->m_pTabs;
    // A tab number that no longer fits the strip leaves the strip's own choice alone.
    if (nCurTab >= 0 && nCurTab < bar->TabCount())
        bar->m_nCurTab = nCurTab;
    bar->update();
    // Sets the show's current page and the page window again from the remembered tab, as an editor
    // may have been open in between.
    SetCurTab(nCurTab);
}

// Leaves nShownView alone; it changes when the editor is placed. EditMasks relies on this to note
// where to return.
void CPagesWnd::HideDefaultWnd()
{
    pTabsWnd->hide();
    if (pPageWnd && pScrollArea->widget() == pPageWnd)
        TakeOut();
    if (pPageWnd)
        pPageWnd->hide();
}

// Moves the show and the page window, but neither nCurTab nor the strip; callers see to those.
// With 3 pages, tab 3 selects pages[2], while 0 or 4 gives the Effects tab with the first page as
// current page. The page window must exist.
void CPagesWnd::SetCurTab(int tab)
{
    if (tab < 1 || tab > pShow->pages.size()) {
        pShow->curPage = pShow->firstPage;
        pPageWnd->SetEffectMode();
        pPageWnd->UpdateSelection(true);
        return;
    }
    pShow->curPage = pShow->pages[tab - 1];
    pPageWnd->SetCurPage(pShow->curPage);
}

// Writes the strip's field directly, so the assignment does not itself lead back into
// OnTabChanged.
void CPagesWnd::ShowPageTab(int tab)
{
    CHTabsWnd* bar = pTabsWnd->m_pTabs;
    if (bar->TabCount() > tab)
        bar->m_nCurTab = tab;
    bar->update();
}

void CPagesWnd::SelectPage(int page)
{
    // Compares tabs, not pages: on the Effects tab curPage is already the first page, yet page 0
    // must still switch, and 0 differs from 1.
    if (nCurTab == page + 1)
        return;
    SetCurPage(page);
}

// Updates the four places that hold the selection: the show, the page window, nCurTab and the
// strip. Page 2 becomes tab 3.
void CPagesWnd::SetCurPage(int page)
{
    if (page < 0 || page >= pShow->pages.size())
        return;
    pShow->curPage = pShow->pages[page];
    if (pPageWnd)
        pPageWnd->SetCurPage(pShow->curPage);
    nCurTab = page + 1;
    ShowPageTab(nCurTab);
}

void CPagesWnd::OnTabChanged(int)
{
    // The strip's own field is the source here, not the signal's argument.
    nCurTab = pTabsWnd->m_pTabs->m_nCurTab;
    SetCurTab(nCurTab);
}

void CPagesWnd::OnTabAdded()
{
    nCurTab = pTabsWnd->m_pTabs->m_nCurTab;
    CPage* page = pShow->AddPage(QStringLiteral("New"));
    if (pPageWnd)
        pPageWnd->SetCurPage(page);
    pMainWnd->showModified = true;
}

void CPagesWnd::OnTabClosed(int tab)
{
    const int removed = tab - 1;
    // Kept because UpdateShow, in the refused case, resets nCurTab to 0.
    const int before = nCurTab;
    // The popup may show a scene of the page about to go.
    if (pPageWnd)
        pPageWnd->CloseLiveOptWnd();
    if (!pShow->RemovePage(removed)) {
        // Refused: the tab comes back and the window shows what it showed.
        UpdateShow();
        nCurTab = before;
        ShowPageTab(before);
        if (ShownPageView())
            SetCurTab(before);
        return;
    }
    // Groups keep naming the same pages.
    for (CGroup* group : pShow->groups) {
        // If page 2 goes, a link to 2 becomes -1, a link to 5 becomes 4 and a link to 1 stays.
        if (group->linkedPage == removed)
            group->linkedPage = -1;
        else if (group->linkedPage > removed)
            group->linkedPage--;
    }
    nCurTab = pTabsWnd->m_pTabs->m_nCurTab;
    if (nCurTab >= 1) {
        // Falls back to the first page if the strip's tab has no page behind it.
        pShow->curPage = pShow->pages.value(nCurTab - 1, pShow->firstPage);
        if (pPageWnd)
            pPageWnd->SetCurPage(pShow->curPage);
    } else {
        pShow->curPage = pShow->firstPage;
        if (pPageWnd)
            pPageWnd->SetEffectMode();
    }
    pMainWnd->showModified = true;
}

void CPagesWnd::OnDoubleClicked(int tab)
{
    // The Effects tab has no page and so no options to edit.
    if (tab < 1 || tab > pShow->pages.size())
        return;
    CPage* page = pShow->pages[tab - 1];
    CPageOptionsDlg dialog(page, this);
    LockOnTopWnds();
    const bool accepted = CPageOptionsDlg::Run(dialog) == QDialog::Accepted;
    // Placed before the test of the result, so that a cancelled dialog restores the windows as
    // well.
    RestoreOnTopWnds();
    if (!accepted)
        return;
    pTabsWnd->m_pTabs->SetTabText(tab, page->name);
    if (sceneRenamed)
        for (CScene* scene : page->scenes)
            sceneRenamed(scene);
    pMainWnd->showModified = true;
}

void CPagesWnd::UpdateShow()
{
    pTabsWnd->m_pTabs->Update(TabNames());
    // The bar now shows the Effects tab; so does the window, so that a page
    // trigger to the former tab is not taken for the current one.
    nCurTab = 0;
    if (pPageWnd)
        pPageWnd->CloseLiveOptWnd();
    // While an editor is open its current page is left alone; ShowDefaultWnd later applies tab 0
    // by way of SetCurTab.
    if (ShownPageView()) {
        pShow->curPage = pShow->firstPage;
        pPageWnd->SetEffectMode();
    }
}

void CPagesWnd::UpdateSelection()
{
    if (nShownView == CLiveEditor::PageView)
        pPageWnd->UpdateSelection(true);
    else if (nShownView != CLiveEditor::MasksEditor && editors[nShownView])
        editors[nShownView]->UpdateSelection();
}

// Unlike UpdateSelection and OnTimer, this includes the masks editor and passes over the page
// view.
void CPagesWnd::UpdateLanguage()
{
    if (nShownView != CLiveEditor::PageView && editors[nShownView])
        editors[nShownView]->UpdateLanguage();
}

// The page view is refreshed only while the show plays; an editor gets the tick regardless, except
// the masks editor.
void CPagesWnd::OnTimer(int ms)
{
    if (nShownView == CLiveEditor::PageView) {
        if (pShow->playing)
            pPageWnd->UpdateRunning();
    } else if (nShownView != CLiveEditor::MasksEditor && editors[nShownView]) {
        editors[nShownView]->OnTimer(ms);
    }
}

// ---------------------------------------------------------------- editors

CLiveEditor* CPagesWnd::Editor(int view)
{
    if (editors[view])
        return editors[view];
    // Without a factory, or when it returns null, nothing is stored, so a later call tries again.
    CLiveEditor* editor = createEditor ? createEditor(view, this) : nullptr;
    if (!editor)
        return nullptr;
    editor->hide();
    // The close signal is tied to the end slot of that view. The effect editor's signal carries
    // two flags, which OnEndEditEffect uses to choose where to go.
    switch (view) {
    case CLiveEditor::SceneEditor:
        connect(editor, SIGNAL(editEffect(eEffect, bool)), this, SLOT(OnEditEffect(eEffect, bool)));
        connect(editor, SIGNAL(closeWnd()), this, SLOT(OnEndEditScene()));
        break;
    case CLiveEditor::EffectSceneEditor:
        connect(editor, SIGNAL(editEffect(eEffect, bool)), this, SLOT(OnEditEffect(eEffect, bool)));
        connect(editor, SIGNAL(closeWnd()), this, SLOT(OnEndEditEffectScene()));
        break;
    case CLiveEditor::EffectEditor:
        connect(editor, SIGNAL(closeWnd(bool, bool)), this, SLOT(OnEndEditEffect(bool, bool)));
        break;
    default:
        connect(editor, SIGNAL(closeWnd()), this, SLOT(OnEndEditMasks()));
        break;
    }
    editors[view] = editor;
    return editor;
}

void CPagesWnd::DeleteEditor(int view)
{
    CLiveEditor* editor = editors[view];
    if (!editor)
        return;
    if (pScrollArea->widget() == editor)
        TakeOut();
    editor->hide();
    // Cleared before the teardown, so that ticks and keys no longer reach the old editor and a new
    // one can be opened while the old one is still going.
    editors[view] = nullptr;
    if (view != CLiveEditor::SceneEditor) {
        // It may be the sender of the signal being handled.
        editor->deleteLater();
        return;
    }
    // Nothing of it runs while it goes, whatever the show has become: its
    // controls reach it no more, nor it this window.
    for (QObject* child : editor->findChildren<QObject*>())
        QObject::disconnect(child, nullptr, editor, nullptr);
    // Cuts the editor's signals to this window. The deletion itself starts in a later turn of the
    // event loop, so an editor whose close signal is being handled outlives that handler.
    QObject::disconnect(editor, nullptr, this, nullptr);
    DeleteInSlices(editor);
}

void CPagesWnd::OnEditScene(int index)
{
    if (editLocked && editLocked())
        return;
    if (!pShow->curPage || index < 0 || index >= pShow->curPage->scenes.size())
        return;
    // Made before the page view is hidden, so a failure leaves the screen as it was.
    if (!Editor(CLiveEditor::SceneEditor))
        return;
    HideDefaultWnd();
    ShowEditSceneWnd(index, false);
}

// An index of 0 or more loads that scene of the current page. A negative one returns to an editor
// that still holds its scene, after the effect or masks editor, and refreshes it without loading.
void CPagesWnd::ShowEditSceneWnd(int index, bool newEffect)
{
    CLiveEditor* editor = Editor(CLiveEditor::SceneEditor);
    if (!editor)
        return;
    nEditIndex = index;
    Place(editor, CLiveEditor::SceneEditor, kMinWidths[CLiveEditor::SceneEditor]);
    if (index >= 0 && pShow->curPage && index < pShow->curPage->scenes.size()) {
        CScene* scene = pShow->curPage->scenes[index];
        pShow->editScene = scene;
        pMainWnd->SetEditMode(true, true);
        editor->SetScene(pShow->curPage, scene, pShow->IsPlaying(scene));
    } else if (index < 0) {
        editor->UpdateEnableDmx();
        editor->UpdateMasks();
        // Reached on the way back from the effect editor, when its second flag was false.
        if (newEffect)
            editor->AddUndoPoint(2, QStringLiteral("New Effect"));
    }
}

void CPagesWnd::OnEndEditScene()
{
    ClearFxEdit();
    DeleteEditor(CLiveEditor::SceneEditor);
    // Comes after the delete, which has emptied the scroll area; until this call nShownView still
    // names the closed editor.
    ShowDefaultWnd();
}

void CPagesWnd::OnEditEffectScene(int index)
{
    if (index < 0 || index >= pShow->effectScenes.size())
        return;
    CEffectScene* scene = pShow->effectScenes[index];
    // A scene that can play opens straight in the effect editor on its first effect; the others
    // start in the effect scene editor.
    const bool direct = scene->CanPlay();
    if (!Editor(direct ? CLiveEditor::EffectEditor : CLiveEditor::EffectSceneEditor))
        return;
    HideDefaultWnd();
    if (direct) {
        pShow->editScene = scene;
        // Overwrites a value left from an earlier visit, which could otherwise send
        // OnEndEditEffect to the scene editor. nEditIndex is set for the same slot, which may open
        // the effect scene editor with it.
        nReturnView = CLiveEditor::PageView;
        nEditIndex = index;
        pMainWnd->SetEditMode(true, true);
        ShowEffectWnd(scene, scene->effects.first()->kind, true);
    } else {
        ShowEditEffectWnd(index, true, false);
    }
}

// A negative index returns to the editor as it stands and, unlike in ShowEditSceneWnd, keeps
// nEditIndex.
void CPagesWnd::ShowEditEffectWnd(int index, bool flag, bool keepEditChannels)
{
    CLiveEditor* editor = Editor(CLiveEditor::EffectSceneEditor);
    if (!editor)
        return;
    Place(editor, CLiveEditor::EffectSceneEditor, kMinWidths[CLiveEditor::EffectSceneEditor]);
    if (index >= 0 && index < pShow->effectScenes.size()) {
        nEditIndex = index;
        CEffectScene* scene = pShow->effectScenes[index];
        pShow->editScene = scene;
        pMainWnd->SetEditMode(true, !keepEditChannels);
        editor->SetEffectScene(scene, flag);
    } else if (index < 0) {
        editor->UpdateEnableDmx();
    }
}

void CPagesWnd::OnEndEditEffectScene()
{
    ClearFxEdit();
    DeleteEditor(CLiveEditor::EffectSceneEditor);
    ShowDefaultWnd();
    pPageWnd->UpdateSelection(true);
}

void CPagesWnd::OnEditEffect(eEffect kind, bool flag)
{
    if (!pShow->editScene)
        return;
    // Requests count only from the two editors that can be returned to.
    if (nShownView != CLiveEditor::SceneEditor && nShownView != CLiveEditor::EffectSceneEditor)
        return;
    // One effect editor at a time: a second request would overwrite nReturnView.
    if (!createEditor || editors[CLiveEditor::EffectEditor])
        return;
    // The editor that asked stays alive, hidden, to come back to.
    const int from = nShownView;
    TakeOut();
    nReturnView = from;
    ShowEffectWnd(pShow->editScene, kind, flag);
    // No effect editor could be made: back to the editor that asked.
    if (nShownView != CLiveEditor::EffectEditor)
        Place(editors[from], from, kMinWidths[from]);
}

void CPagesWnd::ShowEffectWnd(CScene* scene, eEffect kind, bool flag)
{
    CLiveEditor* editor = Editor(CLiveEditor::EffectEditor);
    if (!editor)
        return;
    Place(editor, CLiveEditor::EffectEditor, kMinWidths[CLiveEditor::EffectEditor]);
    // Released before the editor takes the new effect.
    pShow->effectGenerator.Release(true);
    editor->SetEffect(scene, kind, flag);
    pShow->effectWndShown = true;
}

void CPagesWnd::OnEndEditEffect(bool close, bool second)
{
    CLiveEditor* effectEditor = editors[CLiveEditor::EffectEditor];
    // Read now because the editor's slot is cleared below; it is passed on if the effect scene
    // editor opens again.
    const bool flag = effectEditor && effectEditor->EffectFlag();
    // Leaves effect channel mode.
    pShow->ResetFxChannels();
    pMainWnd->RestoreEffectMode();
    pShow->effectWndShown = false;
    ClearFxEdit();
    DeleteEditor(CLiveEditor::EffectEditor);
    // Checked before close, so an effect opened from the scene editor leads back there whatever
    // close says.
    if (nReturnView == CLiveEditor::SceneEditor && editors[CLiveEditor::SceneEditor]) {
        ShowEditSceneWnd(-1, !second);
        CLiveEditor* editor = editors[CLiveEditor::SceneEditor];
        CScene* scene = pShow->editScene;
        // The row of the first selected step.
        const int row = scene && !scene->selectedSteps.isEmpty() ? scene->GetDisplayStepRow(scene->selectedSteps.first())
                                                                  : -1;
        editor->UpdateSteps(row);
        editor->UpdateSceneLen();
        editor->UpdateSceneName();
        editor->UpdateSelection();
    } else if (close || !createEditor) {
        // The effect scene editor may still be waiting, hidden; it goes too, since the page view
        // comes next. With none open this does nothing.
        DeleteEditor(CLiveEditor::EffectSceneEditor);
        ClearFxEdit();
        ShowDefaultWnd();
        pPageWnd->UpdateSelection(true);
    } else {
        // Also covers an effect opened directly from the page view: its effect scene editor is
        // made here for the first time.
        ShowEditEffectWnd(nEditIndex, flag, true);
        if (nShownView == CLiveEditor::EffectSceneEditor)
            editors[CLiveEditor::EffectSceneEditor]->UpdateSelection();
        else
            ShowDefaultWnd();
    }
}

void CPagesWnd::EditMasks()
{
    // Not over the effect editor; a second request while it is open does nothing.
    if (nShownView == CLiveEditor::EffectEditor || nShownView == CLiveEditor::MasksEditor)
        return;
    // Made before the current view is taken out, so a failure changes nothing on screen.
    if (!Editor(CLiveEditor::MasksEditor))
        return;
    if (nShownView == CLiveEditor::PageView)
        HideDefaultWnd();
    else
        TakeOut();
    // Must be read before ShowEditMasksWnd, where Place overwrites nShownView.
    nReturnView = nShownView;
    ShowEditMasksWnd();
}

void CPagesWnd::ShowEditMasksWnd()
{
    if (CLiveEditor* editor = Editor(CLiveEditor::MasksEditor))
        Place(editor, CLiveEditor::MasksEditor, kMinWidths[CLiveEditor::MasksEditor]);
}

void CPagesWnd::OnEndEditMasks()
{
    ClearFxEdit();
    DeleteEditor(CLiveEditor::MasksEditor);
    if (nReturnView == CLiveEditor::EffectSceneEditor && editors[CLiveEditor::EffectSceneEditor]) {
        // The -1 brings the waiting editor back with its scene and refreshes it without loading
        // anew.
        ShowEditEffectWnd(-1, false, false);
    } else if (nReturnView == CLiveEditor::SceneEditor && editors[CLiveEditor::SceneEditor]) {
        ShowEditSceneWnd(-1, false);
    } else {
        ShowDefaultWnd();
        pPageWnd->UpdateSelection(true);
    }
}
