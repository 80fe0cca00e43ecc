#pragma once
#include "EffectWnd.h"

class CGradientCtrl;
class CGradientEffect;
class CSliderCtrl;
class CVXTimeEdit;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QTime;

// Editor of a colour gradient through coloured pegs over the selected
// fixtures: static, each fixture at its place in the gradient, or dynamic,
// every fixture passing through the peg colours in time. The selected peg
// takes the colour wheel's colour. The preview writes the edit levels.
class CGradientEffectWnd : public CEffectWnd {
    Q_OBJECT
public:
    CGradientEffectWnd(CGradientEffect* effect, CEffectGenerator* generator, CColorPresetCtrl* colorCtrl,
                       CTimeWidget* timeWidget, bool isEffectScene, QWidget* parent = nullptr);

    CGradientEffect* m_pEffect; // owned by the generator
    // The preview clock.
    int m_nCurStep = 0;
    int m_nNextStep = 1;
    int m_nStepTime = 40; // ms
    int m_nCurTime = 0;   // ms into the current step
    bool m_bBusy = false;      // recomputing: the preview waits
    bool m_bColorEcho = false; // the wheel shows a peg's colour: its echo is no change
    CVXTimeEdit* m_pTimeEdit;
    QPushButton* m_pDelete;
    CGradientCtrl* m_pGradient;
    CSliderCtrl* m_pIntensity;
    QRadioButton* m_pStatic;
    QRadioButton* m_pDynamic;
    QLabel* m_pHint;
    QGroupBox* m_pDurationBox;
    QGroupBox* m_pTypeBox;
    QGroupBox* m_pIntensityBox;

    void OnColorChanged(unsigned char r, unsigned char g, unsigned char b, unsigned char w) override;
    void UpdateLanguage() override;
    void UpdateSelection(CMatrix* matrix) override;
    void SetCurStep(int step, int ms) override;
    int GetCurStep() override { return m_nCurStep; }
    int GetCurStepTime() override { return m_nCurTime; }
    void OnTimer(int ms) override;

    // Takes the pegs into the effect and computes it; restart (or a step
    // count that no longer holds the clock) puts a dynamic preview back at
    // its first step.
    void UpdateEffect(bool restart);

public slots:
    void OnTimeChanged(QTime const& time);
    void OnClickedStatic(bool);
    void OnClickedDynamic(bool);
    void OnDelete();
    void OnIntensityChanged(int value);
    void OnSelPegChanged(int index);
    void OnSelPegMoved(int);

private:
    void RestartClock();
    void ShowLength();
};
