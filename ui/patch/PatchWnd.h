#pragma once
#include <QWidget>
#include <functional>

class CDrawFixture;
class CPatchTab;
class QMenu;
class QPainterPath;

// The grid of one universe in the patch tab: 32 x 16 channel cells with the
// tab's records drawn over them. Selection, moves, the context menu and
// drops of library profiles call the tab, which holds every list.
class CPatchWnd : public QWidget {
    Q_OBJECT
public:
    CPatchWnd(int universe, CPatchTab* tab, QWidget* parent);
    ~CPatchWnd() override;

    // Deletes the preview record of a library drag.
    void ReleaseDragFixture();
    // A selection dragged over this universe's tab continues here.
    void TakeOverDrag(CPatchWnd* from);

    int GetIndexItem(QPoint const& point) const;
    void CheckPointInGrid(QPoint& clamped, QPoint const& point) const;
    QRect GetRectItem(int channel) const;
    QRect GetRectItemFromGrid(int channel) const;
    void SelectWithinRect(QRect const& band, bool toggle, bool wholeMatrix);

    // The context menu; tests choose here. Empty: QMenu::exec.
    static std::function<QAction*(QMenu&, QPoint const&)> execMenu;

    const int universe;
    int cellWidth = -1;
    int cellHeight = -1;
    int gridWidth = -1;
    int gridHeight = -1;
    QPoint origin{-1, -1};
    QPixmap* background = nullptr;
    QPainterPath* margin = nullptr;
    CPatchTab* const tab;
    CDrawFixture* dragRecord = nullptr;
    bool grabbed = false;
    QPoint anchor;
    QPoint bandEnd;
    int mouseState = 0; // 0 idle, 1 rubber band, 2 moving the selection

public slots:
    void OnInvPan();
    void OnInvTilt();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    // Pointer input needs cells of at least one pixel.
    bool HasCells() const { return cellWidth >= 1 && cellHeight >= 1; }
    void UpdateBackground();
    void DrawRecord(QPainter& painter, CDrawFixture const* record);
    void Grab(bool on);
};

// How the DIP switches of the last selected fixture are set: ten levers for
// the address bits beside the mode picture; a click in the mode picture's
// upper half chooses 10-bit mode (the address itself), in its lower half
// 9-bit mode (the address - 1). Display only.
class CDipSwitchCtrl : public QWidget {
    Q_OBJECT
public:
    explicit CDipSwitchCtrl(QWidget* parent);

    // Values above 512 are ignored; 0: nothing selected.
    void SetAddress(unsigned short value);
    void Set9BitMode(bool on);
    // The value the levers show.
    int SwitchValue() const;

    unsigned short address = 0;
    bool nineBitMode = false;

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void DrawBackGround(QPainter* painter, QRect const& rect);
    void DrawAddress(QPainter* painter, QRect const& rect);
};
