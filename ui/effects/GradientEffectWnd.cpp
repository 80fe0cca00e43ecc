/*
 * Edits a colour gradient on its own copy of the effect and plays the result on the fixtures. Peg,
 * colour, length and type changes end in UpdateEffect, which copies the strip's pegs into the
 * effect and has the generator compute its steps. OnTimer then reads those steps, blends between
 * two of them when the gradient is dynamic, and writes the levels. Two flags guard the loop:
 * m_bBusy holds the preview back while steps are rebuilt, and m_bColorEcho stops the wheel's own
 * update from coming back as a user's change.
 */
#include "GradientEffectWnd.h"
#include "EditLevels.h"
#include "GradientCtrl.h"
#include "SliderCtrls.h"
#include "base/IniFile.h"
#include "base/VXTranslate.h"
#include "base/widgets/SmallControls.h"
#include "base/widgets/VXTimeEdit.h"
#include "effects/EffectGenerator.h"
#include "effects/EffectKinds.h"
#include "show/Show.h"
#include "ui/scene/ColorCircleCtrl.h"
#include "ui/scene/ColorPresetCtrl.h"
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QTime>
#include <QVBoxLayout>

namespace {
// Line numbers in the translation table, looked up through W each time the texts are set.
enum { TxDuration = 37, TxType = 124, TxStatic = 125, TxDynamic = 126, TxHint = 132, TxIntensity = 284 };

QString W(int line)
{
    return CVXTranslate::GetVXWord(line);
}
}

CGradientEffectWnd::CGradientEffectWnd(CGradientEffect* effect, CEffectGenerator* generator,
                                       CColorPresetCtrl* colorCtrl, CTimeWidget* timeWidget, bool isEffectScene,
                                       QWidget* parent)
    : CEffectWnd(parent)
{
    // The editor works on a copy, so the caller's effect keeps its values while the user tries
    // things out. Without an effect a new one is made from a length of 10000 ms.
    m_pEffect = effect ? new CGradientEffect(effect) : new CGradientEffect(10000);
    BindCopy(m_pEffect, generator, colorCtrl, timeWidget, isEffectScene);

    // The wheel is filled before colorChanged is connected below, so this does not reach
    // OnColorChanged, which would use controls not created yet. value(0) gives a default colour
    // when there are no pegs.
    if (m_pColorCtrl)
        m_pColorCtrl->wheel->SetVXColor(m_pEffect->pegColors.value(0), true);
    ShowLength();

    // Every control gets its range and value before its signal is connected.
    m_pDurationBox = new QGroupBox(this);
    m_pTimeEdit = new CVXTimeEdit(m_pDurationBox, true);
    // Under an hour, so that the minutes never wrap; the editor keeps to 43.
    m_pTimeEdit->setTime(QTime(0, 0).addMSecs(qBound(0, m_pEffect->length, 3599999)));
    (new QVBoxLayout(m_pDurationBox))->addWidget(m_pTimeEdit);

    m_pTypeBox = new QGroupBox(this);
    m_pStatic = new QRadioButton(m_pTypeBox);
    m_pDynamic = new QRadioButton(m_pTypeBox);
    (m_pEffect->gradientType != 0 ? m_pDynamic : m_pStatic)->setChecked(true);
    m_pDelete = new QPushButton(m_pTypeBox);
    m_pDelete->setIcon(QIcon(":/Tavrex/Images/Icons/RemoveBig.png"));
    m_pDelete->setIconSize(QSize(32, 32));
    m_pDelete->setFixedSize(48, 48);
    auto* radios = new QVBoxLayout;
    radios->setContentsMargins(0, 0, 0, 0);
    radios->addWidget(m_pStatic);
    radios->addWidget(m_pDynamic);
    auto* type = new QHBoxLayout(m_pTypeBox);
    type->setContentsMargins(4, 4, 4, 4);
    type->addLayout(radios);
    type->addStretch();
    type->addWidget(m_pDelete);

    m_pIntensityBox = new QGroupBox(this);
    m_pIntensity = NewSlider(QStringLiteral("Int."), 10, 100, m_pEffect->intensity, m_pIntensityBox);
    auto* intensity = new QVBoxLayout(m_pIntensityBox);
    intensity->setContentsMargins(4, 4, 4, 4);
    intensity->addWidget(m_pIntensity);

    m_pGradient = new CGradientCtrl(this);
    // The strip needs the effect's pegs before the first UpdateEffect, which copies them the other
    // way and would otherwise overwrite them with the strip's initial ones.
    m_pGradient->UpdateFromEffect(m_pEffect);

    m_pHint = new QLabel(this);
    m_pHint->setAlignment(Qt::AlignCenter);
    m_pHint->setFrameStyle(QFrame::StyledPanel | QFrame::Sunken);
    m_pHint->setFixedHeight(60);

    if (m_pColorCtrl)
        connect(m_pColorCtrl, SIGNAL(colorChanged(unsigned char, unsigned char, unsigned char, unsigned char)), this,
                SLOT(OnColorChanged(unsigned char, unsigned char, unsigned char, unsigned char)));
    connect(m_pTimeEdit, SIGNAL(timeChanged(const QTime&)), this, SLOT(OnTimeChanged(const QTime&)));
    // clicked comes from the user and not from setChecked, so showing a type in code never
    // triggers a computation.
    connect(m_pStatic, SIGNAL(clicked(bool)), this, SLOT(OnClickedStatic(bool)));
    connect(m_pDynamic, SIGNAL(clicked(bool)), this, SLOT(OnClickedDynamic(bool)));
    connect(m_pDelete, SIGNAL(pressed()), this, SLOT(OnDelete()));
    connect(m_pIntensity, SIGNAL(valueChanged(int)), this, SLOT(OnIntensityChanged(int)));
    connect(m_pGradient, SIGNAL(pegChanged(int)), this, SLOT(OnSelPegChanged(int)));
    connect(m_pGradient, SIGNAL(pegMoved(int)), this, SLOT(OnSelPegMoved(int)));

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(6);
    auto* left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(6);
    auto* boxes = new QHBoxLayout;
    boxes->addWidget(m_pDurationBox);
    boxes->addWidget(m_pTypeBox);
    left->addLayout(boxes);
    left->addWidget(m_pGradient);
    left->addWidget(m_pHint);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(m_pIntensityBox);
    right->addStretch();
    row->addLayout(left, 1);
    row->addLayout(right, 0);
    UpdateLanguage();

    // Selecting peg 0 shows its colour on the wheel and disables Delete, since an end peg cannot
    // be removed.
    OnSelPegChanged(0);
    UpdateEffect(true);
    // UpdateEffect has just marked the copy as modified; opening the editor alone must not count
    // as a change, so this has to come last.
    m_pEffect->modified = false;
}

