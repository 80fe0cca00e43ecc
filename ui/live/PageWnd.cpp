/*
 * Lays scene buttons out on a grid and turns presses, drags and drops on them into calls to the
 * page or the show. SceneAt maps a button index to a scene of the page or, in effect mode, of the
 * show; marks holds the indices shown as playing, and the rectangle lists run parallel to the
 * scenes. UpdateRects rebuilds those lists from the scenes' positions and the view's width. A
 * press sets curItem, which the release, the slider drag and the drop then rely on. The
 * StartPlayingScene and StopPlayingScene overloads taking a page and a scene bring the marks up to
 * date.
 */
#include "PageWnd.h"
#include "LiveOptWnd.h"
#include "base/IniFile.h"
#include "effects/EffectKinds.h"
#include "show/Group.h"
#include "show/MainHooks.h"
#include "show/PlayScene.h"
#include "show/Page.h"
#include "show/Scene.h"
#include "show/Show.h"
#include <QDrag>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QMouseEvent>

static_assert(int(CPageWnd::CellWidth) == int(CScene::ButtonPictureWidth) &&
                  int(CPageWnd::CellHeight) == int(CScene::ButtonPictureHeight),
              "a scene's button picture is decoded at the page's button size");

const char* const CPageWnd::SceneButMime = "image/vx-scenebut";
const char* const CPageWnd::SceneFadeMime = "image/vx-scenefade";
const char* const CPageWnd::SceneLineMime = "image/vx-sceneline";
std::function<int()> CPageWnd::displayTab;
std::function<Qt::DropAction(QDrag&)> CPageWnd::execDrag;

namespace {
// The main window's tool tabs that decide a drag's format.
enum { TabPresets = 0, TabCursors = 1, TabFading = 3, TabTimeLine = 4 };
}

CPageWnd::CPageWnd(QWidget* parent) : QWidget(parent)
{
    page = pShow ? pShow->firstPage : nullptr;
    setMinimumWidth(160);
    setAcceptDrops(true);
}

int CPageWnd::SceneCount() const
{
    if (!pShow)
        return 0;
    if (effectMode)
        return pShow->effectScenes.size();
    // Between a show's release and the window's UpdateShow the page is gone;
    // a paint meanwhile shows no button.
    return page && pShow->pages.contains(page) ? page->scenes.size() : 0;
}

CScene* CPageWnd::SceneAt(int index) const
{
    if (index < 0 || index >= SceneCount())
        return nullptr;
    if (effectMode)
        return pShow->effectScenes[index];
    return page->scenes[index];
}

CScene* CPageWnd::GetCurScene() const
{
    return SceneAt(curItem);
}

bool CPageWnd::AutoRelease(int index) const
{
    CScene* scene = SceneAt(index);
    return scene && scene->trigger.autoRelease;
}

// Only effect scenes can have one. The kind is tested before the cast, and an effect scene without
// effects gives null.
CPresetEffect* CPageWnd::GetPresetEffect(int index) const
{
    if (!effectMode)
        return nullptr;
    CScene* scene = SceneAt(index);
    if (!scene || scene->effects.isEmpty() || scene->effects.first()->kind != effectPreset)
        return nullptr;
    return static_cast<CPresetEffect*>(scene->effects.first());
}

void CPageWnd::SetCurPage(CPage* newPage)
{
    effectMode = false;
    page = newPage;
    marks.clear();
    if (page)
        for (CPlayScene* record : page->playScenes)
            if (record->scene && !record->scene->IsEffect()) {
                // The same scene may have several play records, so an index already marked is not
                // added twice. A scene that is not in this page's list gives -1 and is skipped.
                const int i = page->scenes.indexOf(record->scene);
                if (i >= 0 && !marks.contains(i))
                    marks.append(i);
            }
    UpdateRects();
}

void CPageWnd::SetEffectMode()
{
    effectMode = true;
    // The page matters in effect mode too: starts and stops reported for another page leave the
    // marks alone.
    page = pShow->firstPage;
    UpdateSelection(false);
    UpdateRects();
}

void CPageWnd::Update()
{
    // A removed scene may have been the pressed one or the popup's.
    if (curItem >= SceneCount())
        curItem = -1;
    CloseLiveOptWnd();
    if (effectMode)
        SetEffectMode();
    else
        SetCurPage(pShow->pages.contains(page) ? page : pShow->curPage);
    pMainWnd->showModified = true;
}

