/*
 * Draws a time ruler with draggable markers, a play cursor and a slider band that picks the
 * visible part of the time line, plus a separate zoom bar. The slider ends sx1 and sx2 drive the
 * scale: zoom, paging, resizing and dragging change them, then UpdateTimeSteps derives the span,
 * tick spacing and left edge. Conversions between time and pixel read those derived values, so
 * they must be current first. EnsureVisible is the exception: it sets the left edge itself and
 * then moves the slider to match. Length, current time and markers sit in the shared
 * CTimeLineState, and changes are announced by signals.
 */
#include "TimeScaleCtrl.h"
#include "TimeLineModel.h"
#include "base/widgets/ControlPaint.h"
#include "show/MainHooks.h"
#include "show/TimeLine.h"
#include "base/VXFonts.h"
#include <QHash>
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <algorithm>

namespace {
// Quotients in single precision, results truncated toward zero.
inline float Quot(int a, int b) { return float(a) / float(b); }
// A float holds whole numbers exactly up to 16777216, so results for longer millisecond times can
// be slightly off. Negative products move toward zero: 7 times -0.5 gives -3, not -4.
inline int Mul(int a, float q) { return int(float(a) * q); }

// A row serves visible spans shorter than below. step is the time between labelled ticks and has
// to divide evenly by subdivisions, because the left edge is rounded to step / subdivisions.
struct TickStep {
    int below, step, subdivisions;
};
// Searched from the top, so the limits must stay in rising order. The 0 in the last row ends the
// search; without it a span of six hours or more would run past the table.
const TickStep kTicks[] = {
    {20000, 1000, 5}, {120000, 5000, 5}, {360000, 15000, 5}, {1200000, 60000, 6},
    {7200000, 300000, 5}, {21600000, 900000, 5}, {0, 3600000, 6},
};

// Loads each picture once; a name that fails to load is kept as a null pixmap and not tried again.
// Use the reference at once, since a later insert into the hash may move its entries.
QPixmap const& Picture(QString const& name)
{
    static QHash<QString, QPixmap> cache;
    auto it = cache.find(name);
    if (it == cache.end())
        it = cache.insert(name, QPixmap(":/Tavrex/Images/" + name));
    return *it;
}
}

// Rewinds the shared state to 0, so a position to be restored has to come through
// state.lastCurTime.
CTimeScaleCtrl::CTimeScaleCtrl(CTimeLineState& timeLineState, QWidget* parent)
    : QWidget(parent), state(timeLineState)
{
    setFixedHeight(kHeight);
    // With W at least 60, W - 60 can be 0 but not negative. The W - 60 < 1 tests elsewhere keep
    // that 0 out of the divisions.
    W = std::max(60, width());
    sx1 = -1;
    sx2 = W - 1;
    state.curTime = 0;
    UpdateTimeSteps();
    UpdateCurrentPos();
    update();
    emit timeChanged();
}

int CTimeScaleCtrl::L() const
{
    // A time line of 0 would divide by 0 everywhere below.
    return std::clamp(state.length, 1, TimeLineModel::kMaxLength);
}

// Has to run after a change to the slider, the width or the length. With W 1060, length 60000 and
// a slider from 0 to 1059, f is 0.995 and D is 59700, which picks steps of 5000 ms in 5 parts. A
// step would take 88 pixels, so P becomes 85 and p 17.
void CTimeScaleCtrl::UpdateTimeSteps()
{
    const int sw = sx2 - sx1 + 1;
    float f = W - 60 < 1 ? 1.f : Quot(std::min(W - 5, sw) - 60, W - 60);
    if (f > 1.f)
        f = 1.f;
    // Narrow rulers give f <= 0; the span never drops below 1 ms.
    D = std::max(1, Mul(L(), f));
    const TickStep* tick = kTicks;
    while (tick->below && D >= tick->below)
        tick++;
    S = tick->step;
    n = tick->subdivisions;
    const int q = Mul(S, Quot(W, D));
    // Cutting P to a multiple of n puts the small ticks on whole pixels, and the lower limit n
    // keeps p from being 0.
    P = std::max(n, q - q % n);
    p = P / n;
    // The slider's travel of W - 60 pixels stands for the whole length. At full width sx1 is -1,
    // so r may be negative; the limit on F turns that into 0.
    const int r = W - 60 < 1 ? L() : Mul(L(), Quot(sx1, W - 60));
    const int minor = S / n;
    F = std::max(0, r - r % minor);
    // i0 is the first labelled tick after F and X0 its pixel. With S 5000, P 85 and F 32000, i0 is
    // 7 and X0 is 85 - 34 = 51. The product needs 64 bits: a remainder of 3000000 times a P of 800
    // does not fit an int.
    i0 = F / S + 1;
    X0 = P - int(qint64(F % S) * P / S);
    // The cursor and markers store pixels, so a new scale means placing them again. When nothing
    // changed, listeners are spared the signal.
    if (D != prevD || P != prevP || F != prevF) {
        prevD = D;
        prevP = P;
        prevF = F;
        CX = GetTimeAbscisse(state.curTime);
        UpdateMarkers();
        emit timeChanged();
    }
    update();
}

