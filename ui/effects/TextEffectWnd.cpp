/*
 * Edits a matrix text effect on its own copy and plays the result in a preview. The constructor
 * copies or creates the effect, computes it, builds the controls from its fields and connects them
 * last. The slots here put the new value into m_pEffect and then call Recompute; only a change of
 * direction restarts the playback. m_bColorPush, the base's guard for the wheel, also mutes the
 * two offset slots while UpdateOffset writes their boxes.
 */
#include "TextEffectWnd.h"
#include "DirectionCtrl.h"
#include "SliderCtrls.h"
#include "TrichroPreviewWnd.h"
#include "base/VXTranslate.h"
#include "base/widgets/ColorChooser.h"
#include "base/widgets/SmallControls.h"
#include "base/widgets/VXFontDialog.h"
#include "effects/EffectGenerator.h"
#include "show/Matrix.h"
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
// Text numbers that W() hands to GetVXWord.
enum {
    TxSpeed = 110, TxColors = 112, TxDirection = 113, TxPreview = 215, TxEnterText = 230, TxText = 241,
    TxOffset = 281, TxHorizontal = 282, TxVertical = 283, TxIntensity = 284
};

QString W(int line)
{
    return CVXTranslate::GetVXWord(line);
}

QSpinBox* NewOffsetBox(int bound, int value, QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    // Symmetric, so the text can be shifted either way: a bound of 16 allows -16 to 16.
    box->setRange(-bound, bound);
    box->setSingleStep(1);
    box->setValue(value);
    return box;
}
}

CTextEffectWnd::CTextEffectWnd(CMatrixTextEffect* effect, CEffectGenerator* generator, CMatrix* matrix,
                               CColorPresetCtrl* colorCtrl, CTimeWidget* timeWidget, bool isEffectScene,
                               QWidget* parent)
    : CMatrixEffectEditor(SpeedTop, generator, colorCtrl, timeWidget, isEffectScene, parent)
{
    // An effect passed in is only copied, so edits stay in the editor's own object. Without one
    // the editor starts from a default text with dirCenter, which UpdateOffset treats as not
    // scrolling.
    m_pEffect = effect ? new CMatrixTextEffect(effect)
                       : new CMatrixTextEffect(matrix, 120, W(TxEnterText), QFont(QStringLiteral("Symbol"), 10), 0,
                                               0, dirCenter, CVXColor(255, 255, 255, 0), CVXColor(0, 0, 0, 0));
    Adopt(m_pEffect, matrix);
    // Computed first, so that the length shown and the preview start from a computed effect.
    m_pGenerator->ComputeEffect();
    ShowLength();
    MakePreview();
    // m_pChooser is still null here; OnColorChanged drops any colour reported before the swatches
    // exist.
    ConnectColorCtrl(m_pEffect->textColor);

    // Every control gets its range and value before its signal is connected.
    m_pTextBox = new QGroupBox(this);
    m_pText = new QLineEdit(m_pEffect->text, m_pTextBox);
    m_pText->setAlignment(Qt::AlignCenter);
    m_pFont = new QPushButton(m_pTextBox);
    m_pFont->setFixedSize(32, 32);
    m_pFont->setIcon(QIcon(QStringLiteral(":/Tavrex/Images/Icons/Font.png")));
    m_pFont->setIconSize(QSize(24, 24));

    m_pColorsBox = new QGroupBox(this);
    m_pChooser = new CColorChooser(2, 2, m_pColorsBox);
    // Swatch 0 is the text and swatch 1 the background; StoreColor relies on this order.
    m_pChooser->m_colors[0] = m_pEffect->textColor;
    m_pChooser->m_colors[1] = m_pEffect->backColor;

    // The ranges stay those of the matrix the editor opened on.
    m_pOffsetBox = new QGroupBox(this);
    m_pHorzOffset = NewOffsetBox(m_pEffect->columns, m_pEffect->hOffset, m_pOffsetBox);
    m_pVertOffset = NewOffsetBox(m_pEffect->rows, m_pEffect->vOffset, m_pOffsetBox);
    m_pHorzLabel = new QLabel(m_pOffsetBox);
    m_pHorzLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_pVertLabel = new QLabel(m_pOffsetBox);
    m_pVertLabel->setAlignment(Qt::AlignRight | Qt::AlignVCenter);

    m_pSpeedBox = new QGroupBox(this);
    // The effect keeps a step time, the slider a speed from 1 to SpeedTop. SpeedOf needs the same
    // top as the slider's range.
    m_pSpeed = NewSlider(W(TxSpeed), 1, SpeedTop, SpeedOf(m_pEffect->stepTime, SpeedTop), m_pSpeedBox);
    m_pIntensity = NewSlider(QStringLiteral("Int."), 10, 100, m_pEffect->intensity, m_pSpeedBox);
    m_pDirection = new CDirectionCtrl(m_pEffect->direction, m_pSpeedBox);

    auto* text = new QHBoxLayout(m_pTextBox);
    text->setContentsMargins(4, 4, 4, 4);
    text->setSpacing(20);
    text->addWidget(m_pText);
    text->addWidget(m_pFont);
    auto* colors = new QVBoxLayout(m_pColorsBox);
    colors->setContentsMargins(4, 4, 4, 4);
    colors->addWidget(m_pChooser);
    auto* offsets = new QGridLayout(m_pOffsetBox);
    offsets->setContentsMargins(4, 4, 4, 4);
    offsets->addWidget(m_pHorzLabel, 0, 0);
    offsets->addWidget(m_pHorzOffset, 0, 1);
    offsets->addWidget(m_pVertLabel, 1, 0);
    offsets->addWidget(m_pVertOffset, 1, 1);
    auto* speed = new QHBoxLayout(m_pSpeedBox);
    speed->setContentsMargins(4, 4, 4, 4);
    speed->addWidget(m_pSpeed);
    speed->addWidget(m_pIntensity);
    speed->addWidget(m_pDirection);

    auto* pair = new QHBoxLayout;
    pair->setContentsMargins(0, 0, 0, 0);
    pair->setSpacing(4);
    pair->addWidget(m_pColorsBox);
    pair->addWidget(m_pOffsetBox);
    auto* left = new QVBoxLayout;
    left->setContentsMargins(0, 0, 0, 0);
    left->setSpacing(4);
    left->addWidget(m_pTextBox);
    left->addLayout(pair);
    left->addWidget(m_pSpeedBox);
    left->addStretch();
    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->addWidget(m_pPreviewBox);
    auto* window = new QHBoxLayout(this);
    window->setContentsMargins(4, 4, 4, 4);
    window->setSpacing(6);
    window->addLayout(left, 0);
    window->addLayout(right, 1);

    // textEdited fires for the user's typing but not for setText, so this slot needs no guard
    // against text set from code.
    connect(m_pText, SIGNAL(textEdited(const QString&)), this, SLOT(OnTextEdited(const QString&)));
    connect(m_pFont, SIGNAL(pressed()), this, SLOT(OnFont()));
    connect(m_pHorzOffset, SIGNAL(valueChanged(int)), this, SLOT(OnHorzOffsetChanged(int)));
    connect(m_pVertOffset, SIGNAL(valueChanged(int)), this, SLOT(OnVertOffsetChanged(int)));
    connect(m_pSpeed, SIGNAL(valueChanged(int)), this, SLOT(OnSpeedValueChanged(int)));
    connect(m_pIntensity, SIGNAL(valueChanged(int)), this, SLOT(OnIntensityChanged(int)));
    connect(m_pDirection, SIGNAL(dirChanged(eDirection)), this, SLOT(OnDirectionChanged(eDirection)));
    connect(m_pChooser, SIGNAL(selChanged(int)), this, SLOT(OnSelColorChanged(int)));

    UpdateLanguage();
    // Locks the offset that a copied effect's scroll direction rules out. The boxes are already
    // connected, but the method mutes their slots itself.
    UpdateOffset();
    m_pPreview->StartPlaying(true);
    // Cleared last, so that opening the editor does not count as an edit.
    m_pEffect->modified = false;
}

