#pragma once
#include <QList>
#include <QStringList>
#include <QWidget>
#include <functional>

class CDeviceManager;
class COptionsHost;
class CVXDevice;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDialog;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QRadioButton;

// The interfaces of the device manager: firmware, DMX timing, ports and the
// network of a WiFi interface. Each group talks to the selected interface at
// once, inside an output pause.
class CDevicePage : public QWidget {
    Q_OBJECT
public:
    explicit CDevicePage(COptionsHost& host, QWidget* parent = nullptr);

    void Init();
    void FillSpeedConfig();
    void UpdateCurrentDevice();
    void ReadSpeedConfig();
    void UpdateCurrentDeviceText();
    void EnableNetwork(bool enable);
    void Apply() {}
    void UpdateLanguage();

    // Runs the generation dialog of the firmware update; tests answer it.
    // Empty: exec().
    static std::function<int(QDialog&)> execDialog;

    int nCurDevice = 0;
    // The manager's record of the selected row, looked up afresh: null when
    // it went (or the row is outside the list). Nothing keeps the record
    // itself, since any exchange may remove it.
    CVXDevice* CurrentDevice() const;
    // The key of each row's record (CVXDevice::key).
    QList<quint64> rowKeys;
    QStringList displayNames;
    QList<unsigned char> breakCodes;
    QList<unsigned char> mabCodes;
    QList<unsigned char> periodCodes;

    // Null when there is no interface: the page then holds only a label.
    QListWidget* pDeviceList = nullptr;
    QComboBox* pDirection[2] = {};   // port A, port B: "In", "Out"
    QComboBox* pUniverse[2] = {};
    QPushButton* pDmxApply = nullptr;
    QGroupBox* pFirmwareBox = nullptr;
    QLabel* pVersionLabel = nullptr;
    QLineEdit* pVersionField = nullptr;
    QPushButton* pUpdateFirmware = nullptr;
    QGroupBox* pSpeedBox = nullptr;
    QLabel* pSpeedLabels[4] = {};    // break, mark after break, period, delay
    QComboBox* pBreakList = nullptr;
    QComboBox* pMabList = nullptr;
    QComboBox* pPeriodList = nullptr;
    QComboBox* pDelayList = nullptr;
    QPushButton* pDefaultButton = nullptr;
    QPushButton* pSpeedApply = nullptr;

    QGroupBox* pNetworkBox = nullptr;
    QRadioButton* pRadioAdHoc = nullptr;
    QRadioButton* pRadioRouter = nullptr;
    QLineEdit* pAdHocSsid = nullptr;
    QLineEdit* pAdHocKey = nullptr;
    QLineEdit* pRouterSsid = nullptr;
    QLineEdit* pRouterKey = nullptr;
    QComboBox* pRouterType = nullptr;
    QComboBox* pKeyIndex = nullptr;
    QCheckBox* pDhcp = nullptr;
    QLineEdit* pIpField = nullptr;
    QLineEdit* pMaskField = nullptr;
    QLineEdit* pGatewayField = nullptr;
    QPushButton* pNetworkApply = nullptr;

    // Whether a key fits the security type: WEP 5 or 13 characters or 10
    // or 26 hex digits, WPA 8 to 63 characters or 64 hex digits; None
    // takes any.
    static bool RouterKeyFits(int type, QString const& key);

private slots:
    void OnDeviceChanged(QListWidgetItem* item);
    void DefaultSpeed();
    void OnRadioAdHoc();
    void OnRadioRouter();
    void OnRouterTypeChanged(int index);
    void OnCheckDHCP(int state);
    void UpdateFirmware();
    void UpdateDmxConfig();
    void UpdateSpeedConfig();
    void UpdateNetworkConfig();
    // A record left the manager's lists: its row shows it disconnected.
    void OnDeviceRemoved(quint64 key);

private:
    static bool Usable(CVXDevice const* device);
    // The selected record as it stands, each read after the last exchange.
    void ShowDevice();
    // device: the selected record when still listed, else null.
    void ShowNotUsable(CVXDevice const* device);
    QString NotUsableLine(int index, bool inBootCode) const;
    QString DeviceLine(int index, CVXDevice* device, bool withAddress) const;
    void BuildNetworkGroup();
    // The group titles and button texts; the timing labels are left alone.
    void SetTitlesAndButtons();

    COptionsHost& host;
    CDeviceManager& manager;
};
