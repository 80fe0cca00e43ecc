/*
 * Shows the connected DMX interfaces and lets the user change the selected one's timing, ports,
 * firmware and network setup. Init lists the devices, then UpdateCurrentDevice reads the selected
 * one and fills or disables the controls; each Apply button sends its group's values through the
 * manager. Exchanges run under a COutputPause, which can let events run, so records are found
 * again by key afterwards instead of trusting an older pointer. Rows, rowKeys and displayNames run
 * in parallel, and nCurDevice indexes all three.
 */
#include "DevicePage.h"
#include "FirmwareVersionDlg.h"
#include "OptionsHost.h"
#include "PageWidgets.h"
#include "base/IniFile.h"
#include "base/Product.h"
#include "base/VXSleep.h"
#include "base/VXTranslate.h"
#include "base/widgets/VXMessageBox.h"
#include "devices/DeviceManager.h"
#include "show/Show.h"
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

// Stands in for running the firmware version dialog when set: UpdateFirmware hands it the dialog
// and treats its result like that of exec. While it is empty, the dialog runs normally.
std::function<int(QDialog&)> CDevicePage::execDialog;

namespace {
// The values equal the row positions of "In" and "Out" in the direction lists, so a list index can
// be compared with them directly. Reordering those entries would swap the directions.
enum { DirIn = 0, DirOut = 1 };

// DMX output off while an interface is talked to, and back as it was on
// every path. An inner pause, were one ever built, leaves the outer one be.
class COutputPause {
public:
    // Only the pause that finds no other active becomes open, and only an open one stops and
    // restarts the output.
    COutputPause(COptionsHost& host, CDeviceManager& manager) : host(host), open(!active)
    {
        if (!open)
            return;
        // Set before the wait, because events handled during it can reach code that builds another
        // pause, such as a click on another row. That inner pause then does nothing.
        active = true;
        host.BeginOutputPause();
        // The wait is longer, 500 ms instead of 40, as soon as one WiFi device is listed, even if
        // the selected interface is a USB one.
        VXSleep(manager.wifiDevices.isEmpty() ? 40 : 500);
    }
    ~COutputPause() { End(); }
    COutputPause(COutputPause const&) = delete;
    COutputPause& operator=(COutputPause const&) = delete;
    // Lets a method restart the output before its scope ends, for instance ahead of a message box
    // that waits for the user. The destructor calls it too; clearing open makes the second call
    // harmless, so EndOutputPause runs once per open pause.
    void End()
    {
        if (!open)
            return;
        open = false;
        active = false;
        host.EndOutputPause();
    }

private:
    // Shared by all pauses, which is how an inner one learns of the outer one.
    static bool active;
    COptionsHost& host;
    bool open;
};
bool COutputPause::active = false;

// Port B counts only when the interface has one. With A as input, a modeB that is neither output
// nor input drops B from the text, giving "A In".
QString ModeText(bool hasPortB, bool aIn, int modeB)
{
    if (!hasPortB)
        return aIn ? "A In" : "A Out";
    if (aIn)
        return modeB == PortOutput ? "A In B Out" : modeB == PortInput ? "AB In" : "A In";
    return modeB == PortOutput ? "AB Out" : modeB == PortInput ? "A Out B In" : "A Out";
}

// Universes are stored from 0 and shown from 1, so universeA = 0 appears as number 1.
QString PortText(CVXDevice const* device)
{
    const QString universe = CVXTranslate::GetVXWord(68);
    QString text = QString("# %1 %2").arg(universe).arg(device->universeA + 1);
    if (device->hasPortB)
        text += QString(" | # %1 %2").arg(universe).arg(device->universeB + 1);
    return text;
}

QLineEdit* CentredField(QString const& text, QWidget* parent)
{
    auto* field = new QLineEdit(text, parent);
    field->setAlignment(Qt::AlignCenter);
    return field;
}

// The entry whose code is the byte; -1 when none stands for it.
int IndexOfCode(QList<unsigned char> const& codes, unsigned char byte)
{
    return codes.indexOf(byte);
}

// The longer alternatives come first and leading zeros are not accepted: "7" and "255" match,
// "007" and "256" do not.
const QString kOctet = "(25[0-5]|2[0-4][0-9]|1[0-9][0-9]|[1-9]?[0-9])";
// Shown in the address fields while DHCP is on. It would fail the address validators because of
// its leading zeros, which does no harm since they are consulted only with DHCP off.
const QString kNoAddress = "000.000.000.000";
// Break, mark after break, period, delay.
const int kSpeedTexts[4] = {249, 250, 251, 252};
}

