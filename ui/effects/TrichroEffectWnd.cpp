/*
 * Edits a trichro effect on its own copy, in a grid layout when there is a matrix and in a row
 * layout when there is none. The slots write a field of m_pEffect and go through Recompute, which
 * stops the preview, computes and plays on; speed and intensity take shorter ways. While the code
 * itself writes the controls, m_bCtrlUpdate mutes the number and size slots and m_bComboRefill the
 * mode slot. UpdateSelection exchanges the matrix and the computed records, and the clock calls go
 * straight to the preview.
 */
#include "TrichroEffectWnd.h"
#include "SliderCtrls.h"
#include "TrichroPreviewWnd.h"
#include "base/IniFile.h"
#include "base/VXTranslate.h"
#include "base/widgets/ColorChooser.h"
#include "base/widgets/FitText.h"
#include "base/widgets/SmallControls.h"
#include "base/widgets/VXTimeEdit.h"
#include "effects/EffectGenerator.h"
#include "effects/EffectKinds.h"
#include "show/Show.h"
#include "ui/scene/ColorPresetCtrl.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
enum {
    TxParameters = 111, TxColors = 112, TxRandom = 121, TxProperties = 148, TxPreview = 215, TxRainbow = 216,
    TxWave = 217, TxHalfWave = 218, TxWagons = 219, TxFade = 220, TxLoop = 221, TxContinue = 222, TxIntensity = 284
};
// The order has to match the values of eTrichroEffect: trichroType is used as the combo index, and
// OnComboChanged casts the index back.
const int kModeTexts[] = {TxRainbow, TxWave, TxHalfWave, TxRandom, TxWagons};
// Top of the number slider and also the count of swatches created. The two belong together,
// because the chosen number is the count of swatches shown.
const int kMaxColors = 10;

QString W(int line)
{
    return CVXTranslate::GetVXWord(line);
}

void TakeOut(QVBoxLayout* layout, QWidget* w)
{
    layout->removeWidget(w);
}
}

