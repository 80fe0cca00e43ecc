#include "VXMessageBox.h"

COnTopWnds* pOnTopWnds = nullptr;

namespace {
int ShowRealBox(QMessageBox::Icon icon, QWidget* parent, QString const& title, QString const& text,
    QMessageBox::StandardButtons buttons)
{
    // No default button; with Yes and No, Escape and closing the box give No.
    QMessageBox box(icon, title, text, buttons, parent);
    return box.exec();
}

VXMessageBoxFn& BoxFn()
{
    static VXMessageBoxFn show = ShowRealBox;
    return show;
}

int ShowBox(QMessageBox::Icon icon, QWidget* parent, QString const& title, QString const& text,
    QMessageBox::StandardButtons buttons)
{
    LockOnTopWnds();
    const int button = BoxFn()(icon, parent, title, text, buttons);
    RestoreOnTopWnds();
    return button;
}
}

void SetVXMessageBox(VXMessageBoxFn show)
{
    BoxFn() = show ? std::move(show) : VXMessageBoxFn(ShowRealBox);
}

// The warning deliberately shows the information icon, like every other
// notice of the program.
void VXWarning(QWidget* parent, QString const& title, QString const& text)
{
    VXInformation(parent, title, text);
}

void VXInformation(QWidget* parent, QString const& title, QString const& text)
{
    ShowBox(QMessageBox::Information, parent, title, text, QMessageBox::Ok);
}

void VXCritical(QWidget* parent, QString const& title, QString const& text)
{
    ShowBox(QMessageBox::Critical, parent, title, text, QMessageBox::Ok);
}

int VXQuestion(QWidget* parent, QString const& title, QString const& text)
{
    return ShowBox(QMessageBox::Question, parent, title, text, QMessageBox::Yes | QMessageBox::No);
}

int VXWarningButtons(QWidget* parent, QString const& title, QString const& text, QMessageBox::StandardButtons buttons)
{
    return ShowBox(QMessageBox::Warning, parent, title, text, buttons);
}

void LockOnTopWnds()
{
    if (pOnTopWnds)
        pOnTopWnds->LockVideoDlg();
}

void RestoreOnTopWnds()
{
    if (pOnTopWnds)
        pOnTopWnds->RestoreVideoDlg();
}
