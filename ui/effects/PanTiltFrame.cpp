/*
 * Works out, from a frame rectangle in grid pixels, where eight grab zones lie, which one a point
 * falls in and what rectangle a drag of it gives. Hit tests read the stored zones, so
 * UpdateScaleRects has to follow a change of frame before HitFunc or PickFunc is asked. Scaled and
 * Moved return a new rectangle and leave the stored one alone.
 */
#include "PanTiltFrame.h"
#include <QPainter>
#include <QWidget>

namespace {
// Indexed like handles[]: entry i names what handles[i] drags, so a change of order here needs the
// same change in UpdateScaleRects.
const int kHandleFuncs[8] = {CPanTiltFrame::scaleTopLeft,    CPanTiltFrame::scaleTopRight,
                             CPanTiltFrame::scaleBottomLeft, CPanTiltFrame::scaleBottomRight,
                             CPanTiltFrame::scaleLeft,       CPanTiltFrame::scaleRight,
                             CPanTiltFrame::scaleTop,        CPanTiltFrame::scaleBottom};
}

void CPanTiltFrame::UpdateScaleRects()
{
    const int L = frame.left(), T = frame.top(), R = frame.right(), B = frame.bottom();
    auto box = [](int x1, int y1, int x2, int y2) { return QRect(QPoint(x1, y1), QPoint(x2, y2)); };
    handles[0] = box(L - 2, T - 2, L + 1, T + 1);
    handles[1] = box(R - 2, T - 2, R + 1, T + 1);
    handles[2] = box(L - 2, B - 2, L + 1, B + 1);
    handles[3] = box(R - 2, B - 2, R + 1, B + 1);
    handles[4] = box(L - 2, T, L + 1, B);
    handles[5] = box(R - 2, T, R + 1, B);
    handles[6] = box(L, T - 2, R, T + 1);
    handles[7] = box(L, B - 2, R, B + 1);
}

int CPanTiltFrame::HitFunc(QPoint const& pt) const
{
    // The side strips run the full length and overlap the corner boxes, so corners must be tested
    // first or they could not be grabbed.
    for (int i = 0; i < 8; i++)
        if (handles[i].contains(pt))
            return kHandleFuncs[i];
    return frame.contains(pt) ? scaleMove : scaleNone;
}

Qt::CursorShape CPanTiltFrame::CursorOf(int func)
{
    switch (func) {
    case scaleTopLeft:
    case scaleBottomRight:
        return Qt::SizeFDiagCursor;
    case scaleTopRight:
    case scaleBottomLeft:
        return Qt::SizeBDiagCursor;
    case scaleLeft:
    case scaleRight:
        return Qt::SizeHorCursor;
    case scaleTop:
    case scaleBottom:
        return Qt::SizeVerCursor;
    case scaleMove:
        return Qt::SizeAllCursor;
    default:
        return Qt::ArrowCursor;
    }
}

bool CPanTiltFrame::PickFunc(QPoint const& pt, int& func, QWidget* widget) const
{
    const int hit = HitFunc(pt);
    if (hit != func) {
        func = hit;
        widget->setCursor(CursorOf(hit));
    }
    return hit != scaleNone;
}

QRect CPanTiltFrame::Scaled(int func, QPoint const& pt) const
{
    QRect r = frame;
    // With the right side at 100, the left side stops at 90 however far right pt lies.
    if (MovesLeft(func))
        r.setLeft(qMin(pt.x(), frame.right() - kMinSide));
    if (MovesRight(func))
        r.setRight(qMax(pt.x(), frame.left() + kMinSide));
    if (MovesTop(func))
        r.setTop(qMin(pt.y(), frame.bottom() - kMinSide));
    if (MovesBottom(func))
        r.setBottom(qMax(pt.y(), frame.top() + kMinSide));
    return r;
}

QRect CPanTiltFrame::Moved(int dx, int dy) const
{
    QRect r = frame.translated(dx, dy);
    // moveTop and its like keep the size: x from 200 to 249 moved by 20 would end at 269, so it
    // becomes 206 to 255.
    if (r.top() < 0)
        r.moveTop(0);
    else if (r.bottom() > kGrid - 1)
        r.moveBottom(kGrid - 1);
    if (r.left() < 0)
        r.moveLeft(0);
    else if (r.right() > kGrid - 1)
        r.moveRight(kGrid - 1);
    return r;
}

QPoint CPanTiltFrame::Clamp(QPoint const& pt)
{
    return QPoint(qBound(0, pt.x(), kGrid - 1), qBound(0, pt.y(), kGrid - 1));
}

void DrawPanTiltBackground(QPixmap& picture)
{
    const int size = CPanTiltFrame::kGrid;
    picture = QPixmap(size, size);
    picture.fill(Qt::white);
    QPainter p(&picture);
    // Integer division gives 5, so the lines fall on 5 to 250 and the centre below on 128.
    const int step = size / 51;
    p.setPen(QPen(QColor(200, 200, 200), 1));
    for (int k = 1; k <= 50; k++) {
        p.drawLine(k * step, 0, k * step, size - 1);
        p.drawLine(0, k * step, size - 1, k * step);
    }
    const int centre = 25 * step + 3;
    p.setPen(QPen(QColor(115, 115, 110), 1));
    p.drawLine(centre, 0, centre, size - 1);
    p.drawLine(0, centre, size - 1, centre);
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(0, 0, size - 1, size - 1));
    p.drawRect(QRect(1, 1, size - 3, size - 3));
}