CTrichroEffectWnd::CTrichroEffectWnd(CTrichroEffect* effect, CEffectGenerator* generator, CMatrix* matrix,
                                     CColorPresetCtrl* colorCtrl, CTimeWidget* timeWidget, bool isEffectScene,
                                     QWidget* parent)
    : CSwatchEditor(parent)
{
    // An effect passed in is only copied, so edits stay in the editor's own object.
    m_pEffect = effect ? new CTrichroEffect(effect) : new CTrichroEffect(120);
    m_pEffect->ReleaseMatrix();
    // The editor works on the matrix it was given, not on the one the copy came with. Null is
    // valid and leads to the row layout.
    m_pEffect->matrix = matrix;
    BindCopy(m_pEffect, generator, colorCtrl, timeWidget, isEffectScene);

    // Every control gets its range and value before its signal is connected.
    m_pParamsBox = new QGroupBox(this);
    m_pModeCombo = new QComboBox(m_pParamsBox);
    for (int text : kModeTexts)
        m_pModeCombo->addItem(W(text));
    m_pModeCombo->setCurrentIndex(m_pEffect->trichroType);
    m_pDirection = new QPushButton(m_pParamsBox);
    m_pDirection->setFixedSize(32, 24);
    m_pDirection->setIconSize(QSize(16, 16));
    ShowDirectionIcon(m_pDirection, m_pEffect->direction);
    m_pNumber = NewSlider(QStringLiteral("Num."), 2, kMaxColors, m_pEffect->number, m_pParamsBox);
    const int beams = m_pGenerator->colorFixtures.size();
    // From 300 beams on, very small sizes are ruled out: 299 beams allow a size of 1, while 310
    // give 18.6, cut to 18.
    const int minSize = beams < 300 ? 1 : int(beams * 0.06);
    // qMax keeps the range valid without beams: both ends are then 1.
    m_pSize = NewSlider(QStringLiteral("Size"), minSize, qMax(minSize, beams), m_pEffect->size, m_pParamsBox);
    m_pSpeed = NewSlider(QStringLiteral("Speed"), 1, 20, SpeedOf(m_pEffect->stepTime), m_pParamsBox);
    auto* modeRow = new QHBoxLayout;
    modeRow->setSpacing(20);
    modeRow->addWidget(m_pModeCombo);
    modeRow->addWidget(m_pDirection);
    modeRow->addStretch();
    auto* sliderRow = new QHBoxLayout;
    sliderRow->addWidget(m_pNumber);
    sliderRow->addWidget(m_pSize);
    sliderRow->addWidget(m_pSpeed);
    sliderRow->addStretch();
    auto* params = new QVBoxLayout(m_pParamsBox);
    params->addLayout(modeRow);
    params->addLayout(sliderRow);

    m_pColorsBox = new QGroupBox(this);
    m_pChooser = new CColorChooser(kMaxColors, m_pEffect->number, m_pColorsBox);
    (new QVBoxLayout(m_pColorsBox))->addWidget(m_pChooser);

    m_pPropertiesBox = new QGroupBox(this);
    // 100 high, or as high as its three rows need where the style's boxes
    // and spacing are larger.
    m_pPropertiesBox->setMinimumHeight(100);
    m_pPropertiesBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_pFade = new QCheckBox(m_pPropertiesBox);
    m_pFade->setChecked(m_pEffect->fade);
    m_pComeBack = new QCheckBox(m_pPropertiesBox);
    m_pComeBack->setChecked(m_pEffect->comeBack);
    m_pContinue = new QCheckBox(m_pPropertiesBox);
    m_pContinue->setChecked(m_pEffect->isContinue);
    auto* properties = new QVBoxLayout(m_pPropertiesBox);
    properties->addWidget(m_pFade);
    properties->addWidget(m_pComeBack);
    properties->addWidget(m_pContinue);

    m_pIntensityBox = new QGroupBox(this);
    m_pIntensity = NewSlider(QStringLiteral("Int."), 10, 100, m_pEffect->intensity, m_pIntensityBox);
    (new QVBoxLayout(m_pIntensityBox))->addWidget(m_pIntensity);

    m_pPreviewBox = new QGroupBox(this);
    m_pPreviewArea = new QScrollArea(m_pPreviewBox);
    m_pPreviewArea->setWidgetResizable(true);
    m_pPreviewArea->setAlignment(Qt::AlignCenter);
    (new QVBoxLayout(m_pPreviewBox))->addWidget(m_pPreviewArea);

    auto* window = new QHBoxLayout(this);
    window->setContentsMargins(4, 4, 4, 4);
    window->setSpacing(6);
    auto* main = new QVBoxLayout;
    // These three stay empty here; SetPreview distributes the boxes among them according to the
    // layout.
    m_pTop = new QVBoxLayout;
    m_pLeft = new QVBoxLayout;
    m_pRight = new QVBoxLayout;
    auto* columns = new QHBoxLayout;
    columns->setSpacing(6);
    columns->addLayout(m_pLeft);
    columns->addLayout(m_pRight);
    main->addLayout(m_pTop);
    main->addLayout(columns);
    main->addStretch();
    auto* side = new QVBoxLayout;
    side->addWidget(m_pIntensityBox);
    side->addStretch();
    window->addLayout(main, 1);
    window->addLayout(side, 0);

    // Connected only after the controls have their values, so the setup above triggers no slot.
    // The first computation is therefore requested explicitly at the end.
    connect(m_pModeCombo, SIGNAL(currentIndexChanged(int)), this, SLOT(OnComboChanged(int)));
    connect(m_pDirection, SIGNAL(pressed()), this, SLOT(OnSwitchDirection()));
    connect(m_pNumber, SIGNAL(valueChanged(int)), this, SLOT(OnNumValueChanged(int)));
    connect(m_pSize, SIGNAL(valueChanged(int)), this, SLOT(OnSizeValueChanged(int)));
    connect(m_pSpeed, SIGNAL(valueChanged(int)), this, SLOT(OnSpeedValueChanged(int)));
    connect(m_pIntensity, SIGNAL(valueChanged(int)), this, SLOT(OnIntensityChanged(int)));
    connect(m_pChooser, SIGNAL(selChanged(int)), this, SLOT(OnSelColorChanged(int)));
    connect(m_pFade, SIGNAL(stateChanged(int)), this, SLOT(OnCheckFade(int)));
    connect(m_pComeBack, SIGNAL(stateChanged(int)), this, SLOT(OnCheckComeBack(int)));
    connect(m_pContinue, SIGNAL(stateChanged(int)), this, SLOT(OnCheckContinue(int)));

    ConnectColorCtrl(m_pEffect->colors.value(0));
    // Precedes the loop, so that the swatches show the colours this call leaves in the effect.
    // Past the end of the list, value() gives a default colour.
    m_pEffect->SetDefaultColors();
    for (int i = 0; i < kMaxColors; i++)
        m_pChooser->m_colors[i] = m_pEffect->colors.value(i);
    // Has to come before OnComboChanged, whose Recompute uses m_pPreview.
    SetPreview(matrix != nullptr);
    UpdateLanguage();
    // Called by hand because the combo got its index before it was connected. It enables the
    // controls that suit the mode, computes the effect and starts the preview.
    OnComboChanged(m_pEffect->trichroType);
    // Recompute has just set the flag; clearing it last keeps the opening of the editor from
    // counting as an edit.
    m_pEffect->modified = false;
}

// ---------------------------------------------------------------- layout

