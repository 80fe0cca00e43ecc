#pragma once
#include "devices/FirmwareStatus.h"
#include <QDialog>

class CDeviceManager;
class QLabel;

// The small status window of a firmware update: no title-bar buttons, on
// top, one centred line of text.
class CFirmwareWnd : public QDialog, public CFirmwareStatus {
    Q_OBJECT
public:
    explicit CFirmwareWnd(QWidget* parent);
    ~CFirmwareWnd() override;

    // Sets the text and lets it show at once.
    void Message(QString const& text) override;
    void ShowStatus() override;
    void CloseStatus() override;

    QLabel* label;
};

// Makes the manager show its updates in this window.
void UseFirmwareWnd(CDeviceManager& manager);
