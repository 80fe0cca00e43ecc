/*
 * Runs the parts that matrix effect editors have in common: binding the effect to a matrix and its
 * fixtures, building the preview and level sliders, and replaying after a change. Changes take one
 * of three routes: Recompute rebuilds the frames, SetLevel only rescales their colours, and
 * SetFrameTime changes just the timing and length. The first two stop the preview around their
 * work. The playing position lives in the preview, to which the step and timer calls are passed
 * on. A derived editor calls Adopt first, since the other methods use the effect it stores.
 */
#include "MatrixEffectEditor.h"
#include "SliderCtrls.h"
#include "TrichroPreviewWnd.h"
#include "base/IniFile.h"
#include "base/VXTranslate.h"
#include "base/widgets/SmallControls.h"
#include "base/widgets/VXTimeEdit.h"
#include "effects/EffectGenerator.h"
#include "effects/FrameStore.h"
#include "show/Show.h"
#include "ui/scene/ColorPresetCtrl.h"
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

namespace {
enum { TxSpeed = 110, TxIntensity = 284, TxSaturation = 285 };

QString W(int line)
{
    return CVXTranslate::GetVXWord(line);
}
}

// Only stores the shared pointers; there is no effect or preview until the derived constructor
// calls Adopt and then MakePreview.
CMatrixEffectEditor::CMatrixEffectEditor(int speedTop, CEffectGenerator* generator, CColorPresetCtrl* colorCtrl,
                                         CTimeWidget* timeWidget, bool isEffectScene, QWidget* parent)
    : CSwatchEditor(parent), m_nSpeedTop(speedTop)
{
    m_pGenerator = generator;
    m_pTimeWidget = timeWidget;
    m_pColorCtrl = colorCtrl;
    m_bEffectScene = isEffectScene;
}

void CMatrixEffectEditor::Adopt(CMatrixColorEffect* effect, CMatrix* matrix)
{
    m_pMatrixEffect = effect;
    // The matrix and fixtures are set before the generator receives the effect, because it builds
    // its records from them.
    effect->SetMatrix(matrix);
    pShow->UpdateSelectedEffectFixtures(effect, m_bEffectScene, false);
    m_pGenerator->SetEffect(effect);
}

void CMatrixEffectEditor::MakePreview()
{
    m_pPreviewBox = new QGroupBox(this);
    auto* area = new QScrollArea(m_pPreviewBox);
    area->setWidgetResizable(true);
    area->setAlignment(Qt::AlignCenter);
    m_pPreview = new CMatrixPreviewWnd(m_pGenerator, area);
    // The preview keeps its own copy of the frame time; SetFrameTime must keep the two equal.
    m_pPreview->m_nStepTime = m_pMatrixEffect->stepTime;
    area->setWidget(m_pPreview);
    auto* layout = new QVBoxLayout(m_pPreviewBox);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(area);
}

QGroupBox* CMatrixEffectEditor::MakeLevelsBox()
{
    auto* box = new QGroupBox(this);
    box->setFixedHeight(140);
    // The slider shows speed, the effect stores frame time. With a top of 25, 80 ms becomes 25 + 1
    // - 2 = 24, and FrameTimeOf(24, 25) gives 40 + 40 = 80 ms back.
    m_pSpeed = NewSlider(W(TxSpeed), 1, m_nSpeedTop, SpeedOf(m_pMatrixEffect->stepTime, m_nSpeedTop), box);
    m_pIntensity = NewSlider(QStringLiteral("Int."), 10, 100, m_pMatrixEffect->intensity, box);
    m_pSaturation = NewSlider(QStringLiteral("Sat."), 0, 100, m_pMatrixEffect->saturation, box);
    connect(m_pSpeed, &CSliderCtrl::valueChanged, this, &CMatrixEffectEditor::OnSpeedValueChanged);
    connect(m_pIntensity, &CSliderCtrl::valueChanged, this, &CMatrixEffectEditor::OnIntensityChanged);
    connect(m_pSaturation, &CSliderCtrl::valueChanged, this, &CMatrixEffectEditor::OnSaturationChanged);
    auto* layout = new QHBoxLayout(box);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(2);
    layout->addWidget(m_pSpeed);
    layout->addWidget(m_pIntensity);
    layout->addWidget(m_pSaturation);
    return box;
}

