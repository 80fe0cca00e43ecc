/*
 * Turns mouse input into changes of the effect's control points and shows the figure that the
 * generator computes from them. The effect holds the real 16-bit values; the pixel lists here are
 * copies for drawing and hit tests, rebuilt by UpdatePositions. An edit therefore goes in a fixed
 * order: change the control values, let the generator recompute, then copy the positions back and
 * repaint. The current point's value is also passed to the panel and the show. The mode decides
 * what a press means, and during play a prepared picture is painted with the play cursor on top.
 */
#include "PanTiltGrid.h"
#include "PanTiltWnd.h"
#include "base/VXTranslate.h"
#include "base/widgets/VXMessageBox.h"
#include "effects/EffectGenerator.h"
#include "effects/PanTiltEffect.h"
#include "show/Show.h"
#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QPainter>
#include <QPolygon>

namespace {
enum { TxPanTilt = 393, TxKeepTwoPoints = 426 };

// One pixel stands for about 256 values, so a value turned into a pixel and back loses its low
// part. That is why edits work on the effect's own values and not on the pixel lists.
constexpr float kToPixel = 256.0f / 65535.0f;
constexpr float kToValue = 65535.0f / 256.0f;

// Takes 64 bits so that sums and products outside the int range can be bounded before they are
// narrowed.
int Clamp16(qint64 v)
{
    return int(qBound<qint64>(0, v, 65535));
}

// The cursor pictures, shared by every grid.
QPixmap const& CursorPicture(bool start)
{
    // Loaded at the first call and not at program start, because a QPixmap needs the application
    // object to exist.
    static QPixmap cursor(QStringLiteral(":/Tavrex/Images/Icons/Cursor.png"));
    static QPixmap startCursor(QStringLiteral(":/Tavrex/Images/Icons/StartCursor.png"));
    return start ? startCursor : cursor;
}

// QRect corners are inclusive, hence the -1: half 4 around x 100 covers 96 to 103, eight pixels.
// Drawing and hit tests share it, so what is seen is what can be grabbed.
QRect Square(QPoint const& c, int half)
{
    return QRect(QPoint(c.x() - half, c.y() - half), QPoint(c.x() + half - 1, c.y() + half - 1));
}

void FillSquare(QPainter& p, QRect const& r, QColor const& fill)
{
    p.fillRect(r, fill);
    p.setPen(QColor(100, 100, 100));
    p.setBrush(Qt::NoBrush);
    // drawRect's outline reaches one pixel beyond the rectangle's width and height; the adjustment
    // keeps it on the filled square.
    p.drawRect(r.adjusted(0, 0, -1, -1));
}
}

CPanTiltGrid::CPanTiltGrid(CEffectGenerator* generator, QWidget* parent)
    : QWidget(parent), m_pGenerator(&generator->panTiltGen), m_pPanel(qobject_cast<CPanTiltWnd*>(parent))
{
    setFixedSize(kSize, kSize);
    if (CPanTiltEffect* effect = Effect()) {
        // A damaged file may hold points per control below 1.
        const int perCtrl = qMax(1, effect->nbPointsPerCtrl);
        // effect->start counts figure points, while the grid keeps the control it belongs to:
        // start 20 with 10 points per control is control 2.
        m_nStartIndex = effect->start / perCtrl;
        if (m_nStartIndex < 0 || m_nStartIndex >= CtrlCount())
            m_nStartIndex = 0;
        // Noting the counts now keeps the first UpdatePositions from rewriting effect->start when
        // the figure's size has not changed.
        m_nSeenCtrls = CtrlCount();
        m_nSeenPoints = effect->nbPoints;
    }
    // Effect() needs no null check inside the loop: without an effect CtrlCount() is 0 and the
    // body does not run.
    for (int i = 0; i < CtrlCount(); i++)
        m_ctrlPts.append(QPoint(PixelX(Effect()->ctrlX[i]), PixelY(Effect()->ctrlY[i])));
    if (CPanTiltEffect* effect = Effect())
        for (int i = 0; i < effect->HeldPoints(); i++)
            m_figPts.append(QPoint(PixelX(effect->pointX[i]), PixelY(effect->pointY[i])));
    LoadCurrent();
    UpdateBackground();
}

