/*
 * Shows the lines of a time line with their blocks, lets the user select, move, resize, copy,
 * paste and drop blocks, and hands the play time on to scenes, music and video. A change of a
 * block's times goes through UpdateLineBlocks, which derives the stops; UpdateBlocks then turns
 * times into rectangles through the ruler and redraws the picture. selBlocks, selLines and
 * grabOffsets run in parallel, one entry per selected block, and must change together. Pointers to
 * a block or line are dropped before it is deleted.
 */
#include "TimeLineCtrl.h"
#include "ColorDlg.h"
#include "TimeDlg.h"
#include "MusicPlayer.h"
#include "TimeLineModel.h"
#include "TimeScaleCtrl.h"
#include "VideoDlg.h"
#include "VideoPlayer.h"
#include "base/widgets/VXMessageBox.h"
#include "base/widgets/VXTimeEdit.h"
#include "show/MainHooks.h"
#include "show/Scene.h"
#include "show/Show.h"
#include "show/TimeLine.h"
#include "base/VXTranslate.h"
#include <QCursor>
#include <QDragEnterEvent>
#include <QMenu>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QPixmap>
#include <algorithm>

namespace {
const char kSceneDragFormat[] = "image/vx-sceneline";
// Pixels at each end of a block where a press resizes it.
const int kEdgeZone = 6;
// A single block moved closer than this to a marker snaps to it.
const int kSnapDistance = 11;
const char kMenuStyle[] = "QMenu { background: rgb(195, 195, 190) }";
}

std::function<void(CPage*&, CScene*&)> CTimeLineCtrl::dragSource;
std::function<void(QMenu&, QPoint const&)> CTimeLineCtrl::execMenu;

CTimeLineCtrl::CTimeLineCtrl(CTimeLineState& timeLineState, QWidget* parent, CTimeScaleCtrl* timeScale)
    : QWidget(parent), state(timeLineState), ruler(timeScale)
{
    setAcceptDrops(true);
    setAttribute(Qt::WA_MouseTracking);
    Init();
    SetMusicPlayer(new CQtMusicPlayer);
}

// Frees the copies, the video and the music player. The lines belong to the state and stay;
// Release is the call that deletes them.
CTimeLineCtrl::~CTimeLineCtrl()
{
    ReleaseCopy();
    CloseVideo();
    // Before the block area goes, so that its stop reaches no slot.
    delete musicPlayer;
}

void CTimeLineCtrl::Init()
{
    state.lines.append(new CTimeLine(tr("Line %1").arg(1), sceneLine));
}

// Brings the control in line with a state that was filled elsewhere; an empty one gets a first
// scene line. The stops are computed before UpdateLines, because the layout takes the right edges
// of the blocks from them.
void CTimeLineCtrl::UpdateShow()
{
    if (state.lines.isEmpty())
        Init();
    CheckMedia();
    UpdateMusicLine(-1, false);
    UpdateVideoLine(-1, false);
    // A file's stops may be missing or stale: every block, and the block found under the
    // cursor, ends where its length and the next block say.
    for (CTimeLine* line : state.lines)
        TimeLineModel::UpdateStops(line);
    UpdateLines();
    UpdateMarkers();
    if (state.videoLine && state.videoLine->visible)
        CreateVideoDlg();
}

// Empties the time line. The copies, the selection and the media are let go while the blocks still
// exist, and the lines are deleted last. No line is left afterwards until UpdateShow adds one.
void CTimeLineCtrl::Release()
{
    ReleaseCopy();
    selBlocks.clear();
    selLines.clear();
    grabOffsets.clear();
    curBlock = nullptr;
    curLine = nullptr;
    StopMusic();
    curMusicBlock = nullptr;
    CloseVideo();
    curVideoBlock = nullptr;
    state.musicLine = state.videoLine = nullptr;
    qDeleteAll(state.lines);
    state.lines.clear();
}

// ---------------------------------------------------------------- playback

void CTimeLineCtrl::StartPlaying(int)
{
    // Scene blocks lose their playing flag here, while the current music and video blocks are
    // marked with resync instead.
    for (CTimeLine* line : state.lines)
        if (line->type == sceneLine)
            for (CTimeBlock* block : line->blocks)
                block->playing = false;
    if (curMusicBlock)
        curMusicBlock->resync = true;
    if (curVideoBlock)
        curVideoBlock->resync = true;
    mediaPaused = false;
    if (musicLoaded)
        musicPlayer->Play();
    if (videoOpen)
        videoDlg->player->play();
    // No editing while the time line plays.
    setEnabled(false);
}

void CTimeLineCtrl::Restart(bool)
{
    // Only media are positioned again; scene blocks keep their flags.
    if (curMusicBlock)
        curMusicBlock->resync = true;
    if (curVideoBlock)
        curVideoBlock->resync = true;
}

void CTimeLineCtrl::SetMediaPause(bool pause)
{
    mediaPaused = pause;
    if (musicLoaded) {
        if (pause)
            musicPlayer->Pause();
        else
            musicPlayer->Play();
    }
    if (videoOpen) {
        if (pause)
            videoDlg->player->pause();
        else
            videoDlg->player->play();
    }
}

void CTimeLineCtrl::StopPlaying()
{
    StopMusic();
    if (curMusicBlock)
        curMusicBlock->resync = curMusicBlock->playing = false;
    curMusicBlock = nullptr;
    // The video keeps its last frame and its block.
    if (videoOpen)
        videoDlg->player->pause();
    // Takes back the lock that StartPlaying put on editing.
    setEnabled(true);
}

void CTimeLineCtrl::OnPlayTime(int t, bool scrub, qint64 at)
{
    TimeLineModel::PlayScenes(state, t);
    OnMusicPlayTime(t, scrub);
    OnVideoPlayTime(t, scrub, at);
    update();
}

bool CTimeLineCtrl::SceneRestart(CTimeBlock* block, int t) const
{
    return TimeLineModel::SceneRestart(state, block, t);
}

// Only the video follows the cursor here; scenes and music are driven from OnPlayTime. A plain
// update() is enough, because the cursor line belongs to the overlay and not to the picture of the
// lines.
void CTimeLineCtrl::OnCurPosChanged(int t)
{
    OnVideoPlayTime(t, true);
    update();
}

int CTimeLineCtrl::GetAllBlocksMaxTime() const
{
    return TimeLineModel::AllBlocksMaxTime(state);
}

// ---------------------------------------------------------------- layout

void CTimeLineCtrl::UpdateLineBlocks(CTimeLine* line, bool relayout)
{
    if (!line)
        return;
    // Comes before the layout, which reads the stops. A caller that passes false for relayout has
    // to call UpdateBlocks itself, as MoveSelected does after its loop.
    TimeLineModel::UpdateStops(line);
    if (relayout)
        UpdateBlocks(line);
    // Whatever changed the line, the window's block editors show the current block's times.
    if (curBlock && line->blocks.contains(curBlock))
        emit timeBlockChanged();
}