// Scales between two known points: F at pixel 0 and the second labelled tick at X0 + P. With F
// 32000, S 5000, P 85 and X0 51, time 36000 gives 136 * 4000 / 8000 = 68. Times before F come out
// as 0 or negative.
int CTimeScaleCtrl::GetTimeAbscisse(int time) const
{
    const int Tn = i0 * S;
    if (time >= F)
        return Mul(X0 + P, Quot(time - F, Tn + S - F));
    return Mul(X0 - 2 * P, Quot(F - time, F - Tn + 2 * S));
}

// Rounds a positive time down to a multiple of 40 ms and moves x to match, so the caller draws at
// the time it stores. With F 0, S 5000 and P 85, x 86 reads as 5058, becomes 5040, and x comes
// back as 85.
int CTimeScaleCtrl::GetTimeValue(int& x) const
{
    const int Tn = i0 * S;
    int time = x >= X0 ? Tn + Mul(S, Quot(x - X0, P)) : Tn - Mul(S, Quot(X0 - x, P));
    if (time % 40 > 0) {
        time -= time % 40;
        x = GetTimeAbscisse(time);
    }
    return time;
}

int CTimeScaleCtrl::GetFirstTime() const
{
    int x = 0;
    return GetTimeValue(x);
}

int CTimeScaleCtrl::GetLastTime() const
{
    int x = W - 1;
    return GetTimeValue(x);
}

// Z does not follow the slider by itself, so this runs after a drag or a page step. At W 1060 a
// slider 560 pixels wide gives 50.
void CTimeScaleCtrl::UpdateZoomFromSlider()
{
    Z = W - 60 < 1 ? 100 : int(100.f * Quot(sx2 - sx1 + 1 - 60, W - 60));
}

void CTimeScaleCtrl::KeepSliderInside()
{
    if (sx1 < 0)
        ShiftSlider(-sx1);
    else if (sx2 > W - 1)
        ShiftSlider(W - 1 - sx2);
}

// Changes only the slider and Z; the ticks keep the old span until the caller runs
// UpdateTimeSteps.
void CTimeScaleCtrl::FullWidthSlider()
{
    Z = 100;
    sx2 = sx1 + W;
    ShiftSlider(W - 1 - sx2);
}

// The left end stays put, so the first visible time is kept unless the slider would pass the right
// edge. At W 1060, zoom 50 puts sx2 560 pixels after sx1; zoom 0 still leaves 60.
void CTimeScaleCtrl::SetZoom(int zoom)
{
    Z = zoom;
    sx2 = sx1 + (W - 60) * zoom / 100 + 60;
    if (sx2 > W - 1)
        ShiftSlider(W - 1 - sx2);
    UpdateTimeSteps();
}

// The slider's width less 60 stands for the visible span, so nine tenths of it leaves a tenth of
// the old page in view. With W 1060, length 60000 and a slider of 160 pixels, the span is 6000 ms
// and a page moves 5400.
void CTimeScaleCtrl::PrevPage()
{
    ShiftSlider(-int(0.9 * double(sx2 - sx1 + 1 - 60)));
    if (sx1 < 0)
        ShiftSlider(-sx1);
    UpdateZoomFromSlider();
    UpdateTimeSteps();
}