// The connections are made after the lists are filled, so that filling them does not run the
// slots. Init comes last because it writes to nearly every widget built here.
CDevicePage::CDevicePage(COptionsHost& host, QWidget* parent)
    : QWidget(parent), host(host), manager(host.OptionsDevices())
{
    auto* layout = new QVBoxLayout(this);
    // Without a device only a message is built. pDeviceList then stays null, which Init and
    // UpdateLanguage test before touching any widget, and the deviceRemoved signal is never
    // connected.
    if (manager.devices.isEmpty()) {
        auto* label = new QLabel(QString("!! %1 !!").arg(CVXTranslate::GetVXWord(184)), this);
        label->setAlignment(Qt::AlignCenter);
        layout->addStretch();
        layout->addWidget(label);
        layout->addStretch();
        return;
    }

    pDeviceList = new QListWidget(this);
    pDeviceList->setDropIndicatorShown(true);
    pDeviceList->setAlternatingRowColors(true);
    pDeviceList->setPalette(host.OptionsPalette());

    pFirmwareBox = new QGroupBox(this);
    auto* firmware = new QHBoxLayout(pFirmwareBox);
    firmware->setContentsMargins(4, 4, 4, 4);
    pVersionLabel = RightLabel(CVXTranslate::GetVXWord(242) + " :", pFirmwareBox);
    pVersionField = CentredField(QString(), pFirmwareBox);
    pVersionField->setReadOnly(true);
    pVersionField->setEnabled(false);
    pUpdateFirmware = new QPushButton(pFirmwareBox);
    pUpdateFirmware->setFixedWidth(160);
    firmware->addWidget(pVersionLabel);
    firmware->addWidget(pVersionField);
    firmware->addWidget(pUpdateFirmware);

    pSpeedBox = new QGroupBox(this);
    auto* speed = new QGridLayout(pSpeedBox);
    speed->setContentsMargins(4, 4, 4, 4);
    for (int i = 0; i < 4; i++)
        pSpeedLabels[i] = RightLabel(CVXTranslate::GetVXWord(kSpeedTexts[i]) + " :", pSpeedBox);
    pBreakList = new QComboBox(pSpeedBox);
    pMabList = new QComboBox(pSpeedBox);
    pPeriodList = new QComboBox(pSpeedBox);
    pDelayList = new QComboBox(pSpeedBox);
    pDefaultButton = new QPushButton(pSpeedBox);
    pSpeedApply = new QPushButton(pSpeedBox);
    pSpeedApply->setFixedWidth(160);
    speed->addWidget(pSpeedLabels[0], 0, 0);
    speed->addWidget(pBreakList, 0, 1);
    speed->addWidget(pSpeedLabels[1], 0, 2);
    speed->addWidget(pMabList, 0, 3);
    speed->addWidget(pDefaultButton, 0, 4);
    speed->addWidget(pSpeedLabels[2], 1, 0);
    speed->addWidget(pPeriodList, 1, 1);
    speed->addWidget(pSpeedLabels[3], 1, 2);
    speed->addWidget(pDelayList, 1, 3);
    speed->addWidget(pSpeedApply, 1, 4);
    FillSpeedConfig();

    auto* dmxBox = new QGroupBox("DMX", this);
    auto* dmx = new QGridLayout(dmxBox);
    dmx->setContentsMargins(4, 4, 4, 4);
    for (int port = 0; port < 2; port++) {
        pDirection[port] = new QComboBox(dmxBox);
        pDirection[port]->addItems({"In", "Out"});
        pUniverse[port] = new QComboBox(dmxBox);
        // The row number is the universe index itself, so the current index can go straight into a
        // device record; only the text counts from 1.
        for (int u = 0; u < pShow->nbUniverses; u++)
            pUniverse[port]->addItem(QString("%1 %2").arg(CVXTranslate::GetVXWord(68)).arg(u + 1));
        dmx->addWidget(RightLabel(port == 0 ? "DMX A :" : "DMX B :", dmxBox), port, 0);
        dmx->addWidget(pDirection[port], port, 1);
        dmx->addWidget(pUniverse[port], port, 2);
    }
    pDmxApply = new QPushButton(CVXTranslate::GetVXWord(160), dmxBox);
    pDmxApply->setFixedSize(160, 50);
    dmx->addWidget(pDmxApply, 0, 3, 2, 1);

    BuildNetworkGroup();

    layout->addWidget(pDeviceList);
    layout->addWidget(dmxBox);
    layout->addWidget(pFirmwareBox);
    layout->addWidget(pSpeedBox);
    layout->addWidget(pNetworkBox);
    layout->addStretch();
    // The timing labels keep their " :" until a relabelling.
    SetTitlesAndButtons();

    connect(pDeviceList, SIGNAL(itemClicked(QListWidgetItem*)), this, SLOT(OnDeviceChanged(QListWidgetItem*)));
    connect(pDefaultButton, SIGNAL(pressed()), this, SLOT(DefaultSpeed()));
    connect(pSpeedApply, SIGNAL(pressed()), this, SLOT(UpdateSpeedConfig()));
    connect(pDmxApply, SIGNAL(pressed()), this, SLOT(UpdateDmxConfig()));
    connect(pUpdateFirmware, SIGNAL(pressed()), this, SLOT(UpdateFirmware()));
    connect(pRadioAdHoc, SIGNAL(pressed()), this, SLOT(OnRadioAdHoc()));
    connect(pRadioRouter, SIGNAL(pressed()), this, SLOT(OnRadioRouter()));
    connect(pRouterType, SIGNAL(currentIndexChanged(int)), this, SLOT(OnRouterTypeChanged(int)));
    connect(pNetworkApply, SIGNAL(pressed()), this, SLOT(UpdateNetworkConfig()));
    // Removal is announced by the manager, possibly in the middle of an exchange started by this
    // page, which is why methods look their device up again after each one.
    connect(&manager, &CDeviceManager::deviceRemoved, this, &CDevicePage::OnDeviceRemoved);
    Init();
}