void CTimeLineCtrl::UpdateLines()
{
    int y = 0;
    for (CTimeLine* line : state.lines) {
        const int h = line->type == sceneLine ? kSceneLineHeight : kMediaLineHeight;
        line->rect = QRect(QPoint(0, y), QPoint(width() - 1, y + h - 1));
        y += h;
    }
    setMinimumHeight(y);
    UpdateBlocks(nullptr);
}

// Lays out the blocks of one line, or of all lines when only is null, and redraws the picture once
// at the end.
void CTimeLineCtrl::UpdateBlocks(CTimeLine* only)
{
    const int first = ruler->GetFirstTime();
    const int last = ruler->GetLastTime();
    for (CTimeLine* line : state.lines) {
        if (only && line != only)
            continue;
        for (CTimeBlock* block : line->blocks) {
            // Outside the ruler's visible span a block gets a null rectangle, and drawing and
            // mouse code skip it by isValid(). With 1000 to 5000 visible, a block that stops at
            // 1000 is hidden and so is one that starts at 5000. A stop of 0 is an open end and
            // does not hide the block.
            if (block->start >= last || (block->stop > 0 && block->stop <= first)) {
                block->rect = QRect();
                continue;
            }
            const int left = std::max(ruler->GetTimeAbscisse(block->start), line->rect.left());
            // An open end reaches to the right end of the line. The last - 1 keeps neighbours
            // apart: a block that stops at x 100 covers up to 99, and the next one can begin at
            // 100.
            const int stopX = block->stop > 0 ? ruler->GetTimeAbscisse(block->stop) : line->rect.right() - 1;
            const int right = std::min(stopX, line->rect.right() - 1) - 1;
            block->rect = QRect(QPoint(left, line->rect.top() + 1), QPoint(right, line->rect.bottom() - 1));
        }
    }
    UpdateBackground();
}

void CTimeLineCtrl::OnTimeChanged()
{
    UpdateBlocks(nullptr);
}

void CTimeLineCtrl::resizeEvent(QResizeEvent*)
{
    UpdateLines();
}

// ---------------------------------------------------------------- bounds

int CTimeLineCtrl::GetBlockStartTimeMin(CTimeLine* line, CTimeBlock* block) const
{
    // A null line or block stands for the current one, here and in the start and stop bounds
    // below.
    return TimeLineModel::StartTimeMin(line ? line : curLine, block ? block : curBlock);
}

int CTimeLineCtrl::GetBlockStartTimeMax(CTimeLine* line, CTimeBlock* block) const
{
    if (!(line ? line : curLine))
        return state.length;
    return TimeLineModel::StartTimeMax(block ? block : curBlock, state.length);
}

int CTimeLineCtrl::GetBlockStopTimeMin(CTimeLine* line, CTimeBlock* block) const
{
    block = block ? block : curBlock;
    if (!(line ? line : curLine) || !block)
        return 0;
    return block->start + TimeLineModel::kMinBlockLen;
}

int CTimeLineCtrl::GetBlockStopTimeMax(CTimeLine* line, CTimeBlock* block) const
{
    return TimeLineModel::StopTimeMax(line ? line : curLine, block ? block : curBlock, state.length);
}

int CTimeLineCtrl::GetBlockLenMin(CTimeLine*, CTimeBlock*) const
{
    return TimeLineModel::kMinBlockLen;
}

int CTimeLineCtrl::GetBlockLenMax(CTimeLine* line, CTimeBlock* block) const
{
    // The span from the earliest possible start to the latest possible stop. With bounds of 2000
    // and 9000 it is 7000, which the block can reach only when its start moves back as well.
    return GetBlockStopTimeMax(line, block) - GetBlockStartTimeMin(line, block);
}

// ---------------------------------------------------------------- editing

CTimeLine* CTimeLineCtrl::LineOf(CTimeBlock* block) const
{
    for (CTimeLine* line : state.lines)
        if (line->blocks.contains(block))
            return line;
    return nullptr;
}

CTimeLine* CTimeLineCtrl::LineAt(QPoint const& point) const
{
    for (CTimeLine* line : state.lines)
        if (line->rect.contains(point))
            return line;
    return nullptr;
}

// Takes a block out of the three parallel lists at the same index. The last entry left becomes
// current: with A, B and C selected, removing C makes B current. An emptied selection leaves both
// curBlock and curLine null. It neither redraws nor emits; that is left to the caller.
void CTimeLineCtrl::ResetSelected(CTimeBlock* block)
{
    const int i = selBlocks.indexOf(block);
    if (i < 0)
        return;
    selBlocks.removeAt(i);
    selLines.removeAt(i);
    grabOffsets.removeAt(i);
    curBlock = selBlocks.isEmpty() ? nullptr : selBlocks.last();
    curLine = selLines.isEmpty() ? nullptr : selLines.last();
}

void CTimeLineCtrl::RemoveSelected()
{
    if (!curBlock)
        return;
    // The selection goes first: each relayout redraws, and the picture must
    // not read a deleted current block.
    const QList<CTimeBlock*> blocks = selBlocks;
    const QList<CTimeLine*> lines = selLines;
    // Worked out from the copied list, since the selection is empty by the time the video window
    // has to be brought up to date.
    const bool video = state.videoLine && lines.contains(state.videoLine);
    ClearSelection();
    for (int i = blocks.size() - 1; i >= 0; i--) {
        // Has to run before the delete below, while the block can still be read.
        ForgetMediaBlock(blocks[i]);
        lines[i]->blocks.removeOne(blocks[i]);
        delete blocks[i];
        UpdateLineBlocks(lines[i], true);
    }
    // The window shows what now lies under the cursor.
    if (video)
        OnVideoPlayTime(ruler->GetCurTime(), true);
    if (video || (state.musicLine && lines.contains(state.musicLine)))
        CheckMedia();
    pMainWnd->showModified = true;
    emit selChanged(false);
}

void CTimeLineCtrl::AddLine(int index)
{
    int scenes = 1;
    for (CTimeLine* line : state.lines)
        scenes += line->type == sceneLine;
    state.lines.insert(std::clamp(index, 0, int(state.lines.size())), new CTimeLine(tr("Line %1").arg(scenes), sceneLine));
    UpdateLines();
    pMainWnd->showModified = true;
}