// In effect mode a mark means that the effect plays on the fixtures selected now, so an empty
// selection clears all marks. Preset cursors are painted over the cached faces, which is why a
// found preset needs just a repaint when redraw is false.
void CPageWnd::UpdateSelection(bool redraw)
{
    if (!effectMode)
        return;
    marks.clear();
    bool presetFound = false;
    if (pShow->curGroup && !pShow->curGroup->selectedFixtures.isEmpty()) {
        for (int i = 0; i < pShow->effectScenes.size(); i++) {
            CEffectScene* copy = pShow->IsSelectionEffectPlaying(pShow->effectScenes[i]);
            if (!copy)
                continue;
            marks.append(i);
            CPresetEffect* preset = GetPresetEffect(i);
            if (preset && preset->hasCursor) {
                pShow->UpdatePlayingPresetEffectLevel(preset, copy);
                presetFound = true;
            }
        }
    }
    if (redraw)
        UpdateBackground();
    else if (presetFound)
        update();
}

void CPageWnd::UpdateRects()
{
    butRects.clear();
    nameRects.clear();
    middleRects.clear();
    bottomRects.clear();
    iconRects.clear();
    const int count = SceneCount();
    // Positions count cells row by row, so a button's place depends on the width. At 500 pixels
    // there are 3 columns, and position 7 lands at column 1, row 2, which is x 140, y 120. When
    // the view is smaller than one cell the lists stay empty and no press hits a button.
    const int columns = width() / CellWidth;
    if (count > 0 && columns > 0 && height() >= CellHeight) {
        int bottom = 0;
        for (int i = 0; i < count; i++) {
            CScene* scene = SceneAt(i);
            // A position read from a file may be anything: one outside the
            // grid's range gets a free cell like an unplaced scene.
            if (scene->position < 0 || scene->position >= MaxPosition) {
                scene->position = -1;
                if (effectMode)
                    pShow->InitEffectPos(i);
                else
                    page->InitScenePos(i);
            }
            const int x = (scene->position % columns) * CellWidth;
            const int y = (scene->position / columns) * CellHeight;
            butRects.append(QRect(x, y, CellWidth, CellHeight));
            nameRects.append(QRect(x + 8, y + 6, 124, 16));
            middleRects.append(QRect(x + 8, y + 22, 124, 16));
            bottomRects.append(QRect(x + 8, y + 38, 124, 16));
            iconRects.append(QRect(x + 108, y + 28, 26, 26));
            bottom = qMax(bottom, y + CellHeight);
        }
        // The lists are complete by now, so a resize caused by the new minimum can run UpdateRects
        // again without harm to this pass.
        setMinimumHeight(bottom);
    }
    UpdateBackground();
}

// Compares whole rectangles, so it finds a button only for an exact cell, as TargetSquare returns
// it. A free cell gives -1.
int CPageWnd::FindItem(QRect const& rect) const
{
    return butRects.indexOf(rect);
}

QRect CPageWnd::TargetSquare(QPoint const& pt) const
{
    // Division rounds towards zero, so without this test a point at -5 would count as cell 0.
    // Otherwise the point is rounded down to its cell: (300, 70) gives the one at (280, 60).
    if (pt.x() < 0 || pt.y() < 0)
        return QRect();
    const int x0 = (pt.x() / CellWidth) * CellWidth;
    const int y0 = (pt.y() / CellHeight) * CellHeight;
    // Only whole cells take a button.
    if (!rect().contains(QPoint(x0 + CellWidth - 1, y0 + CellHeight - 1)))
        return QRect();
    return QRect(x0, y0, CellWidth, CellHeight);
}

// The narrow rectangle spans x 19 to 122 of the button, the same limits PresetSliderValue uses.
// The wide one, x 6 to 134, is for hitting with the mouse, so that a press just beside the track
// still reaches 0 or 100.
QRect CPageWnd::GetPresetEffectSliderRect(int index, bool wide) const
{
    if (index < 0 || index >= middleRects.size())
        return QRect();
    const QRect& m = middleRects[index];
    if (wide)
        return QRect(QPoint(m.left() - 2, m.top() + 8), QPoint(m.right() + 3, m.top() + 31));
    return QRect(QPoint(m.left() + 11, m.top() + 8), QPoint(m.right() - 9, m.top() + 31));
}

