#pragma once
#include <QDialog>
#include <functional>

class CVXFullTimeEdit;

// Asks for one time within a range: a marker's time, a block's start or end.
class CTimeDlg : public QDialog {
    Q_OBJECT
public:
    CTimeDlg(int time, int min, int max, QWidget* parent = nullptr);

    // Runs the dialog; tests answer it without a user. Empty: exec().
    static std::function<int(CTimeDlg&)> execDialog;
    int Run();

    CVXFullTimeEdit* timeEdit;
};
