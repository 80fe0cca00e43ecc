// Opening the interfaces with the show's port configuration, and starting
// Art-Net on the chosen network.
#include "GetNiDlg.h"
#include "Tavrex.h"
#include "Common/ArtNet/ArtNetManager.h"
#include "VXSplashScreen.h"
#include "base/VXSleep.h"
#include "base/VXTranslate.h"
#include "base/widgets/VXMessageBox.h"
#include <QCoreApplication>

// When set, SelectNetworkInterface calls this in place of dialog.exec() and reads its result as
// the dialog's result code.
std::function<int(QDialog&)> Tavrex::execNiDialog;

namespace {
const int kReportMs = 4000;
}

void Tavrex::OpenInterfaces()
{
    // Read before ShowSplashScreen below, so that a splash screen which was already up is left to
    // whoever showed it.
    const bool hadSplash = pSplash != nullptr;
    QString report = "Device(s) open :";
    ShowSplashScreen("Opening Device(s)...");
    const bool usb = OpenUsbInterfaces(report);
    const bool wifi = OpenWifiInterfaces(report);
    // Both results are taken before they are combined: with the calls inside the ||, an opened USB
    // interface would skip the WiFi search.
    const bool opened = usb || wifi;
    ShowSplashMessage(opened ? report : QString("No connected Device."), kReportMs);
    if (!hadSplash)
        RestoreSplashScreen();
    // Sorting and default universes wait until both transports are done, and output starts last,
    // when the list is complete.
    if (opened) {
        deviceManager.SortDevices();
        deviceManager.SetDefaultUniverses(show.nbUniverses);
        loop.dmxOn = true;
    }
}

bool Tavrex::OpenUsbInterfaces(QString& report)
{
    if (!pSplash)
        ShowSplashScreen("Opening Device(s)...");
    const bool first = OpenUsbDevices(CDeviceManager::UsbProductId, report);
    const bool second = OpenUsbDevices(CDeviceManager::UsbProductId2, report);
    return first || second;
}

bool Tavrex::OpenUsbDevices(unsigned long productId, QString& report)
{
    deviceManager.SetPid(productId);
    const int count = deviceManager.GetNumberOfConnectedUsbDevices();
    // The listing filter accumulates: the second product id starts after the
    // interfaces the first one opened.
    bool opened = false;
    // With two interfaces opened under the first id and a count of 3 now, i starts at 2 and opens
    // just the third. The call stands left of the || so that an earlier success does not skip it.
    for (int i = deviceManager.usbDevices.size(); i < count; i++)
        opened = OpenUsbDevice(i, i, productId, report) || opened;
    return opened;
}

bool Tavrex::OpenUsbDevice(int index, int ftdiIndex, unsigned long productId, QString& report)
{
    // A reopen from the tick: the chip settles, and each of its exchanges is
    // answered, while the ticks go on.
    const bool reopen = index >= 0 && index < deviceManager.usbDevices.size();
    CUsbDevice* device = deviceManager.OpenUsbDevice(index, ftdiIndex, productId, false);
    // Tested after the open, with the index checked again, because the open may have added the
    // record. A null device with this flag set is still a find.
    const bool inBootCode = index >= 0 && index < deviceManager.usbDevices.size() && deviceManager.usbDevices[index]->inBootCode;
    return ConfigureOpened(device, index, inBootCode, report, reopen);
}

bool Tavrex::ConfigureOpened(CVXDevice* device, int index, bool inBootCode, QString& report, bool reopened)
{
    if (!device) {
        // No device and no boot loader means the open failed. An interface in its boot loader
        // counts as opened, but is only reported, with its number counted from 1, and gets no
        // configuration.
        if (!inBootCode)
            return false;
        report += QString("\n- Device #%1 : %2.").arg(index + 1).arg(CVXTranslate::GetVXWord(276));
        return true;
    }
    // A record that does not identify is closed and dropped; a reopened
    // one comes back read.
    if (!deviceManager.IdentifyInterface(device, !reopened))
        return false;
    // So may the port write (no reply, a "RESET" meanwhile): the record is
    // looked up again. A reopen's is answered on a later tick.
    const quint64 key = device->key;
    InitDeviceConfig(device, !reopened);
    device = deviceManager.FindDevice(key);
    // The record's survival decides the result, not the return value of InitDeviceConfig.
    if (!device)
        return false;
    report += QString("\n- %1.").arg(device->displayName);
    return true;
}

