/*
 * Lays out, paints and operates the column of line headers beside the block area. UpdateRects
 * turns the line list in ctrl->state into rectangles, and painting, clicks and drop targets all
 * work from these, so it has to run again whenever the list changes. Switches and buttons only
 * emit signals, while a rename writes the name into the line itself. A line drag starts from the
 * index a press leaves in pressedLine, runs inside StartDragging and ends in dropEvent, which
 * passes source and target to ctrl->DropLine.
 */
#include "TimeLineHeader.h"
#include "TimeLineCtrl.h"
#include "base/VXTranslate.h"
#include "show/MainHooks.h"
#include "show/TimeLine.h"
#include <QApplication>
#include <QDrag>
#include <QDragEnterEvent>
#include <QInputDialog>
#include <QMimeData>
#include <QMouseEvent>
#include <QPainter>

namespace {
const char kLineDragFormat[] = "image/vx-timeline";
const QColor kPen(50, 50, 50);
const QColor kMusic(255, 224, 126);
const QColor kVideo(190, 128, 255);
const QColor kScene[2] = {QColor(180, 180, 180), QColor(200, 200, 240)};

int LineHeight(CTimeLine const* line)
{
    return line->type == sceneLine ? CTimeLineCtrl::kSceneLineHeight : CTimeLineCtrl::kMediaLineHeight;
}

// Each picture is loaded on first use and kept under its name, a failed load included, which then
// stays a null pixmap. Later inserts do not move map entries, so the returned reference stays
// valid.
QPixmap const& Picture(QString const& name)
{
    static QMap<QString, QPixmap> cache;
    auto it = cache.find(name);
    if (it == cache.end())
        it = cache.insert(name, QPixmap(name));
    return *it;
}

// The parts form the resource name: "Sound" with on true gives SoundOn.png, with false
// SoundOff.png.
QPixmap const& Switch(char const* kind, bool on)
{
    return Picture(QString(":/Tavrex/Images/TimeLine/%1%2.png").arg(kind, on ? "On" : "Off"));
}
}

std::function<bool(QWidget*, QString const&, QString const&, QString&)> CTimeLineHeader::getText;
std::function<Qt::DropAction(CTimeLineHeader&, QMimeData*, QPixmap const&)> CTimeLineHeader::execDrag;

CTimeLineHeader::CTimeLineHeader(CTimeLineCtrl* blockArea, QWidget* parent) : QWidget(parent), ctrl(blockArea)
{
    setFixedWidth(200);
    setAcceptDrops(true);
}

// Stacks the lines from the top without gaps. A scene line above the music line takes rows 0 to 31
// and the music line rows 32 to 78; its sound switch then covers rows 48 to 63 and its wave switch
// 63 to 78. The minimum height becomes 80.
void CTimeLineHeader::UpdateRects()
{
    // A QRect made from two points includes both, so 199 is the last column of the 200 pixel
    // width.
    const int w = 199;
    // An empty rectangle contains no point, so the switches of a line that is gone cannot be hit.
    musicSoundBtn = musicWaveBtn = videoVisibleBtn = videoSoundBtn = videoWaveBtn = QRect();
    lineRects.clear();
    removeBtns.clear();
    addBtns.clear();
    int y = 0;
    for (CTimeLine* line : ctrl->state.lines) {
        const int h = LineHeight(line);
        // The three lists grow together: one index finds a line, its header and both its buttons.
        lineRects.append(QRect(QPoint(0, y), QPoint(w, y + h - 1)));
        removeBtns.append(QRect(QPoint(w - 15, y + 1), QPoint(w, y + 16)));
        addBtns.append(QRect(QPoint(w - 15, y + h - 16), QPoint(w, y + h - 1)));
        if (line->type == musicLine) {
            musicSoundBtn = QRect(QPoint(0, y + 16), QPoint(15, y + 31));
            musicWaveBtn = QRect(QPoint(0, y + 31), QPoint(15, y + 46));
        } else if (line->type == videoLine) {
            videoVisibleBtn = QRect(QPoint(0, y + 1), QPoint(15, y + 16));
            videoSoundBtn = QRect(QPoint(0, y + 16), QPoint(15, y + 31));
            videoWaveBtn = QRect(QPoint(0, y + 31), QPoint(15, y + 46));
        }
        y += h;
    }
    setMinimumHeight(y + 1);
    update();
}

void CTimeLineHeader::resizeEvent(QResizeEvent*)
{
    UpdateRects();
}

void CTimeLineHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), QColor(220, 220, 220));
    painter.setPen(kPen);
    auto const& lines = ctrl->state.lines;
    int scenes = 0;
    // Both sizes are checked because the line list can change before UpdateRects has run again.
    for (int i = 0; i < lines.size() && i < lineRects.size(); i++) {
        CTimeLine* line = lines[i];
        const QRect& r = lineRects[i];
        // Only scene lines advance the count, so a media line between two scene lines does not
        // disturb their alternating colours.
        QColor fill = line->type == musicLine ? kMusic : line->type == videoLine ? kVideo : kScene[scenes % 2];
        if (line->type == sceneLine)
            scenes++;
        if (i == dropTarget)
            fill = QColor(240, 240, 240);
        painter.fillRect(r, fill);
        // A one pixel pen draws the right and bottom edges one pixel outside the given rectangle;
        // the adjustment keeps the frame within the header.
        painter.drawRect(r.adjusted(0, 0, -1, -1));
        painter.drawText(QRect(QPoint(r.left() + 4, r.top()), QPoint(r.right() - 20, r.bottom())), Qt::AlignCenter,
                         line->name);
        painter.drawPixmap(removeBtns[i].topLeft(), Picture(":/Tavrex/Images/Icons/Moins.png"));
        painter.drawPixmap(addBtns[i].topLeft(), Picture(":/Tavrex/Images/Icons/Plus.png"));
        auto* media = dynamic_cast<CMediaTimeLine*>(line);
        if (!media)
            continue;
        if (line->type == musicLine) {
            painter.drawPixmap(musicSoundBtn.topLeft(), Switch("Sound", media->sound));
            painter.drawPixmap(musicWaveBtn.topLeft(), Switch("Wave", media->wave));
        } else if (line->type == videoLine) {
            painter.drawPixmap(videoVisibleBtn.topLeft(), Switch("Video", media->visible));
            painter.drawPixmap(videoSoundBtn.topLeft(), Switch("Sound", media->sound));
            painter.drawPixmap(videoWaveBtn.topLeft(), Switch("Wave", media->wave));
        }
    }
}

// Computing a wave form takes a while: the wait cursor shows meanwhile.
void CTimeLineHeader::WaitFor(void (CTimeLineHeader::*signal)())
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Lets pending events through so the cursor can appear before the receivers block the event
    // loop.
    QCoreApplication::processEvents();
    emit(this->*signal)();
    update();
    QApplication::restoreOverrideCursor();
}

// The switches are tested before the lines because they lie inside a line's rectangle; otherwise a
// click on one would count as a press on the header.
void CTimeLineHeader::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->pos();
    const bool music = ctrl->state.musicLine;
    const bool video = ctrl->state.videoLine;
    if (musicSoundBtn.contains(p)) {
        if (music) {
            emit musicSoundChanged();
            update();
        }
    } else if (musicWaveBtn.contains(p)) {
        if (music)
            WaitFor(&CTimeLineHeader::musicWaveChanged);
    } else if (videoVisibleBtn.contains(p)) {
        if (video) {
            // Holding Ctrl while clicking asks for the video window's geometry to be reset as
            // well.
            emit videoVisibleChanged(event->modifiers() & Qt::ControlModifier);
            update();
        }
    } else if (videoSoundBtn.contains(p)) {
        if (video) {
            emit videoSoundChanged();
            update();
        }
    } else if (videoWaveBtn.contains(p)) {
        if (video)
            WaitFor(&CTimeLineHeader::videoWaveChanged);
    } else {
        for (int i = 0; i < lineRects.size(); i++) {
            // On a 32 pixel scene line both buttons cover row 16; there the add button wins
            // because it is tested first.
            if (addBtns[i].contains(p)) {
                emit addLine(i + 1);
                return;
            }
            if (removeBtns[i].contains(p)) {
                emit removeLine(i);
                return;
            }
            if (lineRects[i].contains(p)) {
                // Only remembers the line; the drag itself waits for the first mouse move.
                pressedLine = i;
                return;
            }
        }
        pressedLine = -1;
    }
}

void CTimeLineHeader::mouseReleaseEvent(QMouseEvent*)
{
    pressedLine = -1;
    dragging = false;
}

int CTimeLineHeader::LineAt(QPoint const& point) const
{
    for (int i = 0; i < lineRects.size(); i++)
        if (lineRects[i].contains(point))
            return i;
    return -1;
}

bool CTimeLineHeader::OnSwitch(QPoint const& point) const
{
    for (QRect const& r : {musicSoundBtn, musicWaveBtn, videoVisibleBtn, videoSoundBtn, videoWaveBtn})
        if (r.contains(point))
            return true;
    return false;
}

