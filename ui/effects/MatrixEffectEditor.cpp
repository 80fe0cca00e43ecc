#include "MatrixEffectEditor.h"
#include "TrichroPreviewWnd.h"
#include "base/IniFile.h"
#include "base/widgets/ColorChooser.h"
#include "base/widgets/SmallControls.h"
#include "base/widgets/VXTimeEdit.h"
#include "effects/EffectGenerator.h"
#include "show/Show.h"
#include "ui/scene/ColorCircleCtrl.h"
#include "ui/scene/ColorPresetCtrl.h"
#include <QGroupBox>
#include <QScrollArea>
#include <QVBoxLayout>

CMatrixEffectEditor::CMatrixEffectEditor(CEffectGenerator* generator, CColorPresetCtrl* colorCtrl,
                                         CTimeWidget* timeWidget, bool isEffectScene, QWidget* parent)
    : CEffectWnd(parent)
{
    m_pGenerator = generator;
    m_pTimeWidget = timeWidget;
    m_pColorCtrl = colorCtrl;
    m_bEffectScene = isEffectScene;
}

void CMatrixEffectEditor::Adopt(CMatrixColorEffect* effect, CMatrix* matrix)
{
    m_pMatrixEffect = effect;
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
    m_pPreview->m_nStepTime = m_pMatrixEffect->stepTime;
    area->setWidget(m_pPreview);
    auto* layout = new QVBoxLayout(m_pPreviewBox);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(area);
}

void CMatrixEffectEditor::ShowLength()
{
    if (m_pTimeWidget)
        m_pTimeWidget->UpdateTime(m_pMatrixEffect->length);
}

void CMatrixEffectEditor::Recompute(bool restart)
{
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
    m_pMatrixEffect->length = m_pGenerator->nbSteps * ms;
    ShowLength();
}

void CMatrixEffectEditor::SetIntensity(int value)
{
    m_pPreview->StopPlaying();
    m_pMatrixEffect->intensity = value;
    m_pGenerator->UpdateEffectIntensity();
    m_pPreview->StartPlaying(false);
    m_pMatrixEffect->modified = true;
}

// ---------------------------------------------------------------- colours

void CMatrixEffectEditor::ShowInWheel(CVXColor const& colour)
{
    if (!m_pColorCtrl)
        return;
    m_bColorPush = true;
    m_pColorCtrl->wheel->SetVXColor(colour, true);
    m_bColorPush = false;
}

void CMatrixEffectEditor::ConnectColorCtrl(CVXColor const& shown)
{
    if (!m_pColorCtrl)
        return;
    m_pColorCtrl->wheel->SetVXColor(shown, true);
    connect(m_pColorCtrl, SIGNAL(colorChanged(unsigned char, unsigned char, unsigned char, unsigned char)), this,
            SLOT(OnColorChanged(unsigned char, unsigned char, unsigned char, unsigned char)));
}

void CMatrixEffectEditor::OnSelColorChanged(int index)
{
    if (index >= 0 && index < m_pChooser->m_colors.size())
        ShowInWheel(m_pChooser->m_colors[index]);
}

void CMatrixEffectEditor::OnColorChanged(unsigned char r, unsigned char g, unsigned char b, unsigned char w)
{
    if (m_bColorPush || !m_pColorCtrl)
        return;
    const CVXColor colour(r, g, b, w);
    for (int i : m_pChooser->m_selection) {
        if (i < 0 || i >= m_pChooser->m_nVisible || i >= m_pChooser->m_colors.size())
            continue;
        m_pChooser->m_colors[i] = colour;
        StoreColor(i, colour);
    }
    m_pChooser->update();
    Recompute(false);
}

// ---------------------------------------------------------------- selection and clock

void CMatrixEffectEditor::UpdateSelection(CMatrix* matrix)
{
    if (!matrix)
        return;
    m_pPreview->StopPlaying();
    if (matrix != m_pMatrixEffect->matrix || m_pMatrixEffect->applyToSelection) {
        m_pMatrixEffect->SetMatrix(matrix);
        pShow->UpdateSelectedEffectFixtures(m_pMatrixEffect, m_bEffectScene, false);
        // Rebuilds the records for the copy's new fixtures.
        m_pGenerator->SetEffect(nullptr);
        m_pGenerator->ComputeEffect();
        m_pPreview->UpdateBackground();
        m_pPreview->StartPlaying(false);
        ShowLength();
    } else {
        pShow->UpdateSelectedEffectFixtures(m_pMatrixEffect, m_bEffectScene, false);
        m_pPreview->StartPlaying(false);
    }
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
    m_pPreview->OnTimer(pIniFile && pIniFile->sendEditDmx, ms);
}

// ---------------------------------------------------------------- controls

void CMatrixEffectEditor::SetRange(CSliderCtrl* ctrl, int minimum, int maximum)
{
    ctrl->m_pSpinBox->setRange(minimum, maximum);
    ctrl->m_pSlider->setRange(minimum, maximum);
}

CSliderCtrl* CMatrixEffectEditor::NewSlider(QString const& label, int minimum, int maximum, int value,
                                            QWidget* parent)
{
    auto* ctrl = new CSliderCtrl(label, parent);
    SetRange(ctrl, minimum, maximum);
    ctrl->m_pSpinBox->setValue(value);
    return ctrl;
}