CPanTiltGrid::~CPanTiltGrid()
{
    // The override cursor belongs to the whole application, so a grid destroyed in mid-drag must
    // give it back or the mouse would stay hidden.
    if (m_bOverrideCursor)
        QApplication::restoreOverrideCursor();
    delete m_pBackground;
    delete m_pPlayPix;
}

// ---------------------------------------------------------------- mapping

int CPanTiltGrid::PixelX(int pan)
{
    return int(float(pan) * kToPixel);
}

// Tilt grows upward and pixel rows downward, hence the subtraction.
int CPanTiltGrid::PixelY(int tilt)
{
    return int(256.0f - float(tilt) * kToPixel);
}

int CPanTiltGrid::PanOf(int x)
{
    return Clamp16(int(float(x) * kToValue));
}

int CPanTiltGrid::TiltOf(int y)
{
    // Row 64 gives 64 * 255.996 = 16383 after truncation, so a tilt of 49152.
    return Clamp16(65535 - int(float(y) * kToValue));
}

CPanTiltEffect* CPanTiltGrid::Effect() const
{
    return m_pGenerator->effect;
}

int CPanTiltGrid::CtrlCount() const
{
    return Effect() ? Effect()->HeldControls() : 0;
}

int CPanTiltGrid::HitTest(QPoint const& pt) const
{
    // Where squares overlap, the point with the lowest index wins.
    for (int i = 0; i < m_ctrlPts.size(); i++)
        if (Square(m_ctrlPts[i], 4).contains(pt))
            return i;
    return -1;
}

// ---------------------------------------------------------------- modes

void CPanTiltGrid::SetMode(int mode)
{
    m_nMode = mode;
    // Move mode needs mouse moves without a button held, so that the cursor can show which handle
    // lies under it.
    setMouseTracking(mode == modeMove);
    if (mode == modeMove) {
        UpdateMoveRect();
        return;
    }
    // Has to be reset together with the cursor: PickFunc sets a cursor when the function changes,
    // so a leftover value could leave the plain arrow over a handle on the next visit to move
    // mode.
    m_nScaleFunc = CPanTiltFrame::scaleNone;
    unsetCursor();
    Redraw();
}

void CPanTiltGrid::SetDefaultMode()
{
    SetMode(modeDefault);
}

void CPanTiltGrid::SetStartMode()
{
    // The start picture is drawn at the current point, so the start control becomes the current
    // one.
    if (m_nStartIndex < CtrlCount())
        m_nCurIndex = m_nStartIndex;
    LoadCurrent();
    SetMode(modeStart);
}

void CPanTiltGrid::SetMoveMode()
{
    SetMode(modeMove);
}

void CPanTiltGrid::SetAddMode()
{
    SetMode(modeAdd);
}

void CPanTiltGrid::SetRemoveMode()
{
    SetMode(modeRemove);
}

// ---------------------------------------------------------------- points

void CPanTiltGrid::LoadCurrent()
{
    CPanTiltEffect* effect = Effect();
    if (!effect || m_nCurIndex < 0 || m_nCurIndex >= CtrlCount()) {
        m_nCurPan = m_nCurTilt = 0;
        return;
    }
    m_nCurPan = effect->ctrlX[m_nCurIndex];
    m_nCurTilt = effect->ctrlY[m_nCurIndex];
}

