/*
 * Edits an animation over a matrix: its kind, colours, direction, size, speed and properties, on a
 * copy of the effect. The constructor adopts the copy, builds the preview and controls, connects
 * them, and then calls OnComboChanged, which performs the first computation. Choosing a kind
 * decides which controls apply and may fix the number of colours; Recompute then rebuilds and
 * replays the frames. Speed and intensity go to the base class's slots, which need no new frames.
 * m_bComboRefill and m_bCtrlUpdate keep changes made by the code itself from being handled as the
 * user's.
 */
#include "MatrixEffectWnd.h"
#include "SliderCtrls.h"
#include "TrichroPreviewWnd.h"
#include "base/VXTranslate.h"
#include "base/widgets/ColorChooser.h"
#include "base/widgets/SmallControls.h"
#include "effects/EffectGenerator.h"
#include "effects/EffectKinds.h"
#include "show/Matrix.h"
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// Line numbers in the translation table, resolved through W, so a language change only needs the
// lookups repeated.
enum {
    TxParameters = 111, TxColors = 112, TxProperties = 148, TxPreview = 215, TxRainbow = 216, TxWave = 217,
    TxFade = 220, TxLoop = 221, TxCircles = 223, TxRhombus = 224, TxFountain = 225, TxHeadlight = 226,
    TxBorderLines = 227, TxVertical = 283, TxIntensity = 284
};
// The list's entries by animation kind; the last one is the second wave.
const int kAnimTexts[CMatrixEffectWnd::NbKinds] = {TxCircles, TxRhombus,  TxFountain, TxHeadlight,
                                                   TxBorderLines, TxRainbow, TxWave, TxWave};

QString W(int line)
{
    return CVXTranslate::GetVXWord(line);
}
}

