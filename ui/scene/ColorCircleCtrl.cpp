/*
 * Lets the user pick a colour on a hue and saturation wheel with a brightness bar, and keeps it as
 * rgb and hsv side by side. Mouse input goes through TrackPoint, which changes hsv first; colours
 * from outside go through Apply, which changes rgb first. Both end in SetRGBValues, which updates
 * the faders and, unless quiet, reports to the parent control. UpdateRects places the fixed parts
 * after a resize, ComputeRects the two markers.
 */
#include "ColorCircleCtrl.h"
#include "ColorPresetCtrl.h"
#include "base/widgets/TavSlider.h"
#include "show/FixturePainter.h"
#include "ui/profile/ColorWheel.h"
#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <cmath>

// hsv is computed from rgb here, which works because the header declares rgb, with its white
// default, before hsv.
CColorCircleCtrl::CColorCircleCtrl(bool isCmy, bool isRgbw, eWChanMode mode, CTavSlider* red, CTavSlider* green,
                                   CTavSlider* blue, CTavSlider* white, QWidget* owner)
    : QWidget(owner), cmy(isCmy), rgbw(isRgbw), hsv(rgb.toHSV()), wMode(mode), faders{red, green, blue, white}
{
    setMinimumSize(200, 180);
    UpdateRects();
}

void CColorCircleCtrl::SetColor(QColor const& colour, bool quietly)
{
    if (quiet)
        return;
    quiet = quietly;
    rgb = RGBColor(colour.red(), colour.green(), colour.blue());
    Apply();
    quiet = false;
}

void CColorCircleCtrl::SetVXColor(CVXColor const& colour, bool quietly)
{
    // Unlike SetColor, this also runs during a quiet change. It sets w too, which SetRGBValues
    // derives again in an RGBW control unless the mode is manual or white is locked.
    quiet = quietly;
    rgb = RGBColor(colour.r, colour.g, colour.b);
    w = colour.w;
    Apply();
    quiet = false;
}

void CColorCircleCtrl::Apply()
{
    hsv = rgb.toHSV();
    SetRGBValues();
    if (!lockedDisplay)
        ComputeRects();
    update();
}

void CColorCircleCtrl::SetWMode(eWChanMode mode)
{
    wMode = mode;
    SetRGBValues();
    if (!lockedDisplay)
        ComputeRects();
    update();
}

void CColorCircleCtrl::SetSize(bool smallSize)
{
    small = smallSize;
    radius = smallSize ? 50 : 80;
    if (smallSize)
        setMinimumSize(140, 120);
    else
        setMinimumSize(200, 180);
    UpdateRects();
    update();
}

void CColorCircleCtrl::Lock(int component, bool on)
{
    if (component < 0 || component > 3)
        return;
    locks[component] = on;
    if (on) {
        int* values[3] = {&rgb.r, &rgb.g, &rgb.b};
        if (component < 3)
            *values[component] = 0;
        else
            w = 0;
        setEnabled(false);
        // Only the first lock moves the markers, to the centre and the foot of the bar. They stay
        // there until the last of the four locks is released.
        if (!lockedDisplay) {
            cursor = centre;
            marker = QRect(QPoint(bar.left(), bar.bottom() - 3), QPoint(bar.right(), bar.bottom() + 4));
            lockedDisplay = true;
        }
    } else if (!locks[0] && !locks[1] && !locks[2] && !locks[3]) {
        setEnabled(true);
        lockedDisplay = false;
        ComputeRects();
    }
    update();
}

bool CColorCircleCtrl::InCircle(QPoint const& p) const
{
    return Distance(p, centre) <= radius;
}

void CColorCircleCtrl::UpdateRects()
{
    const int cx = width() / 2;
    const int cy = height() / 2;
    const int r = radius;
    // The circle sits 15 pixels left of the middle to make room for the swatch and bar. With r =
    // 80 the area is 190 by 160 and the bar 120 high.
    centre = QPoint(cx - 15, cy);
    area = QRect(QPoint(cx - r - 15, cy - r), QPoint(cx + r + 14, cy + r - 1));
    swatch = QRect(QPoint(cx + r - 11, cy - r), QPoint(cx + r + 18, cy - r + 29));
    bar = QRect(QPoint(cx + r - 6, cy - r + 39), QPoint(cx + r + 13, cy + r - 2));
    if (!lockedDisplay)
        ComputeRects();
    else
        cursor = centre;
}