void CPanTiltGrid::StoreCurrent(int pan, int tilt)
{
    // Writes the value to the effect, the cached current value and the pixel copy together, so
    // that the three agree. The figure is not recomputed here; callers do that next.
    CPanTiltEffect* effect = Effect();
    if (!effect || m_nCurIndex < 0 || m_nCurIndex >= CtrlCount())
        return;
    effect->ctrlX[m_nCurIndex] = m_nCurPan = Clamp16(pan);
    effect->ctrlY[m_nCurIndex] = m_nCurTilt = Clamp16(tilt);
    if (m_nCurIndex < m_ctrlPts.size())
        m_ctrlPts[m_nCurIndex] = QPoint(PixelX(m_nCurPan), PixelY(m_nCurTilt));
}

void CPanTiltGrid::SetPanTilt(int pan, int tilt)
{
    StoreCurrent(pan, tilt);
    UpdateShape(true);
}

void CPanTiltGrid::SetPanTilt(unsigned char pan, unsigned char tilt, unsigned char finePan, unsigned char fineTilt)
{
    // Coarse and fine bytes join into 16 bits: pan 128 with fine 64 is 32832.
    SetPanTilt(pan * 256 + finePan, tilt * 256 + fineTilt);
}

void CPanTiltGrid::UpdateShape(bool moveRect)
{
    // The generator must run first, since UpdatePositions copies the figure points it has just
    // computed.
    m_pGenerator->UpdateShape();
    UpdatePositions();
    if (moveRect && m_nMode == modeMove)
        UpdateMoveRect();
}

void CPanTiltGrid::UpdatePositions()
{
    CPanTiltEffect* effect = Effect();
    m_ctrlPts.clear();
    m_figPts.clear();
    if (effect) {
        for (int i = 0; i < effect->HeldControls(); i++)
            m_ctrlPts.append(QPoint(PixelX(effect->ctrlX[i]), PixelY(effect->ctrlY[i])));
        for (int i = 0; i < effect->HeldPoints(); i++)
            m_figPts.append(QPoint(PixelX(effect->pointX[i]), PixelY(effect->pointY[i])));
        if (m_nStartIndex < 0 || m_nStartIndex >= m_ctrlPts.size())
            m_nStartIndex = 0;
        // A figure of another size keeps its start on the start control, so
        // the effect never starts past its last point.
        if (m_ctrlPts.size() != m_nSeenCtrls || effect->nbPoints != m_nSeenPoints) {
            // Start control 3 with 10 points per control gives start 30.
            effect->start = qMax(1, effect->nbPointsPerCtrl) * m_nStartIndex;
            m_nSeenCtrls = m_ctrlPts.size();
            m_nSeenPoints = effect->nbPoints;
        }
    }
    if (m_nCurIndex < 0 || m_nCurIndex >= m_ctrlPts.size())
        m_nCurIndex = 0;
    LoadCurrent();
    UpdateCurPos();
    Redraw();
}

void CPanTiltGrid::UpdateCurPos()
{
    if (m_pPanel)
        m_pPanel->SetPosNoSignal(GetPan(), GetTilt(), GetMPan(), GetMTilt());
    // While the panel is running the show is not sent the edited point, so an edit does not
    // interfere with the levels of the running preview.
    if ((!m_pPanel || !m_pPanel->m_bRunning) && pShow)
        pShow->UpdatePanTiltEffectLevels(GetPan(), GetTilt(), GetMPan(), GetMTilt());
}

void CPanTiltGrid::UpdatePosition()
{
    if (m_nCurIndex >= 0 && m_nCurIndex < m_ctrlPts.size())
        m_ctrlPts[m_nCurIndex] = QPoint(PixelX(m_nCurPan), PixelY(m_nCurTilt));
    UpdateShape(true);
}

void CPanTiltGrid::InitShape()
{
    m_pGenerator->InitShape();
    UpdatePositions();
    if (m_nMode == modeMove)
        UpdateMoveRect();
}