void CDevicePage::BuildNetworkGroup()
{
    CIniFile& ini = *pIniFile;
    pNetworkBox = new QGroupBox("Network Config", this);
    auto* grid = new QGridLayout(pNetworkBox);
    grid->setContentsMargins(4, 4, 4, 4);
    pRadioAdHoc = new QRadioButton("AdHoc :", pNetworkBox);
    pRadioRouter = new QRadioButton("Router :", pNetworkBox);
    auto* modes = new QButtonGroup(pNetworkBox);
    modes->addButton(pRadioAdHoc);
    modes->addButton(pRadioRouter);
    (ini.netAdHoc ? pRadioAdHoc : pRadioRouter)->setChecked(true);
    // The keys are secrets: typed and shown masked.
    pAdHocSsid = CentredField(ini.adHocSsid, pNetworkBox);
    pAdHocKey = CentredField(QString(), pNetworkBox);
    // The mask admits ten hexadecimal digits. Blank positions are left out of text(), so an
    // incomplete key comes back shorter than ten characters and UpdateNetworkConfig can detect it
    // by its size. It is set before the text so that the stored key passes through it too.
    pAdHocKey->setInputMask("HHHHHHHHHH");
    pAdHocKey->setText(ini.adHocKey);
    pAdHocKey->setEchoMode(QLineEdit::Password);
    pRouterSsid = CentredField(ini.routerSsid, pNetworkBox);
    pRouterKey = CentredField(ini.routerKey, pNetworkBox);
    pRouterKey->setEchoMode(QLineEdit::Password);
    grid->addWidget(pRadioAdHoc, 0, 0);
    grid->addWidget(pAdHocSsid, 0, 1);
    grid->addWidget(RightLabel("Password :", pNetworkBox), 0, 2);
    grid->addWidget(pAdHocKey, 0, 3);
    grid->addWidget(pRadioRouter, 1, 0);
    grid->addWidget(pRouterSsid, 1, 1);
    grid->addWidget(RightLabel("Password :", pNetworkBox), 1, 2);
    grid->addWidget(pRouterKey, 1, 3);

    pRouterType = new QComboBox(pNetworkBox);
    // The row number is the value kept in routerSecurity: 0 for none, 1 for WEP, 2 for WPA.
    // OnRouterTypeChanged and RouterKeyFits test the same numbers.
    pRouterType->addItems({"None", "WEP", "WPA"});
    pKeyIndex = new QComboBox(pNetworkBox);
    pKeyIndex->addItems({"1", "2", "3", "4"});
    grid->addWidget(RightLabel("Type :", pNetworkBox), 2, 0);
    grid->addWidget(pRouterType, 2, 1);
    grid->addWidget(RightLabel("Key :", pNetworkBox), 2, 2);
    grid->addWidget(pKeyIndex, 2, 3);

    pDhcp = new QCheckBox("DHCP", pNetworkBox);
    pDhcp->setChecked(ini.dhcp);
    // Octets 0 to 255; the interface's own address and its gateway lie in a
    // private network.
    const QRegularExpression address("(192|172|10)\\." + kOctet + "\\." + kOctet + "\\." + kOctet);
    const QRegularExpression mask(kOctet + "\\." + kOctet + "\\." + kOctet + "\\." + kOctet);
    pIpField = CentredField(QString(), pNetworkBox);
    // A validator limits typing but lets an unfinished address such as "10.0." stand, so
    // UpdateNetworkConfig still asks for acceptable input before sending.
    pIpField->setValidator(new QRegularExpressionValidator(address, pIpField));
    pMaskField = CentredField(QString(), pNetworkBox);
    pMaskField->setValidator(new QRegularExpressionValidator(mask, pMaskField));
    pGatewayField = CentredField(QString(), pNetworkBox);
    pGatewayField->setValidator(new QRegularExpressionValidator(address, pGatewayField));
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(pDhcp);
    row->addWidget(RightLabel("IP :", pNetworkBox));
    row->addWidget(pIpField);
    row->addWidget(RightLabel("Mask :", pNetworkBox));
    row->addWidget(pMaskField);
    row->addWidget(RightLabel("GateWay :", pNetworkBox));
    row->addWidget(pGatewayField);
    grid->addLayout(row, 3, 0, 1, 5);
    // Connected after the stored state is set and the three address fields exist, since the slot
    // writes to those fields.
    connect(pDhcp, SIGNAL(stateChanged(int)), this, SLOT(OnCheckDHCP(int)));

    pNetworkApply = new QPushButton(CVXTranslate::GetVXWord(160), pNetworkBox);
    pNetworkApply->setFixedSize(160, 50);
    grid->addWidget(pNetworkApply, 0, 4, 2, 1);
}

