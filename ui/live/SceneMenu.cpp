// The context menu of a scene or effect button and what its entries do.
#include "FadingSceneList.h"
#include "PageWnd.h"
#include "base/VXTranslate.h"
#include "base/widgets/VXMessageBox.h"
#include "effects/Effect.h"
#include "show/MainHooks.h"
#include "show/Page.h"
#include "show/Scene.h"
#include "show/Show.h"
#include "show/Step.h"
#include "show/TimeLine.h"
#include <QAction>
#include <QMenu>

// QPointer turns null by itself when the menu is destroyed, for instance together with its parent
// window, so the delete in ShowSceneMenu cannot hit a dangling pointer.
QPointer<QMenu> g_pContextMenu;
// When set, it replaces QMenu::exec and receives the built menu and the global position.
std::function<void(QMenu&, QPoint const&)> CPageWnd::execMenu;
// Asked with true for the fade-in list and false for the fade-out list; unset or returning null,
// the fading entries do nothing.
std::function<CFadingSceneList*(bool)> CPageWnd::fadeList;
// Receives the number of existing lines, which is the index where OnAddSceneToLine then looks for
// the new one.
std::function<void(int)> CPageWnd::addTimeLine;
std::function<void(CPage*, CScene*, CTimeLine*, int)> CPageWnd::dropOnTimeLine;

namespace {
enum {
    TxNew = 5, TxRemove = 42, TxEdit = 66, TxDuplicate = 67, TxWarning = 70, TxFadeIn = 325, TxFadeOut = 326,
    TxNoSpace = 363, TxDuplicateToTab = 376, TxMoveToTab = 377, TxToFading = 378, TxToTimeLine = 379,
    TxGenerate = 380, TxRemoveQuestion = 381, TxApplySelected = 384, TxDefaultSpeed = 385, TxDefaultDimmer = 386
};
const char* const kMenuStyle = "QMenu { background: rgb(195, 195, 190) }";

QString W(int line)
{
    return CVXTranslate::GetVXWord(line);
}

QMenu* SubMenu(QMenu* menu, QString const& title)
{
    QMenu* sub = menu->addMenu(title);
    sub->setStyleSheet(kMenuStyle);
    return sub;
}

// The data is how one slot serves many entries: it holds a page or line index, or -1 for "this
// page" or "new line", and the slot reads it back through ActionData.
void AddEntry(QMenu* menu, QString const& text, int data, QObject* receiver, const char* slot)
{
    QAction* action = menu->addAction(text, receiver, slot);
    action->setData(data);
}

// One entry per page of the show, but the one left out.
void AddPageEntries(QMenu* menu, CPage* except, QObject* receiver, const char* slot)
{
    // The data is the index in pShow->pages, not the row in the submenu. With three pages and the
    // second left out, the two entries carry 0 and 2.
    for (int i = 0; i < pShow->pages.size(); i++)
        if (pShow->pages[i] != except)
            AddEntry(menu, pShow->pages[i]->name, i, receiver, slot);
}

// The scene's first effect when it is a matrix effect.
CMatrixColorEffect* FirstMatrixEffect(CScene* scene)
{
    // The cast below is valid only because IsMatrixEffect was checked first; only the first effect
    // is looked at.
    if (!scene || scene->effects.isEmpty() || !scene->effects.first()->IsMatrixEffect())
        return nullptr;
    return static_cast<CMatrixColorEffect*>(scene->effects.first());
}

// The page of a page index, null when the index names none.
CPage* PageAt(int index)
{
    return index >= 0 && index < pShow->pages.size() ? pShow->pages[index] : nullptr;
}
}