// Refuses an index outside the list and the last line left, so one line remains. A line with
// blocks goes only after a Yes. The media pointers, the selection and the copies let go of the
// line and its blocks first, and the line is deleted after that.
bool CTimeLineCtrl::RemoveLine(int index)
{
    if (state.lines.size() < 2 || index < 0 || index >= state.lines.size())
        return false;
    CTimeLine* line = state.lines[index];
    if (!line->blocks.isEmpty()
        && VXQuestion(this, CVXTranslate::GetVXWord(70), CVXTranslate::GetVXWord(381)) != QMessageBox::Yes)
        return false;
    if (line == curLine) {
        curLine = nullptr;
        curBlock = nullptr;
    }
    if (line == state.musicLine) {
        for (CTimeBlock* block : line->blocks)
            ForgetMediaBlock(block);
        state.musicLine = nullptr;
    }
    if (line == state.videoLine) {
        if (state.videoLine->visible && videoDlg)
            videoDlg->Close();
        for (CTimeBlock* block : line->blocks)
            ForgetMediaBlock(block);
        CloseVideo();
        state.videoLine = nullptr;
    }
    for (CTimeBlock* block : line->blocks)
        ResetSelected(block);
    // Copies of the line's blocks have nowhere to go back to.
    for (int i = copyLines.size() - 1; i >= 0; i--)
        if (copyLines[i] == line) {
            delete copyBlocks.takeAt(i);
            copyLines.removeAt(i);
        }
    // Read now because the line is gone by the time it is needed; the media are checked when the
    // line has left the list.
    const bool media = line->type != sceneLine;
    state.lines.removeAt(index);
    delete line;
    UpdateLines();
    if (media)
        CheckMedia();
    pMainWnd->showModified = true;
    return true;
}

int CTimeLineCtrl::SceneBlockCount() const
{
    int count = 0;
    for (CTimeLine* line : state.lines)
        if (line->type == sceneLine)
            count += line->blocks.size();
    return count;
}

void CTimeLineCtrl::DropScene(CPage* page, CScene* scene, CTimeLine* line, int x)
{
    DropSceneAt(page, scene, line, ruler->GetTimeValue(x));
}

void CTimeLineCtrl::DropSceneAt(CPage* page, CScene* scene, CTimeLine* line, int time)
{
    auto* block = new CTimeBlock(page, scene);
    block->start = time;
    // Counted before the block is added, so the colours go round the seven pictures: the first
    // block gets 0, the seventh 6 and the eighth 0 again.
    block->color = SceneBlockCount() % 7;
    line->blocks.append(block);
    UpdateLineBlocks(line, true);
    pMainWnd->showModified = true;
}

// The free stretch from the pointer to the next block or the end of the line, shown during a drag.
// With the pointer at 100, a line ending at 499 and a block from 200 to 299, it is 100 to 199. A
// block under the pointer itself does not limit it. Null when the pointer is over no line.
QRect CTimeLineCtrl::TargetSquare(QPoint const& point) const
{
    CTimeLine* line = LineAt(point);
    if (!line)
        return QRect();
    int left = point.x();
    int right = line->rect.right();
    for (CTimeBlock* block : line->blocks) {
        if (!block->rect.isValid() || block->rect.contains(point))
            continue;
        if (block->rect.left() >= left && block->rect.left() <= right)
            right = block->rect.left() - 1;
        if (block->rect.right() >= left && block->rect.right() <= right)
            left = block->rect.right() + 1;
    }
    return QRect(QPoint(left, line->rect.top() + 1), QPoint(right, line->rect.bottom()));
}

void CTimeLineCtrl::dragEnterEvent(QDragEnterEvent* event)
{
    if (!event->mimeData()->hasFormat(kSceneDragFormat))
        return;
    dragOver = true;
    event->acceptProposedAction();
    update();
}

void CTimeLineCtrl::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasFormat(kSceneDragFormat)) {
        dropRect = TargetSquare(event->pos());
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        dropRect = QRect();
        event->ignore();
    }
    update();
}

void CTimeLineCtrl::dragLeaveEvent(QDragLeaveEvent* event)
{
    dropRect = QRect();
    dragOver = false;
    update();
    event->accept();
}

void CTimeLineCtrl::dropEvent(QDropEvent* event)
{
    dropRect = QRect();
    dragOver = false;
    if (!event->mimeData()->hasFormat(kSceneDragFormat)) {
        update();
        event->ignore();
        return;
    }
    // The data is not read: the drag always carries the page view's current scene.
    CPage* page = nullptr;
    CScene* scene = nullptr;
    if (dragSource)
        dragSource(page, scene);
    CTimeLine* line = LineAt(event->pos());
    // Worked out again from the drop position, because dropRect has just been cleared. The square
    // exists over a media line too, so the type is tested as well; the block starts at the
    // pointer.
    const QRect target = TargetSquare(event->pos());
    if (scene && line && line->type == sceneLine && target.isValid())
        DropScene(page, scene, line, event->pos().x());
    event->setDropAction(Qt::MoveAction);
    event->accept();
    update();
}

// ---------------------------------------------------------------- markers

bool CTimeLineCtrl::AddMarker()
{
    const QPoint pos = mapFromGlobal(QCursor::pos());
    if (!rect().contains(pos))
        return false;
    ruler->AddMarker(pos);
    // Markers are drawn in the picture of the lines, so a plain update() would not show the new
    // one.
    UpdateBackground();
    emit markerAdded();
    pMainWnd->showModified = true;
    return true;
}

void CTimeLineCtrl::AddMarker(int time)
{
    ruler->AddMarker(time);
    UpdateBackground();
    emit markerAdded();
    pMainWnd->showModified = true;
}

// Blocks tied to the selected marker follow it if the state asks for that. A block that cannot go
// so far stops at its bound and loses the tie: with bounds 2000 to 8000 and the marker at 9000 it
// starts at 8000 and no longer follows.
void CTimeLineCtrl::OnMarkerChanged()
{
    CTimeMarker* marker = ruler->selMarker;
    if (!marker)
        return;
    bool moved = false;
    if (state.moveBlocksWithMarkers) {
        for (CTimeLine* line : state.lines)
            for (CTimeBlock* block : line->blocks) {
                if (block->marker != marker)
                    continue;
                const int lower = TimeLineModel::StartTimeMin(line, block);
                const int upper = TimeLineModel::StartTimeMax(block, state.length);
                int start = marker->time;
                if (start < lower || start > upper) {
                    // The inner max keeps the upper bound from falling below the lower one, which
                    // std::clamp does not allow.
                    start = std::clamp(start, lower, std::max(lower, upper));
                    block->marker = nullptr;
                }
                block->start = start;
                UpdateLineBlocks(line, true);
                moved = true;
            }
    }
    // UpdateLineBlocks has already redrawn the picture when a block moved; otherwise the marker's
    // new place still has to be drawn.
    if (!moved)
        UpdateBackground();
}

