#pragma once
#include "MatrixEffectEditor.h"
#include "effects/EffectKinds.h"

class CDirectionCtrl;
class CMatrixTextEffect;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

// Editor of a matrix text: a line of text in a font, a text and a background
// colour, standing at its offsets or scrolling one cell a frame.
class CTextEffectWnd : public CMatrixEffectEditor {
    Q_OBJECT
public:
    enum { SpeedTop = 10 };

    CTextEffectWnd(CMatrixTextEffect* effect, CEffectGenerator* generator, CMatrix* matrix,
                   CColorPresetCtrl* colorCtrl, CTimeWidget* timeWidget, bool isEffectScene,
                   QWidget* parent = nullptr);

    CMatrixTextEffect* m_pEffect; // owned by the generator
    QGroupBox* m_pTextBox;
    QGroupBox* m_pColorsBox;
    QGroupBox* m_pSpeedBox;
    QGroupBox* m_pOffsetBox;
    QLineEdit* m_pText;
    QPushButton* m_pFont;
    QSpinBox* m_pHorzOffset;
    QSpinBox* m_pVertOffset;
    QLabel* m_pHorzLabel;
    QLabel* m_pVertLabel;
    CDirectionCtrl* m_pDirection;

    void UpdateLanguage() override;

public slots:
    void OnTextEdited(QString const& text);
    void OnFont();
    void OnHorzOffsetChanged(int value);
    void OnVertOffsetChanged(int value);
    void OnDirectionChanged(eDirection direction);

private:
    void StoreColor(int index, CVXColor const& colour) override;
    // A scroll uses only the offset across it: the other one goes to 0 and
    // is locked.
    void UpdateOffset();
};
