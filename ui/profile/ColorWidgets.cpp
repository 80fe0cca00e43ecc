/*
 * Lets a user set a colour by wheel, brightness bar, level controls or preset slots. The wheel's
 * m_rgb is the shared state: whichever control is used, the new colour is stored there first, then
 * handed to the picker, which sets the spin boxes and emits colorChanged. The spin boxes answer
 * through the picker's level slots, which stop when the wheel already holds their value, and that
 * ends the loop. The gradient control stands apart: it holds two colours and signals which one a
 * click selected.
 */
#include "ColorWidgets.h"
#include "ColorWheel.h"
#include "PresetPayload.h"
#include "base/IniFile.h"
#include "base/VXTranslate.h"
#include "base/widgets/ControlPaint.h"
#include "base/widgets/SmallControls.h"
#include <QBoxLayout>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>

namespace {
const QString imageFolder = QStringLiteral(":/Tavrex/Images/Patch/");

// A colour dragged as a one-colour preset onto the preset strip.
void DragColor(QWidget* source, QColor const& colour)
{
    const CPresetPayload payload = CPresetPayload::ColorPreset(colour);
    StartPresetDrag(source, payload, payload.picture, QPoint(24, 24), Qt::MoveAction);
}

// The pointer's position rounded to whole pixels.
QPoint Position(QMouseEvent const* event)
{
    return event->localPos().toPoint();
}

QPen DashedPen()
{
    return QPen(Qt::black, 1, Qt::DashLine, Qt::SquareCap, Qt::BevelJoin);
}

QColor FromRgb(RGBColor const& c)
{
    return QColor(c.r, c.g, c.b);
}
}

// ---- CColorCircle

CColorCircle::CColorCircle(bool dragEnabled, CColorPicker* picker)
    : QWidget(picker), m_bDragEnabled(dragEnabled), m_pPicker(picker)
{
    // Has to come before UpdateRects, which ends in ComputeRects and reads m_hsv to place the
    // markers.
    m_hsv = m_rgb.toHSV();
    setMinimumSize(180, 180);
    UpdateRects();
}

// The rim counts as inside: a point exactly m_nRadius away still hits, and WheelColor gives it
// saturation 255.
bool CColorCircle::InCircle(QPoint const& point) const
{
    return Distance(point, m_ptCentre) <= m_nRadius;
}

// Lays everything out from the widget's size and the radius. The centre sits 15 pixels left of the
// middle because the swatch and bar add 30 pixels on the right: at width 220 and radius 80, cx is
// 95 and m_rcWhole runs from x 15 to 204, leaving 15 pixels on both sides.
void CColorCircle::UpdateRects()
{
    const int r = m_nRadius;
    m_ptCentre = QPoint(width() / 2 - 15, height() / 2);
    const int cx = m_ptCentre.x();
    const int cy = m_ptCentre.y();
    // A QRect built from two points includes both corners, hence the odd offsets: this one is 2r +
    // 30 wide and 2r high, 190 by 160 at radius 80.
    m_rcWhole = QRect(QPoint(cx - r, cy - r), QPoint(cx + r + 29, cy + r - 1));
    m_rcColor = QRect(QPoint(cx + r + 4, cy - r), QPoint(cx + r + 33, cy - r + 29));
    m_rcBright = QRect(QPoint(cx + r + 9, cy - r + 39), QPoint(cx + r + 28, cy + r - 2));
    ComputeRects();
}

void CColorCircle::ComputeRects()
{
    m_ptWheel = PtFromAngle(m_hsv.h, m_hsv.s, m_nRadius, m_ptCentre);
    // The bar's full height, since bottom() is the last row inside. With 120 rows and v at 128, o
    // is 60, and the marker, 8 rows high, reaches from 63 to 56 rows above the bottom row.
    const int h = m_rcBright.bottom() + 1 - m_rcBright.top();
    const int o = int(h * m_hsv.v / 255.0);
    m_rcBrightMarker = QRect(QPoint(m_rcBright.left(), m_rcBright.bottom() - o - 3),
                             QPoint(m_rcBright.right(), m_rcBright.bottom() - o + 4));
}