void CColorCircleCtrl::ComputeRects()
{
    cursor = PtFromAngle(hsv.h, hsv.s, radius, centre);
    // With a bar 120 high, value 128 gives k = 60, so the 8 pixel marker sits halfway up.
    const int k = int((bar.bottom() + 1 - bar.top()) * (hsv.v / 255.0));
    marker = QRect(QPoint(bar.left(), bar.bottom() - k - 3), QPoint(bar.right(), bar.bottom() - k + 4));
}

void CColorCircleCtrl::SetRGBValues()
{
    int* values[3] = {&rgb.r, &rgb.g, &rgb.b};
    for (int i = 0; i < 3; i++)
        if (locks[i])
            *values[i] = 0;
    if (locks[3])
        w = 0;
    auto show = [](CTavSlider* fader, int value) {
        if (!fader)
            return;
        fader->m_nValue = qBound(fader->m_nMin, value, fader->m_nMax);
        fader->UpdateCurPos();
    };
    // CMY faders show the complement, so red 200 appears as 55. A locked component shows 0 in both
    // forms.
    for (int i = 0; i < 3; i++)
        show(faders[i], locks[i] ? 0 : cmy ? 255 - *values[i] : *values[i]);
    if (rgbw) {
        if (wMode != wChanManual && !locks[3])
            w = GetWValue((unsigned char)rgb.r, (unsigned char)rgb.g, (unsigned char)rgb.b, wMode);
        show(faders[3], w);
    }
    if (quiet)
        return;
    if (auto* owner = qobject_cast<CColorPresetCtrl*>(parentWidget()))
        owner->SetColorValue((unsigned char)rgb.r, (unsigned char)rgb.g, (unsigned char)rgb.b, w);
}

void CColorCircleCtrl::TrackPoint(QPoint const& p)
{
    if (track == TrackWheel) {
        // At brightness 0 a click on the wheel would stay black, so full brightness is used
        // instead.
        const int v = hsv.v == 0 ? 255 : hsv.v;
        hsv = WheelColor(p, centre, radius, v);
    } else if (track == TrackBar) {
        hsv.v = qBound(0, (bar.bottom() - p.y()) * 255 / (bar.bottom() + 1 - bar.top()), 255);
    } else {
        return;
    }
    // hsv is not derived back from rgb as in Apply, so hue and saturation survive when the bar is
    // dragged down to black.
    rgb = hsv.toRGB();
    SetRGBValues();
    if (!lockedDisplay)
        ComputeRects();
    update();
}

void CColorCircleCtrl::mousePressEvent(QMouseEvent* event)
{
    // The owner reads pressed to ignore its faders during a drag. The target is fixed at the
    // press, so a drag that leaves the bar still sets the brightness.
    pressed = true;
    const QPoint p = event->localPos().toPoint();
    track = TrackNone;
    if (area.contains(p)) {
        if (InCircle(p))
            track = TrackWheel;
        else if (InBright(p))
            track = TrackBar;
    }
    TrackPoint(p);
}

void CColorCircleCtrl::mouseMoveEvent(QMouseEvent* event)
{
    if (pressed && track != TrackNone)
        TrackPoint(event->localPos().toPoint());
}

void CColorCircleCtrl::mouseReleaseEvent(QMouseEvent*)
{
    pressed = false;
}

void CColorCircleCtrl::resizeEvent(QResizeEvent*)
{
    UpdateRects();
}

void CColorCircleCtrl::paintEvent(QPaintEvent*)
{
    // Loaded once, at the first repaint of any wheel.
    static const QPixmap big(":/Tavrex/Images/ColorPicker/ColorPicker.png");
    static const QPixmap smallPicture(":/Tavrex/Images/ColorPicker/ColorPickerSmall.png");
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.drawPixmap(area.topLeft(), small ? smallPicture : big);
    const QColor colour(rgb.r, rgb.g, rgb.b);
    p.fillRect(swatch, rgbw ? MergeColor(colour, QColor(w, w, w), true) : colour);
    p.drawRect(swatch);
    QLinearGradient gradient(bar.topLeft(), bar.bottomRight());
    gradient.setColorAt(0, QColor::fromHsv(hsv.h % 360, qBound(0, hsv.s, 255), 255));
    gradient.setColorAt(1, Qt::black);
    p.fillRect(bar, gradient);
    p.drawRect(bar);
    p.drawRect(marker);
    p.drawEllipse(QRect(QPoint(cursor.x() - 4, cursor.y() - 4), QPoint(cursor.x() + 3, cursor.y() + 3)));
}