void CTimeScaleCtrl::NextPage()
{
    ShiftSlider(int(0.9 * double(sx2 - sx1 + 1 - 60)));
    if (sx2 > W - 1)
        ShiftSlider(W - 1 - sx2);
    UpdateZoomFromSlider();
    UpdateTimeSteps();
}

// Also sends the current time back to 0. If the scale changes, timeChanged goes out twice, the
// first time while the old current time is still set.
void CTimeScaleCtrl::SetTimeMax(int length, int zoom)
{
    state.length = std::clamp(length, 1, TimeLineModel::kMaxLength);
    SetZoom(zoom);
    UpdateCurrentPos();
    update();
    emit timeChanged();
}

void CTimeScaleCtrl::UpdateShow()
{
    // A stored length of 0 reads as 1.
    state.length = L();
    frozen = state.lockMarkers;
    FullWidthSlider();
    UpdateTimeSteps();
    UpdateCurrentPos();
    // Markers just read have no place yet, whether or not the scale changed.
    UpdateMarkers();
    update();
    emit timeChanged();
}

// Keeps the zoom and centres the span on time, unless time is already strictly between the edges.
// The span is held inside the time line: with length 60000 and D 10000, time 58000 gives F 53000,
// which is pulled back to 50000.
void CTimeScaleCtrl::EnsureVisible(int time)
{
    if (state.curTime < 0 || state.curTime > L())
        return;
    const int first = GetFirstTime();
    const int last = GetLastTime();
    if (time > first && time < last)
        return;
    F = std::max(0, time - D / 2);
    if (F + D > L())
        F = std::max(0, L() - D);
    i0 = F / S + 1;
    X0 = P - int(qint64(F % S) * P / S);
    CX = GetTimeAbscisse(state.curTime);
    const int sw = sx2 - sx1 + 1;
    // first was read before F changed, so time - first still tells how far and which way to go.
    // Its sign also picks the edge to check afterwards.
    ShiftSlider(Mul(W, Quot(time - first, L())) - sw / 2);
    if (time > first) {
        if (sx2 > W - 1)
            ShiftSlider(W - 1 - sx2);
    } else if (sx1 < 0) {
        ShiftSlider(-sx1);
    }
    UpdateMarkers();
    update();
    emit timeChanged();
}

// Emits nothing, unlike a cursor drag, so a slot that answers posChanged may call it without
// starting a loop.
void CTimeScaleCtrl::SetCurTime(int time)
{
    state.curTime = time;
    CX = GetTimeAbscisse(time);
    update();
}

int CTimeScaleCtrl::GetCurTime() const
{
    return state.curTime;
}

// Rewinds to 0 rather than refreshing the present position.
void CTimeScaleCtrl::UpdateCurrentPos()
{
    state.curTime = 0;
    CX = GetTimeAbscisse(0);
}

// Restores a saved time once: the -1 marks it as used, and a saved time of 0 or less is ignored.
void CTimeScaleCtrl::SetLastCurTime()
{
    if (state.lastCurTime <= 0)
        return;
    state.curTime = state.lastCurTime;
    CX = GetTimeAbscisse(state.curTime);
    state.lastCurTime = -1;
}

void CTimeScaleCtrl::PlaceMarker(CTimeMarker* marker, int x) const
{
    marker->x = x;
    marker->iconRect = QRect(QPoint(x - 8, kBottom - 16), QPoint(x + 7, kBottom - 1));
}

// A null iconRect means the marker is out of view: painting skips it, a click cannot hit it, and
// selecting it scrolls the ruler. The edges themselves count as out of view.
void CTimeScaleCtrl::UpdateMarkers()
{
    const int first = GetFirstTime();
    const int last = GetLastTime();
    for (CTimeMarker* marker : state.markers) {
        if (marker->time > first && marker->time < last) {
            PlaceMarker(marker, GetTimeAbscisse(marker->time));
        } else {
            marker->x = -1;
            marker->iconRect = QRect();
        }
    }
}

