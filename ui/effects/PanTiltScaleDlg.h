#pragma once
#include "PanTiltFrame.h"
#include <QDialog>
#include <QPixmap>
#include <QWidget>

class CSliderCtrl;
class QCheckBox;

// The scale dialog's grid: a frame dragged by its eight handles or moved
// whole, reported with the vertical axis pointing up.
class CPanTiltScaleGrid : public QWidget {
    Q_OBJECT
public:
    explicit CPanTiltScaleGrid(QWidget* parent = nullptr);

    // Centre offsets (-255..255, up positive) and size in pixels; no signal.
    void SetRect(int offsetX, int offsetY, int width, int height);
    bool SetScaleFunc(QPoint const& pt);
    void ScaleShape(QPoint const& pt);
    void UpdateScaleRects() { m_frame.UpdateScaleRects(); }
    QPoint GetCursorPos(QPoint const& pt) const { return CPanTiltFrame::Clamp(pt); }

    CPanTiltFrame m_frame;
    int m_nScaleFunc = CPanTiltFrame::scaleMove;
    bool m_bDragging = false;
    QPoint m_ptLast;
    QPixmap m_background;

signals:
    void panTiltRectMoved(int x1, int x2, int y1, int y2);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent*) override;

private:
    void Draw(QPainter* p);
};

// Frames a rectangle of the pan/tilt plane by dragging or by numbers: size
// in percent, centre offset in DMX, optionally square. The values stay in
// its controls for whoever opens it.
class CPanTiltScaleDlg : public QDialog {
    Q_OBJECT
public:
    explicit CPanTiltScaleDlg(QWidget* parent = nullptr);

    CPanTiltScaleGrid* m_pGrid;
    CSliderCtrl* m_pWidth;
    CSliderCtrl* m_pHeight;
    CSliderCtrl* m_pOffsetX;
    CSliderCtrl* m_pOffsetY;
    QCheckBox* m_pKeepProportions;
    bool m_bUpdating = false;

    int Value(CSliderCtrl* control) const;

public slots:
    void OnPanTiltRectMoved(int x1, int x2, int y1, int y2);
    void OnWidthValueChanged(int value);
    void OnHeightValueChanged(int value);
    void OnOffsetXValueChanged(int value);
    void OnOffsetYValueChanged(int value);

private:
    void SetValue(CSliderCtrl* control, int value);
    // A width (or height) change; with kept proportions the other follows.
    void OnSizeChanged(int value, bool width);
    void SetRect();
};