int PresetSliderValue(int x0, int px)
{
    const int left = x0 + 19;
    const int right = x0 + 122;
    if (px < left)
        return 0;
    if (px > right)
        return 100;
    // The track is 104 pixels wide. For a button at x 0, a press at 71 gives 52 * 100 / 104 = 50,
    // and one at 122 gives 99; only a point further right gives 100.
    return (px - left) * 100 / (right - left + 1);
}

// Writes the value into the effect scene's own preset first, then has the show update the playing
// ones, telling it whether this button is marked. A negative index ends at the null preset.
void CPageWnd::UpdatePresetSliderValue(int index, int x)
{
    CPresetEffect* preset = GetPresetEffect(index);
    if (!preset || index >= butRects.size())
        return;
    preset->value = PresetSliderValue(butRects[index].x(), x);
    pShow->UpdatePlayingPresetEffects(pShow->effectScenes[index], marks.contains(index));
    update();
}

// An auto-release scene goes through ShortCut with the press flag; mouseReleaseEvent makes the
// matching release call. Where a start is reported back as successful, the overload with page and
// scene sets the mark. An effect without auto-release is left to StartPlayingEffect, and no mark
// is set here.
void CPageWnd::StartPlayingScene(int index)
{
    if (effectMode) {
        CScene* scene = SceneAt(index);
        if (scene && scene->trigger.autoRelease) {
            if (pShow->ShortCut(static_cast<CEffectScene*>(scene), true, false))
                StartPlayingScene(page, scene);
        } else {
            pShow->StartPlayingEffect(index);
        }
    } else if (CScene* scene = SceneAt(index)) {
        const bool started = scene->trigger.autoRelease ? page->ShortCut(scene, true, false, false)
                                                        : page->StartPlaying(scene, -1, -1, false, false);
        if (started)
            StartPlayingScene(page, scene);
    }
    pMainWnd->showModified = true;
}

void CPageWnd::StopPlayingScene(int index)
{
    if (effectMode)
        pShow->StopPlayingEffect(index);
    else if (CScene* scene = SceneAt(index))
        page->StopPlaying(scene, false, false, false, true);
}

// Marks the button only when the scene belongs to the page shown, and a scene open for editing
// gets no mark. The main window hears of a plain scene's start whichever page it is on.
void CPageWnd::StartPlayingScene(CPage* from, CScene* scene)
{
    if (!scene)
        return;
    if (from == page) {
        int i = -1;
        if (effectMode) {
            if (scene->IsEffect())
                i = pShow->effectScenes.indexOf(static_cast<CEffectScene*>(scene));
        } else if (scene != pShow->editScene) {
            i = page->scenes.indexOf(scene);
        }
        if (i >= 0 && !marks.contains(i)) {
            marks.append(i);
            MarksChanged();
        }
    }
    if (!scene->IsEffect())
        pMainWnd->UpdatePlayingScene(scene, true);
    pMainWnd->liveChanged = true;
}

void CPageWnd::StopPlayingScene(CPage* from, CScene* scene)
{
    if (!scene)
        return;
    if (from == page) {
        if (effectMode) {
            if (scene->IsEffect()) {
                auto* copy = static_cast<CEffectScene*>(scene);
                // What stopped may be a playing copy, and only its source has a button. The marks
                // are worked out anew instead of removing one, since another copy may still play
                // on the selected fixtures.
                CEffectScene* source = copy->sourceScene ? copy->sourceScene : copy;
                if (pShow->effectScenes.contains(source))
                    UpdateSelection(true);
            }
        } else if (scene != pShow->editScene) {
            const int i = page->scenes.indexOf(scene);
            if (i >= 0) {
                marks.removeOne(i);
                MarksChanged();
            }
        }
    }
    if (!scene->IsEffect())
        pMainWnd->UpdatePlayingScene(scene, false);
}

