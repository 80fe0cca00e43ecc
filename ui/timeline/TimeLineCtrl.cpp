#include "TimeLineCtrl.h"
#include "TimeLineModel.h"
#include "TimeScaleCtrl.h"
#include "base/widgets/VXMessageBox.h"
#include "show/MainHooks.h"
#include "show/Scene.h"
#include "show/Show.h"
#include "show/TimeLine.h"
#include "base/VXTranslate.h"
#include <QCursor>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <algorithm>

namespace {
const char kSceneDragFormat[] = "image/vx-sceneline";
const QColor kBlockColors[7] = {QColor(230, 120, 80), QColor(110, 170, 230), QColor(130, 200, 110),
                                QColor(230, 200, 90), QColor(190, 130, 220), QColor(100, 200, 190),
                                QColor(220, 130, 160)};
}

std::function<void(CPage*&, CScene*&)> CTimeLineCtrl::dragSource;

CTimeLineCtrl::CTimeLineCtrl(CTimeLineState& timeLineState, QWidget* parent, CTimeScaleCtrl* timeScale)
    : QWidget(parent), state(timeLineState), ruler(timeScale)
{
    setAcceptDrops(true);
    setAttribute(Qt::WA_MouseTracking);
    Init();
}

void CTimeLineCtrl::Init()
{
    state.lines.append(new CTimeLine(tr("Line %1").arg(1), sceneLine));
}

void CTimeLineCtrl::UpdateShow()
{
    if (state.lines.isEmpty())
        Init();
    UpdateLines();
    UpdateMarkers();
}

void CTimeLineCtrl::Release()
{
    selBlocks.clear();
    selLines.clear();
    grabOffsets.clear();
    curBlock = nullptr;
    curLine = nullptr;
    state.musicLine = state.videoLine = nullptr;
    qDeleteAll(state.lines);
    state.lines.clear();
}

// ---------------------------------------------------------------- playback

void CTimeLineCtrl::StartPlaying(int)
{
    for (CTimeLine* line : state.lines)
        if (line->type == sceneLine)
            for (CTimeBlock* block : line->blocks)
                block->playing = false;
    mediaPaused = false;
    // No editing while the time line plays.
    setEnabled(false);
}

void CTimeLineCtrl::Restart(bool)
{
    // Only media are positioned again; scene blocks keep their flags.
}

void CTimeLineCtrl::SetMediaPause(bool pause)
{
    mediaPaused = pause;
}

void CTimeLineCtrl::StopPlaying()
{
    setEnabled(true);
}

void CTimeLineCtrl::OnPlayTime(int t, bool scrub)
{
    TimeLineModel::PlayScenes(state, t);
    OnMusicPlayTime(t, scrub);
    OnVideoPlayTime(t, scrub);
    update();
}

bool CTimeLineCtrl::SceneRestart(CTimeBlock* block, int t) const
{
    return TimeLineModel::SceneRestart(state, block, t);
}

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
    TimeLineModel::UpdateStops(line);
    if (relayout)
        UpdateBlocks(line);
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

void CTimeLineCtrl::UpdateBlocks(CTimeLine* only)
{
    const int first = ruler->GetFirstTime();
    const int last = ruler->GetLastTime();
    for (CTimeLine* line : state.lines) {
        if (only && line != only)
            continue;
        for (CTimeBlock* block : line->blocks) {
            if (block->start >= last || (block->stop > 0 && block->stop <= first)) {
                block->rect = QRect();
                continue;
            }
            const int left = std::max(ruler->GetTimeAbscisse(block->start), line->rect.left());
            const int stopX = block->stop > 0 ? ruler->GetTimeAbscisse(block->stop) : line->rect.right() - 1;
            const int right = std::min(stopX, line->rect.right() - 1) - 1;
            block->rect = QRect(QPoint(left, line->rect.top() + 1), QPoint(right, line->rect.bottom() - 1));
        }
    }
    update();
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
    for (int i = selBlocks.size() - 1; i >= 0; i--) {
        CTimeLine* line = selLines[i];
        line->blocks.removeOne(selBlocks[i]);
        delete selBlocks[i];
        UpdateLineBlocks(line, true);
    }
    selBlocks.clear();
    selLines.clear();
    grabOffsets.clear();
    curBlock = nullptr;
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
    if (line == state.musicLine)
        state.musicLine = nullptr;
    if (line == state.videoLine)
        state.videoLine = nullptr;
    for (CTimeBlock* block : line->blocks)
        ResetSelected(block);
    state.lines.removeAt(index);
    delete line;
    UpdateLines();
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
    auto* block = new CTimeBlock(page, scene);
    block->start = ruler->GetTimeValue(x);
    block->color = SceneBlockCount() % 7;
    line->blocks.append(block);
    UpdateLineBlocks(line, true);
    pMainWnd->showModified = true;
}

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
    update();
    emit markerAdded();
    pMainWnd->showModified = true;
    return true;
}

void CTimeLineCtrl::AddMarker(int time)
{
    ruler->AddMarker(time);
    update();
    emit markerAdded();
    pMainWnd->showModified = true;
}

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
                    start = std::clamp(start, lower, std::max(lower, upper));
                    block->marker = nullptr;
                }
                block->start = start;
                UpdateLineBlocks(line, true);
                moved = true;
            }
    }
    if (!moved)
        update();
}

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
        update();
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
    if (any)
        update();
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

// ---------------------------------------------------------------- drawing

void CTimeLineCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(200, 200, 196));
    for (CTimeLine* line : state.lines) {
        painter.setPen(QColor(150, 150, 146));
        painter.drawLine(line->rect.bottomLeft(), line->rect.bottomRight());
        for (CTimeBlock* block : line->blocks) {
            if (block->rect.isNull())
                continue;
            const QColor color = block->color >= 0 && block->color < 7 ? kBlockColors[block->color] : QColor(170, 170, 170);
            painter.fillRect(block->rect, selBlocks.contains(block) ? color.lighter(125) : color);
            painter.setPen(QColor(50, 50, 50));
            painter.drawRect(block->rect.adjusted(0, 0, -1, -1));
            painter.drawText(block->rect.adjusted(4, 0, -2, 0), Qt::AlignVCenter | Qt::AlignLeft, block->title);
        }
    }
    if (dropRect.isValid())
        painter.fillRect(dropRect, QColor(255, 255, 255, 90));
    if (ruler->selMarker && ruler->selMarker->x >= 0) {
        painter.setPen(QPen(QColor(50, 50, 50), 1, Qt::DashLine));
        painter.drawLine(ruler->selMarker->x, 0, ruler->selMarker->x, height());
    }
    painter.setPen(QColor(200, 40, 40));
    painter.drawLine(ruler->CX, 0, ruler->CX, height());
}