void CColorCircle::SetRGBValues()
{
    if (m_pPicker)
        m_pPicker->SetColorValue((unsigned char)m_rgb.r, (unsigned char)m_rgb.g, (unsigned char)m_rgb.b,
                                 m_bSilentUpdate);
}

void CColorCircle::ShowColor()
{
    // The picker goes first, so handlers of colorChanged run before the markers are recomputed;
    // GetColor already returns the new colour by then.
    SetRGBValues();
    ComputeRects();
    update();
}

void CColorCircle::SetColor(QColor const& colour, bool silent)
{
    if (m_bSilentUpdate)
        return;
    // The flag covers just the ShowColor call below, in which the spin boxes echo. A nested call
    // returns above without clearing it.
    m_bSilentUpdate = silent;
    m_rgb = RGBColor(colour.red(), colour.green(), colour.blue());
    // Worked out anew from RGB, so a grey or black loses the hue the wheel pointed at. TrackPoint
    // avoids this by changing m_hsv and deriving m_rgb from it.
    m_hsv = m_rgb.toHSV();
    ShowColor();
    m_bSilentUpdate = false;
}

// Goes by the zone where the press began, not by what lies under the pointer, so a drag may leave
// the wheel or the bar and still steer it. Because m_hsv leads here, dragging the brightness down
// to 0 and up again keeps hue and saturation.
void CColorCircle::TrackPoint(QPoint const& point)
{
    if (m_nZone == 1 || m_nZone == 2) {
        if (m_nZone == 1) {
            m_hsv = WheelColor(point, m_ptCentre, m_nRadius, m_hsv.v);
            // A hue picked on black would stay black.
            if (m_hsv.v == 0)
                m_hsv.v = 255;
        } else {
            // Rows above the bottom row as a share of the bar's height: with 120 rows, 60 rows up
            // gives 60 * 255 / 120 = 127. A pointer beyond either end gives a value out of range,
            // hence the clamp.
            const int v = (m_rcBright.bottom() - point.y()) * 255 / (m_rcBright.bottom() + 1 - m_rcBright.top());
            m_hsv.v = qBound(0, v, 255);
        }
        m_rgb = m_hsv.toRGB();
        ShowColor();
    } else if (m_nZone == 3) {
        // The press itself already starts the drag, as mousePressEvent calls in here without
        // waiting for movement.
        if (m_bDragEnabled)
            DragColor(this, GetColor());
        else
            update();
    }
}

void CColorCircle::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = Position(event);
    // Set before the area test, since with m_bKeepZoneOutside a press outside must still let moves
    // track the old zone. It also has to be set before TrackPoint, because the level slots ignore
    // their echoes by it.
    m_bButtonDown = true;
    if (!m_rcWhole.contains(point)) {
        if (!m_bKeepZoneOutside)
            m_nZone = 0;
        return;
    }
    m_nZone = 0;
    if (InCircle(point))
        m_nZone = 1;
    else if (InBright(point))
        m_nZone = 2;
    else if (InClrRect(point))
        m_nZone = 3;
    if (m_nZone)
        TrackPoint(point);
}

void CColorCircle::mouseReleaseEvent(QMouseEvent*)
{
    // m_nZone stays as it is, for a later press that may keep it.
    m_bButtonDown = false;
}

void CColorCircle::mouseMoveEvent(QMouseEvent* event)
{
    if (m_bButtonDown && m_nZone)
        TrackPoint(Position(event));
}

void CColorCircle::paintEvent(QPaintEvent*)
{
    static const QPixmap wheel(imageFolder + QStringLiteral("ColorPicker/ColorPicker.png"));
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Drawn unscaled, so m_nRadius has to fit the picture's size.
    p.drawPixmap(m_rcWhole.topLeft(), wheel);

    p.setBrush(GetColor());
    p.drawRect(m_rcColor);

    QLinearGradient gradient(m_rcBright.topLeft(), m_rcBright.bottomRight());
    // Full brightness rather than m_hsv.v: the bar shows the range on offer, and the marker shows
    // the current value.
    gradient.setColorAt(0, FromRgb(HSVColor(m_hsv.h, m_hsv.s, 255).toRGB()));
    gradient.setColorAt(1, Qt::black);
    p.setBrush(gradient);
    p.drawRect(m_rcBright);

    p.setBrush(Qt::NoBrush);
    p.drawRect(m_rcBrightMarker);
    p.drawEllipse(QRect(m_ptWheel - QPoint(4, 4), m_ptWheel + QPoint(3, 3)));
}