void CPageWnd::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->pos();
    // Cleared before the search, so that a press on an empty cell leaves the release handler no
    // button to act on.
    curItem = -1;
    if (liveOptWnd && liveOptWnd->isVisible())
        liveOptWnd->close();
    int i = -1;
    for (int k = 0; k < butRects.size(); k++)
        if (butRects[k].contains(pos)) {
            i = k;
            break;
        }
    if (i < 0)
        return;
    curItem = i;
    CPresetEffect* preset = GetPresetEffect(i);
    if (event->button() == Qt::RightButton) {
        // A right press on a preset's slider sets the value and also starts the effect if it is
        // not marked; a left press there only sets the value. The value is written before the
        // start, so the effect starts with it.
        if (preset && preset->hasCursor && GetPresetEffectSliderRect(i, true).contains(pos)) {
            sliderDrag = true;
            UpdatePresetSliderValue(i, pos.x());
            if (!marks.contains(i))
                StartPlayingScene(i);
        } else {
            ShowSceneMenu(i, event->globalPos());
        }
        return;
    }
    // Control wins over Shift: Control-Shift-click edits.
    if (event->modifiers() & Qt::ControlModifier) {
        if (effectMode)
            emit editEffect(i);
        else
            emit editScene(i);
        return;
    }
    if (event->modifiers() & Qt::ShiftModifier) {
        StartDrag(i, pos);
        return;
    }
    // A preset button has its slider where other buttons have the icon that opens the live
    // options, so each kind tests only its own area.
    if (preset) {
        if (preset->hasCursor && GetPresetEffectSliderRect(i, true).contains(pos)) {
            sliderDrag = true;
            UpdatePresetSliderValue(i, pos.x());
            return;
        }
    } else if (iconRects[i].contains(pos)) {
        OpenLiveOptWnd(i, event->globalPos());
        return;
    }
    // A plain click toggles: a marked button stops, an unmarked one starts.
    if (marks.contains(i)) {
        if (effectMode)
            pShow->StopPlayingEffect(i);
        else if (CScene* scene = SceneAt(i))
            page->StopPlaying(scene, false, false, false, true);
    } else {
        StartPlayingScene(i);
    }
}

void CPageWnd::OpenLiveOptWnd(int index, QPoint const& global)
{
    CScene* scene = SceneAt(index);
    if (!scene)
        return;
    // Made and connected once, then reused with another scene. A second connect would make one
    // press of Edit ask for the editor twice.
    if (!liveOptWnd) {
        liveOptWnd = new CLiveOptWnd(scene, this);
        connect(liveOptWnd, SIGNAL(edit()), this, SLOT(OnEditScene()));
    } else {
        liveOptWnd->SetScene(scene);
    }
    liveOptWnd->show();
    liveOptWnd->activateWindow();
    const int height = pIniFile && pIniFile->liveOptWnd > 0 ? pIniFile->liveOptWnd : liveOptWnd->height();
    liveOptWnd->setGeometry(QRect(global, QSize(liveOptWnd->width(), height)));
}

void CPageWnd::CloseLiveOptWnd()
{
    if (!liveOptWnd)
        return;
    if (liveOptWnd->isVisible())
        liveOptWnd->close();
    // Done even when the popup is already hidden, because it keeps its scene pointer while hidden.
    liveOptWnd->ClearScene();
}

// Called by the popup, it takes the popup's scene, which need not be the current item; otherwise
// it takes the current item. The index is searched for by pointer, as the signals carry an index
// and the scene may have moved in the list since the popup opened.
void CPageWnd::OnEditScene()
{
    CScene* scene = liveOptWnd && sender() == liveOptWnd ? liveOptWnd->GetScene() : GetCurScene();
    if (!scene)
        return;
    for (int i = 0; i < SceneCount(); i++)
        if (SceneAt(i) == scene) {
            if (effectMode)
                emit editEffect(i);
            else
                emit editScene(i);
            return;
        }
}

void CPageWnd::mouseReleaseEvent(QMouseEvent*)
{
    sliderDrag = false;
    // Only a marked auto-release button reacts: it plays while held, so letting go ends it.
    if (curItem < 0 || !marks.contains(curItem) || !AutoRelease(curItem))
        return;
    CScene* scene = SceneAt(curItem);
    if (effectMode) {
        pShow->ShortCut(static_cast<CEffectScene*>(scene), false, true);
    } else {
        page->ShortCut(scene, false, true, false);
        StopPlayingScene(page, scene);
    }
}

