#include "DmxSlider.h"
#include "base/widgets/SmallControls.h"
#include "show/Fixture.h"
#include "show/FixtureProfile.h"
#include "show/Group.h"
#include "show/Show.h"
#include "base/VXFonts.h"
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
const QColor unpatchedLight(205, 205, 200);
const QColor unpatchedDark(165, 165, 160);

// Made once, for all 512 faders.
struct FaderLook {
    QPixmap top{QStringLiteral(":/Tavrex/Images/Cursors/SliderTop.png")};
    QPixmap center{QStringLiteral(":/Tavrex/Images/Cursors/SliderCenter.png")};
    QPixmap bottom{QStringLiteral(":/Tavrex/Images/Cursors/SliderBot.png")};
    QPixmap knob{QStringLiteral(":/Tavrex/Images/Cursors/Cursor.png")};
    QPen barPen{QColor(105, 105, 100)};
    QPen labelPen{QColor(85, 85, 80)};
    QPen framePen{QColor(115, 115, 110)};
    QFont font{VXArial(10)};
};

FaderLook const& Look()
{
    static const FaderLook look;
    return look;
}
} // namespace

// ---- CDmxSlider

CDmxSlider::CDmxSlider(int channel, QWidget* parent)
    : QWidget(parent), label(QStringLiteral("%1").arg(channel + 1))
{
    setFixedWidth(40);
    setFocusPolicy(Qt::ClickFocus);
}

int CDmxSlider::ValueFromY(int y, int h)
{
    if (y <= 21)
        return 255;
    if (y >= h - 20)
        return 0;
    return (h - 20 - y) * 255 / (h - 41);
}

int CDmxSlider::KnobY(int v, int h)
{
    return (h - 20) - (h - 41) * v / 255;
}

void CDmxSlider::SetValue(int v)
{
    value = qBound(0, v, 255);
    update();
    emit valueChanged(value);
}

void CDmxSlider::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    dragging = true;
    SetValue(ValueFromY(qRound(event->localPos().y()), height()));
}

void CDmxSlider::mouseMoveEvent(QMouseEvent* event)
{
    if (dragging)
        SetValue(ValueFromY(qRound(event->localPos().y()), height()));
}

void CDmxSlider::mouseReleaseEvent(QMouseEvent*)
{
    dragging = false;
}

void CDmxSlider::keyPressEvent(QKeyEvent* event)
{
    int step = 0;
    switch (event->key()) {
    case Qt::Key_Up:
    case Qt::Key_Right:
        step = 1;
        break;
    case Qt::Key_Left:
    case Qt::Key_Down:
        step = -1;
        break;
    case Qt::Key_Plus:
        step = 5;
        break;
    case Qt::Key_Minus:
        step = -5;
        break;
    default:
        // Other keys stop here, so that no shortcut fires from a fader.
        event->accept();
        return;
    }
    event->accept();
    SetValue(value + step);
}

void CDmxSlider::paintEvent(QPaintEvent*)
{
    FaderLook const& look = Look();
    const int h = height();
    const int cy = KnobY(value, h);
    QPainter p(this);
    p.drawPixmap(0, 0, look.top);
    p.drawPixmap(QRect(0, 10, 40, h - 20), look.center);
    p.drawPixmap(0, h - 11, look.bottom);
    if (value > 0) {
        const float k = value / 255.0f;
        auto mix = [k](int light, int dark) { return int(light * k + dark * (1 - k)); };
        p.fillRect(QRect(QPoint(2, cy), QPoint(37, h - 4)), QColor(mix(185, 125), mix(185, 125), mix(180, 120)));
        p.setPen(look.barPen);
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRect(1, cy, 37, h - 3 - cy), 3, 3);
    }
    p.drawPixmap(0, cy - 20, look.knob);
    p.setFont(look.font);
    p.setPen(look.labelPen);
    p.drawText(QRect(0, cy - 20, 40, 40), Qt::AlignCenter, label);
}

// ---- CDmxSliderCtrl

CDmxSliderCtrl::CDmxSliderCtrl(int universe, short channel, QWidget* parent)
    : QWidget(parent)
    , channel(channel)
    , universe(universe)
    , dark(unpatchedDark)
    , light(unpatchedLight)
    , pValueBox(new QSpinBox(this))
    , pSlider(new CDmxSlider(channel, this))
    , pFullBtn(new CVXButton(QStringLiteral("100%"), this))
    , pModeCtrl(new CPresetModeCtrl(this))
{
    setFixedWidth(54);
    pValueBox->setFrame(false);
    pValueBox->setRange(0, 255);
    pValueBox->setAlignment(Qt::AlignLeft);
    pValueBox->setFixedWidth(52);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* boxRow = new QHBoxLayout;
    boxRow->setContentsMargins(1, 1, 1, 0);
    boxRow->setSpacing(0);
    boxRow->addWidget(pValueBox);
    layout->addLayout(boxRow);
    layout->addWidget(pFullBtn);
    layout->addSpacing(4);
    layout->addWidget(pSlider, 1);
    layout->addSpacing(3);
    layout->addWidget(pModeCtrl);

    connect(pValueBox, QOverload<int>::of(&QSpinBox::valueChanged), this, &CDmxSliderCtrl::OnSpinBoxValueChanged);
    connect(pSlider, &CDmxSlider::valueChanged, this, &CDmxSliderCtrl::OnSliderValueChanged);
    connect(pFullBtn, &CVXButton::pressed, this, &CDmxSliderCtrl::OnFullLevel);
    connect(pModeCtrl, &CPresetModeCtrl::modeChanged, this, &CDmxSliderCtrl::OnModeChanged);
}

