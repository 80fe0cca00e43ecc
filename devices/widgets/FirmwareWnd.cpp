/*
 * Shows one line of firmware update text in a small fixed-size dialog, and hands the device
 * manager the function that makes it.
 */
#include "FirmwareWnd.h"
#include "devices/DeviceManager.h"
#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>

CFirmwareWnd::CFirmwareWnd(QWidget* parent)
    : QDialog(parent, Qt::CustomizeWindowHint | Qt::WindowStaysOnTopHint)
{
    setFixedSize(300, 100);
    auto* layout = new QHBoxLayout(this);
    label = new QLabel(QStringLiteral("..."), this);
    label->setAlignment(Qt::AlignCenter);
    layout->addWidget(label);
}

CFirmwareWnd::~CFirmwareWnd() = default;

void CFirmwareWnd::Message(QString const& text)
{
    label->setText(text);
    // Shown during the upload's exchanges: no input may run inside them.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void CFirmwareWnd::ShowStatus()
{
    show();
}

void CFirmwareWnd::CloseStatus()
{
    // Closes only when shown, so a call without ShowStatus() does nothing.
    if (isVisible())
        close();
}

void UseFirmwareWnd(CDeviceManager& manager)
{
    // No window exists yet: each call of the stored function makes a new one.
    manager.makeFirmwareWnd = [](QWidget* parent) -> CFirmwareStatus* { return new CFirmwareWnd(parent); };
}