// Fills the timing lists and, beside them, the byte that each row stands for. Break, mark and
// period offer only some of the 256 byte values, so rowto-byte lists are needed; both must be
// appended together or the rows would select wrong bytes.
void CDevicePage::FillSpeedConfig()
{
    for (int b = 0; b < 256; b++) {
        // Steps of 0.7 cut to whole microseconds repeat some values: bytes 0 and 1 both give 90
        // us, and byte 2 gives 91. Only the first byte of each value gets a row. Comparing with
        // the last row is enough because the values never fall.
        const int breakUs = int(b * 0.7 + 90.0);
        if (breakCodes.isEmpty() || pBreakList->itemText(pBreakList->count() - 1) != QString("%1 us").arg(breakUs)) {
            pBreakList->addItem(QString("%1 us").arg(breakUs));
            breakCodes.append((unsigned char)b);
        }
        // Byte 85 is the first with a row and stands for 20 us; byte 86 gives 21.33, shown as 21.
        // Lower bytes have no entry, so a device reporting one shows no selection.
        if (b >= 85) {
            const int mabUs = int((b - 85) * 1.33 + 20.0);
            if (mabCodes.isEmpty() || pMabList->itemText(pMabList->count() - 1) != QString("%1 us").arg(mabUs)) {
                pMabList->addItem(QString("%1 us").arg(mabUs));
                mabCodes.append((unsigned char)b);
            }
        }
        // Every step is offered from 25 to 39 ms, bytes 0 to 7. After that only multiples of 5
        // remain: byte 10 gives 45 ms, byte 15 gives 55 ms, up to byte 255 with 535 ms.
        const int periodMs = 25 + 2 * b;
        if (periodMs < 41 || periodMs % 5 == 0) {
            pPeriodList->addItem(QString("%1 ms").arg(periodMs));
            periodCodes.append((unsigned char)b);
        }
        // Every byte has a row here, so the row number is the byte and no code list is needed. The
        // text shows one more than the byte.
        pDelayList->addItem(QString("%1").arg(b + 1));
    }
}

bool CDevicePage::Usable(CVXDevice const* device)
{
    return device && CDeviceManager::IsUsable(device);
}

// Goes from the row to the record by key, because a record can disappear while a pointer to it is
// held. The result can be null, and callers must test it, again after anything that lets events
// run.
CVXDevice* CDevicePage::CurrentDevice() const
{
    return nCurDevice >= 0 && nCurDevice < rowKeys.size() ? manager.FindDevice(rowKeys[nCurDevice]) : nullptr;
}

QString CDevicePage::NotUsableLine(int index, bool inBootCode) const
{
    return QString("Device #%1 : %2").arg(index + 1).arg(CVXTranslate::GetVXWord(inBootCode ? 276 : 277));
}

// withAddress may be true only for a WiFi device, as the record is then cast to CWifiDevice. The
// texts are filled in by one multi-argument call, so a percent sign in a model name is not taken
// for a placeholder.
QString CDevicePage::DeviceLine(int index, CVXDevice* device, bool withAddress) const
{
    const QString mode = ModeText(device->hasPortB, device->portModeA == PortInput, device->portModeB);
    if (withAddress)
        return QString("Device #%1 : %2 | %3 | %4 | %5")
            .arg(index + 1)
            .arg(static_cast<CWifiDevice*>(device)->ipAddress, displayNames.value(index), mode, PortText(device));
    return QString("Device #%1 : %2 | %3 | %4").arg(index + 1).arg(displayNames.value(index), mode, PortText(device));
}

// Rebuilds the list from the manager and selects the first row. It runs at the start and again
// after a firmware update or a successful network write, when the set of devices can have changed.
// If none is left, CurrentDevice finds no key and the controls end up disabled.
void CDevicePage::Init()
{
    if (!pDeviceList)
        return;
    nCurDevice = 0;
    pDeviceList->clear();
    displayNames.clear();
    rowKeys.clear();
    for (int i = 0; i < manager.devices.size(); i++) {
        CVXDevice* device = manager.devices[i];
        rowKeys.append(device->key);
        QString line;
        if (Usable(device)) {
            // SetProductRef works on this copy, so the modelName in the record stays as it is. The
            // resulting name is kept so that DeviceLine can rebuild the row later.
            QString name = device->modelName;
            SetProductRef(name);
            displayNames.append(name);
            line = DeviceLine(i, device, device->transport == DeviceWifi);
        } else {
            // An empty name keeps displayNames in step with the rows.
            displayNames.append(QString());
            line = NotUsableLine(i, device->inBootCode);
        }
        auto* item = new QListWidgetItem(line, pDeviceList);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    }
    // Selecting a row in code does not emit itemClicked, so the display has to be refreshed by the
    // explicit call that follows.
    pDeviceList->setCurrentRow(nCurDevice);
    UpdateCurrentDevice();
}

void CDevicePage::OnDeviceChanged(QListWidgetItem* item)
{
    if (!item)
        return;
    const int row = pDeviceList->row(item);
    // A click on the row already shown is ignored, which spares a pause of the output and another
    // read.
    if (row < 0 || row >= rowKeys.size() || row == nCurDevice)
        return;
    nCurDevice = row;
    UpdateCurrentDevice();
}