QMenu* CPageWnd::BuildSceneMenu(int index)
{
    // The entries carry no scene index, so the handlers work on the current item; it must be set
    // before one of them can run.
    curItem = index;
    auto* menu = new QMenu(window());
    menu->setStyleSheet(kMenuStyle);
    menu->addAction(QIcon(":/Tavrex/Images/Icons/Params.png"), W(TxEdit), this, SLOT(OnEditScene()));
    menu->addAction(QIcon(":/Tavrex/Images/Icons/Remove.png"), W(TxRemove), this, SLOT(OnRemoveScene()));
    menu->addAction(QIcon(":/Tavrex/Images/Icons/Check.png"), W(TxDefaultSpeed), this, SLOT(OnDefaultSpeed()));
    menu->addAction(QIcon(":/Tavrex/Images/Icons/Check.png"), W(TxDefaultDimmer), this, SLOT(OnDefaultDimmer()));
    menu->addSeparator();
    // A marked item is playing. That hides the move entry for scenes, and for effects it is what
    // makes generating a scene possible.
    const bool playing = marks.contains(index);
    if (!effectMode) {
        AddEntry(menu, W(TxDuplicate), -1, this, SLOT(OnDuplicateSceneToPage()));
        // The submenus leave out the current page, so with a single page they would have nothing
        // to offer.
        if (pShow->pages.size() >= 2) {
            AddPageEntries(SubMenu(menu, W(TxDuplicateToTab)), page, this, SLOT(OnDuplicateSceneToPage()));
            if (!playing)
                AddPageEntries(SubMenu(menu, W(TxMoveToTab)), page, this, SLOT(OnMoveSceneToPage()));
        }
        QMenu* fading = SubMenu(menu, W(TxToFading));
        fading->addAction(W(TxFadeOut), this, SLOT(OnAddSceneToFadeOut()));
        fading->addAction(W(TxFadeIn), this, SLOT(OnAddSceneToFadeIn()));
        QMenu* lines = SubMenu(menu, W(TxToTimeLine));
        if (CTimeLineState* state = pMainWnd->GetTimeLineState())
            for (int i = 0; i < state->lines.size(); i++)
                if (state->lines[i]->type == sceneLine)
                    AddEntry(lines, state->lines[i]->name, i, this, SLOT(OnAddSceneToLine()));
        AddEntry(lines, W(TxNew), -1, this, SLOT(OnAddSceneToLine()));
        return menu;
    }
    AddEntry(menu, W(TxDuplicate), -1, this, SLOT(OnDuplicateEffect()));
    if (CMatrixColorEffect* effect = FirstMatrixEffect(SceneAt(index))) {
        QAction* apply = menu->addAction(W(TxApplySelected), this, SLOT(OnApplySelectedEffect()));
        // Qt flips the check mark when the entry is chosen; the slot flips the effect's flag
        // separately. Both start from the same value here, so they stay in step.
        apply->setCheckable(true);
        apply->setChecked(effect->applyToSelection);
    }
    if (playing) {
        // Null leaves no page out: the generated scene may go to any page, including the current
        // one.
        AddPageEntries(SubMenu(menu, W(TxGenerate)), nullptr, this, SLOT(OnConvEffectToScene()));
    } else {
        // Without a playing effect there is nothing to generate from, so a plain disabled entry
        // stands in for the submenu.
        QAction* generate = menu->addAction(W(TxGenerate));
        generate->setEnabled(false);
    }
    return menu;
}

void CPageWnd::ShowSceneMenu(int index, QPoint const& globalPos)
{
    // The menu is not deleted when it closes but here, at the next opening, or with its parent
    // window. Deleting null on the first call does nothing.
    delete g_pContextMenu;
    g_pContextMenu = BuildSceneMenu(index);
    if (execMenu)
        execMenu(*g_pContextMenu, globalPos);
    else
        g_pContextMenu->exec(globalPos);
}

// Gives the number stored in the entry that triggered the running slot. It relies on sender(), so
// a slot called directly, or an entry without a number, yields -2, which no handler accepts as a
// target, unlike -1.
int CPageWnd::ActionData() const
{
    auto* action = qobject_cast<QAction*>(sender());
    bool ok = false;
    const int data = action ? action->data().toInt(&ok) : 0;
    return ok ? data : -2;
}