void CTrichroEffectWnd::SetPreview(bool grid)
{
    m_pPreview = grid ? new CMatrixPreviewWnd(m_pGenerator, this) : new CTrichroPreviewWnd(m_pGenerator, false, this);
    // The old preview goes with it.
    m_pPreviewArea->setWidget(m_pPreview);
    // The preview holds its own step time, so a new one has to be given the effect's.
    m_pPreview->m_nStepTime = m_pEffect->stepTime;
    // Removing a widget from a layout that does not hold it does nothing, so all boxes can be
    // taken out of all three layouts without knowing which arrangement was in use.
    for (QWidget* box : {m_pPreviewBox, m_pParamsBox, m_pColorsBox, m_pPropertiesBox}) {
        TakeOut(m_pTop, box);
        TakeOut(m_pLeft, box);
        TakeOut(m_pRight, box);
    }
    if (grid) {
        m_pLeft->addWidget(m_pParamsBox);
        m_pLeft->addWidget(m_pColorsBox);
        m_pRight->addWidget(m_pPreviewBox);
        m_pRight->addWidget(m_pPropertiesBox);
    } else {
        m_pTop->addWidget(m_pPreviewBox);
        m_pLeft->addWidget(m_pParamsBox);
        m_pRight->addWidget(m_pColorsBox);
        m_pRight->addWidget(m_pPropertiesBox);
        // Without colour fixtures the row has nothing to draw.
        if (m_pGenerator->colorFixtures.isEmpty())
            m_pPreview->hide();
    }
    m_bGridLayout = grid;
    m_bRowLayout = !grid;
}

void CTrichroEffectWnd::UpdateLanguage()
{
    m_pFade->setText(W(TxFade));
    m_pComeBack->setText(W(TxLoop));
    m_pContinue->setText(W(TxContinue));
    m_pParamsBox->setTitle(W(TxParameters));
    m_pColorsBox->setTitle(W(TxColors));
    m_pPropertiesBox->setTitle(W(TxProperties));
    m_pIntensityBox->setTitle(W(TxIntensity));
    m_pPreviewBox->setTitle(W(TxPreview));
    // clear() and the refill change the current index, and each change reaches OnComboChanged.
    // Without the flag a mere change of language would overwrite the mode and recompute.
    m_bComboRefill = true;
    // Read before clear(), which drops the selection; the same mode is selected again after the
    // refill.
    const int index = m_pModeCombo->currentIndex();
    m_pModeCombo->clear();
    for (int text : kModeTexts)
        m_pModeCombo->addItem(W(text));
    m_pModeCombo->setCurrentIndex(index);
    // Measured after the refill, since the width depends on the translated texts.
    m_pModeCombo->setMinimumWidth(TextWidth(m_pModeCombo));
    m_bComboRefill = false;
}

void CTrichroEffectWnd::ShowLength()
{
    if (m_pTimeWidget)
        m_pTimeWidget->UpdateTime(m_pEffect->length);
}

void CTrichroEffectWnd::SetSizeRange(int minimum, int maximum)
{
    // The former value is put back instead of false, so a call made inside another guarded block
    // does not end that block's guard. The guard is needed because a narrower range can clamp the
    // value and make the slider report a change.
    const bool was = m_bCtrlUpdate;
    m_bCtrlUpdate = true;
    SetSliderRange(m_pSize, minimum, maximum);
    m_bCtrlUpdate = was;
}

// ---------------------------------------------------------------- changes

void CTrichroEffectWnd::Recompute(bool restart)
{
    // Playback stops before the steps are replaced and resumes once the new ones are there. The
    // length is shown last, as it is read from the effect after the computation.
    m_pPreview->StopPlaying();
    m_pGenerator->ComputeEffect();
    m_pEffect->modified = true;
    m_pPreview->StartPlaying(restart);
    ShowLength();
}

void CTrichroEffectWnd::OnComboChanged(int mode)
{
    if (m_bComboRefill)
        return;
    m_pEffect->trichroType = eTrichroEffect(mode);
    if (mode < 0 || mode > 4)
        return;
    // Keeps the write to the number slider below from reaching OnNumValueChanged, which would
    // compute a second time.
    m_bCtrlUpdate = true;
    // Modes 0 and 1, the first two entries of kModeTexts, have a direction, a fade and a loop; the
    // continue switch applies to mode 1 alone.
    const bool chase = mode <= 1;
    m_pDirection->setEnabled(chase);
    m_pFade->setEnabled(chase);
    m_pComeBack->setEnabled(chase);
    m_pContinue->setEnabled(mode == 1);
    // Mode 1 is fixed at two colours: a number of 6 drops to 2 and the slider is locked. The
    // swatches are set here as well, because the muted slot will not do it. Leaving the mode
    // unlocks the slider but does not bring the 6 back.
    if (mode == 1) {
        m_pEffect->number = 2;
        m_pNumber->m_pSpinBox->setValue(2);
        m_pChooser->SetVisibleColors(2);
    }
    m_pNumber->setEnabled(mode != 1);
    m_bCtrlUpdate = false;
    Recompute(true);
}