void CPageWnd::mouseMoveEvent(QMouseEvent* event)
{
    // The drag goes on outside the slider and even outside the button, where the value stays at 0
    // or 100.
    if (sliderDrag)
        UpdatePresetSliderValue(curItem, event->pos().x());
}

void CPageWnd::resizeEvent(QResizeEvent*)
{
    UpdateRects();
}

// The tab shown picks the format, and so who can take the drop. Where no format is chosen, as for
// an effect scene on the time line tab, the drag carries no data and dragEnterEvent refuses it.
void CPageWnd::StartDrag(int index, QPoint const& pos)
{
    const int tab = displayTab ? displayTab() : TabPresets;
    QString format;
    int mode = dragMode;
    if (tab == TabPresets || tab == TabCursors) {
        format = SceneButMime;
        mode = 1;
    } else if (tab == TabFading) {
        // Effect scenes have no place in a cross-fade.
        if (effectMode)
            return;
        format = SceneFadeMime;
        mode = 3;
    } else if (tab == TabTimeLine) {
        if (!effectMode)
            format = SceneLineMime;
        mode = 2;
    }
    dragMode = mode;
    auto* data = new QMimeData;
    // The format alone says what moves: receivers take the scene from this view.
    if (!format.isEmpty())
        data->setData(format, QByteArray());
    QDrag drag(this);
    drag.setMimeData(data);
    static const QPixmap sceneImage(":/Tavrex/Images/Live/ButScene.png");
    static const QPixmap effectImage(":/Tavrex/Images/Live/ButEffect.png");
    drag.setPixmap(effectMode ? effectImage : sceneImage);
    // Keeps the cursor over the point of the button where it was pressed.
    drag.setHotSpot(pos - butRects[index].topLeft());
    UpdateBackground();
    // The drag runs its own loop, so this view's drag events arrive before the call returns. The
    // flag is set just for that time, and it tells them that curItem names the dragged button.
    ownDrag = true;
    const Qt::DropAction result = execDrag ? execDrag(drag) : drag.exec(Qt::MoveAction);
    ownDrag = false;
    if (result != Qt::MoveAction)
        ResetDrag();
}

void CPageWnd::ResetDrag()
{
    dropTarget = QRect();
    dragMode = 0;
    UpdateBackground();
}

void CPageWnd::dragEnterEvent(QDragEnterEvent* event)
{
    if (!event->mimeData()->hasFormat(SceneButMime) || !ownDrag) {
        event->ignore();
        return;
    }
    event->accept();
    dragMode = 1;
    UpdateBackground();
}

void CPageWnd::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasFormat(SceneButMime) && ownDrag) {
        // An empty rectangle, for a cell not wholly in view, means that no cell is the target.
        dropTarget = TargetSquare(event->pos());
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        dropTarget = QRect();
        event->ignore();
    }
    update();
}

void CPageWnd::dragLeaveEvent(QDragLeaveEvent* event)
{
    ResetDrag();
    event->accept();
}

void CPageWnd::dropEvent(QDropEvent* event)
{
    // A button moves only within the view it was pressed in: the current
    // item names nothing for a drag from elsewhere.
    if (!event->mimeData()->hasFormat(SceneButMime) || !ownDrag) {
        ResetDrag();
        event->ignore();
        return;
    }
    const QRect target = TargetSquare(event->pos());
    CScene* scene = GetCurScene();
    const int columns = width() / CellWidth;
    if (scene && target.isValid() && columns > 0) {
        // The reverse of the layout in UpdateRects: in a view with 3 columns the cell at (280, 60)
        // is row 1, column 2, so position 1 * 3 + 2 = 5.
        const int position = (target.top() / CellHeight) * columns + target.left() / CellWidth;
        const int other = FindItem(target);
        // The two buttons swap cells, so they never end up sharing one. The occupant must take the
        // old position before it is overwritten below. A free cell has no occupant, and a drop on
        // the button's own cell changes nothing.
        if (CScene* occupant = SceneAt(other))
            occupant->position = scene->position;
        scene->position = position;
        pMainWnd->showModified = true;
    }
    dropTarget = QRect();
    dragMode = 0;
    // The rectangles are derived from the positions, so they have to be rebuilt before the next
    // press or paint uses them.
    UpdateRects();
    event->setDropAction(Qt::MoveAction);
    event->accept();
}