// Ties blocks to markers by equal time. If two markers share a time, the later one in the list
// gets the block. Ties that exist already are not cleared.
void CTimeLineCtrl::UpdateMarkers()
{
    for (CTimeMarker* marker : state.markers)
        for (CTimeLine* line : state.lines)
            for (CTimeBlock* block : line->blocks)
                if (block->start == marker->time)
                    block->marker = marker;
}

// ---------------------------------------------------------------- scenes changed elsewhere

void CTimeLineCtrl::RemoveScene(CScene* scene)
{
    if (!scene)
        return;
    bool selected = false;
    bool removed = false;
    for (CTimeLine* line : state.lines) {
        bool lineChanged = false;
        // Goes backwards, so that removing a block does not shift the ones still to be looked at.
        // The selection lets go of a block before it is deleted, and the line is laid out once
        // after its last removal.
        for (int i = line->blocks.size() - 1; i >= 0; i--) {
            CTimeBlock* block = line->blocks[i];
            if (block->scene != scene)
                continue;
            if (selBlocks.contains(block)) {
                ResetSelected(block);
                selected = true;
            }
            line->blocks.removeAt(i);
            delete block;
            lineChanged = true;
        }
        if (lineChanged) {
            UpdateLineBlocks(line, true);
            removed = true;
        }
    }
    // A copy must not outlive its scene: a later paste would read freed memory.
    for (int i = copyBlocks.size() - 1; i >= 0; i--)
        if (copyBlocks[i]->scene == scene) {
            delete copyBlocks.takeAt(i);
            copyLines.removeAt(i);
        }
    if (removed)
        pMainWnd->showModified = true;
    if (selected)
        emit selChanged(false);
}

void CTimeLineCtrl::UpdateSceneName(CScene* scene)
{
    bool any = false;
    for (CTimeLine* line : state.lines)
        if (line->type == sceneLine)
            for (CTimeBlock* block : line->blocks)
                if (block->scene == scene) {
                    block->UpdateTitle();
                    any = true;
                }
    if (any)
        UpdateBackground();
}

void CTimeLineCtrl::UpdateScenePage(CScene* scene, CPage* page)
{
    bool any = false;
    for (CTimeLine* line : state.lines)
        if (line->type == sceneLine)
            for (CTimeBlock* block : line->blocks)
                if (block->scene == scene) {
                    block->page = page;
                    block->UpdateTitle();
                    any = true;
                }
    // The copies are switched too, so that a later paste makes a block that belongs to the new
    // page.
    for (CTimeBlock* copy : copyBlocks)
        if (copy->scene == scene)
            copy->page = page;
    if (any)
        UpdateBackground();
}

void CTimeLineCtrl::UpdateScene(CScene* oldScene, CScene* newScene)
{
    for (CTimeLine* line : state.lines)
        for (int i = line->blocks.size() - 1; i >= 0; i--) {
            CTimeBlock* block = line->blocks[i];
            if (block->scene != oldScene)
                continue;
            block->scene = newScene;
            block->UpdateTitle();
            UpdateLineBlocks(line, true);
        }
    // Without this a later paste would bring a block of the old scene back.
    for (CTimeBlock* copy : copyBlocks)
        if (copy->scene == oldScene)
            copy->scene = newScene;
}

void CTimeLineCtrl::SetEditMode(bool edit)
{
    // The edited scene's length may have changed.
    if (edit || !pShow || !pShow->editScene)
        return;
    for (CTimeLine* line : state.lines)
        for (CTimeBlock* block : line->blocks)
            if (block->scene == pShow->editScene) {
                block->UpdateTitle();
                UpdateLineBlocks(line, true);
            }
}


// ---------------------------------------------------------------- mouse

bool CTimeLineCtrl::InLeftZone(CTimeBlock* block, QPoint const& point) const
{
    // A block that starts before the visible span is cut off at the left, so its rectangle shows
    // no real start to take hold of. The zone is six pixels wide: for a left edge at 100 it runs
    // from 100 to 105.
    return block->start > ruler->GetFirstTime() && point.x() >= block->rect.left()
           && point.x() <= block->rect.left() + kEdgeZone - 1;
}

bool CTimeLineCtrl::InRightZone(CTimeBlock* block, QPoint const& point) const
{
    // The end lies at or beyond the visible span, so the right edge on screen is only the cut. A
    // block with an open end keeps its zone, and dragging it gives the block a length.
    if (block->stop >= 1 && block->stop >= ruler->GetLastTime())
        return false;
    return point.x() >= block->rect.right() - (kEdgeZone - 1) && point.x() <= block->rect.right();
}

// curLine stays as it is: OnPaste clears the selection and then still pastes into that line.
// Redrawing and selChanged are left to the caller.
void CTimeLineCtrl::ClearSelection()
{
    selBlocks.clear();
    selLines.clear();
    grabOffsets.clear();
    curBlock = nullptr;
}

// Keeps the distance from the pointer to the start of a block, so that it does not jump when the
// drag begins. Pressed at x 130 with the start at 100 the offset is 30, and with the pointer at
// 150 the start comes to 120. It is measured from the start time and not from the rectangle, whose
// left edge may be cut off.
void CTimeLineCtrl::SetGrabOffsets(int x)
{
    for (int i = 0; i < selBlocks.size(); i++)
        grabOffsets[i] = x - ruler->GetTimeAbscisse(selBlocks[i]->start);
}

// The first block under the pointer counts, and curLine follows the pointer even over an empty
// place, which gives a paste its target. An empty place clears the selection unless Ctrl is held,
// then opens the menu or begins a band. A press on a block settles the selection first, and after
// that shows the menu or prepares a resize.
void CTimeLineCtrl::mousePressEvent(QMouseEvent* event)
{
    pressed = true;
    const QPoint point = event->pos();
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    const bool right = event->button() == Qt::RightButton;
    CTimeBlock* hit = nullptr;
    CTimeLine* hitLine = nullptr;
    for (CTimeLine* line : state.lines) {
        if (line->rect.contains(point))
            curLine = line;
        for (CTimeBlock* block : line->blocks)
            if (!hit && block->rect.isValid() && block->rect.contains(point)) {
                hit = block;
                hitLine = line;
            }
    }
    if (!hit) {
        if (curBlock && !ctrl) {
            ClearSelection();
            emit selChanged(false);
            UpdateBackground();
        }
        if (right) {
            // The release may go to the menu and not to this widget; with pressed still set, the
            // next mouse move would count as a drag.
            pressed = false;
            ShowDefaultMenu(point);
            return;
        }
        bandRect = QRect();
        bandAnchor = point;
        banding = true;
        return;
    }
    if (!selBlocks.contains(hit)) {
        if (!ctrl && curBlock)
            ClearSelection();
        selBlocks.append(hit);
        selLines.append(hitLine);
        grabOffsets.append(0);
        curBlock = hit;
        curLine = hitLine;
        SetGrabOffsets(point.x());
        UpdateBackground();
    } else if (ctrl) {
        ResetSelected(hit);
        UpdateBackground();
    } else {
        // A plain press on a block already selected keeps the whole selection, so that the group
        // can be dragged.
        SetGrabOffsets(point.x());
    }
    lastSelectedArea = 1;
    emit selChanged(curBlock != nullptr);
    if (right) {
        pressed = false;
        // Asks hitLine and not curLine, which is null when a Ctrl press has just taken the last
        // block out of the selection.
        ShowBlockMenu(point, hitLine->type != sceneLine);
        return;
    }
    // A block Ctrl-pressed out of the selection is not the one a drag resizes.
    if (hit != curBlock)
        return;
    // The start is tested first, so it wins where the two zones of a narrow block overlap.
    if (InLeftZone(hit, point))
        resizingStart = true;
    else if (InRightZone(hit, point))
        resizingEnd = true;
}

void CTimeLineCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint point = event->pos();
    if (!pressed) {
        bool edge = false;
        for (CTimeLine* line : state.lines)
            for (CTimeBlock* block : line->blocks)
                if (block->rect.isValid() && block->rect.contains(point)
                    && (InLeftZone(block, point) || InRightZone(block, point)))
                    edge = true;
        // The cursor is set only when the answer changes, not on each mouse move.
        if (edge != resizeCursor) {
            resizeCursor = edge;
            setCursor(edge ? Qt::SizeHorCursor : Qt::ArrowCursor);
        }
        return;
    }
    if (banding) {
        const QPoint d = point - bandAnchor;
        // The smaller coordinates form the corner, so the band can be drawn in any direction: from
        // (50, 40) to (20, 60) it lies at (20, 40), 30 wide and 20 high.
        bandRect = QRect(std::min(point.x(), bandAnchor.x()), std::min(point.y(), bandAnchor.y()), std::abs(d.x()),
                         std::abs(d.y()));
        update();
        return;
    }
    if (!curBlock || !curLine)
        return;
    int x = point.x();
    if (resizingStart) {
        const int t = ruler->GetTimeValue(x);
        const int lower = TimeLineModel::StartTimeMin(curLine, curBlock);
        const int upper = TimeLineModel::StartTimeMax(curBlock, state.length);
        const int start = std::min(upper, std::max(t, lower));
        // A block with a length of its own keeps its end. Moving the start from 3000 to 2500 makes
        // a length of 2000 into 2500, so the stop stays at 5000. It has to come before the start
        // is replaced, whose old value it uses. A length below 1 is left alone.
        if (curBlock->len >= 1)
            curBlock->len += curBlock->start - start;
        curBlock->start = start;
    } else if (resizingEnd) {
        const int t = ruler->GetTimeValue(x);
        const int lower = curBlock->start + TimeLineModel::kMinBlockLen;
        const int upper = TimeLineModel::StopTimeMax(curLine, curBlock, state.length);
        // The end is stored as a length, from which UpdateLineBlocks derives the stop. If the
        // bounds cross, the upper one wins.
        curBlock->len = std::min(upper, std::max(t, lower)) - curBlock->start;
    } else if (selBlocks.size() > 1) {
        MoveSelected(x);
    } else {
        MoveCurrent(x, point);
    }
    // A group was laid out by MoveSelected already. After a change of line curLine is the new one;
    // MoveCurrent has seen to the old one.
    if (resizingStart || resizingEnd || selBlocks.size() <= 1)
        UpdateLineBlocks(curLine, true);
    emit timeBlockChanged();
    pMainWnd->showModified = true;
}

// Several blocks keep their lines and never snap.
void CTimeLineCtrl::MoveSelected(int x)
{
    // Each block keeps its own offset, so the distances between them hold until one is stopped at
    // time 0. The tie to a marker ends, or the marker would pull the block back when it is moved.
    for (int i = 0; i < selBlocks.size(); i++) {
        int bx = x - grabOffsets[i];
        selBlocks[i]->start = std::max(0, ruler->GetTimeValue(bx));
        selBlocks[i]->marker = nullptr;
    }
    // A line is listed once for each of its selected blocks, so only the stops are updated here
    // and the layout and the redraw follow once for all lines.
    for (CTimeLine* line : selLines)
        UpdateLineBlocks(line, false);
    UpdateBlocks(nullptr);
}

// One block snaps to a visible marker close by, and a scene block follows
// the pointer onto another scene line.
void CTimeLineCtrl::MoveCurrent(int x, QPoint const& point)
{
    // From here on x is where the block would start and not where the pointer is.
    x -= grabOffsets.value(selBlocks.indexOf(curBlock));
    CTimeMarker* snap = nullptr;
    // Hidden markers have a negative x. The first one in the list that is close enough is taken,
    // not the nearest: a distance of 10 snaps, 11 does not. The block then gets the marker's exact
    // time and not the time of a pixel.
    for (CTimeMarker* marker : state.markers)
        if (marker->x >= 0 && std::abs(x - marker->x) < kSnapDistance) {
            snap = marker;
            break;
        }
    curBlock->start = snap ? snap->time : std::max(0, ruler->GetTimeValue(x));
    curBlock->marker = snap;
    // Media blocks stay on their line, and so does a scene block while the pointer is within the
    // line, over no line or over a media line.
    if (curLine->rect.contains(point) || curLine->type != sceneLine)
        return;
    CTimeLine* target = LineAt(point);
    if (!target || target == curLine || target->type != sceneLine)
        return;
    curLine->blocks.removeOne(curBlock);
    target->blocks.append(curBlock);
    UpdateLineBlocks(curLine, true);
    // The selection must name the new line, because RemoveSelected takes a block out of the line
    // listed for it before deleting it. A stale entry would leave a deleted block in the new line.
    const int i = selBlocks.indexOf(curBlock);
    if (i >= 0)
        selLines[i] = target;
    curLine = target;
}

void CTimeLineCtrl::mouseReleaseEvent(QMouseEvent* event)
{
    pressed = false;
    resizingStart = resizingEnd = false;
    // Moves and resizes were applied while the mouse moved, so the release has work to do only for
    // a band.
    if (!banding)
        return;
    banding = false;
    const bool ctrl = event->modifiers() & Qt::ControlModifier;
    // A press without a move leaves the band null, which selects nothing.
    if (bandRect.isValid()) {
        for (CTimeLine* line : state.lines)
            for (CTimeBlock* block : line->blocks) {
                if (!block->rect.isValid() || !block->rect.intersects(bandRect))
                    continue;
                if (!selBlocks.contains(block)) {
                    selBlocks.append(block);
                    selLines.append(line);
                    // Only keeps the lists equally long; the next press on a block fills in the
                    // real offsets.
                    grabOffsets.append(0);
                    curBlock = block;
                } else if (ctrl) {
                    // With Ctrl the band takes selected blocks out. The continue keeps the curLine
                    // that ResetSelected has just chosen.
                    ResetSelected(block);
                    continue;
                }
                curLine = line;
            }
    }
    bandRect = QRect();
    UpdateBackground();
    lastSelectedArea = 1;
    emit selChanged(curBlock != nullptr);
}