void CMatrixEffectEditor::ShowLevelsTexts(QGroupBox* box)
{
    m_pSpeed->SetLabel(W(TxSpeed));
    box->setTitle(W(TxSpeed) + QStringLiteral(" / ") + W(TxIntensity) + QStringLiteral(" / ") + W(TxSaturation));
}

void CMatrixEffectEditor::ShowLength()
{
    if (m_pTimeWidget)
        m_pTimeWidget->UpdateTime(m_pMatrixEffect->length);
}

void CMatrixEffectEditor::Recompute(bool restart)
{
    // The preview is stopped while its frames are replaced, then started even if it was not
    // playing before. The length is shown last, once the computation is done.
    m_pPreview->StopPlaying();
    m_pGenerator->ComputeEffect();
    m_pPreview->StartPlaying(restart);
    m_pMatrixEffect->modified = true;
    ShowLength();
}

void CMatrixEffectEditor::SetFrameTime(int ms)
{
    m_pMatrixEffect->stepTime = ms;
    m_pPreview->m_nStepTime = ms;
    m_pMatrixEffect->modified = true;
    // Frames are untouched, so playback need not stop; only the total length depends on the frame
    // time.
    m_pMatrixEffect->length = FrameStore::Length(ms, m_pGenerator->nbSteps);
    ShowLength();
}

void CMatrixEffectEditor::SetLevel(int& field, int value)
{
    // Read before StopPlaying, after which the earlier state can no longer be told. Unless
    // m_bResumeOnlyPlaying is set, the preview starts in any case.
    const bool resume = m_pPreview->m_bPlaying || !m_bResumeOnlyPlaying;
    m_pPreview->StopPlaying();
    // field refers into the effect, so it must hold the new value before the generator rescales
    // the colours from it.
    field = value;
    m_pGenerator->UpdateEffectIntensity();
    m_pMatrixEffect->modified = true;
    if (resume)
        m_pPreview->StartPlaying(false);
}

void CMatrixEffectEditor::OnSpeedValueChanged(int value)
{
    // Higher speed means shorter frames: with a top of 25, speed 1 gives 24 * 40 + 40 = 1000 ms
    // and speed 25 gives 40 ms.
    SetFrameTime(FrameTimeOf(value, m_nSpeedTop));
}

void CMatrixEffectEditor::OnIntensityChanged(int value)
{
    SetLevel(m_pMatrixEffect->intensity, value);
}

void CMatrixEffectEditor::OnSaturationChanged(int value)
{
    SetLevel(m_pMatrixEffect->saturation, value);
}

// ---------------------------------------------------------------- selection and clock

void CMatrixEffectEditor::UpdateSelection(CMatrix* matrix)
{
    // With no matrix the current one stays bound and the preview plays on undisturbed.
    if (!matrix)
        return;
    const bool resume = m_pPreview->m_bPlaying || !m_bResumeOnlyPlaying;
    m_pPreview->StopPlaying();
    // A full rebuild is needed for another grid, or when the effect covers just the selected
    // fixtures. Otherwise the frames still hold and only the fixture selection is refreshed.
    if (matrix != m_pMatrixEffect->matrix || m_pMatrixEffect->applyToSelection) {
        m_pMatrixEffect->SetMatrix(matrix);
        pShow->UpdateSelectedEffectFixtures(m_pMatrixEffect, m_bEffectScene, false);
        // Rebuilds the records for the copy's new fixtures and grid.
        m_pGenerator->SetEffect(nullptr);
        m_pGenerator->ComputeEffect();
        m_pPreview->UpdateBackground();
    } else {
        pShow->UpdateSelectedEffectFixtures(m_pMatrixEffect, m_bEffectScene, false);
    }
    if (resume)
        m_pPreview->StartPlaying(false);
    ShowLength();
}

void CMatrixEffectEditor::SetCurStep(int step, int ms)
{
    m_pPreview->SetCurStep(step, ms);
}

int CMatrixEffectEditor::GetCurStep()
{
    return m_pPreview->GetCurStep();
}

int CMatrixEffectEditor::GetCurStepTime()
{
    return m_pPreview->GetCurStepTime();
}

void CMatrixEffectEditor::OnTimer(int ms)
{
    // The preview is ticked even when edit levels are not to be sent; its first argument carries
    // that choice, and is false without settings.
    m_pPreview->OnTimer(pIniFile && pIniFile->sendEditDmx, ms);
}
