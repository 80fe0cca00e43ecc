#pragma once
#include <QPixmap>
#include <QRect>
#include <QWidget>

class CTimeLineState;
class CTimeMarker;

// The time ruler: the visible part of the time line chosen by a slider band,
// the tick grid with its labels, the time <-> x mapping shared with the block
// area, the play cursor and the markers. Length, cursor, lock flag and
// markers live in the time line's state, which the show file reads and
// writes.
class CTimeScaleCtrl : public QWidget {
    Q_OBJECT
public:
    enum { kHeight = 39, kBottom = 38, kBand = 15 };
    enum DragMode { dragNone, dragSlider, dragLeft, dragRight, dragCursor, dragMarker };

    CTimeScaleCtrl(CTimeLineState& state, QWidget* parent = nullptr);

    int GetTimeAbscisse(int time) const;
    // Snaps a positive time down to the 40 ms grid and moves x onto it.
    int GetTimeValue(int& x) const;
    int GetFirstTime() const;
    int GetLastTime() const;
    void SetZoom(int zoom);
    void PrevPage();
    void NextPage();
    void SetTimeMax(int length, int zoom);
    void UpdateShow();
    void EnsureVisible(int time);

    void SetCurTime(int time);
    int GetCurTime() const;
    void UpdateCurrentPos();
    void SetLastCurTime();

    void AddMarker(QPoint const& pos);
    void AddMarker(int time);
    void RemoveSelected();
    void PrevMarker();
    void NextMarker();
    void SetSelMarker(int index);
    void SetSelMarkerTime(int time);
    void SortMarkers();
    void UpdateMarkers();
    void LockMarkers();
    void EnableMarkers(bool enable);
    void Release();

    // Label of major tick index; empty past 24 hours.
    void FormatTime(QString& text, int index) const;

    CTimeLineState& state;
    int W = 60;
    int sx1 = -1, sx2 = 59;
    int Z = 100;
    int D = 1, F = 0, S = 1000, n = 5, P = 5, p = 1, i0 = 1, X0 = 0;
    int CX = 0;
    CTimeMarker* selMarker = nullptr;
    bool frozen = false;
    DragMode dragMode = dragNone;
    int pressX = 0;
    int pressSx1 = 0, pressSx2 = 0;
    bool laidOut = false;

signals:
    void timeChanged();
    void posLock();
    void posUnlock();
    void posChanged();
    void markerChanged();
    void endMarkerChanged();
    void selChanged(bool selected);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;

private:
    void UpdateTimeSteps();
    void UpdateZoomFromSlider();
    void ShiftSlider(int dx) { sx1 += dx; sx2 += dx; }
    void FullWidthSlider();
    void KeepSliderInside();
    void PlaceMarker(CTimeMarker* marker, int x) const;
    void StepMarker(int direction);
    void DrawBack();
    void DrawTimeLine(QPainter& painter);
    int L() const;

    int prevD = -1, prevP = -1, prevF = -1;
    QPixmap base;
};

// The zoom header left of the ruler: a slider of the zoom with a zoom-out
// and a zoom-in button.
class CTimeScaleHeader : public QWidget {
    Q_OBJECT
public:
    CTimeScaleHeader(CTimeScaleCtrl* ruler, QWidget* parent = nullptr);
    void SetZoom(int zoom);

    int minimum = 0, maximum = 100, value = -1;
    int cursorX = 0;
    bool dragging = false;
    bool inPressed = false, outPressed = false;
    QRect inRect, outRect;

signals:
    void zoomChanged(int zoom);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;

private:
    void CursorFromValue();
    void ValueFromX(int x);

    CTimeScaleCtrl* ruler;
};