// Equal times keep their order because of the <= test. Only pointers are moved, so selMarker and
// block links stay valid.
void CTimeScaleCtrl::SortMarkers()
{
    if (state.markers.size() < 2)
        return;
    QList<CTimeMarker*> sorted;
    for (CTimeMarker* marker : state.markers) {
        int i = 0;
        while (i < sorted.size() && sorted[i]->time <= marker->time)
            i++;
        sorted.insert(i, marker);
    }
    state.markers = sorted;
}

void CTimeScaleCtrl::AddMarker(QPoint const& pos)
{
    int x = pos.x();
    const int time = GetTimeValue(x);
    auto* marker = new CTimeMarker(time, x);
    PlaceMarker(marker, x);
    state.markers.append(marker);
    update();
}

void CTimeScaleCtrl::AddMarker(int time)
{
    auto* marker = new CTimeMarker(time, 0);
    PlaceMarker(marker, GetTimeAbscisse(time));
    state.markers.append(marker);
    SortMarkers();
    update();
}

// The marker leaves the list and its links go before it is deleted, and selMarker is null before
// selChanged is sent, so no slot can reach the deleted marker through them.
void CTimeScaleCtrl::RemoveSelected()
{
    if (!selMarker)
        return;
    state.markers.removeOne(selMarker);
    // No block may go on pointing at the deleted marker.
    TimeLineModel::DropMarkerLinks(state, selMarker);
    delete selMarker;
    selMarker = nullptr;
    update();
    emit selChanged(false);
    pMainWnd->showModified = true;
}

void CTimeScaleCtrl::PrevMarker()
{
    StepMarker(-1);
}

void CTimeScaleCtrl::NextMarker()
{
    StepMarker(1);
}

// Without a selection the search starts at the current time. From 5000 with markers at 2000, 4000
// and 9000, direction -1 gives distances 3000, 1000 and -4000, so 4000 is chosen.
void CTimeScaleCtrl::StepMarker(int direction)
{
    // The nearest marker strictly on that side; of equal times the first listed.
    const int R = selMarker ? selMarker->time : state.curTime;
    int best = L();
    CTimeMarker* found = nullptr;
    for (CTimeMarker* marker : state.markers) {
        const int d = (marker->time - R) * direction;
        if (marker != selMarker && d > 0 && d < best) {
            found = marker;
            best = d;
        }
    }
    if (found)
        SetSelMarker(state.markers.indexOf(found));
}

void CTimeScaleCtrl::SetSelMarker(int index)
{
    if (index < 0 || index >= state.markers.size())
        return;
    selMarker = state.markers[index];
    if (selMarker->iconRect.isNull())
        EnsureVisible(selMarker->time);
    else
        update();
    lastSelectedArea = 2;
    emit selChanged(true);
}

void CTimeScaleCtrl::SetSelMarkerTime(int time)
{
    if (!selMarker)
        return;
    selMarker->time = time;
    if (time > GetFirstTime() && time < GetLastTime()) {
        PlaceMarker(selMarker, GetTimeAbscisse(time));
    } else {
        selMarker->x = -1;
        selMarker->iconRect = QRect();
    }
    update();
    emit markerChanged();
}

// lockMarkers is the stored option, while frozen is what a marker drag tests. EnableMarkers may
// change frozen only while the option is off, so enabling cannot undo a lock.
void CTimeScaleCtrl::LockMarkers()
{
    state.lockMarkers = !state.lockMarkers;
    frozen = state.lockMarkers;
}

void CTimeScaleCtrl::EnableMarkers(bool enable)
{
    if (!state.lockMarkers)
        frozen = !enable;
}

// The state's list owns the markers. Links from blocks are dropped first, while the pointers can
// still be compared, and no signal is sent.
void CTimeScaleCtrl::Release()
{
    for (CTimeMarker* marker : state.markers)
        TimeLineModel::DropMarkerLinks(state, marker);
    qDeleteAll(state.markers);
    state.markers.clear();
    selMarker = nullptr;
}