void CPanTiltGrid::AddCtrlPoint(int x, int y)
{
    // Tilt is clamped before it is subtracted, so the result also stays within 0..65535 for a
    // pixel outside the grid.
    const int index = m_pGenerator->AddCtrlPoint(Clamp16(int(float(x) * kToValue)),
                                                 65535 - Clamp16(int(float(y) * kToValue)));
    // A negative index leaves the current point as it was.
    if (index >= 0)
        m_nCurIndex = index;
    m_pGenerator->UpdateShape();
    UpdatePositions();
}

void CPanTiltGrid::RemoveCtrlPoint(int index)
{
    if (m_pGenerator->RemoveCtrlPoint(index) < 0)
        return;
    // Removal can shift the indices behind the removed point, so the old current index is dropped
    // for the first point.
    m_nCurIndex = 0;
    if (m_nStartIndex >= CtrlCount())
        m_nStartIndex = 0;
    m_pGenerator->UpdateShape();
    UpdatePositions();
}

// ---------------------------------------------------------------- frame

void CPanTiltGrid::UpdateMoveRect()
{
    int minX = 65535, maxX = 0, minY = 65535, maxY = 0;
    // These indices become the anchors of ScaleShape. Rows grow downward, so the min Y index is
    // the point with the highest tilt. The strict comparisons keep the first of several equal
    // points.
    m_nMinXIndex = m_nMaxXIndex = m_nMinYIndex = m_nMaxYIndex = 0;
    for (int i = 0; i < m_ctrlPts.size(); i++) {
        QPoint const& pt = m_ctrlPts[i];
        if (pt.x() < minX) {
            minX = pt.x();
            m_nMinXIndex = i;
        }
        if (pt.x() > maxX) {
            maxX = pt.x();
            m_nMaxXIndex = i;
        }
        if (pt.y() < minY) {
            minY = pt.y();
            m_nMinYIndex = i;
        }
        if (pt.y() > maxY) {
            maxY = pt.y();
            m_nMaxYIndex = i;
        }
    }
    // The right and bottom sides lie one pixel before the outermost points: x values from 40 to
    // 200 give a frame from 40 to 199.
    m_frame.frame = QRect(QPoint(minX, minY), QPoint(maxX - 1, maxY - 1));
    m_frame.UpdateScaleRects();
    Redraw();
}

bool CPanTiltGrid::SetScaleFunc(QPoint const& pt)
{
    return m_frame.PickFunc(pt, m_nScaleFunc, this);
}