// The row and its key stay in place, so the indexes of the other rows remain valid until the next
// Init. Keys that are not listed are ignored.
void CDevicePage::OnDeviceRemoved(quint64 key)
{
    const int row = rowKeys.indexOf(key);
    if (row < 0)
        return;
    // Told inside an exchange: only widgets change here, nothing is sent.
    displayNames[row].clear();
    if (QListWidgetItem* item = pDeviceList->item(row))
        item->setText(NotUsableLine(row, false));
    if (row == nCurDevice)
        ShowNotUsable(nullptr);
}

void CDevicePage::UpdateCurrentDevice()
{
    if (Usable(CurrentDevice())) {
        // The braces matter: the pause covers only the reads in ShowDevice, and the output is back
        // before the device is checked once more below.
        COutputPause pause(host, manager);
        ShowDevice();
    }
    // Not usable, or gone during the reads.
    CVXDevice* device = CurrentDevice();
    if (!Usable(device))
        ShowNotUsable(device);
}

// Clears and locks the controls. device may be null when the record is gone; if it exists and is
// in boot code, the firmware button stays enabled, since UpdateFirmware accepts such an interface.
void CDevicePage::ShowNotUsable(CVXDevice const* device)
{
    QComboBox* const speedLists[4] = {pBreakList, pMabList, pPeriodList, pDelayList};
    for (QComboBox* list : speedLists) {
        list->setCurrentIndex(-1);
        list->setEnabled(false);
    }
    for (int port = 0; port < 2; port++) {
        for (QComboBox* list : {pDirection[port], pUniverse[port]}) {
            list->setCurrentIndex(-1);
            list->setEnabled(false);
        }
    }
    // The version shown is the last interface's read, not this one's.
    pVersionField->clear();
    pUpdateFirmware->setEnabled(device && device->inBootCode);
    pDefaultButton->setEnabled(false);
    pSpeedApply->setEnabled(false);
    pDmxApply->setEnabled(false);
    EnableNetwork(false);
}

// Needs the output pause held by UpdateCurrentDevice, because ReadSpeedConfig talks to the
// interface. The port lists are filled from the record afterwards.
void CDevicePage::ShowDevice()
{
    CVXDevice* device = CurrentDevice();
    if (!device)
        return;
    pDefaultButton->setEnabled(true);
    pSpeedApply->setEnabled(true);
    pDmxApply->setEnabled(true);
    for (QComboBox* list : {pBreakList, pMabList, pPeriodList, pDelayList})
        list->setEnabled(true);
    pUpdateFirmware->setEnabled(manager.CanUpdateFirmware(device));
    pVersionField->setText(manager.firmwareText);
    ReadSpeedConfig();
    // The read may have let a removal through, so the earlier pointer cannot be used any further.
    device = CurrentDevice();
    if (!device)
        return;
    // Per port: the direction fixed to a value, free (the device's), or
    // disabled; the universe free or disabled.
    enum { Disabled = -2, Free = -1 };
    int dir[2] = {Disabled, Disabled};
    bool universeFree[2] = {false, false};
    bool known = true;
    // The code decides which ports exist and whether their direction can be chosen. Code 34, for
    // example, fixes A to In and B to Out and leaves both universes selectable, while 33 takes
    // both directions from the device and lets the user change them.
    switch (device->configCode) {
    case 0: break;
    case 16: dir[0] = DirOut; universeFree[0] = true; break;
    case 17: dir[0] = Free; universeFree[0] = true; break;
    case 32: dir[0] = DirOut; dir[1] = DirOut; universeFree[0] = universeFree[1] = true; break;
    case 33: dir[0] = Free; dir[1] = Free; universeFree[0] = universeFree[1] = true; break;
    case 34: dir[0] = DirIn; dir[1] = DirOut; universeFree[0] = universeFree[1] = true; break;
    case 35: dir[0] = DirOut; dir[1] = DirIn; universeFree[0] = universeFree[1] = true; break;
    case 36: dir[0] = DirIn; dir[1] = DirIn; universeFree[0] = universeFree[1] = true; break;
    default: known = false; break;
    }
    if (known) {
        const int modes[2] = {device->portModeA, device->portModeB};
        const int universes[2] = {device->universeA, device->universeB};
        for (int port = 0; port < 2; port++) {
            if (dir[port] == Free) {
                pDirection[port]->setCurrentIndex(modes[port] == PortOutput ? DirOut
                        : modes[port] == PortInput                         ? DirIn
                                                                           : -1);
            } else {
                // A fixed direction is still selected in its locked list, because UpdateDmxConfig
                // takes the modes from the lists whether they are enabled or not.
                pDirection[port]->setCurrentIndex(dir[port] == Disabled ? -1 : dir[port]);
            }
            pDirection[port]->setEnabled(dir[port] == Free);
            // A device may hold a universe that the show does not have. With two universes in the
            // show, index 5 becomes no selection, and UpdateDmxConfig then asks for one before it
            // writes to a port in use.
            const int universe = universes[port] < pUniverse[port]->count() ? universes[port] : -1;
            pUniverse[port]->setCurrentIndex(universeFree[port] ? universe : -1);
            pUniverse[port]->setEnabled(universeFree[port]);
        }
    }
    EnableNetwork(device->transport == DeviceWifi);
}