void CColorCircle::resizeEvent(QResizeEvent*)
{
    UpdateRects();
}

// ---- CColorPresetBar

std::function<void(QMenu&, QPoint const&)> CColorPresetBar::execMenu;

CColorPresetBar::CColorPresetBar(int count, bool canSave, bool dragEnabled, CColorPicker* picker)
    : QWidget(picker), m_nCount(qMax(0, count)), m_bCanSave(canSave), m_bDragEnabled(dragEnabled),
      m_rects(m_nCount), m_colors(m_nCount, QColor(Qt::white)), m_pPicker(picker)
{
    // Rows are rounded up, and a slot takes 21 pixels plus a gap of 5: 16 slots make 2 rows, 8 *
    // 26 + 5 = 213 wide and 57 high.
    const int rows = m_nCount / 8 + (m_nCount % 8 ? 1 : 0);
    setFixedSize(m_nCount <= 8 ? m_nCount * 26 + 5 : 213, rows * 26 + 5);
    UpdateRects();
}

void CColorPresetBar::UpdateRects()
{
    const int columns = qMin(m_nCount, 8);
    const int rows = m_nCount / 8 + (m_nCount % 8 ? 1 : 0);
    if (!columns)
        return;
    // The space left by the slots is shared among the gaps, outer edges included: (213 - 168) / 9
    // = 5. Slots run row by row, so with 8 columns slot 9 is the second one in the second row.
    const int gx = (width() - 21 * columns) / (columns + 1);
    const int gy = (height() - 21 * rows) / (rows + 1);
    for (int k = 0; k < m_nCount; k++) {
        const int c = k % columns;
        const int r = k / columns;
        m_rects[k] = QRect(gx + c * (21 + gx), gy + r * (21 + gy), 21, 21);
    }
}

// Runs from the menu opened in mousePressEvent and relies on m_nPressed still naming the clicked
// slot. A slot past the settings' presets changes on the bar alone.
void CColorPresetBar::OnSaveColor()
{
    if (m_nPressed < 0 || m_nPressed >= m_nCount || !m_pPicker)
        return;
    const QColor colour = m_pPicker->m_pColorCircle->GetColor();
    m_colors[m_nPressed] = colour;
    if (m_nPressed < CIniFile::NbColorPresets && pIniFile)
        pIniFile->clrPresets[size_t(m_nPressed)] = colour;
    update();
}

void CColorPresetBar::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = Position(event);
    m_nPressed = -1;
    for (int k = 0; k < m_nCount; k++) {
        if (m_rects[k].contains(point)) {
            m_nPressed = k;
            break;
        }
    }
    if (m_nPressed < 0 || !m_pPicker)
        return;
    // A right click on a row that can save must not load the slot: that would replace the picker's
    // colour, which is the one to be saved.
    if (!m_bCanSave || event->button() != Qt::RightButton) {
        m_pPicker->m_pColorCircle->SetColor(m_colors[m_nPressed], false);
        update();
        return;
    }
    QMenu menu(this);
    QAction* save = menu.addAction(QIcon(imageFolder + QStringLiteral("Save.png")), CVXTranslate::GetVXWord(7));
    connect(save, SIGNAL(triggered()), this, SLOT(OnSaveColor()));
    const QPoint at = event->globalPos();
    if (execMenu)
        execMenu(menu, at);
    else
        menu.exec(at);
}

void CColorPresetBar::mouseMoveEvent(QMouseEvent*)
{
    if (m_nPressed < 0 || m_nPressed >= m_nCount || !m_bDragEnabled)
        return;
    const QColor colour = m_colors[m_nPressed];
    // Cleared before the drag starts, so further moves of the same press start no second one.
    m_nPressed = -1;
    DragColor(this, colour);
}

void CColorPresetBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(ControlPalette::frame);
    for (int k = 0; k < m_nCount; k++) {
        p.setBrush(m_colors[k]);
        p.drawRect(m_rects[k]);
    }
}

void CColorPresetBar::resizeEvent(QResizeEvent*)
{
    UpdateRects();
}

// ---- CColorPicker

CSliderCtrl* CColorPicker::LevelCtrl(QWidget* parent, QColor const& first, QColor const& second)
{
    auto* ctrl = new CSliderCtrl(QString(), parent);
    ctrl->m_pSpinBox->setRange(0, 255);
    ctrl->m_pSlider->setRange(0, 255);
    ctrl->m_clrDark = first;
    ctrl->m_clrLight = second;
    return ctrl;
}

CColorPicker::CColorPicker(bool dragEnabled, QWidget* parent) : QWidget(parent)
{
    m_pRCtrl = LevelCtrl(this, QColor(255, 58, 74), QColor(255, 166, 176));
    m_pGCtrl = LevelCtrl(this, QColor(102, 255, 64), QColor(176, 255, 150));
    m_pBCtrl = LevelCtrl(this, QColor(80, 112, 255), QColor(152, 176, 255));
    // Connected after LevelCtrl has set the ranges. The slots use m_pColorCircle unchecked, so no
    // level may change until the wheel is created below.
    connect(m_pRCtrl, SIGNAL(valueChanged(int)), this, SLOT(OnRValueChanged(int)));
    connect(m_pGCtrl, SIGNAL(valueChanged(int)), this, SLOT(OnGValueChanged(int)));
    connect(m_pBCtrl, SIGNAL(valueChanged(int)), this, SLOT(OnBValueChanged(int)));

    static const Qt::GlobalColor standard[16] = {
        Qt::red,     Qt::magenta,     Qt::blue,     Qt::cyan,     Qt::green,     Qt::yellow,
        Qt::white,   Qt::lightGray,   Qt::darkRed,  Qt::darkMagenta, Qt::darkBlue, Qt::darkCyan,
        Qt::darkGreen, Qt::darkYellow, Qt::gray,    Qt::darkGray};
    m_pStdPresets = new CColorPresetBar(16, false, dragEnabled, this);
    for (int i = 0; i < 16; i++)
        m_pStdPresets->m_colors[i] = standard[i];
    m_pUserPresets = new CColorPresetBar(16, true, dragEnabled, this);
    UpdateColorPresets();
    m_pColorCircle = new CColorCircle(dragEnabled, this);

    auto* levels = m_pLevels = new QHBoxLayout;
    levels->setContentsMargins(0, 0, 0, 0);
    levels->setSpacing(2);
    levels->addWidget(m_pRCtrl);
    levels->addWidget(m_pGCtrl);
    levels->addWidget(m_pBCtrl);
    auto* right = m_pColumn = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(0);
    right->addWidget(m_pStdPresets);
    right->addStretch();
    right->addWidget(m_pColorCircle);
    right->addStretch();
    right->addWidget(m_pUserPresets);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(6, 6, 2, 6);
    layout->setSpacing(0);
    layout->addLayout(levels);
    layout->addLayout(right);
    setMinimumSize(400, 310);

    // Brings the spin boxes to the wheel's white. Silent, because an override of ColorReporting
    // cannot be reached from this constructor.
    m_pColorCircle->SetColor(Qt::white, true);
}

void CColorPicker::UpdateColorPresets()
{
    if (!pIniFile)
        return;
    // The smaller count bounds both arrays; slots beyond it keep their colour.
    const int n = qMin(m_pUserPresets->m_nCount, int(CIniFile::NbColorPresets));
    for (int i = 0; i < n; i++)
        m_pUserPresets->m_colors[i] = pIniFile->clrPresets[size_t(i)];
    m_pUserPresets->update();
}