void CGradientEffectWnd::UpdateLanguage()
{
    m_pStatic->setText(W(TxStatic));
    m_pDynamic->setText(W(TxDynamic));
    m_pHint->setText(W(TxHint));
    m_pDurationBox->setTitle(W(TxDuration));
    // 200 wide, or what the title and the time editor need on this screen.
    m_pDurationBox->setFixedWidth(qMax(200, m_pDurationBox->sizeHint().width()));
    m_pTypeBox->setTitle(W(TxType));
    m_pIntensityBox->setTitle(W(TxIntensity));
}

void CGradientEffectWnd::ShowLength()
{
    if (m_pTimeWidget)
        m_pTimeWidget->UpdateTime(m_pEffect->length);
}

// ---------------------------------------------------------------- changes

void CGradientEffectWnd::RestartClock()
{
    // The clock starts on step 0, blending towards step 1. The step time is therefore entry 1 of
    // stepTimes, the step being approached; value() gives 0 if the list is shorter.
    m_nCurStep = 0;
    m_nNextStep = 1;
    m_nCurTime = 0;
    m_nStepTime = m_pEffect->stepTimes.value(1);
}

void CGradientEffectWnd::UpdateEffect(bool restart)
{
    // OnTimer returns at once while this is set, so it never reads steps that are half rebuilt.
    m_bBusy = true;
    // The pegs must be in the effect before ComputeEffect runs, and nbSteps is only valid for them
    // afterwards. If the count falls from 4 to 3 while the clock heads for step 3, the test below
    // finds 3 >= 3 and restarts it, as that step no longer exists.
    m_pGradient->UpdateEffect(m_pEffect);
    m_pGenerator->ComputeEffect();
    const int n = m_pGenerator->nbSteps;
    // A clock left past the new steps (a peg removed while it wrapped) starts
    // again too.
    if (m_pEffect->gradientType == 1 && n >= 1 && (restart || m_nNextStep >= n || m_nCurStep >= n))
        RestartClock();
    m_pEffect->modified = true;
    m_bBusy = false;
}

void CGradientEffectWnd::OnSelPegMoved(int)
{
    // Runs for each move reported during a drag, so the clock is kept: a restart each time would
    // hold a dynamic preview at its beginning.
    UpdateEffect(false);
}

void CGradientEffectWnd::OnColorChanged(unsigned char r, unsigned char g, unsigned char b, unsigned char w)
{
    // Setting the wheel in OnSelPegChanged makes it report a colour; taking that as an edit would
    // recompute and mark the effect changed merely because a peg was selected.
    if (m_bColorEcho || !m_pColorCtrl)
        return;
    const int sel = m_pGradient->m_nSelPeg;
    if (sel >= 0 && sel < m_pGradient->m_pegColors.size()) {
        m_pGradient->m_pegColors[sel] = CVXColor(r, g, b, w);
        // The colour was written straight into the strip's list, so the strip has to be told to
        // repaint.
        m_pGradient->update();
    }
    UpdateEffect(false);
}