bool Tavrex::OpenWifiInterfaces(QString& report)
{
    // A connection that already stands is kept, and no address is asked for. Otherwise the address
    // comes from the settings, from the dialog or, without a selected network, from the device
    // manager, and in that last case it is not bound.
    if (!deviceManager.connected) {
        QString address;
        // Only an address from the settings gets a second try through the dialog; one just picked
        // there is not asked for again.
        bool askAgain = false;
        bool bind = iniFile.selectNIDevices;
        if (bind) {
            if (!iniFile.niDevicesAddress.isEmpty()) {
                address = iniFile.niDevicesAddress;
                askAgain = true;
            } else {
                address = SelectNetworkInterface(false);
                // A cancelled dialog leaves before NetworkError, so the error state shown for this
                // network stays as it was.
                if (address.isEmpty())
                    return false;
                // Kept before the connection is tried, so the next start uses this address even if
                // connecting fails now.
                iniFile.niDevicesAddress = address;
            }
        }
        if (address.isEmpty()) {
            address = deviceManager.GetIp(false);
            bind = false;
        }
        bool connected = deviceManager.Connect(address, bind);
        if (!connected && askAgain) {
            address = SelectNetworkInterface(false);
            if (address.isEmpty())
                return false;
            iniFile.niDevicesAddress = address;
            connected = deviceManager.Connect(address, bind);
        }
        // Network 0 is the WiFi interfaces, 1 is Art-Net. A success is passed on too, since it
        // clears an earlier error.
        loop.NetworkError(0, !connected);
        if (!connected)
            return false;
    }
    if (!pSplash)
        ShowSplashScreen("Opening Device(s)...");
    deviceManager.SearchWifiDevices();
    return OpenWifiDevices(report);
}

bool Tavrex::OpenWifiDevices(QString& report)
{
    // Opening takes the entry out of the found list: the last one first
    // keeps the lower indices valid.
    bool opened = false;
    for (int i = deviceManager.GetNumberOfConnectedWifiDevices() - 1; i >= 0; i--)
        opened = OpenWifiDevice(i, report) || opened;
    return opened;
}

bool Tavrex::OpenWifiDevice(int index, QString& report)
{
    // Read before the open, which takes the entry out of the found list; afterwards the index
    // could name another interface or none.
    const QString address = deviceManager.foundAddresses.value(index);
    CWifiDevice* device = deviceManager.OpenWifiDevice(index);
    // An interface in its boot loader is listed without a handshake.
    bool inBootCode = false;
    // A boot loader interface comes back as null from the open, so it is found by its address
    // among the listed records.
    for (CWifiDevice* listed : deviceManager.wifiDevices)
        inBootCode = inBootCode || (listed->ipAddress == address && listed->inBootCode);
    return ConfigureOpened(device, index, inBootCode, report);
}

QString Tavrex::GetIp()
{
    const QString addresses = deviceManager.GetIp(true);
    return addresses.isEmpty() ? QString("Undefined...") : addresses;
}

void Tavrex::SetDmxConfig(CVXDevice* device)
{
    // The place, not the position in the device list, picks the record; SaveDmxConfig writes by
    // the same places. An interface without a place or record keeps its own settings.
    const int i = deviceManager.Place(device);
    if (i >= 0 && i < show.dmxConfigs.size()) {
        // Mode 0 and universe -1 leave the interface's own setting.
        DeviceConfig const& c = show.dmxConfigs[i];
        if (c.portAMode != PortNone)
            device->portModeA = c.portAMode;
        if (device->hasPortB && c.portBMode != PortNone)
            device->portModeB = c.portBMode;
        if (c.portAUniverse >= 0)
            device->universeA = c.portAUniverse;
        if (device->hasPortB && c.portBUniverse >= 0)
            device->universeB = c.portBUniverse;
        if (device->standAlone && device->saConfig) {
            if (c.standAloneUniverseA >= 0)
                device->saConfig->universeA = c.standAloneUniverseA;
            if (device->hasPortB && c.standAloneUniverseB >= 0)
                device->saConfig->universeB = c.standAloneUniverseB;
        }
    }
    // The flag is only ever raised here: an input port on one interface is enough, and a later
    // interface without one must not take it back.
    if (!canRecord && (device->portModeA == PortInput || device->portModeB == PortInput))
        canRecord = true;
}

void Tavrex::SaveDmxConfig()
{
    // Record i belongs to the interface placed i-th this run. Those of
    // interfaces gone meanwhile stay, and so do the records beyond; a gone
    // interface that never had one gets one that changes nothing.
    for (int i = 0; i < deviceManager.placeKeys.size(); i++) {
        CVXDevice* device = deviceManager.FindDevice(deviceManager.placeKeys[i]);
        if (!device)
            continue;
        // With no records yet and places 0 and 1 gone, place 2 first appends two default records
        // and then its own, so that it lands at index 2.
        while (show.dmxConfigs.size() < i)
            show.dmxConfigs.append(DeviceConfig());
        DeviceConfig c;
        c.portAMode = device->portModeA;
        c.portBMode = device->portModeB;
        c.portAUniverse = device->universeA;
        c.portBUniverse = device->universeB;
        // Without a stand-alone configuration the record keeps its default universes.
        if (device->saConfig) {
            c.standAloneUniverseA = device->saConfig->universeA;
            c.standAloneUniverseB = device->saConfig->universeB;
        }
        if (i < show.dmxConfigs.size())
            show.dmxConfigs[i] = c;
        else
            show.dmxConfigs.append(c);
    }
}

