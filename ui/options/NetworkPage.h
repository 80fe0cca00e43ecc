#pragma once
#include <QWidget>

class COptionsHost;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

// The local network used for the WiFi interfaces and the one used for
// Art-Net. Every change is stored at once; Art-Net restarts on it, the
// interfaces' network at the next start.
class CNetworkPage : public QWidget {
    Q_OBJECT
public:
    explicit CNetworkPage(COptionsHost& host, QWidget* parent = nullptr);

    void UpdateNetworkInterfaces();
    void Apply() {}
    void UpdateLanguage();

    QLineEdit* pAddressField = nullptr;
    QGroupBox* pDevicesBox = nullptr;
    QCheckBox* pDevicesCheck = nullptr;
    QPushButton* pDevicesSelect = nullptr;
    QLabel* pDevicesState = nullptr;
    QGroupBox* pArtNetBox = nullptr;
    QCheckBox* pArtNetCheck = nullptr;
    QPushButton* pArtNetSelect = nullptr;
    QLabel* pArtNetState = nullptr;

private slots:
    void OnCheckNIDevices(int state);
    void OnCheckNIArtNet(int state);
    void OnSelectNIDevices();
    void OnSelectNIArtNet();

private:
    COptionsHost& host;
};
