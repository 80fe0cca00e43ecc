#include "GifEffectWnd.h"
#include "GifEffectsWnd.h"
#include "TrichroPreviewWnd.h"
#include "base/IniFile.h"
#include "base/VXTranslate.h"
#include "base/widgets/SmallControls.h"
#include "base/widgets/VXTimeEdit.h"
#include "effects/EffectGenerator.h"
#include "effects/EffectKinds.h"
#include "effects/FrameStore.h"
#include "show/Show.h"
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
enum { TxSpeed = 110, TxPreview = 215, TxOther = 231, TxIntensity = 284, TxSaturation = 285 };

QString W(int line)
{
    return CVXTranslate::GetVXWord(line);
}

CSliderCtrl* NewSlider(QString const& label, int minimum, int maximum, int value, QWidget* parent)
{
    auto* ctrl = new CSliderCtrl(label, parent);
    ctrl->m_pSpinBox->setRange(minimum, maximum);
    ctrl->m_pSlider->setRange(minimum, maximum);
    ctrl->m_pSpinBox->setValue(value);
    return ctrl;
}
}

const char* const CGifEffectWnd::folders[PageCount] = {"System/Effects/Particles", "System/Effects/Spirals",
                                                       "System/Effects/Anim", "System/Effects/Neon",
                                                       "System/Effects/Others"};

CGifEffectWnd::CGifEffectWnd(CMatrixGifEffect* effect, CEffectGenerator* generator, CMatrix* matrix,
                             CTimeWidget* timeWidget, bool isEffectScene, QWidget* parent)
    : CEffectWnd(parent), m_pMatrix(matrix)
{
    m_pGenerator = generator;
    m_pTimeWidget = timeWidget;
    m_bEffectScene = isEffectScene;
    if (effect) {
        m_pEffect = new CMatrixGifEffect(effect);
        m_pEffect->SetMatrix(matrix);
    } else {
        m_pEffect = new CMatrixGifEffect(matrix, 120);
    }
    pShow->UpdateSelectedEffectFixtures(m_pEffect, isEffectScene, false);
    m_pGenerator->SetEffect(m_pEffect);

    m_pPreviewBox = new QGroupBox(this);
    m_pPreviewArea = new QScrollArea(m_pPreviewBox);
    m_pPreviewArea->setWidgetResizable(true);
    m_pPreviewArea->setAlignment(Qt::AlignCenter);
    m_pPreview = new CMatrixPreviewWnd(m_pGenerator);
    m_pPreview->m_nStepTime = m_pEffect->stepTime;
    m_pPreviewArea->setWidget(m_pPreview);
    auto* previewLayout = new QVBoxLayout(m_pPreviewBox);
    previewLayout->setContentsMargins(4, 4, 4, 4);
    previewLayout->addWidget(m_pPreviewArea);

    m_pTabWidget = new QTabWidget(this);
    m_pTabWidget->setFixedWidth(398);
    for (int i = 0; i < PageCount; i++) {
        m_pTabs[i] = new CGifEffectsTab(QString::fromLatin1(folders[i]), m_pTabWidget);
        m_pTabWidget->addTab(m_pTabs[i], QString());
        connect(m_pTabs[i]->m_pGifsWnd, &CGifEffectsWnd::selChanged, this, &CGifEffectWnd::OnSelChanged);
    }

    // Every control gets its range and value before its signal is connected.
    m_pSlidersBox = new QGroupBox(this);
    m_pSlidersBox->setFixedHeight(140);
    m_pSpeed = NewSlider(QStringLiteral("Speed"), 1, 10, SpeedOf(m_pEffect->stepTime), m_pSlidersBox);
    m_pIntensity = NewSlider(QStringLiteral("Int."), 10, 100, m_pEffect->intensity, m_pSlidersBox);
    m_pSaturation = NewSlider(QStringLiteral("Sat."), 0, 100, m_pEffect->saturation, m_pSlidersBox);
    connect(m_pSpeed, &CSliderCtrl::valueChanged, this, &CGifEffectWnd::OnSpeedValueChanged);
    connect(m_pIntensity, &CSliderCtrl::valueChanged, this, &CGifEffectWnd::OnIntensityChanged);
    connect(m_pSaturation, &CSliderCtrl::valueChanged, this, &CGifEffectWnd::OnSaturationChanged);
    auto* sliders = new QHBoxLayout(m_pSlidersBox);
    sliders->setContentsMargins(4, 4, 4, 4);
    sliders->setSpacing(2);
    sliders->addWidget(m_pSpeed);
    sliders->addWidget(m_pIntensity);
    sliders->addWidget(m_pSaturation);

    auto* column = new QVBoxLayout;
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    column->addWidget(m_pPreviewBox, 1);
    column->addWidget(m_pSlidersBox, 0);
    auto* window = new QHBoxLayout(this);
    window->setContentsMargins(4, 4, 4, 4);
    window->setSpacing(6);
    window->addWidget(m_pTabWidget, 0);
    window->addLayout(column, 1);

    UpdateLanguage();
    // A file gone since the effect was made leaves the preview still until a
    // picture is chosen.
    if (effect && QFileInfo(m_pEffect->file).isFile()) {
        m_pGenerator->ComputeEffect();
        m_pPreview->StartPlaying(true);
    }
    m_pEffect->modified = false;
}

