#pragma once
#include <QDialog>
#include <functional>

class CPage;
class QLineEdit;
class QPushButton;

// A page's name and trigger, opened by a double click on its tab.
class CPageOptionsDlg : public QDialog {
    Q_OBJECT
public:
    CPageOptionsDlg(CPage* page, QWidget* parent = nullptr);

    // Runs the dialog modally; tests answer it without a user. Unset: exec.
    static std::function<int(CPageOptionsDlg&)> execDialog;
    static int Run(CPageOptionsDlg& dialog) { return execDialog ? execDialog(dialog) : dialog.exec(); }

    CPage* page;
    QLineEdit* pNameEdit;
    QPushButton* pTriggerButton;

public slots:
    void OnOk();
    // Edits the page's own trigger: its change stays even when this dialog
    // is cancelled.
    void OnTriggers();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
