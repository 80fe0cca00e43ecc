#pragma once
#include "MatrixEffectEditor.h"

class CMatrixAnimEffect;
class QCheckBox;
class QComboBox;
class QPushButton;

// Editor of a matrix animation: one of eight generated animations of up to
// ten colours over the cells of a matrix, previewed on its grid.
class CMatrixEffectWnd : public CMatrixEffectEditor {
    Q_OBJECT
public:
    enum { NbKinds = 8, MaxColors = 10, SpeedTop = 20 };

    CMatrixEffectWnd(CMatrixAnimEffect* effect, CEffectGenerator* generator, CMatrix* matrix,
                     CColorPresetCtrl* colorCtrl, CTimeWidget* timeWidget, bool isEffectScene,
                     QWidget* parent = nullptr);

    CMatrixAnimEffect* m_pEffect; // owned by the generator
    QGroupBox* m_pParamsBox;
    QGroupBox* m_pColorsBox;
    QGroupBox* m_pPropertiesBox;
    QGroupBox* m_pIntensityBox;
    QComboBox* m_pAnimCombo;
    QPushButton* m_pDirection;
    CSliderCtrl* m_pNumber;
    CSliderCtrl* m_pSize;
    QCheckBox* m_pFade;
    QCheckBox* m_pComeBack;
    QCheckBox* m_pVertical;
    bool m_bComboRefill = false;
    bool m_bCtrlUpdate = false;

    void UpdateLanguage() override;

public slots:
    void OnComboChanged(int kind);
    void OnSwitchDirection();
    void OnNumValueChanged(int value);
    void OnSizeValueChanged(int value);
    void OnCheckFade(int state);
    void OnCheckComeBack(int state);
    void OnCheckVertical(int state);

private:
    void StoreColor(int index, CVXColor const& colour) override;
    // Enables the direction and the three switches; a forced number of
    // colours (-1 for none) is stored, shown and locks "Num.".
    void UpdateCtrls(bool direction, bool fade, bool comeBack, bool vertical, int number);
    void FillAnimations();
};