// Every step in kTicks is a whole number of seconds, so the division loses nothing. With S 15000,
// index 5 is 75 seconds and reads "1m 15s". Past 24 hours the text is empty, so that tick has no
// label.
void CTimeScaleCtrl::FormatTime(QString& text, int index) const
{
    int s = (S / 1000) * index;
    int h = 0, m = 0;
    if (s >= 3600) {
        h = s / 3600;
        s %= 3600;
    }
    if (s >= 60) {
        m = s / 60;
        s %= 60;
    }
    if (h == 0 && m == 0)
        text = tr("%1s").arg(s);
    else if (h == 0 && s == 0)
        text = tr("%1m").arg(m);
    else if (h == 0)
        text = tr("%1m %2s").arg(m).arg(s);
    else if (h > 24 || (h == 24 && m + s > 0))
        text.clear();
    else if (m == 0 && s == 0)
        text = tr("%1h").arg(h);
    else if (m == 0)
        text = tr("%1h %2s").arg(h).arg(s);
    else if (s == 0)
        text = tr("%1h %2m").arg(h).arg(m);
    else
        text = tr("%1h %2m %3s").arg(h).arg(m).arg(s);
}

// ---------------------------------------------------------------- events

void CTimeScaleCtrl::resizeEvent(QResizeEvent*)
{
    const int previous = W;
    W = std::max(60, width());
    if (previous >= 1) {
        const float ratio = Quot(W, previous);
        // Scales the slider about its centre, but only the part beyond its fixed 60 pixels. From W
        // 500 to 1000, ends 100 and 259 give c 358 and h 100, so the new ends are 228 and 488.
        const int c = int(float((sx1 + sx2) / 2) * ratio);
        const int h = int(float(sx2 - 59 - sx1) * ratio) / 2;
        sx1 = c - 30 - h;
        sx2 = c + 30 + h;
    }
    KeepSliderInside();
    // A null base makes the next paint rebuild the background at the new size.
    base = QPixmap();
    UpdateTimeSteps();
    if (laidOut)
        return;
    // Reached on the first resize only: the slider takes the full width and the saved time, if
    // there is one, is restored on the new scale.
    FullWidthSlider();
    UpdateTimeSteps();
    if (state.lastCurTime >= 1) {
        state.curTime = state.lastCurTime;
        CX = GetTimeAbscisse(state.curTime);
        state.lastCurTime = -1;
    } else {
        UpdateCurrentPos();
    }
    laidOut = true;
}

void CTimeScaleCtrl::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->pos();
    if (pos.y() < kBand) {
        Qt::CursorShape shape = Qt::ArrowCursor;
        // The two grips are tested before the body, whose range includes them. A press beside the
        // slider starts no drag.
        if (pos.x() >= sx1 && pos.x() <= sx1 + 19) {
            dragMode = dragLeft;
            shape = Qt::SplitHCursor;
        } else if (pos.x() >= sx2 - 20 && pos.x() <= sx2 - 1) {
            dragMode = dragRight;
            shape = Qt::SplitHCursor;
        } else if (pos.x() >= sx1 && pos.x() <= sx2) {
            dragMode = dragSlider;
            shape = Qt::SizeHorCursor;
            // Drags are measured from the press, not from the last move, so after being stopped at
            // an edge the slider meets the pointer again where it was grabbed.
            pressX = pos.x();
            pressSx1 = sx1;
            pressSx2 = sx2;
        }
        setCursor(shape);
        return;
    }
    for (CTimeMarker* marker : state.markers)
        if (marker->iconRect.contains(pos)) {
            selMarker = marker;
            dragMode = dragMarker;
            update();
            lastSelectedArea = 2;
            emit selChanged(true);
            return;
        }
    if (selMarker) {
        selMarker = nullptr;
        update();
        emit selChanged(false);
    }
    dragMode = dragCursor;
    // posLock comes before the first posChanged, and the release sends the matching posUnlock.
    emit posLock();
    CX = std::max(0, pos.x());
    state.curTime = GetTimeValue(CX);
    update();
    emit posChanged();
}

