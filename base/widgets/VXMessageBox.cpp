#include "VXMessageBox.h"
#include <QEvent>

COnTopWnds* pOnTopWnds = nullptr;

namespace {
// Sees the box closed (its title bar, or the program): no button chosen.
struct CloseWatch : QObject {
    bool closed = false;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Close)
            closed = true;
        return false;
    }
};

int ShowRealBox(QMessageBox::Icon icon, QWidget* parent, QString const& title, QString const& text,
    QMessageBox::StandardButtons buttons)
{
    // No default button; with Yes and No, Escape gives No. A box closed, or
    // one whose loop could not run, answers nothing (NoButton).
    QMessageBox box(icon, title, text, buttons, parent);
    CloseWatch watch;
    box.installEventFilter(&watch);
    const int button = box.exec();
    return watch.closed ? int(QMessageBox::NoButton) : button;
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