void CPageWnd::OnRemoveScene()
{
    CScene* scene = GetCurScene();
    if (!scene || VXQuestion(this, scene->name, W(TxRemoveQuestion)) != QMessageBox::Yes)
        return;
    if (effectMode) {
        // The current item is reset only when the removal succeeded, since the index then no
        // longer names the removed effect.
        if (pShow->RemoveEffectScene(curItem)) {
            curItem = -1;
            Update();
        }
        return;
    }
    // The page view shows the show's current page.
    if (page == pShow->curPage)
        pShow->RemoveScene(curItem);
}

void CPageWnd::OnDefaultSpeed()
{
    CScene* scene = GetCurScene();
    if (!scene)
        return;
    scene->speed = 50;
    // In effect mode the current scene is an effect scene, which the cast depends on. Playing
    // effects are updated as well, so the new speed does not wait for a restart.
    if (effectMode)
        pShow->UpdatePlayingEffectsLiveOpts(static_cast<CEffectScene*>(scene), false);
    pMainWnd->showModified = true;
    UpdateBackground();
}

void CPageWnd::OnDefaultDimmer()
{
    CScene* scene = GetCurScene();
    if (!scene)
        return;
    scene->dimmer = 50;
    if (effectMode)
        pShow->UpdatePlayingEffectsLiveOpts(static_cast<CEffectScene*>(scene), true);
    else
        page->UpdateDimmer(scene);
    pMainWnd->showModified = true;
    UpdateBackground();
}

void CPageWnd::OnDuplicateSceneToPage()
{
    CScene* scene = GetCurScene();
    if (effectMode || !scene)
        return;
    const int data = ActionData();
    // For example, -1 gives the shown page, 3 gives pages[3], and -2 or an index past the end
    // gives null, which ends the handler.
    CPage* target = data == -1 ? page : PageAt(data);
    if (!target)
        return;
    auto* copy = new CScene(*scene, true, true, true);
    copy->position = -1;
    // The copy is in no cross-fade until it is put there.
    copy->fadeInList = copy->fadeOutList = false;
    copy->checkInList = copy->checkOutList = false;
    copy->fadeInId = copy->fadeOutId = -1;
    // A jump is kept when the copy stays on its page and dropped when it lands on another.
    if (target != page && copy->jumpScene)
        copy->LoseJumpTarget();
    target->scenes.append(copy);
    target->UpdateScenesIndexes();
    // Only the shown page has button rectangles to lay out again.
    if (target == page)
        UpdateRects();
    pMainWnd->showModified = true;
}

void CPageWnd::OnMoveSceneToPage()
{
    CScene* scene = GetCurScene();
    // The menu leaves out the move for a marked scene, but the mark may have been set since it was
    // built, so it is tested again.
    if (effectMode || !scene || marks.contains(curItem))
        return;
    CPage* target = PageAt(ActionData());
    // A playing record stays with its page: a scene that plays unmarked
    // (started while the menu was open) stays too.
    if (!target || target == page || page->IsPlaying(scene) || page->stopScenes.contains(scene))
        return;
    scene->position = -1;
    // The scene itself moves, not a copy: the old page gives it up before the target lists it, so
    // that one record does not sit in two pages.
    page->TakeScene(scene);
    target->scenes.append(scene);
    target->UpdateScenesIndexes();
    // The index referred to the old page's list, which has just changed.
    curItem = -1;
    CloseLiveOptWnd();
    SetCurPage(page);
    pMainWnd->UpdateScenePage(scene, target);
    pMainWnd->showModified = true;
}

