#include "GifEffectWnd.h"
#include "GifEffectsWnd.h"
#include "TrichroPreviewWnd.h"
#include "base/UserFile.h"
#include "base/VXTranslate.h"
#include "effects/EffectGenerator.h"
#include "effects/EffectKinds.h"
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {
enum { TxPreview = 215, TxOther = 231 };

QString W(int line)
{
    return CVXTranslate::GetVXWord(line);
}
}

const char* const CGifEffectWnd::folders[PageCount] = {"System/Effects/Particles", "System/Effects/Spirals",
                                                       "System/Effects/Anim", "System/Effects/Neon",
                                                       "System/Effects/Others"};

CGifEffectWnd::CGifEffectWnd(CMatrixGifEffect* effect, CEffectGenerator* generator, CMatrix* matrix,
                             CTimeWidget* timeWidget, bool isEffectScene, QWidget* parent)
    : CMatrixEffectEditor(SpeedTop, generator, nullptr, timeWidget, isEffectScene, parent)
{
    // Without a picture there is nothing to play.
    m_bResumeOnlyPlaying = true;
    m_pEffect = effect ? new CMatrixGifEffect(effect) : new CMatrixGifEffect(matrix, 120);
    Adopt(m_pEffect, matrix);
    MakePreview();

    m_pTabWidget = new QTabWidget(this);
    m_pTabWidget->setFixedWidth(398);
    for (int i = 0; i < PageCount; i++) {
        m_pTabs[i] = new CGifEffectsTab(QString::fromLatin1(folders[i]), m_pTabWidget);
        m_pTabWidget->addTab(m_pTabs[i], QString());
        connect(m_pTabs[i]->m_pGifsWnd, &CGifEffectsWnd::selChanged, this, &CGifEffectWnd::OnSelChanged);
    }

    // Every control gets its range and value before its signal is connected.
    m_pSlidersBox = MakeLevelsBox();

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
    if (effect && UserFile::Check(m_pEffect->file) == UserFile::Fits) {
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
    ShowLevelsTexts(m_pSlidersBox);
}

// ---------------------------------------------------------------- changes

void CGifEffectWnd::OnSelChanged(QString const& file)
{
    m_pEffect->file = file;
    Recompute(true);
}

// ---------------------------------------------------------------- clock

void CGifEffectWnd::OnTimer(int ms)
{
    // The thumbnails' animations show at the pace of the tick.
    m_pTabWidget->repaint();
    CMatrixEffectEditor::OnTimer(ms);
}
