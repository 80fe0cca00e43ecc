// Opening the interfaces with the show's port configuration, and starting
// Art-Net on the chosen network.
#include "GetNiDlg.h"
#include "Tavrex.h"
#include "Common/ArtNet/ArtNetManager.h"
#include "VXSplashScreen.h"
#include "base/VXTranslate.h"
#include "base/widgets/VXMessageBox.h"

std::function<int(QDialog&)> Tavrex::execNiDialog;

unsigned char Tavrex::InOutByte(int modeA, int modeB)
{
    const int b = (modeB == PortInput || modeB == PortOutput) ? modeB : PortNone;
    if (modeA == PortInput)
        return b == PortOutput ? 'B' : b == PortInput ? 'C' : '1';
    return b == PortOutput ? '@' : b == PortInput ? 'A' : '0';
}

void Tavrex::SetDmxConfig(CVXDevice* device)
{
    const int i = deviceManager.devices.indexOf(device);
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
    if (!canRecord && (device->portModeA == PortInput || device->portModeB == PortInput))
        canRecord = true;
}

void Tavrex::SaveDmxConfig()
{
    // Records beyond the open interfaces stay for interfaces gone meanwhile.
    for (int i = 0; i < deviceManager.devices.size(); i++) {
        CVXDevice* device = deviceManager.devices[i];
        DeviceConfig c;
        c.portAMode = device->portModeA;
        c.portBMode = device->portModeB;
        c.portAUniverse = device->universeA;
        c.portBUniverse = device->universeB;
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

bool Tavrex::InitDeviceConfig(CVXDevice* device)
{
    SetDmxConfig(device);
    deviceManager.inOutByte = InOutByte(device->portModeA, device->portModeB);
    return false;
}

void Tavrex::CloseInterfaces()
{
    if (deviceManager.devices.isEmpty())
        return;
    loop.dmxOn = false;
    deviceManager.CloseAllDevices();
}

void Tavrex::CreateArtNetManager()
{
    if (pArtNetManager)
        return;
    pArtNetManager = new CArtNetManager(show.nbUniverses);
    loop.artNetManager = pArtNetManager;
    connect(pArtNetManager, SIGNAL(nodeDetected()), this, SLOT(OnArtNodeDetected()));
}

void Tavrex::StartArtNetServer(bool force)
{
    CreateArtNetManager();
    // Every poll starts from no polled node: replies append, and a node
    // listed twice would get every universe twice per tick.
    const auto poll = [this] {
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
    if (address.isEmpty())
        bind = false;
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
        show.dmxOutputMode = 0;
        return;
    }
    loop.NetworkError(1, false);
    poll();
}

void Tavrex::OnArtNodeDetected()
{
    if (pArtNetManager && pArtNetManager->GetNbNodes() > 0) {
        if (artNetRefresh && loop.artNetMode == CMainLoop::ArtNetDevicesOnly)
            loop.artNetMode = show.dmxOutputMode != 0 ? show.dmxOutputMode : int(CMainLoop::ArtNetOnly);
        loop.artNet = true;
        if (!loop.dmxOn) {
            if (deviceBusy)
                savedDmxOn = true;
            else
                loop.dmxOn = true;
        }
    }
    artNetRefresh = false;
    emit artNodeDetected();
}

QString Tavrex::SelectNetworkInterface(bool artNet)
{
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