void CPageWnd::AddSceneToFadeList(bool fadeIn)
{
    CScene* scene = GetCurScene();
    CFadingSceneList* list = fadeList ? fadeList(fadeIn) : nullptr;
    // Only the flag of the requested direction blocks the scene: one already in the fade-in list
    // can still be added to fade-out.
    if (effectMode || !scene || !list || (fadeIn ? scene->fadeInList : scene->fadeOutList))
        return;
    list->DropScene(page, scene);
}

void CPageWnd::OnAddSceneToFadeOut()
{
    AddSceneToFadeList(false);
}

void CPageWnd::OnAddSceneToFadeIn()
{
    AddSceneToFadeList(true);
}

void CPageWnd::OnAddSceneToLine()
{
    CScene* scene = GetCurScene();
    CTimeLineState* state = pMainWnd->GetTimeLineState();
    // Both hooks are required before anything happens, so no new line is added that could not then
    // receive the scene.
    if (effectMode || !scene || !state || !addTimeLine || !dropOnTimeLine)
        return;
    const int data = ActionData();
    const int count = state->lines.size();
    CTimeLine* line = nullptr;
    int start = 0;
    if (data == -1) {
        addTimeLine(count);
        // With 3 lines, count is 3 and the new line is expected at index 3. If the size is still
        // 3, no line was added and nothing is dropped.
        if (state->lines.size() <= count)
            return;
        line = state->lines[count];
    } else if (data >= 0 && data < count && state->lines[data]->type == sceneLine) {
        line = state->lines[data];
        // The time itself: a pixel may be worth more than the gap to the end.
        start = state->LastBlockEnd(line);
        // A negative end means the line has no room left: the user is warned and the line stays as
        // it is.
        if (start < 0) {
            VXWarning(this, W(TxWarning), W(TxNoSpace));
            return;
        }
    } else {
        return;
    }
    dropOnTimeLine(page, scene, line, start);
}

void CPageWnd::OnDuplicateEffect()
{
    CScene* scene = GetCurScene();
    if (!effectMode || !scene)
        return;
    auto* copy = new CEffectScene(*static_cast<CEffectScene*>(scene), false, true, true, true);
    copy->position = -1;
    pShow->effectScenes.append(copy);
    UpdateRects();
    pMainWnd->showModified = true;
}

void CPageWnd::OnApplySelectedEffect()
{
    CMatrixColorEffect* effect = FirstMatrixEffect(GetCurScene());
    if (!effectMode || !effect)
        return;
    effect->applyToSelection = !effect->applyToSelection;
    pMainWnd->showModified = true;
}

void CPageWnd::OnConvEffectToScene()
{
    CScene* scene = GetCurScene();
    CPage* target = PageAt(ActionData());
    if (!effectMode || !scene || !target)
        return;
    // The scene is built from the playing instance, not from the stored effect. If the effect
    // stopped while the menu was open, this is null and nothing is generated.
    CEffectScene* copy = pShow->IsSelectionEffectPlaying(static_cast<CEffectScene*>(scene));
    if (!copy)
        return;
    const bool live = pMainWnd->AddLiveLevels();
    auto* generated = new CScene(*copy, true, true, true);
    generated->position = -1;
    if (live) {
        // Stops at the smaller universe count of scene and show, so neither array is overrun; 512
        // is the number of channels in a DMX universe. Flags are only set here, never cleared.
        for (int u = 0; u < generated->nbUniverses && u < pShow->nbUniverses; u++)
            for (int c = 0; c < 512; c++)
                if (generated->activChannels[u][c])
                    pShow->editFlags[u][c] = 1;
        // Each step makes a round trip through the shared edit levels: written out, combined with
        // the live levels, and read back. The order matters, as every step overwrites the same
        // buffer.
        for (CStep* step : generated->steps) {
            step->WriteDmxLevels(pShow->editLevels, false);
            pShow->CopyLiveLevels();
            step->ReadDmxLevels(generated, false);
        }
    }
    target->scenes.append(generated);
    target->UpdateScenesIndexes();
    pMainWnd->showModified = true;
}
