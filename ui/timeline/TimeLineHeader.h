#pragma once
#include <QList>
#include <QRect>
#include <QWidget>
#include <functional>

class QMimeData;
class CTimeLine;
class CTimeLineCtrl;

// The line headers left of the block area: one header per line, at the
// heights the block area gives its lines, with its name, remove and add
// buttons and the switches of the music and video lines. Dragging a header
// onto another reorders the lines; a double click renames one.
class CTimeLineHeader : public QWidget {
    Q_OBJECT
public:
    CTimeLineHeader(CTimeLineCtrl* ctrl, QWidget* parent = nullptr);
    void UpdateRects();
    void AddLine(int index) { emit addLine(index); }
    void DrawDragLine(QPainter* painter, CTimeLine* line, QRect const& rect);
    QPixmap DragImage(CTimeLine* line);
    void StartDragging();

    // Asks for a line's new name; false when cancelled. Tests answer it
    // without a user. Empty: QInputDialog::getText.
    static std::function<bool(QWidget*, QString const& title, QString const& label, QString& text)> getText;
    // Runs a line drag; tests drop it themselves. Empty: QDrag::exec.
    static std::function<Qt::DropAction(CTimeLineHeader&, QMimeData*, QPixmap const&)> execDrag;

    int pressedLine = -1;
    int dropTarget = -1;
    bool dragging = false;
    QRect musicSoundBtn, musicWaveBtn;
    QRect videoVisibleBtn, videoSoundBtn, videoWaveBtn;
    QList<QRect> lineRects, removeBtns, addBtns;

signals:
    void addLine(int index);
    void removeLine(int index);
    void musicSoundChanged();
    void musicWaveChanged();
    void videoSoundChanged();
    void videoWaveChanged();
    void videoVisibleChanged(bool resetGeometry);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseDoubleClickEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void dragEnterEvent(QDragEnterEvent*) override;
    void dragMoveEvent(QDragMoveEvent*) override;
    void dragLeaveEvent(QDragLeaveEvent*) override;
    void dropEvent(QDropEvent*) override;

private:
    int LineAt(QPoint const& point) const;
    bool OnSwitch(QPoint const& point) const;
    void WaitFor(void (CTimeLineHeader::*signal)());
    CTimeLineCtrl* ctrl;
};