void CTimeScaleCtrl::mouseMoveEvent(QMouseEvent* event)
{
    const int x = event->pos().x();
    switch (dragMode) {
    case dragNone:
        return;
    case dragCursor:
        CX = std::max(0, x);
        state.curTime = GetTimeValue(CX);
        update();
        emit posChanged();
        return;
    case dragMarker: {
        if (frozen || !selMarker)
            return;
        int mx = x;
        const int time = GetTimeValue(mx);
        // A marker cannot be dragged to 0 or before; it stays at its last accepted place.
        if (time < 1)
            return;
        selMarker->time = time;
        PlaceMarker(selMarker, mx);
        update();
        emit markerChanged();
        return;
    }
    case dragSlider:
        sx1 = pressSx1 + x - pressX;
        sx2 = pressSx2 + x - pressX;
        KeepSliderInside();
        break;
    case dragLeft:
        // Each grip stops 60 pixels from the other end, so the slider keeps its least width and
        // the visible span cannot turn negative.
        sx1 = x < sx2 - 60 ? std::max(0, x) : sx2 - 60;
        break;
    case dragRight:
        sx2 = x > sx1 + 60 ? std::min(W - 1, x) : sx1 + 60;
        break;
    }
    UpdateZoomFromSlider();
    UpdateTimeSteps();
}

void CTimeScaleCtrl::mouseReleaseEvent(QMouseEvent*)
{
    // The mode is cleared before the signals go out. Markers are sorted here rather than on each
    // move, so the list order is steady during a drag; a plain click on a marker also ends with
    // endMarkerChanged.
    const DragMode mode = dragMode;
    dragMode = dragNone;
    setCursor(Qt::ArrowCursor);
    if (mode == dragMarker) {
        SortMarkers();
        emit endMarkerChanged();
    } else if (mode == dragCursor) {
        emit posUnlock();
    }
}

// ---------------------------------------------------------------- drawing

void CTimeScaleCtrl::DrawBack()
{
    base = QPixmap(ShownPictureSize(this, size()));
    QPainter painter(&base);
    painter.drawPixmap(QRect(0, 0, width(), 16), Picture("TimeScale/Background.png"));
    QLinearGradient gradient(0, 16, 0, kBottom - 1);
    gradient.setColorAt(0, QColor(210, 210, 210));
    gradient.setColorAt(1, QColor(170, 170, 170));
    painter.fillRect(QRect(0, 16, width(), kBottom - 16), gradient);
    painter.setPen(Qt::black);
    painter.drawLine(0, kBottom, width() - 1, kBottom);
    painter.setPen(QColor(50, 50, 50));
    painter.drawLine(0, 0, 0, height() - 1);
}

void CTimeScaleCtrl::DrawTimeLine(QPainter& painter)
{
    painter.setFont(VXArial(7));
    painter.setPen(Qt::black);
    const int B = kBottom;
    QString label;
    const QFontMetrics metrics(painter.font());
    // Two ticks more than fit the width are drawn, so the right edge is covered wherever X0 falls.
    for (int k = i0, x = X0; k < i0 + W / P + 2; k++, x += P) {
        painter.drawLine(x, B - 5, x, B);
        FormatTime(label, k);
        // A label the right edge would cut waits until it fits whole.
        if (x + (metrics.horizontalAdvance(label) + 1) / 2 < width())
            painter.drawText(QRect(QPoint(x - P / 2, 15), QPoint(x - P / 2 + P - 1, B - 6)), Qt::AlignCenter, label);
        for (int j = 1; j < n; j++)
            painter.drawLine(x + j * p, B - 3, x + j * p, B);
    }
    // The loop above starts at X0, so the small ticks to its left are drawn separately.
    for (int j = 1; j < n && X0 - j * p >= 1; j++)
        painter.drawLine(X0 - j * p, B - 3, X0 - j * p, B);
}

void CTimeScaleCtrl::paintEvent(QPaintEvent*)
{
    if (base.isNull())
        DrawBack();
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.drawPixmap(0, 0, base);
    // The end pieces keep 20 pixels each and the middle is stretched: ends 0 and 159 give 20 + 120
    // + 20 = 160.
    painter.drawPixmap(QRect(sx1, 0, 20, 15), Picture("TimeScale/CurLeft.png"));
    painter.drawPixmap(QRect(sx1 + 20, 0, sx2 - sx1 - 39, 15), Picture("TimeScale/CurCenter.png"));
    painter.drawPixmap(QRect(sx2 - 19, 0, 20, 15), Picture("TimeScale/CurRight.png"));
    DrawTimeLine(painter);
    for (CTimeMarker* marker : state.markers)
        if (!marker->iconRect.isNull())
            painter.drawPixmap(marker->iconRect.topLeft(),
                               Picture(marker == selMarker ? "TimeScale/MarkerSel.png" : "TimeScale/Marker.png"));
    painter.drawPixmap(CX - 10, kBottom - 22, Picture("TimeScale/Cursor.png"));
}