// Turns the four reported bytes into rows. A byte without a row of its own, such as break byte 1,
// gives index -1 and leaves the list without a selection, which UpdateSpeedConfig respects.
void CDevicePage::ReadSpeedConfig()
{
    CVXDevice* device = CurrentDevice();
    if (!device)
        return;
    if (!manager.ReadSpeedConfig(device)) {
        for (QComboBox* list : {pBreakList, pMabList, pPeriodList, pDelayList})
            list->setCurrentIndex(-1);
        return;
    }
    pBreakList->setCurrentIndex(IndexOfCode(breakCodes, manager.speedConfig[0]));
    pMabList->setCurrentIndex(IndexOfCode(mabCodes, manager.speedConfig[1]));
    pPeriodList->setCurrentIndex(IndexOfCode(periodCodes, manager.speedConfig[2]));
    pDelayList->setCurrentIndex(manager.speedConfig[3]);
}

// Row 0 of each list means 90 us break, 20 us mark, 25 ms period and a delay of 1. This only
// changes the selection; nothing is sent until the speed Apply button is pressed.
void CDevicePage::DefaultSpeed()
{
    for (QComboBox* list : {pBreakList, pMabList, pPeriodList, pDelayList})
        list->setCurrentIndex(0);
}

// Collects the bytes in manager.speedConfig before the pause, as a removal during the wait would
// clear the lists. The codes array must follow the same order as lists.
void CDevicePage::UpdateSpeedConfig()
{
    if (!CurrentDevice())
        return;
    // A list without a selection keeps the byte the interface reported.
    const QComboBox* lists[3] = {pBreakList, pMabList, pPeriodList};
    const QList<unsigned char>* codes[3] = {&breakCodes, &mabCodes, &periodCodes};
    for (int i = 0; i < 3; i++) {
        const int index = lists[i]->currentIndex();
        if (index >= 0 && index < codes[i]->size())
            manager.speedConfig[i] = codes[i]->at(index);
    }
    if (pDelayList->currentIndex() >= 0)
        manager.speedConfig[3] = (unsigned char)pDelayList->currentIndex();
    COutputPause pause(host, manager);
    // The pause lets events run: the record may have gone.
    CVXDevice* device = CurrentDevice();
    const bool written = device && manager.WriteSpeedConfig(device);
    // Ended by hand so that the DMX output is running again while the warning waits for an answer.
    pause.End();
    if (!written)
        VXWarning(this, CVXTranslate::GetVXWord(69), "Writing Speed Config Failed");
}

// Writes the chosen ports to the interface. The record takes the new values first, because the
// write command is given the record, and gets its old ones back if the write fails while the
// device is still there.
void CDevicePage::UpdateDmxConfig()
{
    CVXDevice* device = CurrentDevice();
    if (!device)
        return;
    // The choices are read before the pause: if the device goes during the wait, ShowNotUsable
    // resets these lists to no selection.
    const int universeA = pUniverse[0]->currentIndex();
    const int universeB = pUniverse[1]->currentIndex();
    const int modeA = pDirection[0]->currentIndex() == DirIn ? PortInput : PortOutput;
    const int directionB = pDirection[1]->currentIndex();
    const int modeB = directionB == DirOut ? PortOutput : directionB == DirIn ? PortInput : PortNone;
    // A port in use without a universe would send or record an unknown universe.
    if ((modeA != PortNone && universeA < 0) || (device->hasPortB && modeB != PortNone && universeB < 0)) {
        VXWarning(this, CVXTranslate::GetVXWord(69), "Choose a DMX universe for every port in use.");
        return;
    }

    COutputPause pause(host, manager);
    // The pause and the write let events run: the record is looked up after
    // each, and one that went takes nothing more.
    bool written = false;
    if ((device = CurrentDevice())) {
        const int old[4] = {device->universeA, device->universeB, device->portModeA, device->portModeB};
        device->universeA = universeA;
        device->universeB = universeB;
        device->portModeA = modeA;
        device->portModeB = modeB;
        manager.inOutByte = CDeviceManager::InOutByte(modeA, modeB);
        written = manager.WriteInOutCommand(device);
        // A successful write counts only if the record still exists, since the row text below is
        // rebuilt from it.
        device = CurrentDevice();
        written = written && device;
        if (written) {
            UpdateCurrentDeviceText();
            host.SaveDmxConfig();
            host.UpdateRecordState();
        } else if (device) {
            // The interface keeps its old ports: so do the record and the show.
            device->universeA = old[0];
            device->universeB = old[1];
            device->portModeA = old[2];
            device->portModeB = old[3];
        }
    }
    // The output resumes before the show is marked as modified or the warning opens.
    pause.End();
    if (written)
        host.SetShowModified();
    else
        VXWarning(this, CVXTranslate::GetVXWord(69), "Writing DMX Config Failed");
}