void CPanTiltGrid::ScaleShape(QPoint const& pt)
{
    CPanTiltEffect* effect = Effect();
    const int func = m_nScaleFunc;
    // Nothing is grabbed, so the values stay as they are and the figure is only refreshed.
    if (!effect || func == CPanTiltFrame::scaleNone) {
        m_pGenerator->UpdateShape();
        UpdatePositions();
        return;
    }
    QVector<int>& X = effect->ctrlX;
    QVector<int>& Y = effect->ctrlY;
    const int n = effect->HeldControls();
    const double sx = 65535.0 / 256.0, sy = 65535.0 / 256.0;
    // A reference to the stored frame, not a copy: m_frame.frame must not be assigned until all
    // ratios below have been taken from it.
    QRect const& old = m_frame.frame;
    QRect next;
    if (func == CPanTiltFrame::scaleMove) {
        // The step runs from the previous mouse position, so the caller updates m_ptLast after
        // this call, not before.
        next = m_frame.Moved(pt.x() - m_ptLast.x(), pt.y() - m_ptLast.y());
        // The shift is taken from the frames and not from the mouse, so points stop when Moved
        // holds the frame at the edge. Four pixels to the right add 1023 to pan; four pixels up
        // add 1023 to tilt.
        const int dPan = int(sx * (next.left() - old.left()));
        const int dTilt = int(sy * (old.top() - next.top()));
        for (int i = 0; i < n; i++) {
            X[i] = Clamp16(qint64(X[i]) + dPan);
            Y[i] = Clamp16(qint64(Y[i]) + dTilt);
        }
    } else {
        next = m_frame.Scaled(func, pt);
        // Each axis scales about its anchor, the point on the opposite side.
        // An anchor on the dragged side itself (every point at one value)
        // gives no ratio: that axis stays as it is.
        auto scale = [n](QVector<int>& v, int a, double num, double den, bool fromAnchorUp) {
            // Returns false when there is no usable anchor or ratio; the caller then puts its side
            // of the new frame back, so that frame and points stay in step.
            if (a < 0 || a >= n || den == 0.0)
                return false;
            // With the anchor at pan 0 and the right side dragged from pixel 128 to 64, r is 16383
            // / 32767, and a point at 20000 goes to 9999.
            const double r = num / den;
            for (int i = 0; i < n; i++)
                if (i != a)
                    v[i] = Clamp16(fromAnchorUp ? qint64(v[a] + (v[i] - v[a]) * r) : qint64(v[a] - (v[a] - v[i]) * r));
            return true;
        };
        if (CPanTiltFrame::MovesLeft(func)) {
            // The anchors were measured by UpdateMoveRect and are kept through the drag, so
            // successive steps scale about the same points.
            const int a = m_nMaxXIndex;
            const double pa = a < n ? X[a] : 0;
            if (!scale(X, a, pa - int(next.left() * sx), pa - int(old.left() * sx), false))
                next.setLeft(old.left());
        }
        if (CPanTiltFrame::MovesRight(func)) {
            const int a = m_nMinXIndex;
            const double pa = a < n ? X[a] : 0;
            if (!scale(X, a, int(next.right() * sx) - pa, int(old.right() * sx) - pa, true))
                next.setRight(old.right());
        }
        if (CPanTiltFrame::MovesTop(func)) {
            // The top side is high tilt, so its anchor is the lowest point on screen, and the
            // edge's row is turned into tilt before the distance is taken.
            const int a = m_nMaxYIndex;
            const double ta = a < n ? Y[a] : 0;
            if (!scale(Y, a, (65535 - int(next.top() * sy)) - ta, (65535 - int(old.top() * sy)) - ta, true))
                next.setTop(old.top());
        }
        if (CPanTiltFrame::MovesBottom(func)) {
            const int a = m_nMinYIndex;
            const double ta = a < n ? Y[a] : 0;
            // This is the anchor's tilt minus the edge's tilt, rearranged: bottom row 192 is tilt
            // 16384, and an anchor at 49152 gives 32768.
            if (!scale(Y, a, int(next.bottom() * sy) - 65535 + ta, int(old.bottom() * sy) - 65535 + ta, false))
                next.setBottom(old.bottom());
        }
    }
    // The dragged frame is kept instead of being measured again from the points, so the grabbed
    // handle stays with the mouse.
    m_frame.frame = next;
    m_frame.UpdateScaleRects();
    m_pGenerator->UpdateShape();
    UpdatePositions();
}

// ---------------------------------------------------------------- mouse

void CPanTiltGrid::OffsetCursor(int& x, int& y)
{
    // Shifting the position and m_ptRef by the same amount keeps their difference, from which the
    // drag is computed, so the point does not jump: x 0 with reference 100 becomes 256 with 356,
    // still -100. When the value has reached its limit in that direction, the cursor is held at
    // the edge instead.
    bool moved = false;
    if (x <= m_rClip.left()) {
        if (m_nCurPan > 0) {
            x += kSize;
            m_ptRef.rx() += kSize;
        } else {
            x = m_rClip.left();
        }
        moved = true;
    } else if (x >= m_rClip.right()) {
        if (m_nCurPan < 65535) {
            x -= kSize;
            m_ptRef.rx() -= kSize;
        } else {
            x = m_rClip.right();
        }
        moved = true;
    }
    if (y <= m_rClip.top()) {
        // Reversed against the x axis: going up raises tilt, so the top edge wraps while tilt is
        // below 65535.
        if (m_nCurTilt < 65535) {
            y += kSize;
            m_ptRef.ry() += kSize;
        } else {
            y = m_rClip.top();
        }
        moved = true;
    } else if (y >= m_rClip.bottom()) {
        if (m_nCurTilt > 0) {
            y -= kSize;
            m_ptRef.ry() -= kSize;
        } else {
            y = m_rClip.bottom();
        }
        moved = true;
    }
    if (moved) {
        QCursor::setPos(mapToGlobal(QPoint(x, y)));
        // setPos brings a move event of its own. Handled as a drag, its position 256 would count
        // as past the right edge at 255 and wrap straight back.
        m_bIgnoreMove = true;
    }
}

