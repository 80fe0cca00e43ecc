#pragma once
#include "show/VXColor.h"
#include <QColor>
#include <QRect>
#include <QWidget>

class CColorPresetCtrl;
class CTavSlider;

// The hue/saturation wheel with a brightness bar of the colour preset
// control. It writes the colour onto the control's four faders and reports
// every change that is not quiet to the control. Locked components (driven
// by an effect) stay 0 and disable the wheel.
class CColorCircleCtrl : public QWidget {
    Q_OBJECT
public:
    enum { TrackNone = 0, TrackWheel = 1, TrackBar = 2 };

    int track = TrackNone;
    int radius = 80;
    bool cmy;
    bool rgbw;
    bool pressed = false;
    bool quiet = false;
    bool small = false;
    unsigned char w = 0;
    QPoint centre;
    QPoint cursor;
    QRect area;
    QRect swatch;
    QRect bar;
    QRect marker;
    RGBColor rgb{255, 255, 255};
    HSVColor hsv;
    eWChanMode wMode;
    CTavSlider* faders[4]; // red, green, blue, white; not owned
    bool locks[4] = {};
    bool lockedDisplay = false;

    CColorCircleCtrl(bool cmy, bool rgbw, eWChanMode mode, CTavSlider* red, CTavSlider* green, CTavSlider* blue,
                     CTavSlider* white, QWidget* owner);

    // Ignored while a quiet change is under way (a report that sets the
    // colour back must not loop).
    void SetColor(QColor const& colour, bool quietly);
    void SetVXColor(CVXColor const& colour, bool quietly);
    CVXColor GetVXColor() const { return CVXColor(rgb.r, rgb.g, rgb.b, w); }
    QColor GetColor() const { return QColor(rgb.r, rgb.g, rgb.b); }
    void SetWMode(eWChanMode mode);
    void SetSize(bool smallSize);
    // component 0 red, 1 green, 2 blue, 3 white.
    void Lock(int component, bool on);
    void LockR(bool on) { Lock(0, on); }
    void LockG(bool on) { Lock(1, on); }
    void LockB(bool on) { Lock(2, on); }
    void LockW(bool on) { Lock(3, on); }
    bool InCircle(QPoint const& p) const;
    bool InBright(QPoint const& p) const { return bar.contains(p); }

    void UpdateRects();
    void ComputeRects();
    void SetRGBValues();
    void TrackPoint(QPoint const& p);

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void resizeEvent(QResizeEvent*) override;

private:
    void Apply();
};
