#pragma once
#include <QDialog>
#include <functional>

class QCheckBox;
class QLabel;
class QRadioButton;
class QSpinBox;

// Switches a media block's band filter and chooses its kind and frequencies; the block keeps
// the choice as the pair Fc and F0.
class CFilterDlg : public QDialog {
    Q_OBJECT
public:
    enum { HighPass, BandPass, LowPass };

    CFilterDlg(int fc, int f0, bool filter, QWidget* parent);

    bool GetFilter() const;
    int GetFc() const;
    int GetF0() const;

    // Runs the dialog; tests answer it without a user. Empty: exec().
    static std::function<int(CFilterDlg&)> execDialog;
    int Run();

    QCheckBox* m_pCheckApply = nullptr;
    QRadioButton* m_pRadioHP = nullptr;
    QRadioButton* m_pRadioBP = nullptr;
    QRadioButton* m_pRadioLP = nullptr;
    QLabel* m_pLabel1 = nullptr;
    QLabel* m_pLabel2 = nullptr;
    QSpinBox* m_pSpin1 = nullptr;
    QSpinBox* m_pSpin2 = nullptr;
    int m_nType = LowPass;

private slots:
    void OnCheckApply(int state);
    void OnClickedHP(bool);
    void OnClickedBP(bool);
    void OnClickedLP(bool);
};