void CPanTiltGrid::mousePressEvent(QMouseEvent* event)
{
    const QPoint pt = event->localPos().toPoint();
    switch (m_nMode) {
    case modeDefault: {
        const int hit = HitTest(pt);
        if (hit < 0)
            return;
        m_nCurIndex = hit;
        LoadCurrent();
        UpdateCurPos();
        // m_ptPress stays as the base of the drag, while m_ptRef follows the wraps.
        m_ptPress = m_ptRef = pt;
        m_rClip = QRect(QPoint(0, 0), QPoint(kSize - 1, kSize - 1));
        m_bDragging = true;
        m_bIgnoreMove = false;
        // Override cursors stack in Qt, so the flag pairs one push with one restore in EndDrag or
        // the destructor.
        if (!m_bOverrideCursor) {
            QApplication::setOverrideCursor(Qt::BlankCursor);
            m_bOverrideCursor = true;
        }
        Redraw();
        break;
    }
    case modeStart: {
        const int hit = HitTest(pt);
        if (hit < 0)
            return;
        m_nCurIndex = m_nStartIndex = hit;
        LoadCurrent();
        UpdateCurPos();
        Redraw();
        break;
    }
    case modeMove:
        m_ptLast = GetCursorPos(pt);
        SetScaleFunc(pt);
        m_bDragging = true;
        break;
    case modeAdd:
        AddCtrlPoint(pt.x(), pt.y());
        break;
    case modeRemove: {
        const int hit = HitTest(pt);
        if (hit < 0)
            return;
        // The count is taken before removal: with three points one may go, with two the message
        // appears.
        if (CtrlCount() < 3) {
            VXInformation(this, CVXTranslate::GetVXWord(TxPanTilt), CVXTranslate::GetVXWord(TxKeepTwoPoints));
            return;
        }
        RemoveCtrlPoint(hit);
        break;
    }
    default:
        break;
    }
}

void CPanTiltGrid::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pt = event->localPos().toPoint();
    if (m_nMode == modeMove) {
        // The function is picked while hovering or on the press and then held for the drag, so
        // crossing another handle does not switch it.
        if (!m_bDragging) {
            SetScaleFunc(pt);
            return;
        }
        // A held button keeps moves coming from outside the widget, so the position is clamped
        // into the grid.
        const QPoint p = GetCursorPos(pt);
        ScaleShape(p);
        m_ptLast = p;
        return;
    }
    if (m_nMode != modeDefault || !m_bDragging)
        return;
    if (m_bIgnoreMove) {
        m_bIgnoreMove = false;
        return;
    }
    int x = pt.x(), y = pt.y();
    OffsetCursor(x, y);
    // The precision slows the drag: pressed at 100, a mouse at 110 moves the point to pixel 103,
    // with pan 26367. Fractions of a pixel survive, which allows finer steps than the mouse gives.
    const qint64 px = qint64(((float(x - m_ptRef.x()) * m_fPrecision) + float(m_ptPress.x())) * kToValue);
    const qint64 py = qint64(((float(y - m_ptRef.y()) * m_fPrecision) + float(m_ptPress.y())) * kToValue);
    StoreCurrent(Clamp16(px), 65535 - Clamp16(py));
    UpdatePosition();
}