void CDmxSliderCtrl::ShowValue(int level)
{
    updating = true;
    pValueBox->setValue(level);
    updating = false;
}

void CDmxSliderCtrl::SetChanMode(int mode, bool force)
{
    bool changed = false;
    if (pModeCtrl->m_nMode != mode && (pModeCtrl->m_nMode != chanFx || force)) {
        pModeCtrl->m_nMode = eChanMode(mode);
        pModeCtrl->update();
        changed = true;
    }
    if (mode == chanFx) {
        if (!disabledByEffect && pValueBox->value() != 0)
            ShowValue(0);
        setEnabled(false);
        disabledByEffect = true;
    } else if (changed && disabledByEffect) {
        setEnabled(true);
        disabledByEffect = false;
    }
}

void CDmxSliderCtrl::Reset()
{
    fixture = nullptr;
    fixtureChannel = nullptr;
    light = unpatchedLight;
    dark = unpatchedDark;
    SetChanMode(chanOff, true);
    if (!disabledByEffect)
        ShowValue(0);
}

void CDmxSliderCtrl::Bind(CFixture* f, CVXChannel* c, QColor const& lightColour, QColor const& darkColour)
{
    fixture = f;
    fixtureChannel = c;
    light = lightColour;
    dark = darkColour;
}

bool CDmxSliderCtrl::CheckBinding()
{
    QList<CFixture*> const& patch = pShow->globalGroup->fixtures;
    // Compared as pointers only: a fixture removed from the patch is deleted.
    if (fixture && patch.contains(fixture)) {
        CVXMode* mode = fixture->profile ? fixture->profile->GetCurMode() : nullptr;
        const int j = mode ? mode->channels.indexOf(fixtureChannel) : -1;
        if (j >= 0 && fixture->universe == universe && fixture->address + j == channel)
            return true;
    }
    // As the next UpdateShow will bind it: the last fitting fixture of the list.
    fixture = nullptr;
    fixtureChannel = nullptr;
    for (CFixture* f : patch) {
        CVXMode* mode = f->universe == universe && f->profile ? f->profile->GetCurMode() : nullptr;
        const int j = mode ? channel - f->address : -1;
        if (j >= 0 && j < mode->channels.size() && f->address + mode->channels.size() <= 512) {
            fixture = f;
            fixtureChannel = mode->channels[j];
        }
    }
    return fixture != nullptr;
}

void CDmxSliderCtrl::SendLevel(int level)
{
    if (!pShow || !pShow->globalGroup)
        return;
    if (CheckBinding())
        pShow->UpdateCursorChannelLevel(fixture, fixtureChannel, (unsigned char)level);
    else
        pShow->UpdateCursorChannelLevel(universe, channel, (unsigned char)level);
}

void CDmxSliderCtrl::UpdateValue(int level)
{
    if (updating || !pShow)
        return;
    SendLevel(level);
    SetChanMode(pShow->GetEditChanMode(), false);
}

void CDmxSliderCtrl::OnSliderValueChanged(int value)
{
    ShowValue(value);
    UpdateValue(value);
}

void CDmxSliderCtrl::OnSpinBoxValueChanged(int value)
{
    pSlider->value = qBound(0, value, 255);
    pSlider->update();
    UpdateValue(value);
}

void CDmxSliderCtrl::OnFullLevel()
{
    // Sent even when the box already shows 255: the channel may not be held yet.
    if (!disabledByEffect && pValueBox->value() != 255)
        ShowValue(255);
    UpdateValue(255);
}

void CDmxSliderCtrl::OnModeChanged(bool on)
{
    if (!pShow)
        return;
    if (on) {
        SendLevel(pValueBox->value());
        return;
    }
    if (!disabledByEffect)
        ShowValue(0);
    pShow->ResetChannelMode(universe, channel);
    pShow->UpdateFixtViewLevels();
}

void CDmxSliderCtrl::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    QLinearGradient g(rect().topLeft(), rect().bottomRight());
    g.setColorAt(0, light);
    g.setColorAt(1, dark);
    p.fillRect(rect(), g);
    const QRect box = pValueBox->geometry();
    p.setPen(Look().framePen);
    p.drawRect(QRect(box.topLeft() - QPoint(1, 1), box.bottomRight()));
}
