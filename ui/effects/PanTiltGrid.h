#pragma once
#include "PanTiltFrame.h"
#include <QList>
#include <QPixmap>
#include <QPoint>
#include <QWidget>

class CEffectGenerator;
class CPanTiltEffect;
class CPanTiltGenerator;
class CPanTiltWnd;

// The square on which the pan/tilt figure of the edited effect is shaped:
// pan runs to the right, tilt upward, both 0..65535 over 256 pixels. It works
// on the control points of the effect bound to the show's generator and lets
// the pan/tilt generator recompute the figure after every change. Its parent
// panel hears of the current point.
class CPanTiltGrid : public QWidget {
    Q_OBJECT
public:
    enum { kSize = CPanTiltFrame::kGrid };
    enum eMode { modeDefault = 0, modeStart, modeMove, modeAdd, modeRemove };

    CPanTiltGrid(CEffectGenerator* generator, QWidget* parent = nullptr);
    ~CPanTiltGrid() override;

    // Pixel mapping, in single precision.
    static int PixelX(int pan);
    static int PixelY(int tilt);
    static int PanOf(int x);
    static int TiltOf(int y);

    void SetDefaultMode();
    void SetStartMode();
    void SetMoveMode();
    void SetAddMode();
    void SetRemoveMode();

    void SetPanTilt(int pan, int tilt);
    void SetPanTilt(unsigned char pan, unsigned char tilt, unsigned char finePan, unsigned char fineTilt);
    void UpdateShape(bool moveRect);
    void UpdatePositions();
    void UpdatePosition();
    void UpdateMoveRect();
    void InitShape();
    // A point at pixel (x, y), after the nearest one; no check.
    void AddCtrlPoint(int x, int y);
    // No check of the point count.
    void RemoveCtrlPoint(int index);

    void StartPlaying();
    void StopPlaying();
    void UpdatePlayPos(unsigned char pan, unsigned char tilt, unsigned char finePan, unsigned char fineTilt);
    // The preview's play cursor, in pixels.
    void SetPlayCursor(QPoint const& pt);

    unsigned char GetPan() const { return (unsigned char)(m_nCurPan >> 8); }
    unsigned char GetTilt() const { return (unsigned char)(m_nCurTilt >> 8); }
    unsigned char GetMPan() const { return (unsigned char)(m_nCurPan & 0xFF); }
    unsigned char GetMTilt() const { return (unsigned char)(m_nCurTilt & 0xFF); }
    QPoint GetCursorPos(QPoint const& pt) const { return CPanTiltFrame::Clamp(pt); }
    void UpdateCurPos();
    void UpdateScaleRects() { m_frame.UpdateScaleRects(); }
    bool SetScaleFunc(QPoint const& pt);
    void ScaleShape(QPoint const& pt);
    // Wraps the hidden cursor of a point drag at the grid's edges, so the
    // point can travel further than the mouse may.
    void OffsetCursor(int& x, int& y);
    // The index of the first control point whose square holds the point, -1 for none.
    int HitTest(QPoint const& pt) const;

    CPanTiltEffect* Effect() const;
    int CtrlCount() const;

    CPanTiltGenerator* m_pGenerator;
    CPanTiltWnd* m_pPanel; // the parent panel, null when the grid stands alone
    QList<QPoint> m_ctrlPts;
    QList<QPoint> m_figPts;
    int m_nCurIndex = 0;
    int m_nCurPan = 0;
    int m_nCurTilt = 0;
    int m_nStartIndex = 0;
    int m_nMode = modeDefault;
    float m_fPrecision = 0.3f;

    bool m_bDragging = false;
    QPoint m_ptPress;
    QPoint m_ptRef;
    QRect m_rClip{0, 0, kSize, kSize};
    bool m_bIgnoreMove = false;

    CPanTiltFrame m_frame;
    int m_nMinXIndex = 0, m_nMaxXIndex = 0, m_nMinYIndex = 0, m_nMaxYIndex = 0;
    int m_nScaleFunc = CPanTiltFrame::scaleNone;
    QPoint m_ptLast;

    bool m_bPlaying = false;
    QPoint m_ptPlay;
    QPixmap* m_pBackground = nullptr;
    QPixmap* m_pPlayPix = nullptr;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    void Draw(QPainter* p);
    void UpdateBackground();
    void UpdatePlayBackground();
    void Redraw();
    void SetMode(int mode);
    void LoadCurrent();
    void StoreCurrent(int pan, int tilt);
    void EndDrag();

    // The counts seen by the last UpdatePositions: when either changes, the
    // start point is set again from the start control.
    int m_nSeenCtrls = -1;
    int m_nSeenPoints = -1;
    bool m_bOverrideCursor = false;
};