void CPanTiltGrid::mouseReleaseEvent(QMouseEvent*)
{
    EndDrag();
}

void CPanTiltGrid::EndDrag()
{
    if (m_nMode == modeDefault && m_bDragging) {
        // The hidden cursor may be far from the point after slow travel and wraps, so it is put on
        // the point before it becomes visible again.
        if (m_nCurIndex >= 0 && m_nCurIndex < m_ctrlPts.size())
            QCursor::setPos(mapToGlobal(m_ctrlPts[m_nCurIndex]));
    }
    if (m_bOverrideCursor) {
        QApplication::restoreOverrideCursor();
        m_bOverrideCursor = false;
    }
    m_bDragging = false;
}

// ---------------------------------------------------------------- play

void CPanTiltGrid::StartPlaying()
{
    if (m_bPlaying)
        return;
    // The figure is painted once into a pixmap, so that each play step has to draw only that
    // picture and the cursor square.
    UpdatePlayBackground();
    m_bPlaying = true;
}

void CPanTiltGrid::StopPlaying()
{
    m_bPlaying = false;
    update();
}

void CPanTiltGrid::UpdatePlayPos(unsigned char pan, unsigned char tilt, unsigned char finePan, unsigned char fineTilt)
{
    SetPlayCursor(QPoint(PixelX(pan * 256 + finePan), PixelY(tilt * 256 + fineTilt)));
}

void CPanTiltGrid::SetPlayCursor(QPoint const& pt)
{
    m_ptPlay = pt;
    update();
}

// ---------------------------------------------------------------- drawing

void CPanTiltGrid::UpdateBackground()
{
    if (!m_pBackground)
        m_pBackground = new QPixmap;
    DrawPanTiltBackground(*m_pBackground);
}

void CPanTiltGrid::UpdatePlayBackground()
{
    delete m_pPlayPix;
    m_pPlayPix = new QPixmap(kSize, kSize);
    QPainter p(m_pPlayPix);
    Draw(&p);
}

void CPanTiltGrid::Redraw()
{
    // The play picture is a snapshot, so an edit made during play has to render it again to be
    // seen.
    if (m_bPlaying)
        UpdatePlayBackground();
    update();
}

void CPanTiltGrid::Draw(QPainter* painter)
{
    QPainter& p = *painter;
    // Later items cover earlier ones: control squares lie over figure squares, and the current
    // point's picture comes last.
    p.drawPixmap(0, 0, *m_pBackground);
    if (m_nMode == modeMove) {
        p.setPen(QPen(QColor(0, 90, 160), 1, Qt::DashLine));
        p.setBrush(Qt::NoBrush);
        p.drawRect(m_frame.frame);
    }
    if (!m_figPts.isEmpty()) {
        p.setPen(QColor(100, 100, 100));
        p.setBrush(Qt::NoBrush);
        // drawPolygon also joins the last point to the first, so the figure is shown closed.
        p.drawPolygon(QPolygon(m_figPts.toVector()));
    }
    for (QPoint const& pt : m_figPts)
        FillSquare(p, Square(pt, 2), QColor(138, 168, 228));
    for (QPoint const& pt : m_ctrlPts)
        FillSquare(p, Square(pt, 4), QColor(247, 182, 131));
    if (m_nCurIndex >= 0 && m_nCurIndex < m_ctrlPts.size())
        p.drawPixmap(m_ctrlPts[m_nCurIndex] - QPoint(8, 8), CursorPicture(m_nMode == modeStart));
}

void CPanTiltGrid::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    if (m_bPlaying && m_pPlayPix) {
        p.drawPixmap(0, 0, *m_pPlayPix);
        FillSquare(p, Square(m_ptPlay, 4), QColor(240, 20, 20));
        return;
    }
    Draw(&p);
}