bool Tavrex::InitDeviceConfig(CVXDevice* device, bool waitHere)
{
    // The order matters: the show's settings go in first, the check sees the merged result, and
    // the in/out byte is built from the modes that come out of it. The write comes last because it
    // may drop the record.
    SetDmxConfig(device);
    deviceManager.CheckDeviceConfig(device);
    deviceManager.inOutByte = CDeviceManager::InOutByte(device->portModeA, device->portModeB);
    return deviceManager.WriteInOutCommand(device, waitHere);
}

void Tavrex::CloseInterfaces()
{
    if (deviceManager.devices.isEmpty())
        return;
    // Output stops before the records go, so that no tick serves an interface being closed. The
    // flag gates Art-Net as well, which is why an empty device list returns above without touching
    // it.
    loop.dmxOn = false;
    deviceManager.CloseAllDevices();
}

void Tavrex::CreateArtNetManager()
{
    // One manager for the whole run: a second pass would connect the signal again or leave the
    // loop with another manager than this one.
    if (pArtNetManager)
        return;
    pArtNetManager = new CArtNetManager(show.nbUniverses);
    loop.artNetManager = pArtNetManager;
    connect(pArtNetManager, SIGNAL(nodeDetected()), this, SLOT(OnArtNodeDetected()));
}

// Without force a standing connection is only polled again. With force it connects anew, and a
// saved address that fails is reported without opening the dialog.
void Tavrex::StartArtNetServer(bool force)
{
    CreateArtNetManager();
    // Every poll starts from no polled node: replies append, and a node
    // listed twice would get every universe twice per tick.
    const auto poll = [this] {
        // Set before the poll goes out, so that the first reply already finds it.
        artNetRefresh = true;
        pArtNetManager->ClearNodes();
        pArtNetManager->DetectNodes();
    };
    if (pArtNetManager->IsConnected() && !force) {
        poll();
        return;
    }
    QString address;
    bool askAgain = false;
    bool bind = iniFile.selectNIArtNet;
    if (bind) {
        if (!iniFile.niArtNetAddress.isEmpty()) {
            address = iniFile.niArtNetAddress;
            askAgain = !force;
        } else {
            address = SelectNetworkInterface(true);
            if (address.isEmpty())
                return;
            iniFile.niArtNetAddress = address;
        }
    }
    if (address.isEmpty()) {
        address = deviceManager.GetIp(false);
        bind = false;
    }
    bool connected = pArtNetManager->Connect(address, bind);
    if (!connected && askAgain) {
        address = SelectNetworkInterface(true);
        if (address.isEmpty())
            return;
        iniFile.niArtNetAddress = address;
        connected = pArtNetManager->Connect(address, bind);
    }
    if (!connected) {
        loop.NetworkError(1, true);
        // OnArtNodeDetected reads 0 as no chosen mode and falls back to Art-Net only.
        show.dmxOutputMode = 0;
        return;
    }
    loop.NetworkError(1, false);
    poll();
}

void Tavrex::OnArtNodeDetected()
{
    if (pArtNetManager && pArtNetManager->GetNbNodes() > 0) {
        // Only the first reply after a poll may change the mode, and only from devices-only: a
        // saved non-zero output mode is taken over, 0 becomes ArtNetOnly. Later replies find the
        // flag cleared and leave the mode alone.
        if (artNetRefresh && loop.artNetMode == CMainLoop::ArtNetDevicesOnly)
            loop.artNetMode = show.dmxOutputMode != 0 ? show.dmxOutputMode : int(CMainLoop::ArtNetOnly);
        loop.artNet = true;
        if (!loop.dmxOn) {
            // While a device is busy the wish to send is parked in savedDmxOn instead of starting
            // output in the middle of that work.
            if (deviceBusy)
                savedDmxOn = true;
            else
                loop.dmxOn = true;
        }
    }
    artNetRefresh = false;
    emit artNodeDetected();
}

// Returns an empty string when no address fits or the dialog is cancelled; callers take that as
// giving up.
QString Tavrex::SelectNetworkInterface(bool artNet)
{
    // Hidden only if visible, because the splash screen could cover the dialog, and shown again
    // under the same condition.
    const bool hadSplash = pSplash && pSplash->isVisible();
    if (hadSplash)
        pSplash->hide();
    CGetNiDlg dialog(artNet, nullptr);
    QString address;
    if (dialog.ipAddresses.isEmpty()) {
        QString text = "No Network Interface detected.\n";
        if (artNet)
            text += "All Art-Net implementations require a Sub-Net mask of 255.0.0.0 with an IP address of 2.?.?.?.\n"
                    "Products implementing Art-Net should default to the Primary IP address of 2.?.?.?.";
        VXWarning(this, CVXTranslate::GetVXWord(69), text);
    } else {
        // On-top windows are locked just around the dialog; each lock needs its restore, whatever
        // the result.
        LockOnTopWnds();
        const int result = execNiDialog ? execNiDialog(dialog) : dialog.exec();
        RestoreOnTopWnds();
        if (result == QDialog::Accepted)
            address = dialog.GetIp();
    }
    if (hadSplash)
        pSplash->show();
    return address;
}
