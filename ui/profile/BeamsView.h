#pragma once
#include "base/widgets/ControlPaint.h"
#include "show/FixturePainter.h"
#include <QDialog>
#include <QList>
#include <QRect>
#include <QWidget>
#include <functional>

class CVXMode;
class CVXProfile;

// One numbered beam symbol of the beam layout.
class CBeamItem {
public:
    CBeamItem(vxShapeType shape, int number);

    void Draw(QPainter* p);
    // A hit also marks the item selected.
    bool Contains(QPoint const& point);
    bool Intersects(QRect const& rect);

    bool m_bSelected = false;
    QRect m_rect{0, 0, 20, 20};
    QRect m_rcDragStart;
    CFixturePainter m_painter;
};

// The beam symbols on a 10-pixel grid: click, Control-click and rubber band
// select them, dragging moves the selection snapped to the grid.
class CBeamsView : public QWidget {
    Q_OBJECT
public:
    explicit CBeamsView(QWidget* parent);
    ~CBeamsView() override;

    void AddItem(CBeamItem* item);
    void RemoveItem(CBeamItem* item);
    void Release();
    void Clear();
    void ComputeSceneSize();
    void SetSceneSize(int width, int height);
    void UpdateSceneSize();
    QRect GetMinViewRect() const;
    void UpdateBackground();
    void DrawBackground(QPainter& p, QRect const& area);
    void OffsetRect(CBeamItem* item, int dx, int dy);
    void CheckValidRect(CBeamItem* item);
    void GetFixturesRects();
    void ResetSelection();
    void ResetSelection(int keep);

    int m_gridStep = 10;
    QRect m_rcScene{0, 0, 600, 400};
    QRect m_rcRubberBand;
    QPoint m_pressPoint;
    bool m_bRubberBand = false;
    bool m_bDragging = false;
    bool m_bShowGrid = true;
    bool m_bSnapToGrid = true;
    // The scene of the part that is shown.
    CShownPicture m_background;
    QList<CBeamItem*> m_items;

signals:
    void selChanged();

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
};

// The grid of the assignment: one row per channel of the current mode, an
// "All" column and one column per beam.
class CAssignBeamWnd : public QWidget {
    Q_OBJECT
public:
    CAssignBeamWnd(CVXProfile* profile, QWidget* parent);

    void UpdateBackground();
    void DrawBackground(QPainter& p);

    CVXMode* m_pMode;
    int m_nbBeams;
    int m_nbChannels;
    // The grid of the part that is shown.
    CShownPicture m_background;
    QList<QRect> m_cells;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
};

// "Assignation": the grid in a scroll area with Ok and Cancel.
class CAssignBeamDlg : public QDialog {
    Q_OBJECT
public:
    CAssignBeamDlg(CVXProfile* profile, QWidget* parent);
    CAssignBeamWnd* m_pWnd;

    // Runs the dialog modally; tests answer it without a user. Empty: exec().
    static std::function<int(CAssignBeamDlg&)> execDialog;
};