// The wheel's m_rgb must already hold these values. Otherwise each spin box's echo would pass the
// level slots and report a half-changed colour.
void CColorPicker::SetColorValue(unsigned char red, unsigned char green, unsigned char blue, bool silent)
{
    const unsigned char values[3] = {red, green, blue};
    CSliderCtrl* ctrls[3] = {m_pRCtrl, m_pGCtrl, m_pBCtrl};
    for (int i = 0; i < 3; i++)
        if (ctrls[i]->m_pSpinBox->value() != values[i])
            ctrls[i]->m_pSpinBox->setValue(values[i]);
    if (silent)
        return;
    // Reached after all three boxes are set, so a listener gets the whole colour at once.
    ColorReporting();
    emit colorChanged(red, green, blue);
}

// A level control reports each change twice, and once more when the wheel
// shows the colour it set: a value the wheel already holds changes nothing.
// While the wheel's button is down, the wheel is the one setting the levels.
void CColorPicker::OnRValueChanged(int value)
{
    CColorCircle* wheel = m_pColorCircle;
    if (wheel->m_bButtonDown || value == wheel->m_rgb.r)
        return;
    // The other two channels come from the wheel, the holder of the current colour, and the change
    // returns through SetColorValue to be reported.
    wheel->SetColor(QColor(value, wheel->m_rgb.g, wheel->m_rgb.b), false);
}

void CColorPicker::OnGValueChanged(int value)
{
    CColorCircle* wheel = m_pColorCircle;
    if (wheel->m_bButtonDown || value == wheel->m_rgb.g)
        return;
    wheel->SetColor(QColor(wheel->m_rgb.r, value, wheel->m_rgb.b), false);
}

void CColorPicker::OnBValueChanged(int value)
{
    CColorCircle* wheel = m_pColorCircle;
    if (wheel->m_bButtonDown || value == wheel->m_rgb.b)
        return;
    wheel->SetColor(QColor(wheel->m_rgb.r, wheel->m_rgb.g, value), false);
}

void CColorPicker::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    DrawBorder(p, this, ControlPalette::frame);
}

// ---- CGradientColorCtrl

CGradientColorCtrl::CGradientColorCtrl(QColor const& colour0, QColor const& colour1, QWidget* parent)
    : QWidget(parent), m_colors{colour0, colour1}
{
    UpdateRects();
}

// The swatches are 24 pixels square, with four free rows between each and the bar. With h at 300,
// the bar covers rows 38 to 262 and the lower swatch 267 to 290.
void CGradientColorCtrl::UpdateRects()
{
    const int w = width() - 1;
    const int h = height() - 1;
    const int x = (w - 23) / 2;
    m_rcBar = QRect(QPoint(x, 38), QPoint(x + 23, h - 38));
    m_rcColors[1] = QRect(QPoint(x, 10), QPoint(x + 23, 33));
    m_rcColors[0] = QRect(QPoint(x, h - 33), QPoint(x + 23, h - 10));
}

// Emits nothing, so a handler of selChanged can call it without causing another signal.
void CGradientColorCtrl::SetSelectedColor(QColor const& colour)
{
    m_colors[m_nSelected] = colour;
    update();
}

void CGradientColorCtrl::mousePressEvent(QMouseEvent* event)
{
    const QPoint point = Position(event);
    for (int i = 0; i < 2; i++) {
        if (!m_rcColors[i].contains(point))
            continue;
        if (i != m_nSelected) {
            // Changed before the signal, so a handler that calls SetSelectedColor writes to the
            // newly selected swatch.
            m_nSelected = i;
            emit selChanged(m_colors[i]);
            update();
        }
        return;
    }
}

void CGradientColorCtrl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(ControlPalette::frame);
    for (int i = 0; i < 2; i++) {
        p.setBrush(m_colors[i]);
        p.drawRect(m_rcColors[i]);
    }
    DrawBorder(p, this, ControlPalette::frame);
    QLinearGradient gradient(m_rcBar.topLeft(), m_rcBar.bottomRight());
    gradient.setColorAt(0, m_colors[1]);
    gradient.setColorAt(1, m_colors[0]);
    p.setBrush(gradient);
    p.drawRect(m_rcBar);
    // The outline comes last and without a fill, so the selected swatch keeps its colour visible.
    p.setBrush(Qt::NoBrush);
    p.setPen(DashedPen());
    p.drawRect(m_rcColors[m_nSelected]);
}

void CGradientColorCtrl::resizeEvent(QResizeEvent*)
{
    UpdateRects();
}