void CGifEffectWnd::UpdateLanguage()
{
    // Only "Other" has a text line; the other folders keep their names.
    const QString titles[PageCount] = {QStringLiteral("Particles"), QStringLiteral("Spirals"), QStringLiteral("Anim"),
                                       QStringLiteral("Neon"), W(TxOther)};
    for (int i = 0; i < PageCount; i++)
        m_pTabWidget->setTabText(i, titles[i]);
    m_pPreviewBox->setTitle(W(TxPreview));
    if (m_pSpeed->m_pLabel)
        m_pSpeed->m_pLabel->setText(W(TxSpeed));
    m_pSlidersBox->setTitle(W(TxSpeed) + QStringLiteral(" / ") + W(TxIntensity) + QStringLiteral(" / ")
                            + W(TxSaturation));
}

void CGifEffectWnd::ShowLength()
{
    if (m_pTimeWidget)
        m_pTimeWidget->UpdateTime(m_pEffect->length);
}

// ---------------------------------------------------------------- changes

void CGifEffectWnd::OnSelChanged(QString const& file)
{
    m_pPreview->StopPlaying();
    m_pEffect->file = file;
    m_pGenerator->ComputeEffect();
    m_pPreview->StartPlaying(true);
    m_pEffect->modified = true;
    ShowLength();
}

void CGifEffectWnd::OnSpeedValueChanged(int value)
{
    m_pEffect->stepTime = FrameTimeOf(value);
    m_pPreview->m_nStepTime = m_pEffect->stepTime;
    m_pEffect->modified = true;
    // The frames stay: the length follows the frame time without a new
    // computation.
    m_pEffect->length = FrameStore::Length(m_pEffect->stepTime, m_pGenerator->nbSteps);
    ShowLength();
}

void CGifEffectWnd::UpdateIntensity()
{
    const bool playing = m_pPreview->m_bPlaying;
    m_pPreview->StopPlaying();
    m_pGenerator->UpdateEffectIntensity();
    m_pEffect->modified = true;
    if (playing)
        m_pPreview->StartPlaying(false);
}

void CGifEffectWnd::OnIntensityChanged(int value)
{
    m_pEffect->intensity = value;
    UpdateIntensity();
}

void CGifEffectWnd::OnSaturationChanged(int value)
{
    m_pEffect->saturation = value;
    UpdateIntensity();
}

// ---------------------------------------------------------------- selection and clock

void CGifEffectWnd::UpdateSelection(CMatrix* matrix)
{
    if (!matrix)
        return;
    const bool playing = m_pPreview->m_bPlaying;
    m_pPreview->StopPlaying();
    if (matrix != m_pEffect->matrix || m_pEffect->applyToSelection) {
        m_pMatrix = matrix;
        m_pEffect->SetMatrix(matrix);
        pShow->UpdateSelectedEffectFixtures(m_pEffect, m_bEffectScene, false);
        // Rebuilds the records for the copy's new fixtures and grid.
        m_pGenerator->SetEffect(nullptr);
        m_pGenerator->ComputeEffect();
        m_pPreview->UpdateBackground();
    } else {
        pShow->UpdateSelectedEffectFixtures(m_pEffect, m_bEffectScene, false);
    }
    if (playing)
        m_pPreview->StartPlaying(false);
    ShowLength();
}

void CGifEffectWnd::SetCurStep(int step, int ms)
{
    m_pPreview->SetCurStep(step, ms);
}

int CGifEffectWnd::GetCurStep()
{
    return m_pPreview->GetCurStep();
}

int CGifEffectWnd::GetCurStepTime()
{
    return m_pPreview->GetCurStepTime();
}

void CGifEffectWnd::OnTimer(int ms)
{
    // The thumbnails' animations show at the pace of the tick.
    m_pTabWidget->repaint();
    m_pPreview->OnTimer(pIniFile && pIniFile->sendEditDmx, ms);
}