void CDevicePage::UpdateCurrentDeviceText()
{
    // The record holds the ports just written; a WiFi row keeps its address,
    // which tells two interfaces of one model apart.
    CVXDevice* device = CurrentDevice();
    if (!device)
        return;
    if (QListWidgetItem* item = pDeviceList->currentItem())
        item->setText(DeviceLine(nCurDevice, device, device->transport == DeviceWifi));
}

// A WiFi interface goes straight to the update, while a USB one must be in boot code and needs a
// firmware version chosen first. Other transports are ignored.
void CDevicePage::UpdateFirmware()
{
    CVXDevice* device = CurrentDevice();
    if (!device)
        return;
    if (device->transport == DeviceWifi) {
        if (device->inBootCode)
            device->family = DeviceGen2;
    } else if (device->transport == DeviceUsb) {
        if (!device->inBootCode) {
            VXWarning(this, kProductName, CVXTranslate::GetVXWord(167));
        } else {
            CFirmwareVersionDlg dialog(this);
            // The calls around the dialog form a pair, and the restore follows directly so that it
            // also happens when the user cancels.
            LockOnTopWnds();
            const int result = execDialog ? execDialog(dialog) : dialog.exec();
            RestoreOnTopWnds();
            // The dialog ran an event loop: the record may have gone.
            device = CurrentDevice();
            if (result != QDialog::Accepted || !device)
                return;
            if (!manager.SetFirmwareVersion(static_cast<CUsbDevice*>(device), eFirmwareVersion(dialog.version)))
                return;
        }
    } else {
        return;
    }

    COutputPause pause(host, manager);
    device = CurrentDevice();
    if (!device)
        return;
    QString error;
    // A failed update shows a message only if the manager supplied an error text; otherwise the
    // method goes on without one.
    if (manager.UpdateFirmware(device, error, this))
        VXInformation(this, kProductName, CVXTranslate::GetVXWord(310));
    else if (!error.isEmpty())
        VXInformation(this, kProductName, error);
    // Ended before Init, which opens a pause of its own to read the first device.
    pause.End();
    Init();
}

// Enabling hands over to the stored mode's radio slot, so that only the fields of that mode open.
// Disabling locks both sets.
void CDevicePage::EnableNetwork(bool enable)
{
    pRadioAdHoc->setEnabled(enable);
    pRadioRouter->setEnabled(enable);
    pNetworkApply->setEnabled(enable);
    if (enable) {
        if (pIniFile->netAdHoc)
            OnRadioAdHoc();
        else
            OnRadioRouter();
        return;
    }
    for (QLineEdit* field : {pAdHocSsid, pAdHocKey, pRouterSsid, pRouterKey})
        field->setEnabled(false);
    pDhcp->setEnabled(false);
    pRouterType->setCurrentIndex(-1);
    pRouterType->setEnabled(false);
    // Passing Checked blanks and locks the address fields without changing the DHCP box, so the
    // user's choice is still there when the group is enabled again.
    OnCheckDHCP(Qt::Checked);
}

// Runs on the press, before the button's checked state changes, so the mode is kept in netAdHoc
// rather than read from the buttons. UpdateNetworkConfig chooses its branch by that setting.
void CDevicePage::OnRadioAdHoc()
{
    pIniFile->netAdHoc = true;
    pAdHocSsid->setEnabled(true);
    pAdHocKey->setEnabled(true);
    pRouterSsid->setEnabled(false);
    pRouterKey->setEnabled(false);
    pRouterType->setCurrentIndex(-1);
    pRouterType->setEnabled(false);
    pDhcp->setEnabled(false);
    OnCheckDHCP(Qt::Checked);
}

void CDevicePage::OnRadioRouter()
{
    pIniFile->netAdHoc = false;
    pAdHocSsid->setEnabled(false);
    pAdHocKey->setEnabled(false);
    pRouterSsid->setEnabled(true);
    pRouterKey->setEnabled(true);
    pRouterType->setCurrentIndex(pIniFile->routerSecurity);
    pRouterType->setEnabled(true);
    pDhcp->setEnabled(true);
    // Uses the box's present state to bring back the stored addresses or the zeros, since ad hoc
    // mode has replaced the texts.
    OnCheckDHCP(pDhcp->checkState());
}

// Only WEP uses a key number. It is stored from 1 while rows count from 0, so a routerKeyIndex of
// 3 selects row 2, labelled "3".
void CDevicePage::OnRouterTypeChanged(int index)
{
    const bool wep = index == 1;
    pKeyIndex->setCurrentIndex(wep ? pIniFile->routerKeyIndex - 1 : -1);
    pKeyIndex->setEnabled(wep);
}

// Also called directly by the mode slots with a state that need not match the box. With DHCP off
// the stored addresses are loaded, so text typed but not yet applied is replaced.
void CDevicePage::OnCheckDHCP(int state)
{
    const bool dhcp = state == Qt::Checked;
    pIpField->setText(dhcp ? kNoAddress : pIniFile->ipAddress);
    pMaskField->setText(dhcp ? kNoAddress : pIniFile->netMask);
    pGatewayField->setText(dhcp ? kNoAddress : pIniFile->gateway);
    for (QLineEdit* field : {pIpField, pMaskField, pGatewayField})
        field->setEnabled(!dhcp);
}

