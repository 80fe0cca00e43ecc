#pragma once
#include <QPixmap>
#include <QPoint>
#include <QRect>
#include <Qt>

class QWidget;

// The frame of the pan/tilt grids (256 x 256 pixels) with its eight handles:
// what a press on it scales or moves, and where the sides may go.
class CPanTiltFrame {
public:
    enum { kGrid = 256, kMinSide = 10 };
    // Scale functions: the side or corner dragged, 9 the whole frame moved.
    enum { scaleNone = 0, scaleTop, scaleBottom, scaleLeft, scaleRight, scaleTopLeft, scaleTopRight,
           scaleBottomLeft, scaleBottomRight, scaleMove };

    QRect frame;
    QRect handles[8]; // corners, then sides, in hit-test order

    void UpdateScaleRects();
    // The function of the first handle holding the point, then the frame's
    // inside; scaleNone elsewhere.
    int HitFunc(QPoint const& pt) const;
    static Qt::CursorShape CursorOf(int func);
    // The function at pt into func; the widget's cursor follows a change.
    // Whether a handle or the inside was hit.
    bool PickFunc(QPoint const& pt, int& func, QWidget* widget) const;
    static bool MovesLeft(int func) { return func == scaleLeft || func == scaleTopLeft || func == scaleBottomLeft; }
    static bool MovesRight(int func) { return func == scaleRight || func == scaleTopRight || func == scaleBottomRight; }
    static bool MovesTop(int func) { return func == scaleTop || func == scaleTopLeft || func == scaleTopRight; }
    static bool MovesBottom(int func) { return func == scaleBottom || func == scaleBottomLeft || func == scaleBottomRight; }
    // The frame with the sides of a scale function dragged to pt, never
    // closer than kMinSide to the opposite side.
    QRect Scaled(int func, QPoint const& pt) const;
    // The frame moved by (dx, dy), then pushed back inside the grid.
    QRect Moved(int dx, int dy) const;
    // The point clamped into the grid.
    static QPoint Clamp(QPoint const& pt);
};

// The grids' background: white, light lines every 5 pixels, the centre cross
// and the border.
void DrawPanTiltBackground(QPixmap& picture);
