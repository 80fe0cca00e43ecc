#include "PatchWnd.h"
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>

CPatchWnd::CPatchWnd(int gridUniverse, CPatchTab* owner, QWidget* parent)
    : QWidget(parent), universe(gridUniverse), tab(owner)
{
    setAutoFillBackground(true);
}

void CPatchWnd::ReleaseDragFixture()
{
}

void CPatchWnd::TakeOverDrag(CPatchWnd*)
{
}

CDipSwitchCtrl::CDipSwitchCtrl(QWidget* parent) : QWidget(parent)
{
    setFixedSize(118, 32);
}

void CDipSwitchCtrl::SetAddress(unsigned short value)
{
    if (value > 512)
        return;
    address = value;
    update();
}

void CDipSwitchCtrl::Set9BitMode(bool on)
{
    nineBitMode = on;
    update();
}

int CDipSwitchCtrl::SwitchValue() const
{
    if (address == 0)
        return 0;
    return nineBitMode ? address - 1 : address;
}

void CDipSwitchCtrl::mousePressEvent(QMouseEvent* event)
{
    const QPoint at = event->localPos().toPoint();
    if (!QRect(QPoint(88, 0), QPoint(117, 29)).contains(at))
        return;
    Set9BitMode(at.y() >= 16);
}

void CDipSwitchCtrl::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    DrawBackGround(&painter, rect());
    DrawAddress(&painter, rect());
}

void CDipSwitchCtrl::DrawBackGround(QPainter* painter, QRect const& area)
{
    static const QString folder = QStringLiteral(":/Tavrex/Images/Patch/DipSwitch/");
    static const QPixmap block(folder + QStringLiteral("DipSwitch.png"));
    static const QPixmap tenBit(folder + QStringLiteral("10Bit.png"));
    static const QPixmap nineBit(folder + QStringLiteral("9Bit.png"));
    painter->drawPixmap(area.topLeft(), block);
    painter->drawPixmap(area.topLeft() + QPoint(88, 0), nineBitMode ? nineBit : tenBit);
}

void CDipSwitchCtrl::DrawAddress(QPainter* painter, QRect const& area)
{
    const int v = SwitchValue();
    for (int i = 0; i < 10; i++) {
        const bool on = (v >> i) & 1;
        painter->fillRect(QRect(area.left() + 16 + 7 * i, area.top() + (on ? 5 : 12), 6, 5), Qt::black);
    }
}