void CTimeLineHeader::mouseDoubleClickEvent(QMouseEvent* event)
{
    const QPoint p = event->pos();
    const int i = LineAt(p);
    // Two quick clicks on a switch or button must not open the rename box, so only the rest of the
    // header counts.
    if (i < 0 || i >= ctrl->state.lines.size() || OnSwitch(p) || addBtns[i].contains(p) || removeBtns[i].contains(p))
        return;
    CTimeLine* line = ctrl->state.lines[i];
    const QString word = CVXTranslate::GetVXWord(0);
    QString text = line->name;
    bool ok = false;
    if (getText) {
        ok = getText(this, word, word + " :", text);
    } else {
        text = QInputDialog::getText(this, word, word + " :", QLineEdit::Normal, line->name, &ok);
    }
    // A cancelled or empty answer keeps the old name and does not mark the show as modified.
    if (!ok || text.isEmpty())
        return;
    line->name = text;
    update();
    pMainWnd->showModified = true;
}

void CTimeLineHeader::mouseMoveEvent(QMouseEvent*)
{
    // There is no minimum distance: the first move after a press on a header starts the drag, and
    // the flag keeps further moves from starting a second one.
    if (pressedLine >= 0 && !dragging)
        StartDragging();
}

void CTimeLineHeader::DrawDragLine(QPainter* painter, CTimeLine* line, QRect const& rect)
{
    // Scene lines alternate by their place in the whole list here.
    const int index = ctrl->state.lines.indexOf(line);
    const QColor fill = line->type == musicLine ? kMusic : line->type == videoLine ? kVideo : kScene[index % 2 != 0];
    painter->setPen(kPen);
    painter->fillRect(rect, fill);
    painter->drawText(rect, Qt::AlignCenter, line->name);
    painter->drawRect(rect.adjusted(0, 0, -1, -1));
}

QPixmap CTimeLineHeader::DragImage(CTimeLine* line)
{
    QPixmap image(200, LineHeight(line));
    QPainter painter(&image);
    DrawDragLine(&painter, line, QRect(0, 0, 200, image.height()));
    return image;
}

void CTimeLineHeader::StartDragging()
{
    if (pressedLine < 0 || pressedLine >= ctrl->state.lines.size())
        return;
    dragging = true;
    UpdateRects();
    const QPixmap image = DragImage(ctrl->state.lines[pressedLine]);
    auto* data = new QMimeData;
    // The format with its empty data only marks the drag as a line drag; which line it is stays in
    // pressedLine.
    data->setData(kLineDragFormat, QByteArray());
    Qt::DropAction result;
    if (execDrag) {
        result = execDrag(*this, data, image);
        // No QDrag takes the data over on this path, so it is deleted here; on the other path the
        // QDrag owns it.
        delete data;
    } else {
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        drag->setHotSpot(QPoint(-10, -10));
        drag->setPixmap(image);
        // Returns only when the drag is over, so dropEvent has already run by then if the line was
        // dropped here.
        result = drag->exec(Qt::MoveAction);
    }
    // After a cancelled or refused drag no drop has cleared the state, so it is cleared here.
    if (result != Qt::MoveAction) {
        pressedLine = dropTarget = -1;
        dragging = false;
        UpdateRects();
    }
}

void CTimeLineHeader::dragEnterEvent(QDragEnterEvent* event)
{
    if (event->mimeData()->hasFormat(kLineDragFormat))
        event->accept();
    else
        event->ignore();
}

void CTimeLineHeader::dragMoveEvent(QDragMoveEvent* event)
{
    if (event->mimeData()->hasFormat(kLineDragFormat)) {
        // Below the last header this becomes -1 and no line is highlighted.
        dropTarget = LineAt(event->pos());
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        dropTarget = -1;
        event->ignore();
    }
    update();
}

void CTimeLineHeader::dragLeaveEvent(QDragLeaveEvent* event)
{
    dropTarget = -1;
    update();
    event->accept();
}

void CTimeLineHeader::dropEvent(QDropEvent* event)
{
    // The format alone is not enough: without a line pressed in this widget there is no source
    // index to move.
    if (event->mimeData()->hasFormat(kLineDragFormat) && pressedLine >= 0) {
        dropTarget = LineAt(event->pos());
        ctrl->DropLine(pressedLine, dropTarget);
        event->setDropAction(Qt::MoveAction);
        event->accept();
    } else {
        event->ignore();
    }
    // The indices belong to the order before the drop and must not outlive it.
    pressedLine = dropTarget = -1;
    dragging = false;
    UpdateRects();
}