// ---------------------------------------------------------------- menus

namespace {
void RunMenu(QMenu& menu, QPoint const& global)
{
    if (CTimeLineCtrl::execMenu)
        CTimeLineCtrl::execMenu(menu, global);
    else
        menu.exec(global);
}
}

void CTimeLineCtrl::ShowBlockMenu(QPoint const& pos, bool media)
{
    QMenu menu(this);
    menu.setStyleSheet(kMenuStyle);
    menu.addAction(CVXTranslate::GetVXWord(359), this, SLOT(OnTimeStart()));
    menu.addAction(CVXTranslate::GetVXWord(360), this, SLOT(OnTimeStop()));
    menu.addAction(CVXTranslate::GetVXWord(42), this, SLOT(OnRemoveSelected()));
    menu.addAction(CVXTranslate::GetVXWord(53), this, SLOT(OnCopy()));
    auto* mediaBlock = dynamic_cast<CMediaTimeBlock*>(curBlock);
    // The media commands need exactly one selected media block. The cast gives null for a scene
    // block, and also when a Ctrl press has left no current block.
    if (media && selBlocks.size() == 1 && mediaBlock) {
        menu.addSeparator();
        menu.addAction(CVXTranslate::GetVXWord(361), this, SLOT(OnMediaDefaultSize()));
        QAction* loop = menu.addAction(CVXTranslate::GetVXWord(1), this, SLOT(OnMediaLoop()));
        loop->setCheckable(true);
        loop->setChecked(mediaBlock->loop);
        QAction* stereo = menu.addAction("Stereo", this, SLOT(OnMediaStereo()));
        stereo->setCheckable(true);
        stereo->setChecked(mediaBlock->stereo);
        QAction* filter = menu.addAction(CVXTranslate::GetVXWord(362), this, SLOT(OnMediaFilter()));
        filter->setCheckable(true);
        filter->setChecked(mediaBlock->filter);
        menu.addAction(CVXTranslate::GetVXWord(85), this, SLOT(OnUpdateMedia()));
    }
    if (!media)
        menu.addAction(CVXTranslate::GetVXWord(31), this, SLOT(OnColorSelected()));
    RunMenu(menu, mapToGlobal(pos));
}

void CTimeLineCtrl::ShowDefaultMenu(QPoint const& pos)
{
    QMenu menu(this);
    menu.setStyleSheet(kMenuStyle);
    menu.addAction(CVXTranslate::GetVXWord(354), this, SLOT(OnAddMarker()));
    if (!copyBlocks.isEmpty())
        menu.addAction(CVXTranslate::GetVXWord(54), this, SLOT(OnPaste()));
    RunMenu(menu, mapToGlobal(pos));
}

// ---------------------------------------------------------------- block commands

void CTimeLineCtrl::OnTimeStart()
{
    if (!curBlock)
        return;
    LockOnTopWnds();
    CTimeDlg dlg(curBlock->start, GetBlockStartTimeMin(), GetBlockStartTimeMax(), this);
    const bool ok = dlg.Run() == QDialog::Accepted;
    // Done before the answer is looked at, so that Cancel restores the windows as well.
    RestoreOnTopWnds();
    if (!ok)
        return;
    const int time = dlg.timeEdit->time();
    for (CTimeBlock* block : selBlocks)
        block->start = time;
    for (CTimeLine* line : selLines)
        UpdateLineBlocks(line, true);
    pMainWnd->showModified = true;
}

void CTimeLineCtrl::OnTimeStop()
{
    if (!curBlock)
        return;
    LockOnTopWnds();
    // A block with an open end has no stop to show, so the field begins with the length of the
    // whole time line.
    CTimeDlg dlg(curBlock->stop > 0 ? curBlock->stop : state.length, curBlock->start + TimeLineModel::kMinBlockLen,
                 GetBlockStopTimeMax(), this);
    const bool ok = dlg.Run() == QDialog::Accepted;
    RestoreOnTopWnds();
    if (!ok)
        return;
    const int time = dlg.timeEdit->time();
    // The chosen end becomes a length measured from the start of each block: with 9000, a block at
    // 2000 gets 7000 and one at 6000 gets 3000.
    for (CTimeBlock* block : selBlocks)
        block->len = time - block->start;
    for (CTimeLine* line : selLines)
        UpdateLineBlocks(line, true);
    pMainWnd->showModified = true;
}

void CTimeLineCtrl::ColorSelected()
{
    if (!curBlock)
        return;
    LockOnTopWnds();
    CColorDlg dlg(curBlock->color, this);
    const bool ok = dlg.Run() == QDialog::Accepted;
    RestoreOnTopWnds();
    if (!ok)
        return;
    for (CTimeBlock* block : selBlocks)
        block->color = dlg.color;
    // Selected scene blocks are drawn with the selection picture in place of their colour, so the
    // new colour shows only once the selection is gone.
    ClearSelection();
    UpdateBackground();
    emit selChanged(false);
    pMainWnd->showModified = true;
}

// The target index counts after the line has been taken out: moving A in A, B, C to 2 gives B, C,
// A. A target outside the list puts the line at the end.
void CTimeLineCtrl::DropLine(int from, int to)
{
    if (from < 0 || from >= state.lines.size())
        return;
    CTimeLine* line = state.lines.takeAt(from);
    if (to < 0 || to > state.lines.size())
        state.lines.append(line);
    else
        state.lines.insert(to, line);
    UpdateLines();
    pMainWnd->showModified = true;
}

int CTimeLineCtrl::GetLastBlockEndPos(CTimeLine* line) const
{
    const int latest = state.LastBlockEnd(line);
    return latest < 0 ? -1 : ruler->GetTimeAbscisse(latest);
}

// ---------------------------------------------------------------- copy and paste

CTimeBlock* CTimeLineCtrl::CopyOf(CTimeLine* line, CTimeBlock* block) const
{
    // On a media line the copy is made as a media block, since a plain CTimeBlock would lose what
    // the derived type adds, such as loop, stereo and filter.
    if (line->type != sceneLine)
        if (auto* media = dynamic_cast<CMediaTimeBlock*>(block))
            return new CMediaTimeBlock(media);
    return new CTimeBlock(block);
}

void CTimeLineCtrl::ReleaseCopy()
{
    qDeleteAll(copyBlocks);
    copyBlocks.clear();
    copyLines.clear();
}

