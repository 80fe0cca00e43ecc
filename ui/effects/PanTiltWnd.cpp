/*
 * Shows and edits one pan/tilt position and plays the computed figure as a preview. Slider changes
 * go through SetPanTilt, which updates the grid, then the sliders, and then tells listeners
 * through posChanged; m_bUpdating keeps programmed changes from coming back as edits. The preview
 * has no timer of its own: OnTimer has to be called with the elapsed milliseconds, and acts only
 * between StartPlaying and StopPlaying. Each tick advances the step clock once, and the fixtures'
 * levels and the play cursor are both blended from that same clock state.
 */
#include "PanTiltWnd.h"
#include "EditLevels.h"
#include "PanTiltGrid.h"
#include "SliderCtrls.h"
#include "base/IniFile.h"
#include "base/widgets/SmallControls.h"
#include "effects/EffectGenerator.h"
#include "effects/PanTiltEffect.h"
#include "show/Fixture.h"
#include "show/FixtureProfile.h"
#include "show/Show.h"
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPainter>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
CSliderCtrl* MakeByteControl(QString const& label, QWidget* parent)
{
    return NewSlider(label, 0, 255, parent);
}
}

CPanTiltWnd::CPanTiltWnd(CEffectGenerator* generator, bool is16Bits, QWidget* parent)
    : QWidget(parent), m_pGenerator(generator), m_b16Bits(is16Bits)
{
    m_pGrid = new CPanTiltGrid(generator, this);
    CPanTiltEffect* effect = m_pGrid->Effect();
    // Without an effect the preview falls back to 600 ms a step.
    m_nStepTime = effect ? effect->fade : 600;
    setFixedWidth(kWidth);

    m_pPan = MakeByteControl(QStringLiteral("X"), this);
    m_pMPan = MakeByteControl(QStringLiteral("uX"), this);
    m_pTilt = MakeByteControl(QStringLiteral("Y"), this);
    m_pMTilt = MakeByteControl(QStringLiteral("uY"), this);
    // The fine controls exist in 8-bit mode too and are just hidden, so Set16BitsMode can show
    // them later without building anything.
    m_pMPan->setVisible(m_b16Bits);
    m_pMTilt->setVisible(m_b16Bits);
    m_pPrecision = new CVXSlider(Qt::Horizontal, this);
    m_pPrecision->setRange(1, 10);

    connect(m_pPan, &CSliderCtrl::valueChanged, this, &CPanTiltWnd::OnPanValueChanged);
    connect(m_pMPan, &CSliderCtrl::valueChanged, this, &CPanTiltWnd::OnMPanValueChanged);
    connect(m_pTilt, &CSliderCtrl::valueChanged, this, &CPanTiltWnd::OnTiltValueChanged);
    connect(m_pMTilt, &CSliderCtrl::valueChanged, this, &CPanTiltWnd::OnMTiltValueChanged);

    auto* left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->addWidget(m_pGrid);
    left->addWidget(m_pPrecision);
    left->addStretch();
    auto* right = new QGridLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(2);
    right->addWidget(m_pPan, 0, 0);
    right->addWidget(m_pMPan, 1, 0);
    right->addWidget(m_pTilt, 0, 1);
    right->addWidget(m_pMTilt, 1, 1);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(6, 6, 6, 6);
    outer->addLayout(left);
    outer->addLayout(right);

    // The setting runs from 1 to 10 and is held in the grid as a factor that falls as the setting
    // rises: 1 gives 1.0, 8 gives 0.3 and 10 gives 0.1. A value outside the range is bounded
    // first, and without settings 8 is used.
    const int precision = pIniFile ? qBound(1, pIniFile->ptPrecision, 10) : 8;
    m_pGrid->m_fPrecision = float(11 - precision) / 10.0f;
    // Set before the connection below, so opening the panel does not write the setting back.
    m_pPrecision->setValue(GetPrecision());
    connect(m_pPrecision, &QSlider::valueChanged, this, &CPanTiltWnd::OnPrecValueChanged);

    // Opening the editor puts the selected fixtures on the first control point.
    SetPosNoSignal(m_pGrid->GetPan(), m_pGrid->GetTilt(), m_pGrid->GetMPan(), m_pGrid->GetMTilt());
    if (!m_bRunning && pShow)
        pShow->UpdatePanTiltEffectLevels(m_pGrid->GetPan(), m_pGrid->GetTilt(), m_pGrid->GetMPan(),
                                         m_pGrid->GetMTilt());
}

// ---------------------------------------------------------------- position