CMatrixEffectWnd::CMatrixEffectWnd(CMatrixAnimEffect* effect, CEffectGenerator* generator, CMatrix* matrix,
                                   CColorPresetCtrl* colorCtrl, CTimeWidget* timeWidget, bool isEffectScene,
                                   QWidget* parent)
    : CMatrixEffectEditor(SpeedTop, generator, colorCtrl, timeWidget, isEffectScene, parent)
{
    // Changes go to a copy and the caller's effect is left alone; without one, a new effect is
    // made for the matrix.
    m_pEffect = effect ? new CMatrixAnimEffect(effect) : new CMatrixAnimEffect(matrix, 120);
    // Adopt must come before MakePreview, which reads the frame time of the adopted effect.
    Adopt(m_pEffect, matrix);
    MakePreview();

    // Done before any colour is read, as the colour control and the chooser below both take their
    // values from this list.
    m_pEffect->SetDefaultColors();
    ConnectColorCtrl(m_pEffect->colors.value(0));

    // Every control gets its range and value before its signal is connected.
    m_pColorsBox = new QGroupBox(this);
    m_pChooser = new CColorChooser(MaxColors, m_pEffect->number, m_pColorsBox);
    // All MaxColors swatches are filled, including those beyond the current number, so raising the
    // number shows the effect's own colours. value() gives a default colour past the end of the
    // list.
    for (int i = 0; i < MaxColors; i++)
        m_pChooser->m_colors[i] = m_pEffect->colors.value(i);
    auto* colors = new QVBoxLayout(m_pColorsBox);
    colors->setContentsMargins(4, 4, 4, 4);
    colors->addWidget(m_pChooser);

    m_pParamsBox = new QGroupBox(this);
    m_pAnimCombo = new QComboBox(m_pParamsBox);
    FillAnimations();
    // The list index is the animation kind itself, because FillAnimations adds the entries in kind
    // order.
    m_pAnimCombo->setCurrentIndex(m_pEffect->animType);
    m_pDirection = new QPushButton(m_pParamsBox);
    m_pDirection->setFixedSize(32, 24);
    ShowDirectionIcon(m_pDirection, m_pEffect->direction);
    m_pNumber = NewSlider(QStringLiteral("Num."), 2, MaxColors, m_pEffect->number, m_pParamsBox);
    // The size goes up to the longer side of the grid: 8 rows by 20 columns give 1 to 20. The
    // outer qMax keeps the range valid for an empty grid.
    m_pSize = NewSlider(QStringLiteral("Size"), 1, qMax(1, qMax(m_pEffect->rows, m_pEffect->columns)),
                        m_pEffect->size, m_pParamsBox);
    m_pSpeed = NewSlider(QStringLiteral("Speed"), 1, SpeedTop, SpeedOf(m_pEffect->stepTime, SpeedTop), m_pParamsBox);
    m_pIntensityBox = new QGroupBox(this);
    m_pIntensity = NewSlider(QStringLiteral("Int."), 10, 100, m_pEffect->intensity, m_pIntensityBox);

    m_pPropertiesBox = new QGroupBox(this);
    // 100 high, or as high as its three rows need where the style's boxes
    // and spacing are larger.
    m_pPropertiesBox->setMinimumHeight(100);
    m_pPropertiesBox->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_pFade = new QCheckBox(m_pPropertiesBox);
    m_pFade->setChecked(m_pEffect->fade);
    m_pComeBack = new QCheckBox(m_pPropertiesBox);
    m_pComeBack->setChecked(m_pEffect->comeBack);
    m_pVertical = new QCheckBox(m_pPropertiesBox);
    m_pVertical->setChecked(m_pEffect->vertical);

    auto* animRow = new QHBoxLayout;
    animRow->setSpacing(20);
    animRow->addWidget(m_pAnimCombo);
    animRow->addWidget(m_pDirection);
    animRow->addStretch();
    auto* sliderRow = new QHBoxLayout;
    sliderRow->addWidget(m_pNumber);
    sliderRow->addWidget(m_pSize);
    sliderRow->addWidget(m_pSpeed);
    sliderRow->addStretch();
    auto* params = new QVBoxLayout(m_pParamsBox);
    params->setContentsMargins(4, 4, 4, 4);
    params->setSpacing(4);
    params->addLayout(animRow);
    params->addLayout(sliderRow);
    auto* properties = new QVBoxLayout(m_pPropertiesBox);
    properties->setContentsMargins(4, 4, 4, 4);
    properties->addWidget(m_pFade);
    properties->addWidget(m_pComeBack);
    properties->addWidget(m_pVertical);
    auto* intensity = new QVBoxLayout(m_pIntensityBox);
    intensity->setContentsMargins(4, 4, 4, 4);
    intensity->addWidget(m_pIntensity);

    auto* left = new QVBoxLayout;
    left->setSpacing(4);
    left->addWidget(m_pParamsBox);
    left->addWidget(m_pColorsBox);
    left->addStretch();
    auto* middle = new QVBoxLayout;
    middle->setSpacing(4);
    middle->addWidget(m_pPreviewBox, 1);
    middle->addWidget(m_pPropertiesBox);
    auto* right = new QVBoxLayout;
    right->addWidget(m_pIntensityBox);
    right->addStretch();
    auto* window = new QHBoxLayout(this);
    window->setContentsMargins(4, 4, 4, 4);
    window->setSpacing(6);
    window->addLayout(left, 0);
    window->addLayout(middle, 1);
    window->addLayout(right, 0);

    // Connected only after every initial value is in place; an earlier connection would start a
    // computation for each control being filled.
    connect(m_pAnimCombo, SIGNAL(currentIndexChanged(int)), this, SLOT(OnComboChanged(int)));
    connect(m_pDirection, SIGNAL(pressed()), this, SLOT(OnSwitchDirection()));
    connect(m_pNumber, SIGNAL(valueChanged(int)), this, SLOT(OnNumValueChanged(int)));
    connect(m_pSize, SIGNAL(valueChanged(int)), this, SLOT(OnSizeValueChanged(int)));
    // This slot and the intensity one are inherited: speed only retimes the frames and intensity
    // only rescales them.
    connect(m_pSpeed, SIGNAL(valueChanged(int)), this, SLOT(OnSpeedValueChanged(int)));
    connect(m_pIntensity, SIGNAL(valueChanged(int)), this, SLOT(OnIntensityChanged(int)));
    connect(m_pFade, SIGNAL(stateChanged(int)), this, SLOT(OnCheckFade(int)));
    connect(m_pComeBack, SIGNAL(stateChanged(int)), this, SLOT(OnCheckComeBack(int)));
    connect(m_pVertical, SIGNAL(stateChanged(int)), this, SLOT(OnCheckVertical(int)));
    connect(m_pChooser, SIGNAL(selChanged(int)), this, SLOT(OnSelColorChanged(int)));

    UpdateLanguage();
    // Setting the combo box before it was connected had no effect on the other controls, so the
    // slot is called by hand. It enables what the kind uses, computes the frames and starts the
    // preview, and also marks the effect as modified, which is why the flag is cleared after it.
    OnComboChanged(m_pEffect->animType);
    // A freshly opened editor counts as unchanged.
    m_pEffect->modified = false;
}

void CMatrixEffectWnd::FillAnimations()
{
    // The last two kinds share one text, so the last gets a " 2" to tell them apart.
    for (int i = 0; i < NbKinds; i++)
        m_pAnimCombo->addItem(i == NbKinds - 1 ? W(kAnimTexts[i]) + QStringLiteral(" 2") : W(kAnimTexts[i]));
}

