#include "PatchWnd.h"

CPatchWnd::CPatchWnd(int gridUniverse, CPatchTab* owner, QWidget* parent)
    : QWidget(parent), universe(gridUniverse), tab(owner)
{
    setAutoFillBackground(true);
}

void CPatchWnd::ReleaseDragFixture()
{
}

CDipSwitchCtrl::CDipSwitchCtrl(QWidget* parent) : QWidget(parent)
{
    setFixedSize(118, 32);
}

void CDipSwitchCtrl::SetAddress(int value)
{
    if (value > 512)
        return;
    address = value;
    update();
}