void CGradientEffectWnd::OnTimeChanged(QTime const& time)
{
    // The hour is left out, which is why the constructor keeps the shown time under one. 1 min
    // 30.5 s gives 60000 + 30000 + 500 = 90500 ms.
    const int length = time.minute() * 60000 + time.second() * 1000 + time.msec();
    m_pGradient->m_nLength = length;
    // Called after m_nLength is set, because the ruler is laid out over that length.
    m_pGradient->UpdateTimeRange();
    m_pEffect->length = length;
    UpdateEffect(false);
    ShowLength();
}

void CGradientEffectWnd::OnClickedStatic(bool)
{
    m_pEffect->gradientType = 0;
    // The restart has no effect here: UpdateEffect touches the clock only for type 1, and OnTimer
    // ignores it for type 0.
    UpdateEffect(true);
}

void CGradientEffectWnd::OnClickedDynamic(bool)
{
    m_pEffect->gradientType = 1;
    // The clock may still stand where an earlier dynamic preview left it, so it goes back to the
    // first step.
    UpdateEffect(true);
}

// RemovePeg leaves the end pegs alone and sends no signal, so the computation has to be started
// from here.
void CGradientEffectWnd::OnDelete()
{
    // The control reports no selection after it: Delete stays as it was, and
    // a second press only recomputes.
    m_pGradient->RemovePeg(m_pGradient->m_nSelPeg);
    UpdateEffect(false);
}

void CGradientEffectWnd::OnIntensityChanged(int value)
{
    // The computed steps stay; only their output levels follow.
    m_bBusy = true;
    m_pEffect->intensity = value;
    m_pGenerator->UpdateEffectIntensity();
    m_pEffect->modified = true;
    m_bBusy = false;
}

void CGradientEffectWnd::OnSelPegChanged(int index)
{
    // The wheel follows the strip's m_nSelPeg, while index decides whether there is a selection
    // and whether Delete is allowed. A negative index leaves the wheel as it is.
    QList<CVXColor> const& colours = m_pGradient->m_pegColors;
    if (m_pColorCtrl && index >= 0) {
        m_bColorEcho = true;
        const int sel = m_pGradient->m_nSelPeg;
        m_pColorCtrl->wheel->SetVXColor(sel >= 0 && sel < colours.size() ? colours[sel] : CVXColor(), true);
        m_bColorEcho = false;
    }
    // Only inner pegs can go: with 4 pegs, indices 1 and 2. Without a colour control Delete stays
    // disabled.
    m_pDelete->setEnabled(m_pColorCtrl && index >= 1 && index < colours.size() - 1);
}

// ---------------------------------------------------------------- selection and clock

void CGradientEffectWnd::UpdateSelection(CMatrix*)
{
    // Set early because the fixtures and records change before UpdateEffect is reached;
    // UpdateEffect clears the flag at its end.
    m_bBusy = true;
    pShow->UpdateSelectedEffectFixtures(m_pEffect, m_bEffectScene, false);
    // Rebuilds the records for the copy's new fixtures.
    m_pGenerator->SetEffect(nullptr);
    UpdateEffect(false);
}

void CGradientEffectWnd::SetCurStep(int step, int ms)
{
    SetClockStep(m_nCurStep, m_nNextStep, m_nCurTime, step, ms, m_pGenerator->nbSteps);
}

void CGradientEffectWnd::OnTimer(int ms)
{
    const int n = m_pGenerator->nbSteps;
    // Nothing is written during a computation, when output of edit levels is switched off, or
    // before there is a step to read.
    if (m_bBusy || !pIniFile || !pIniFile->sendEditDmx || n < 1)
        return;
    // Static: step 0 again on every tick.
    int cur = 0, next = 0;
    float f = 0.0f;
    if (m_pEffect->gradientType != 0) {
        // The clock is advanced before cur and next are read, so that both steps belong to the
        // blend fraction f returned here.
        f = AdvanceClock(m_nCurStep, m_nNextStep, m_nCurTime, m_nStepTime, m_pEffect->stepTimes, ms, n);
        cur = m_nCurStep;
        next = m_nNextStep;
    }
    for (CColorEffectFixture const* r : m_pGenerator->colorFixtures)
        WriteColorLevels(r->fixture, -1, BlendSteps(r->outR, cur, next, f), BlendSteps(r->outG, cur, next, f),
                         BlendSteps(r->outB, cur, next, f), BlendSteps(r->outW, cur, next, f));
}