void CTrichroEffectWnd::OnSwitchDirection()
{
    SwitchDirection(m_pEffect->direction, m_pDirection);
}

void CTrichroEffectWnd::OnNumValueChanged(int value)
{
    // The code that raised the flag has already dealt with the number, so its own write to the
    // slider ends here.
    if (m_bCtrlUpdate)
        return;
    m_pEffect->number = value;
    m_pChooser->SetVisibleColors(value);
    Recompute(false);
}

void CTrichroEffectWnd::OnSizeValueChanged(int value)
{
    if (m_bCtrlUpdate)
        return;
    m_pEffect->size = value;
    Recompute(false);
}

void CTrichroEffectWnd::OnSpeedValueChanged(int value)
{
    m_pEffect->stepTime = StepTimeOf(value);
    // Effect and preview each hold a step time, and both have to change. Playback is not stopped,
    // since the steps stay the same; with 40 steps, a step time of 50 gives a length of 2000.
    m_pPreview->m_nStepTime = m_pEffect->stepTime;
    m_pEffect->modified = true;
    // Steps keep their count: the length follows the step time without a
    // new computation.
    m_pEffect->length = m_pGenerator->nbSteps * m_pEffect->stepTime;
    ShowLength();
}

void CTrichroEffectWnd::OnIntensityChanged(int value)
{
    m_pPreview->StopPlaying();
    // Stored before the generator is asked to update the intensity. This replaces a full
    // ComputeEffect, and as the length is not affected it is not shown again.
    m_pEffect->intensity = value;
    m_pGenerator->UpdateEffectIntensity();
    m_pEffect->modified = true;
    m_pPreview->StartPlaying(false);
}

void CTrichroEffectWnd::OnCheckFade(int state)
{
    SetSwitch(m_pEffect->fade, state);
}

void CTrichroEffectWnd::OnCheckComeBack(int state)
{
    SetSwitch(m_pEffect->comeBack, state);
}

void CTrichroEffectWnd::OnCheckContinue(int state)
{
    SetSwitch(m_pEffect->isContinue, state);
}

void CTrichroEffectWnd::StoreColor(int index, CVXColor const& colour)
{
    // The chooser always has kMaxColors swatches, but the effect's list may be shorter; a colour
    // beyond its end is not stored.
    if (index < m_pEffect->colors.size())
        m_pEffect->colors[index] = colour;
}

// ---------------------------------------------------------------- selection and clock

void CTrichroEffectWnd::UpdateSelection(CMatrix* matrix)
{
    m_pPreview->StopPlaying();
    // Kept before the field is overwritten, because the choice of layout below depends on whether
    // there was a matrix before.
    CMatrix* old = m_pEffect->matrix;
    if (matrix && matrix == old) {
        // Choosing the same matrix again passes on the fixtures but keeps the computed steps and
        // the layout.
        pShow->UpdateSelectedEffectFixtures(m_pEffect, m_bEffectScene, false);
    } else {
        m_pEffect->matrix = matrix;
        pShow->UpdateSelectedEffectFixtures(m_pEffect, m_bEffectScene, false);
        // The configuration changes only between having and not having a matrix. Going from one
        // matrix to another, or from one selection without a matrix to the next, keeps it and only
        // computes anew.
        if (matrix && !old)
            SetMatrixConfig();
        else if (!matrix && old)
            SetDefaultConfig();
        // Rebuilds the records for the copy's new fixtures.
        m_pGenerator->SetEffect(nullptr);
        m_pGenerator->ComputeEffect();
        // A grid refreshes its background, a row its fixtures.
        if (matrix)
            m_pPreview->UpdateBackground();
        else
            m_pPreview->UpdateFixtures();
    }
    // Done after the records are rebuilt, because the top is the new count of colour fixtures; an
    // empty selection gives the range 1 to 1.
    SetSizeRange(1, qMax(1, m_pGenerator->colorFixtures.size()));
    m_pPreview->StartPlaying(false);
    ShowLength();
}

// The preview keeps the playing position, so the editor stores none of its own and passes these
// calls on.
void CTrichroEffectWnd::SetCurStep(int step, int ms)
{
    m_pPreview->SetCurStep(step, ms);
}

int CTrichroEffectWnd::GetCurStep()
{
    return m_pPreview->GetCurStep();
}

int CTrichroEffectWnd::GetCurStepTime()
{
    return m_pPreview->GetCurStepTime();
}

void CTrichroEffectWnd::OnTimer(int ms)
{
    // The first argument is true only when settings are loaded and sendEditDmx is on; a null
    // pIniFile counts as off.
    m_pPreview->OnTimer(pIniFile && pIniFile->sendEditDmx, ms);
}
