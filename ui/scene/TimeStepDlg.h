#pragma once
#include <QDialog>

class CStep;
class CVXTimeEdit;

// Fade and hold times for the selected steps, shown from one step; the
// editor reads both fields once the dialog is accepted.
class CTimeStepDlg : public QDialog {
    Q_OBJECT
public:
    CTimeStepDlg(CStep* step, QWidget* parent);

    CVXTimeEdit* pFadeTime = nullptr;
    CVXTimeEdit* pHoldTime = nullptr;
};
