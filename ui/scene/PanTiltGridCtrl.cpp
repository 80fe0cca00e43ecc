/*
 * Holds a 16-bit pan/tilt position and turns mouse motion on a square pad into changes of it.
 * Setters, locks and drags store their values and then run ComputeCursor, which zeroes locked axes
 * and derives the marker pixel that paintEvent draws over a prebuilt grid. A press fixes the
 * reference points, MovePosition measures from them and OffsetCursor shifts them when the pointer
 * wraps. Drags report to the parent through SetPos, while SetPanTilt reports nothing. SetSize has
 * to run first, since the scale factors and pad size start at 0.
 */
#include "PanTiltGridCtrl.h"
#include "PanTiltPresetCtrl.h"
#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>

CPanTiltGridCtrl::CPanTiltGridCtrl(QWidget* parent)
    : QWidget(parent)
{
}

void CPanTiltGridCtrl::ComputeCursor()
{
    if (panLocked)
        pan = 0;
    if (tiltLocked)
        tilt = 0;
    // Tilt grows upward, so its pixels are taken off the height. On the 256 pad, pan 32767 gives x
    // 127 and tilt 0 gives y 256, one pixel below the last row.
    cursor = QPoint(int(float(pan) * pixelsPerUnitX), int(float(padHeight) - float(tilt) * pixelsPerUnitY));
}

void CPanTiltGridCtrl::SetPanTilt(int pan16, int tilt16)
{
    pan = qBound(0, pan16, Maximum);
    tilt = qBound(0, tilt16, Maximum);
    UpdatePosition();
}

void CPanTiltGridCtrl::SetPanTilt(unsigned char coarsePan, unsigned char coarseTilt, unsigned char finePan,
                                  unsigned char fineTilt)
{
    SetPanTilt(coarsePan << 8 | finePan, coarseTilt << 8 | fineTilt);
}

void CPanTiltGridCtrl::UpdatePosition()
{
    ComputeCursor();
    update();
}

void CPanTiltGridCtrl::LockPan(bool on)
{
    panLocked = on;
    UpdatePosition();
}

void CPanTiltGridCtrl::LockTilt(bool on)
{
    tiltLocked = on;
    UpdatePosition();
}

void CPanTiltGridCtrl::SetSize(bool smallSize)
{
    small = smallSize;
    padWidth = padHeight = smallSize ? 127 : 256;
    pixelsPerUnitX = float(padWidth) / float(Maximum);
    pixelsPerUnitY = float(padHeight) / float(Maximum);
    unitsPerPixelX = float(Maximum) / float(padWidth);
    unitsPerPixelY = float(Maximum) / float(padHeight);
    // Needs the new scale factors: the same position falls on another pixel once the size changes.
    ComputeCursor();
    setFixedSize(padWidth, padHeight);
    UpdateBackground();
}

void CPanTiltGridCtrl::UpdateBackground()
{
    const int w = padWidth, h = padHeight;
    if (w <= 0 || h <= 0)
        return;
    // Integer division makes cells of 127 / 21 = 6 or 256 / 51 = 5 pixels, which puts the centre
    // lines below at 63 and 128.
    const int n = small ? 21 : 51;
    const int dx = w / n, dy = h / n;
    background = QPixmap(w, h);
    background.fill(Qt::white);
    QPainter p(&background);
    p.setPen(QColor(200, 200, 200));
    for (int i = 1; i < n; i++) {
        p.drawLine(dx * i, 0, dx * i, h - 1);
        p.drawLine(0, dy * i, w - 1, dy * i);
    }
    p.setPen(QPen(QColor(115, 115, 110), small ? 1 : 2));
    p.drawLine(dx * (n / 2) + 3, 0, dx * (n / 2) + 3, h - 1);
    p.drawLine(0, dy * (n / 2) + 3, w - 1, dy * (n / 2) + 3);
    // drawRect sets the right and bottom edges one pixel beyond the QRect, so the thin pen needs
    // the inset to stay inside the pixmap.
    const int inset = small ? 1 : 0;
    p.drawRect(QRect(QPoint(0, 0), QPoint(w - 1 - inset, h - 1 - inset)));
    update();
}

void CPanTiltGridCtrl::paintEvent(QPaintEvent*)
{
    // Loaded once and shared by every pad.
    static const QPixmap cursorPicture(":/Tavrex/Images/Icons/Cursor.png");
    QPainter p(this);
    p.drawPixmap(0, 0, background);
    p.drawPixmap(cursor.x() - 8, cursor.y() - 8, cursorPicture);
}