// Keeps copies of the blocks themselves, so a later edit or removal of the originals does not
// change what is pasted. copyLines holds the line of the copy at the same index.
void CTimeLineCtrl::OnCopy()
{
    if (!curBlock)
        return;
    ReleaseCopy();
    for (int i = 0; i < selBlocks.size(); i++) {
        copyBlocks.append(CopyOf(selLines[i], selBlocks[i]));
        copyLines.append(selLines[i]);
    }
}

// One copy goes to the current line at the pointer. Several go back to their own lines and keep
// their distances, with the earliest at the pointer: copies from 3000 and 5000 pasted at 10000
// start at 10000 and 12000. The pasted blocks become the selection.
void CTimeLineCtrl::OnPaste()
{
    if (copyBlocks.isEmpty() || !curLine)
        return;
    ClearSelection();
    int x = mapFromGlobal(QCursor::pos()).x();
    const int t = ruler->GetTimeValue(x);
    if (copyBlocks.size() == 1) {
        PasteBlock(t, 0, curLine);
    } else {
        int earliest = state.length;
        for (CTimeBlock* copy : copyBlocks)
            earliest = std::min(earliest, copy->start);
        for (int i = 0; i < copyBlocks.size(); i++)
            PasteBlock(copyBlocks[i]->start + t - earliest, i, copyLines[i]);
    }
    // One media check for the whole paste.
    for (CTimeLine* line : selLines)
        if (line->type != sceneLine) {
            CheckMedia();
            break;
        }
    emit selChanged(true);
    pMainWnd->showModified = true;
}

// Skips a copy whose line has left the state or is of another type, so a media block cannot land
// on a scene line.
void CTimeLineCtrl::PasteBlock(int time, int index, CTimeLine* line)
{
    if (!line || index < 0 || index >= copyBlocks.size() || !state.lines.contains(line)
        || line->type != copyLines[index]->type)
        return;
    // A copy of the copy, because the block now belongs to the line and the same copies can be
    // pasted again.
    CTimeBlock* block = CopyOf(line, copyBlocks[index]);
    block->start = std::max(0, time);
    // A block with a length of its own is cut where the next block starts: pasted at 4000 with a
    // length of 3000 before a block at 6000, it stops at 6000 and its length becomes 2000. Without
    // a later block the limit is the end of the time line. For other blocks UpdateLineBlocks finds
    // the stop.
    if (block->len >= 1) {
        int next = state.length;
        for (CTimeBlock* other : line->blocks)
            if (other->start > block->start)
                next = std::min(next, other->start);
        block->stop = std::min(block->start + block->len, next);
        block->len = block->stop - block->start;
    }
    line->blocks.append(block);
    selBlocks.append(block);
    selLines.append(line);
    grabOffsets.append(0);
    curBlock = block;
    curLine = line;
    UpdateLineBlocks(line, true);
}

// ---------------------------------------------------------------- drawing

namespace {
struct Pictures {
    QPixmap blocks[7];
    QPixmap selected, loop, film, band;
    Pictures()
    {
        for (int i = 0; i < 7; i++)
            blocks[i] = QPixmap(QString(":/Tavrex/Images/TimeLine/Block%1.png").arg(i + 1));
        selected = QPixmap(":/Tavrex/Images/TimeLine/BlockSel.png");
        loop = QPixmap(":/Tavrex/Images/TimeLine/Loop.png");
        film = QPixmap(":/Tavrex/Images/TimeLine/video.png");
        band = QPixmap(":/Tavrex/Images/Fixtures/2D/Select.png");
    }
};

// The pictures are loaded at the first call and then kept. They cannot be plain globals, because a
// QPixmap needs the application object to exist.
Pictures const& Pics()
{
    static const Pictures pictures;
    return pictures;
}

const QColor kSceneLineColors[2] = {QColor(180, 180, 180), QColor(200, 200, 240)};
const QColor kBlockPen(80, 80, 80);
const QColor kTitlePen(50, 50, 255);
const QColor kSelectedMedia(255, 202, 62);
const QColor kWavePen(50, 50, 50);
const QColor kRepeatPen(50, 50, 255);
const int kMinTitleWidth = 19;
}

// Has to be called after a change to what DrawPicture reads: rectangles, titles, colours, the
// selection or the markers. A plain update() repaints the widget but does not ask for a new
// picture.
void CTimeLineCtrl::UpdateBackground()
{
    // The lines may reach far below the scroll area's viewport.
    background.Update(this, [this](QPainter& p, QRect const&) { DrawPicture(p); });
    update();
}

// The order decides what covers what: lines and blocks first, then the markers across the full
// height, then a blue line at the start of the current block.
void CTimeLineCtrl::DrawPicture(QPainter& painter)
{
    const int h = height();
    painter.fillRect(QRect(0, 0, width(), h), QColor(220, 220, 220));
    int scenes = 0;
    for (CTimeLine* line : state.lines) {
        const bool media = line->type == musicLine || line->type == videoLine;
        if (media) {
            const bool video = line->type == videoLine;
            painter.fillRect(line->rect, video ? QColor(190, 128, 255) : QColor(255, 224, 126));
            const QColor plain = video ? QColor(170, 108, 235) : QColor(235, 204, 106);
            for (CTimeBlock* block : line->blocks)
                if (block->rect.isValid())
                    DrawMediaBlock(painter, line, block,
                                   selBlocks.contains(block) ? kSelectedMedia : plain);
        } else {
            painter.setPen(kBlockPen);
            // Only scene lines are counted, so the two shades go on alternating even when a media
            // line lies between them.
            painter.fillRect(line->rect, kSceneLineColors[scenes++ % 2]);
            for (CTimeBlock* block : line->blocks)
                if (block->rect.isValid())
                    DrawBlock(&painter, block);
        }
        painter.setPen(QColor(50, 50, 50));
        painter.setBrush(Qt::NoBrush);
        // A one pixel pen draws an outline one wider and higher than the rectangle given. Taking
        // one off keeps the frame inside: 100 pixels from 0 are passed as 99 and drawn from 0 to
        // 99. The block outlines below do the same.
        painter.drawRect(line->rect.adjusted(0, 0, -1, -1));
    }
    const QPen markerPen(QColor(100, 100, 100), 1, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin);
    QPen selPen = markerPen;
    selPen.setColor(QColor(0, 255, 0));
    for (CTimeMarker* marker : state.markers)
        if (marker->x >= 0) {
            painter.setPen(marker == ruler->selMarker ? selPen : markerPen);
            painter.drawLine(marker->x, 0, marker->x, h - 1);
        }
    if (curBlock && curBlock->rect.isValid()) {
        painter.setPen(QPen(Qt::blue, 1, Qt::DashLine));
        painter.drawLine(curBlock->rect.left(), 0, curBlock->rect.left(), h - 1);
    }
}