void CTextEffectWnd::UpdateLanguage()
{
    m_pHorzLabel->setText(W(TxHorizontal) + QStringLiteral(" :"));
    m_pVertLabel->setText(W(TxVertical) + QStringLiteral(" :"));
    m_pSpeed->SetLabel(W(TxSpeed));
    m_pPreviewBox->setTitle(W(TxPreview));
    m_pTextBox->setTitle(W(TxText));
    m_pColorsBox->setTitle(W(TxColors));
    m_pOffsetBox->setTitle(W(TxOffset));
    m_pSpeedBox->setTitle(W(TxSpeed) + QStringLiteral(" / ") + W(TxIntensity) + QStringLiteral(" / ")
                          + W(TxDirection));
}

// Works on the offset along the scroll, in the effect and in its box together. With dirLeft,
// hOffset becomes 0 and its box is disabled, while vOffset keeps its value. With dirCenter both
// boxes are enabled and nothing is reset. An offset zeroed here does not come back when the
// direction changes again.
void CTextEffectWnd::UpdateOffset()
{
    // setValue emits valueChanged at once; without the flag the offset slots would recompute in
    // the middle of this method.
    m_bColorPush = true;
    const eDirection dir = m_pEffect->direction;
    const bool horizontalScroll = dir == dirLeft || dir == dirRight;
    const bool verticalScroll = dir == dirUp || dir == dirDown;
    if (horizontalScroll) {
        m_pEffect->hOffset = 0;
        m_pHorzOffset->setValue(0);
    }
    if (verticalScroll) {
        m_pEffect->vOffset = 0;
        m_pVertOffset->setValue(0);
    }
    m_pHorzOffset->setEnabled(!horizontalScroll);
    m_pVertOffset->setEnabled(!verticalScroll);
    m_bColorPush = false;
}

// ---------------------------------------------------------------- changes

void CTextEffectWnd::OnTextEdited(QString const& text)
{
    // Each edit of the line recomputes, and false lets the preview go on from where it stood.
    m_pEffect->text = text;
    Recompute(false);
}

void CTextEffectWnd::OnFont()
{
    bool ok = false;
    const QFont font = VXGetFont(&ok, m_pEffect->font, this, QString());
    // A cancelled dialog leaves the effect as it is and computes nothing.
    if (!ok)
        return;
    m_pEffect->font = font;
    Recompute(false);
}

void CTextEffectWnd::OnHorzOffsetChanged(int value)
{
    // UpdateOffset has already written the effect's offset, so the change it makes to the box ends
    // here.
    if (m_bColorPush)
        return;
    m_pEffect->hOffset = value;
    Recompute(false);
}

void CTextEffectWnd::OnVertOffsetChanged(int value)
{
    if (m_bColorPush)
        return;
    m_pEffect->vOffset = value;
    Recompute(false);
}

void CTextEffectWnd::OnDirectionChanged(eDirection direction)
{
    m_pEffect->direction = direction;
    // Has to precede Recompute, so that the computation sees the offset already zeroed for the new
    // direction.
    UpdateOffset();
    Recompute(true);
}

// ---------------------------------------------------------------- colours

void CTextEffectWnd::StoreColor(int index, CVXColor const& colour)
{
    (index == 0 ? m_pEffect->textColor : m_pEffect->backColor) = colour;
}