// ---------------------------------------------------------------- zoom header

CTimeScaleHeader::CTimeScaleHeader(CTimeScaleCtrl* timeScale, QWidget* parent)
    : QWidget(parent), ruler(timeScale)
{
    setFixedSize(200, 39);
}

// maximum must differ from minimum. At the fixed width w is 199, so the maximum works out at 160
// and the clamp brings it to 159.
void CTimeScaleHeader::CursorFromValue()
{
    const int w = width() - 1;
    cursorX = std::clamp(40 + ((w - 79) * (value - minimum)) / (maximum - minimum), 40, w - 40);
}

// Pixels from 40 to w - 40 are scaled; positions outside take the exact limits, which lets a drag
// reach maximum in spite of the rounding down.
void CTimeScaleHeader::ValueFromX(int x)
{
    const int w = width() - 1;
    if (x <= 39) {
        cursorX = 40;
        value = minimum;
    } else if (x > w - 40) {
        cursorX = w - 40;
        value = maximum;
    } else {
        cursorX = x;
        value = minimum + ((maximum - minimum) * (x - 40)) / (w - 79);
    }
}

// A zoom sent back during a drag is ignored, as rounding would pull the cursor off the pointer:
// with a range of 100, x 41 gives value 0, which belongs at 40.
void CTimeScaleHeader::SetZoom(int zoom)
{
    if (dragging)
        return;
    value = zoom;
    CursorFromValue();
    update();
}

void CTimeScaleHeader::resizeEvent(QResizeEvent*)
{
    const int w = width() - 1;
    inRect = QRect(QPoint(w - 34, 4), QPoint(w - 3, 35));
    outRect = QRect(QPoint(1, 4), QPoint(32, 35));
    CursorFromValue();
}

// The buttons step from the ruler's Z and leave value alone, so the bar's cursor moves only when
// SetZoom is called in answer. A press anywhere else starts a drag.
void CTimeScaleHeader::mousePressEvent(QMouseEvent* event)
{
    const QPoint pos = event->pos();
    if (inRect.contains(pos)) {
        inPressed = true;
        emit zoomChanged(std::min(ruler->Z + 1, 100));
    } else if (outRect.contains(pos)) {
        outPressed = true;
        emit zoomChanged(std::max(ruler->Z - 1, 0));
    } else {
        dragging = true;
        ValueFromX(pos.x());
        emit zoomChanged(value);
    }
    update();
}

void CTimeScaleHeader::mouseMoveEvent(QMouseEvent* event)
{
    if (!dragging)
        return;
    ValueFromX(event->pos().x());
    emit zoomChanged(value);
    update();
}

void CTimeScaleHeader::mouseReleaseEvent(QMouseEvent*)
{
    dragging = false;
    if (inPressed || outPressed) {
        inPressed = outPressed = false;
        update();
    }
}

void CTimeScaleHeader::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const int w = width() - 1;
    painter.fillRect(rect(), QColor(180, 180, 180));
    painter.drawPixmap(inRect.topLeft(), Picture(inPressed ? "TimeLine/ZoomInPressed.png" : "TimeLine/ZoomIn.png"));
    painter.drawPixmap(outRect.topLeft(), Picture(outPressed ? "TimeLine/ZoomOutPressed.png" : "TimeLine/ZoomOut.png"));
    painter.setPen(QColor(50, 50, 50));
    painter.drawRect(QRect(QPoint(0, 0), QPoint(w, height() - 2)));
    const int ys = (height() - 20) / 2;
    painter.drawPixmap(40, ys, Picture("TimeLine/SliderLeft.png"));
    painter.drawPixmap(w - 60, ys, Picture("TimeLine/SliderRight.png"));
    painter.drawPixmap(QRect(60, ys, w - 119, 20), Picture("TimeLine/SliderCenter.png"));
    painter.drawPixmap(cursorX - 5, ys, Picture("TimeLine/Cursor.png"));
}