void CPanTiltWnd::SetPos(unsigned char pan, unsigned char tilt, unsigned char finePan, unsigned char fineTilt)
{
    // Shows a position without touching the grid. The fine bytes are stored and shown in 16-bit
    // mode only; in 8-bit mode the stored ones stay as they were, though the signal still carries
    // the bytes passed in.
    ShowSliderValue(m_pPan, pan);
    ShowSliderValue(m_pTilt, tilt);
    if (m_b16Bits) {
        m_nFinePan = finePan;
        m_nFineTilt = fineTilt;
        ShowSliderValue(m_pMPan, finePan);
        ShowSliderValue(m_pMTilt, fineTilt);
    }
    if (!m_bUpdating)
        emit posChanged(pan, tilt, finePan, fineTilt);
}

// Despite its name this emits posChanged, exactly once and at the end. The flag mutes the slider
// handlers and the signal inside SetPos while the controls are being set.
void CPanTiltWnd::SetPosNoSignal(unsigned char pan, unsigned char tilt, unsigned char finePan,
                                 unsigned char fineTilt)
{
    m_bUpdating = true;
    SetPos(pan, tilt, finePan, fineTilt);
    m_bUpdating = false;
    emit posChanged(pan, tilt, finePan, fineTilt);
}

// With updating set, the position is shown but posChanged is not emitted. The flag is cleared on
// return whatever it was before, so a caller cannot hold it across this call.
void CPanTiltWnd::SetPanTilt(unsigned char pan, unsigned char tilt, unsigned char finePan, unsigned char fineTilt,
                             bool updating)
{
    m_bUpdating = updating;
    m_pGrid->SetPanTilt(pan, tilt, finePan, fineTilt);
    SetPos(pan, tilt, finePan, fineTilt);
    m_bUpdating = false;
}

// Splits 16-bit values into coarse and fine bytes: 33000 becomes 128 and 232. Both values must lie
// in 0 to 65535, or the casts wrap.
void CPanTiltWnd::SetPanTilt(int pan, int tilt, bool updating)
{
    SetPanTilt((unsigned char)(pan / 256), (unsigned char)(tilt / 256), (unsigned char)(pan % 256),
               (unsigned char)(tilt % 256), updating);
}

// Each of the four handlers replaces one byte and fills in the rest: coarse bytes from the grid,
// fine bytes from the members.
void CPanTiltWnd::OnPanValueChanged(int value)
{
    if (!m_bUpdating)
        SetPanTilt((unsigned char)value, m_pGrid->GetTilt(), m_nFinePan, m_nFineTilt, false);
}

void CPanTiltWnd::OnMPanValueChanged(int value)
{
    if (!m_bUpdating)
        SetPanTilt(m_pGrid->GetPan(), m_pGrid->GetTilt(), (unsigned char)value, m_nFineTilt, false);
}

void CPanTiltWnd::OnTiltValueChanged(int value)
{
    if (!m_bUpdating)
        SetPanTilt(m_pGrid->GetPan(), (unsigned char)value, m_nFinePan, m_nFineTilt, false);
}

void CPanTiltWnd::OnMTiltValueChanged(int value)
{
    if (!m_bUpdating)
        SetPanTilt(m_pGrid->GetPan(), m_pGrid->GetTilt(), m_nFinePan, (unsigned char)value, false);
}

// ---------------------------------------------------------------- settings

void CPanTiltWnd::OnPrecValueChanged(int value)
{
    SetPrecision(value);
}

void CPanTiltWnd::SetPrecision(int value)
{
    if (pIniFile)
        pIniFile->ptPrecision = value;
    m_pGrid->m_fPrecision = float(11 - value) / 10.0f;
}

// Reverses SetPrecision: a factor of 0.3 gives 3 tenths and so 8.
int CPanTiltWnd::GetPrecision() const
{
    const float tenths = m_pGrid->m_fPrecision * 10.0f;
    return 11 - int(tenths);
}

void CPanTiltWnd::Set16BitsMode(bool on)
{
    if (on == m_b16Bits)
        return;
    m_b16Bits = on;
    m_pMPan->setVisible(on);
    m_pMTilt->setVisible(on);
}

// ---------------------------------------------------------------- preview clock

void CPanTiltWnd::ResetClock()
{
    // The clock starts at step 0, heading for step 1. In a figure of a single step, 1 is already
    // outside, so ClockInFigure stays false after a reset.
    m_nCurStep = 0;
    m_nNextStep = 1;
    m_nCurTime = 0;
}

