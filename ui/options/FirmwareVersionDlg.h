#pragma once
#include "devices/VXDevice.h"
#include <QDialog>

// Asks the hardware generation of a USB interface found in its boot loader,
// which cannot tell it. The first choice is taken unless another is pressed.
class CFirmwareVersionDlg : public QDialog {
    Q_OBJECT
public:
    explicit CFirmwareVersionDlg(QWidget* parent = nullptr);

    int version = FirmwareGen1Sa;

private slots:
    void OnRadio01() { version = FirmwareGen1Sa; }
    void OnRadio02() { version = FirmwareGen1Sa2014; }
    void OnRadio03() { version = FirmwareGen2; }
};
