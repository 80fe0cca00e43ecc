#pragma once
#include "SwatchEditor.h"

class CMatrix;
class CSliderCtrl;
class CTrichroEffect;
class CTrichroPreviewWnd;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;
class QScrollArea;
class QVBoxLayout;

// Editor of a three-colour sequence: a chase of up to ten colours over the
// selected fixtures or the bound matrix, previewed in a row or a grid.
class CTrichroEffectWnd : public CSwatchEditor {
    Q_OBJECT
public:
    CTrichroEffectWnd(CTrichroEffect* effect, CEffectGenerator* generator, CMatrix* matrix,
                      CColorPresetCtrl* colorCtrl, CTimeWidget* timeWidget, bool isEffectScene,
                      QWidget* parent = nullptr);

    CTrichroEffect* m_pEffect; // owned by the generator
    CTrichroPreviewWnd* m_pPreview = nullptr;
    QScrollArea* m_pPreviewArea;
    QGroupBox* m_pParamsBox;
    QGroupBox* m_pColorsBox;
    QGroupBox* m_pPropertiesBox;
    QGroupBox* m_pIntensityBox;
    QGroupBox* m_pPreviewBox;
    QComboBox* m_pModeCombo;
    QPushButton* m_pDirection;
    CSliderCtrl* m_pNumber;
    CSliderCtrl* m_pSize;
    CSliderCtrl* m_pSpeed;
    CSliderCtrl* m_pIntensity;
    QCheckBox* m_pFade;
    QCheckBox* m_pComeBack;
    QCheckBox* m_pContinue;
    bool m_bComboRefill = false;
    bool m_bCtrlUpdate = false;
    bool m_bRowLayout = false;
    bool m_bGridLayout = false;

    void UpdateLanguage() override;
    void UpdateSelection(CMatrix* matrix) override;
    void SetCurStep(int step, int ms) override;
    int GetCurStep() override;
    int GetCurStepTime() override;
    void OnTimer(int ms) override;

    // The preview on the bound matrix's grid, or in a row.
    void SetMatrixConfig() { SetPreview(true); }
    void SetDefaultConfig() { SetPreview(false); }
    // The speed slider's value for a step time, and back.
    static int SpeedOf(int stepTime) { return 21 - stepTime / 40; }
    static int StepTimeOf(int speed) { return (20 - speed) * 40 + 40; }

public slots:
    void OnComboChanged(int mode);
    void OnSwitchDirection();
    void OnNumValueChanged(int value);
    void OnSizeValueChanged(int value);
    void OnSpeedValueChanged(int value);
    void OnIntensityChanged(int value);
    void OnCheckFade(int state);
    void OnCheckComeBack(int state);
    void OnCheckContinue(int state);

private:
    QVBoxLayout* m_pTop;
    QVBoxLayout* m_pLeft;
    QVBoxLayout* m_pRight;

    void SetPreview(bool grid);
    // Marks the effect changed and shows its length too.
    void Recompute(bool restart) override;
    void StoreColor(int index, CVXColor const& colour) override;
    void ShowLength();
    void SetSizeRange(int minimum, int maximum);
};