bool CPanTiltWnd::ClockInFigure() const
{
    // After SetCurStep on the last step the next one is 0: the current step
    // too must lie inside a figure that became shorter.
    return m_nCurStep < m_pGenerator->nbSteps && m_nNextStep < m_pGenerator->nbSteps;
}

void CPanTiltWnd::InitShape()
{
    m_pGrid->InitShape();
    ResetClock();
}

void CPanTiltWnd::UpdateShape(bool resetClock)
{
    // The shape is updated before the clock is checked, so the check sees the step count that now
    // applies.
    m_pGrid->UpdateShape(true);
    if (resetClock || !ClockInFigure())
        ResetClock();
}

void CPanTiltWnd::StartPlaying(bool resetClock)
{
    if (m_bRunning)
        return;
    if (resetClock || !ClockInFigure())
        ResetClock();
    if (!m_pGrid->m_bPlaying)
        m_pGrid->StartPlaying();
    m_bRunning = true;
}

void CPanTiltWnd::StopPlaying()
{
    if (!m_bRunning)
        return;
    // The clock is left where it stands, so StartPlaying(false) goes on from there if the figure
    // still contains both steps.
    m_bRunning = false;
    if (m_pGrid->m_bPlaying)
        m_pGrid->StopPlaying();
}

void CPanTiltWnd::SetCurStep(int step, int ms)
{
    SetClockStep(m_nCurStep, m_nNextStep, m_nCurTime, step, ms, m_pGenerator->nbSteps);
}

void CPanTiltWnd::OnTimer(bool writeLevels, int ms)
{
    const int n = m_pGenerator->nbSteps;
    if (!m_bRunning || n < 1)
        return;
    // Must run before the two calls below: it moves the clock on and returns the fraction between
    // the current and the next step that both use. With writeLevels off the cursor still moves.
    const float f = AdvanceClock(m_nCurStep, m_nNextStep, m_nCurTime, m_nStepTime, ms, n);
    if (writeLevels)
        WriteLevels(f);
    MovePlayCursor(f);
}

void CPanTiltWnd::WriteLevels(float f)
{
    const int cur = m_nCurStep, next = m_nNextStep;
    for (CPanTiltEffectFixture const* r : m_pGenerator->panTiltFixtures) {
        CFixture* fixture = r->fixture;
        CFixtureProfile* profile = fixture ? fixture->profile : nullptr;
        // A beam without a pan/tilt pair of its own in the profile is left out.
        if (!profile || r->beam < 0 || r->beam >= profile->panChannels.size()
            || r->beam >= profile->tiltChannels.size())
            continue;
        const int beam = r->beam;
        if (!profile->is16BitPanTilt) {
            WriteEditLevel(fixture, profile->panChannels[beam], BlendSteps(r->pan, cur, next, f));
            WriteEditLevel(fixture, profile->tiltChannels[beam], BlendSteps(r->tilt, cur, next, f));
            continue;
        }
        // Coarse and fine are blended as one number and split afterwards. Halfway between 10/250
        // and 11/10, that is 2810 and 2826, lies 2818, written as 11 and 2; blending the bytes
        // apart would give a fine value of 130.
        const int pan = BlendSteps16(r->pan, r->panFine, cur, next, f);
        const int tilt = BlendSteps16(r->tilt, r->tiltFine, cur, next, f);
        WriteEditLevel(fixture, profile->panChannels[beam], pan / 256);
        // The check above covers the coarse lists only. value() returns a default entry when the
        // fine list is shorter, where [] would read out of range.
        WriteEditLevel(fixture, profile->panFineChannels.value(beam), pan % 256);
        WriteEditLevel(fixture, profile->tiltChannels[beam], tilt / 256);
        WriteEditLevel(fixture, profile->tiltFineChannels.value(beam), tilt % 256);
    }
}

void CPanTiltWnd::MovePlayCursor(float f)
{
    // The cursor follows the generator's own figure, not any fixture's steps, and is always
    // blended in 16 bits, whatever mode the panel is in.
    CEffectGenerator const& g = *m_pGenerator;
    const int pan = BlendSteps16(g.pan, g.panFine, m_nCurStep, m_nNextStep, f);
    const int tilt = BlendSteps16(g.tilt, g.tiltFine, m_nCurStep, m_nNextStep, f);
    m_pGrid->SetPlayCursor(QPoint(CPanTiltGrid::PixelX(pan), CPanTiltGrid::PixelY(tilt)));
}

void CPanTiltWnd::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(QColor(115, 115, 110));
    p.setBrush(Qt::NoBrush);
    p.drawRect(QRect(QPoint(0, 0), QPoint(width() - 1, height() - 1)));
}