void CTimeLineCtrl::DrawMediaBlock(QPainter& painter, CTimeLine* line, CTimeBlock* block, QColor const& color)
{
    auto* media = dynamic_cast<CMediaTimeBlock*>(block);
    auto* mediaLine = dynamic_cast<CMediaTimeLine*>(line);
    const bool wave = mediaLine && mediaLine->wave && media;
    const bool loops = media && media->loop;
    const bool video = line->type == videoLine;
    const QRect& r = block->rect;
    QRect title = r;
    // A looping block needs room for its icon, so its title begins further in.
    title.setLeft(r.left() + (loops ? 20 : 4));
    title.setRight(r.right() - 4);
    if (wave) {
        if (!media->stereo) {
            DrawWaveFormBlock(&painter, r, mediaLine, media, 0, color);
        } else {
            // Left sound takes the upper half and right sound the lower: a block from y 10 to 49
            // gives 10 to 29 and, moved down by 20, 30 to 49.
            const QRect upper(QPoint(r.left(), r.top()), QPoint(r.right(), (r.top() + r.bottom()) / 2));
            DrawWaveFormBlock(&painter, upper, mediaLine, media, 0, color);
            DrawWaveFormBlock(&painter, upper.translated(0, upper.height()), mediaLine, media, 1, color);
        }
        // Over a wave the title keeps to the upper half: with 10 to 49 the bottom becomes 29.
        title.setBottom(r.bottom() - (r.bottom() + 1 - r.top()) / 2);
    } else if (video) {
        DrawVideoBlock(&painter, r, color);
    } else {
        DrawMusicBlock(&painter, r, color);
    }
    if (r.right() - 3 - title.left() > kMinTitleWidth) {
        painter.setPen(kTitlePen);
        painter.drawText(title, Qt::AlignCenter, block->title);
    }
    if (loops && r.width() >= 16)
        painter.drawPixmap(r.left(), r.top() + (video && !wave ? 12 : 0), Pics().loop);
}

void CTimeLineCtrl::DrawWaveFormBlock(QPainter* painter, QRect const& r, CMediaTimeLine*, CMediaTimeBlock* block,
                                      int channel, QColor const& color)
{
    painter->fillRect(r, color);
    QVector<qint64> const& wave = channel == 0 ? block->shownL : block->shownR;
    const qint64 max = block->filter ? (channel == 0 ? block->filterScaleL : block->filterScaleR)
                                     : (channel == 0 ? block->waveScaleL : block->waveScaleR);
    // Without samples, a scale or a media length there is nothing to draw, and the division by max
    // below must not meet a zero. The block still gets its fill and its frame.
    if (!wave.isEmpty() && max >= 1 && block->mediaLen >= 1) {
        const QVector<TimeLineModel::WaveBar> bars =
            TimeLineModel::WaveBars(wave.size(), block->mediaLen, block, block->loop, ruler->GetFirstTime(),
                                    ruler->GetLastTime(), width(), r.right() - r.left());
        const int height = r.bottom() + 1 - r.top();
        for (int i = 0; i < bars.size(); i++) {
            const int x = r.left() + i;
            // Marks with a line where the sound begins again in a looping block.
            if (bars[i].restart) {
                painter->setPen(kRepeatPen);
                painter->drawLine(x, r.top() + 1, x, r.bottom());
            }
            // Scales the sample to the height of the rectangle: 500 with a maximum of 1000 in 40
            // pixels gives a bar of 20. Less than a whole pixel is not drawn.
            const int h = int(double(wave[bars[i].index]) / double(max) * height);
            if (h < 1)
                continue;
            painter->setPen(kWavePen);
            painter->drawLine(x, r.bottom() + 1 - h, x, r.bottom());
        }
    }
    painter->setPen(kBlockPen);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(r.adjusted(0, 0, -1, -1));
}

void CTimeLineCtrl::DrawBlock(QPainter* painter, CTimeBlock* block)
{
    const QRect& r = block->rect;
    // A colour read from a file may lie outside the seven pictures.
    const int color = block->color >= 0 && block->color < 7 ? block->color : 0;
    painter->drawPixmap(r, selBlocks.contains(block) ? Pics().selected : Pics().blocks[color]);
    painter->setPen(kBlockPen);
    painter->setBrush(Qt::NoBrush);
    const QRect title(QPoint(r.left() + 4, r.top()), QPoint(r.right() - 4, r.bottom()));
    // The title is left out when the block is too narrow for it.
    if (r.right() - 3 - title.left() > kMinTitleWidth)
        painter->drawText(title, Qt::AlignLeft | Qt::AlignVCenter, block->title);
    painter->drawRect(r.adjusted(0, 0, -1, -1));
}

void CTimeLineCtrl::DrawMusicBlock(QPainter* painter, QRect const& rect, QColor const& color)
{
    painter->setPen(kBlockPen);
    painter->fillRect(rect, color);
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
}

void CTimeLineCtrl::DrawVideoBlock(QPainter* painter, QRect const& rect, QColor const& color)
{
    painter->setPen(kBlockPen);
    painter->fillRect(rect, color);
    QPixmap const& film = Pics().film;
    const int tile = 40;
    for (int x = rect.left(); x <= rect.right(); x += tile) {
        // The last tile is cut to what is left, so the film does not run past the block: a width
        // of 100 takes tiles of 40, 40 and 20.
        const int w = std::min(tile, rect.right() + 1 - x);
        painter->drawPixmap(x, rect.top(), film, 0, 0, w, film.height());
        painter->drawPixmap(x, rect.bottom() - 11, film, 0, 0, w, film.height());
    }
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
}

// Draws what changes during a drag or playback: the drop square, the cursor line and the selection
// band. Kept out of DrawPicture, they move with a plain update() and the lines and waves need not
// be drawn again.
void CTimeLineCtrl::DrawOverlay(QPainter& painter)
{
    const int h = painter.device()->height();
    if (dragOver && dropRect.isValid())
        painter.fillRect(dropRect, QColor(240, 240, 240));
    painter.setPen(QPen(Qt::red, 1));
    painter.drawLine(ruler->CX, 0, ruler->CX, h - 1);
    if (banding && bandRect.isValid()) {
        painter.drawPixmap(bandRect, Pics().band);
        painter.setPen(QColor(229, 121, 72));
        painter.setBrush(Qt::NoBrush);
        painter.drawRect(bandRect.adjusted(0, 0, -1, -1));
    }
}

void CTimeLineCtrl::paintEvent(QPaintEvent* e)
{
    QPainter painter(this);
    // Comes first, since the overlay has to lie on top of the lines.
    background.Paint(painter, this, e->rect(), [this](QPainter& p, QRect const&) { DrawPicture(p); });
    DrawOverlay(painter);
}