void CPanTiltGridCtrl::mousePressEvent(QMouseEvent* event)
{
    const QPoint p = event->localPos().toPoint();
    // The right button makes the position jump to the pointer. Other buttons drag from the marker:
    // the offset carries the press point to one pixel past it on both axes.
    relative = event->button() != Qt::RightButton;
    if (relative)
        relativeOffset = QPoint(cursor.x() + 1 - p.x(), cursor.y() + 1 - p.y());
    pressPoint = p;
    origin = p;
    pointerRect = QRect(QPoint(0, 0), QPoint(width() - 1, height() - 1));
    tracking = true;
    QApplication::setOverrideCursor(QCursor(Qt::BlankCursor));
    MovePosition(p);
}

void CPanTiltGridCtrl::mouseMoveEvent(QMouseEvent* event)
{
    if (!tracking)
        return;
    if (skipNextMove) {
        skipNextMove = false;
        return;
    }
    MovePosition(event->localPos().toPoint());
}

void CPanTiltGridCtrl::mouseReleaseEvent(QMouseEvent*)
{
    if (!tracking)
        return;
    tracking = false;
    relative = false;
    // Wrapping has separated the pointer from the marker, so they are joined again before the
    // pointer reappears.
    QCursor::setPos(mapToGlobal(cursor));
    QApplication::restoreOverrideCursor();
}

// A wrap shifts the coordinate and origin by the same pad width, so their difference, and with it
// the position, runs on without a jump. On the 256 pad, x -3 becomes 253 and origin.x grows by
// 256.
bool CPanTiltGridCtrl::OffsetCursor(int& x, int& y)
{
    const int left = pointerRect.left(), top = pointerRect.top();
    const int right = pointerRect.right(), bottom = pointerRect.bottom();
    bool applied = false;
    QPoint screen(x, y);
    if (x <= left) {
        applied = true;
        if (pan > 0) {
            x = x + 1 - left + right;
            origin.rx() += right + 1 - left;
            screen.setX(x);
        } else {
            // Pan is already 0, so the pointer is held while x and origin keep their values;
            // MovePosition clamps the result.
            screen.setX(left);
        }
    } else if (x >= right) {
        applied = true;
        if (pan < Maximum) {
            x = x + left - 1 - right;
            origin.rx() += left - 1 - right;
            screen.setX(x);
        } else {
            screen.setX(right);
        }
    }
    if (y <= top) {
        applied = true;
        if (tilt < Maximum) {
            y = y + 1 - top + bottom;
            origin.ry() += bottom + 1 - top;
            screen.setY(y);
        } else {
            screen.setY(top);
        }
    } else if (y >= bottom) {
        applied = true;
        if (tilt > 0) {
            y = y + top - 1 - bottom;
            origin.ry() += top - 1 - bottom;
            screen.setY(y);
        } else {
            screen.setY(bottom);
        }
    }
    if (applied) {
        // The jump of the pointer makes a move event of its own.
        QCursor::setPos(mapToGlobal(screen));
        skipNextMove = true;
    }
    return applied;
}

void CPanTiltGridCtrl::MovePosition(QPoint const& p)
{
    int x = p.x(), y = p.y();
    OffsetCursor(x, y);
    // Motion since the press is scaled, then added to the press point. At precision 0.3, 10
    // pointer pixels make 3 pad pixels, about 768 units.
    float fx = float(x - origin.x()) * precision + float(pressPoint.x());
    float fy = float(y - origin.y()) * precision + float(pressPoint.y());
    if (relative) {
        fx += float(relativeOffset.x());
        fy += float(relativeOffset.y());
    }
    pan = qBound(0, int(fx * unitsPerPixelX), Maximum);
    tilt = Maximum - qBound(0, int(fy * unitsPerPixelY), Maximum);
    ComputeCursor();
    update();
    // Comes after ComputeCursor so that a locked axis reaches the owner as 0.
    if (auto* owner = qobject_cast<CPanTiltPresetCtrl*>(parentWidget()))
        owner->SetPos((unsigned char)GetPan(), (unsigned char)GetTilt(), (unsigned char)GetMPan(),
                      (unsigned char)GetMTilt());
}