void CMatrixEffectWnd::UpdateLanguage()
{
    m_pFade->setText(W(TxFade));
    m_pComeBack->setText(W(TxLoop));
    m_pVertical->setText(W(TxVertical));
    m_pPreviewBox->setTitle(W(TxPreview));
    m_pColorsBox->setTitle(W(TxColors));
    m_pParamsBox->setTitle(W(TxParameters));
    m_pIntensityBox->setTitle(W(TxIntensity));
    m_pPropertiesBox->setTitle(W(TxProperties));
    // Clearing and refilling the list changes its current index, to -1 and then 0, and each change
    // signals OnComboChanged. Without the flag the effect would lose its kind and be recomputed
    // just for a change of language.
    m_bComboRefill = true;
    const int index = m_pAnimCombo->currentIndex();
    m_pAnimCombo->clear();
    FillAnimations();
    m_pAnimCombo->setCurrentIndex(index);
    m_bComboRefill = false;
}

// ---------------------------------------------------------------- changes

void CMatrixEffectWnd::OnComboChanged(int kind)
{
    // An empty list reports -1, which is no kind and must not be stored.
    if (m_bComboRefill || kind < 0 || kind >= NbKinds)
        return;
    m_pEffect->animType = eMatrixEffect(kind);
    switch (kind) {
    // The three kinds named here work with a fixed number of colours, passed as the last argument;
    // the user cannot change it while they are chosen.
    case matrixRain:
        UpdateCtrls(true, false, false, true, 2);
        break;
    case matrixButterfly:
        UpdateCtrls(true, true, true, false, 2);
        break;
    case matrixLines:
        UpdateCtrls(true, false, true, false, 3);
        break;
    // Which kinds offer the vertical option depends on the enum's order: matrixRainbow and those
    // after it. The number keeps its last value, so going from matrixLines to one of these starts
    // with 3 colours and unlocks the slider.
    default: {
        // The rest choose their number of colours freely.
        const bool vertical = kind >= matrixRainbow;
        m_pDirection->setEnabled(true);
        m_pFade->setEnabled(true);
        m_pComeBack->setEnabled(true);
        m_pVertical->setEnabled(vertical);
        m_pNumber->setEnabled(true);
        break;
    }
    }
    // A new kind starts from its first frame; changes of number or size pass false to keep the
    // position.
    Recompute(true);
}

// Enables the controls a kind uses and fixes its number of colours, or leaves that free for -1.
// Only the enabled state of the boxes changes, so a tick survives a visit to a kind that does not
// use it.
void CMatrixEffectWnd::UpdateCtrls(bool direction, bool fade, bool comeBack, bool vertical, int number)
{
    // Setting the spin box below makes the slider report a change. OnNumValueChanged ignores it
    // while this is set, so the frames are computed once, by OnComboChanged, and not twice.
    m_bCtrlUpdate = true;
    m_pDirection->setEnabled(direction);
    m_pFade->setEnabled(fade);
    m_pComeBack->setEnabled(comeBack);
    m_pVertical->setEnabled(vertical);
    if (number != -1) {
        m_pEffect->number = number;
        if (m_pNumber->m_pSpinBox->value() != number)
            m_pNumber->m_pSpinBox->setValue(number);
        // Needed here because OnNumValueChanged, which normally does this, is held back by the
        // flag.
        m_pChooser->SetVisibleColors(number);
        m_pNumber->setEnabled(false);
    } else {
        m_pNumber->setEnabled(true);
    }
    m_bCtrlUpdate = false;
}

void CMatrixEffectWnd::OnSwitchDirection()
{
    SwitchDirection(m_pEffect->direction, m_pDirection);
}

void CMatrixEffectWnd::OnNumValueChanged(int value)
{
    if (m_bCtrlUpdate)
        return;
    // The chooser must show as many swatches as the effect uses, so both follow the slider before
    // the frames are rebuilt.
    m_pEffect->number = value;
    m_pChooser->SetVisibleColors(value);
    Recompute(false);
}

void CMatrixEffectWnd::OnSizeValueChanged(int value)
{
    m_pEffect->size = value;
    Recompute(false);
}

void CMatrixEffectWnd::OnCheckFade(int state)
{
    // state is Qt's check state, where a ticked box gives 2 and not 1, so it must be tested
    // against zero rather than compared with 1.
    SetSwitch(m_pEffect->fade, state);
}

void CMatrixEffectWnd::OnCheckComeBack(int state)
{
    SetSwitch(m_pEffect->comeBack, state);
}

void CMatrixEffectWnd::OnCheckVertical(int state)
{
    SetSwitch(m_pEffect->vertical, state);
}

// ---------------------------------------------------------------- colours

void CMatrixEffectWnd::StoreColor(int index, CVXColor const& colour)
{
    // A swatch beyond the effect's list has no place to store its colour and is ignored; the list
    // is not extended. The index must not be negative.
    if (index < m_pEffect->colors.size())
        m_pEffect->colors[index] = colour;
}
