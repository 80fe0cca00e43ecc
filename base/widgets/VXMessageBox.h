#pragma once
#include <QMessageBox>
#include <functional>

// The program's modal message boxes. Each runs between LockOnTopWnds() and
// RestoreOnTopWnds(), so the box never hides behind a stay-on-top window.
void VXWarning(QWidget* parent, QString const& title, QString const& text);
void VXInformation(QWidget* parent, QString const& title, QString const& text);
// A failure the program cannot go on with: the critical icon, one OK button.
void VXCritical(QWidget* parent, QString const& title, QString const& text);
// QMessageBox::Yes or QMessageBox::No; Escape counts as No.
int VXQuestion(QWidget* parent, QString const& title, QString const& text);
// A warning with the given buttons and none as default; the button pressed.
int VXWarningButtons(QWidget* parent, QString const& title, QString const& text, QMessageBox::StandardButtons buttons);

// Called right before and right after every modal window of the program.
void LockOnTopWnds();
void RestoreOnTopWnds();

// A window that stays on top of all others (the time line's video window)
// installs itself here while it exists; null until then.
class COnTopWnds {
public:
    virtual ~COnTopWnds() = default;
    virtual void LockVideoDlg() = 0;
    virtual void RestoreVideoDlg() = 0;
};
extern COnTopWnds* pOnTopWnds;

// Shows one box (icon, parent, title, text, buttons) and returns the button
// pressed. Tests install their own so that no box ever waits for a user; an
// empty function restores the real box.
using VXMessageBoxFn = std::function<int(QMessageBox::Icon, QWidget*, QString const&, QString const&, QMessageBox::StandardButtons)>;
void SetVXMessageBox(VXMessageBoxFn show);