// Length decides first, and some lengths also need hexadecimal digits. For WEP, "0123456789" fits
// as 10 digits, but ten characters including a "z" do not. For WPA any 63 characters pass, while
// 64 must all be hexadecimal. Type 0 accepts every key, even an empty one.
bool CDevicePage::RouterKeyFits(int type, QString const& key)
{
    static const QRegularExpression hex("^[0-9A-Fa-f]*$");
    const bool isHex = hex.match(key).hasMatch();
    const int n = key.size();
    if (type == 1)
        return n == 5 || n == 13 || (isHex && (n == 10 || n == 26));
    if (type == 2)
        return (n >= 8 && n <= 63) || (isHex && n == 64);
    return true;
}

// Takes the fields into the settings, checks them, and sends them under a pause. netAdHoc picks
// the branch: ad hoc needs only a name and key, router mode also the security type and addresses.
void CDevicePage::UpdateNetworkConfig()
{
    // The record is looked up again after the messages and the pause.
    const auto wifi = [this] {
        CVXDevice* device = CurrentDevice();
        return device && device->transport == DeviceWifi ? static_cast<CWifiDevice*>(device) : nullptr;
    };
    if (!wifi())
        return;
    CIniFile& ini = *pIniFile;
    bool written = false;
    if (ini.netAdHoc) {
        ini.adHocSsid = pAdHocSsid->text();
        ini.adHocKey = pAdHocKey->text();
        if (ini.adHocKey.size() != 10) {
            VXInformation(this, "AdHoc Config", "Password must contain 10 hexadecimal characters");
            return;
        }
        COutputPause pause(host, manager);
        CWifiDevice* device = wifi();
        written = device && manager.WriteAdHocConfig(device, ini.adHocSsid, ini.adHocKey);
        pause.End();
        if (!written)
            VXInformation(this, "AdHoc Config", "Writing AdHoc Config Failed");
    } else {
        // With no type selected the stored one stays in force, so -1 is never cast to unsigned
        // char.
        const int type = pRouterType->currentIndex() >= 0 ? pRouterType->currentIndex() : ini.routerSecurity;
        ini.routerSsid = pRouterSsid->text();
        ini.routerKey = pRouterKey->text();
        ini.routerSecurity = (unsigned char)type;
        ini.dhcp = pDhcp->isChecked();
        // With DHCP on the stored addresses are left alone, which keeps the zeros shown in the
        // fields out of the settings.
        if (!ini.dhcp) {
            // Only whole addresses reach the interface: a typo would strand it.
            if (!pIpField->hasAcceptableInput() || !pMaskField->hasAcceptableInput()
                || !pGatewayField->hasAcceptableInput()) {
                VXInformation(this, "Network Config",
                    "IP, Mask and GateWay must be complete addresses (numbers 0 to 255); "
                    "IP and GateWay in a 10.x.x.x, 172.x.x.x or 192.x.x.x network.");
                return;
            }
            ini.ipAddress = pIpField->text();
            ini.netMask = pMaskField->text();
            ini.gateway = pGatewayField->text();
        }
        // The key list has no selection for types other than WEP; the earlier number is then kept.
        if (pKeyIndex->currentIndex() >= 0)
            ini.routerKeyIndex = (unsigned char)(pKeyIndex->currentIndex() + 1);
        if (!RouterKeyFits(type, ini.routerKey)) {
            VXInformation(this, "Network Config",
                "WEP keys have 5 or 13 characters, or 10 or 26 hexadecimal digits; "
                "WPA keys 8 to 63 characters, or 64 hexadecimal digits.");
            return;
        }
        COutputPause pause(host, manager);
        CWifiDevice* device = wifi();
        written = device && manager.WriteNetworkConfig(device, ini.routerSsid, ini.routerKey, ini.routerSecurity,
            ini.routerKeyIndex, ini.dhcp, ini.ipAddress, ini.netMask, ini.gateway);
        // Ended here so that the failure message does not hold the output off, and so that Init
        // can open its own pause.
        pause.End();
        if (!written)
            VXInformation(this, "Network Config", "Writing Network Config Failed");
    }
    // The interface restarts on its new network and left the lists.
    if (written)
        Init();
}

// Renews the translated texts in place, without rebuilding the list or talking to a device.
void CDevicePage::UpdateLanguage()
{
    if (!pDeviceList)
        return;
    SetTitlesAndButtons();
    for (int i = 0; i < 4; i++)
        pSpeedLabels[i]->setText(CVXTranslate::GetVXWord(kSpeedTexts[i]));
}

// Shared by the constructor and UpdateLanguage, so these texts are set in one place.
void CDevicePage::SetTitlesAndButtons()
{
    pFirmwareBox->setTitle(CVXTranslate::GetVXWord(247));
    pSpeedBox->setTitle(CVXTranslate::GetVXWord(110));
    pUpdateFirmware->setText(CVXTranslate::GetVXWord(248));
    pDefaultButton->setText(CVXTranslate::GetVXWord(57));
    pSpeedApply->setText(CVXTranslate::GetVXWord(160));
    pDmxApply->setText(CVXTranslate::GetVXWord(160));
}
