#include "MainLoop.h"
#include "Common/ArtNet/ArtNetManager.h"
#include "base/VXSleep.h"
#include "devices/DeviceManager.h"
#include "show/Show.h"

CMainLoop::CMainLoop(CShow& show, CDeviceManager& devices, CMainLoopHost& host, bool& liveChanged)
    : show(show), devices(devices), host(host), liveChanged(liveChanged)
{
    StartClock();
}

void CMainLoop::StartClock()
{
    lastTick = VXElapsed();
}

void CMainLoop::OnTimer()
{
    // Measured, never assumed: a slow interface or a busy stretch makes the
    // tick longer, and the engine must advance by the real time. Busy ticks
    // restart the measure too, so the busy time is dropped.
    const qint64 now = VXElapsed();
    const qint64 elapsed = now - lastTick;
    lastTick = now;
    Tick(int(qBound<qint64>(0, elapsed, 1 << 30)));
}

void CMainLoop::Tick(int ms)
{
    if (networkError) {
        cptNetworkOff += ms;
        if (cptNetworkOff >= BlinkMs) {
            networkOff = !networkOff;
            cptNetworkOff = 0;
            for (int i = 0; i < 2; i++)
                if (netError[i])
                    host.SetNetworkIcon(i, networkOff);
        }
    }
    if (busy)
        return;
    host.TimeLineTick(ms);
    show.OnTimer(ms);
    host.PagesTick(ms);
    show.WriteDmxLevels();
    if (show.playing || show.effectWndShown)
        host.FixturesTick(ms);
    if (dmxLevelsOpen)
        host.UpdateDmxLevelsWnd(liveChanged);
    if (dmxOn)
        SendDmx(ms);
    if (liveChanged) {
        host.EnableReleaseLive(show.HasLiveChannels());
        liveChanged = false;
    }
}

void CMainLoop::SendDmx(int ms)
{
    if (!artNet) {
        WriteDeviceDmxLevels();
    } else {
        switch (artNetMode) {
        case ArtNetDevicesOnly:
            WriteDeviceDmxLevels();
            break;
        case ArtNetOnly:
            WriteArtNetDmxLevels();
            break;
        case ArtNetAndDevices:
            WriteDeviceDmxLevels();
            WriteArtNetDmxLevels();
            break;
        default:
            break;
        }
    }
    if (recording)
        host.RecordDeviceDmxLevels(ms);
}

bool CMainLoop::UniverseInRange(int universe) const
{
    return universe >= 0 && universe < show.nbUniverses;
}

bool CMainLoop::Listed(CVXDevice* device) const
{
    return devices.devices.contains(device);
}

void CMainLoop::WriteDeviceDmxLevels()
{
    // The manager has one pair of frame buffers: a tick nested in a running
    // exchange leaves the interfaces alone.
    if (devicePass || devices.ExchangeInProgress())
        return;
    bool poll = false;
    if (!editMode) {
        cptTrigger += TickMs;
        if (cptTrigger >= PollMs) {
            cptTrigger = 0;
            poll = true;
        }
    }
    devicePass = true;
    // An exchange may drop records (time-out, "RESET"): walk a copy of the
    // list and serve only records still listed.
    const QList<CVXDevice*> snapshot = devices.devices;
    for (CVXDevice* device : snapshot) {
        if (!Listed(device))
            continue;
        if (device->transport == DeviceUsb) {
            auto* usb = static_cast<CUsbDevice*>(device);
            if (usb->failureCount < 0) {
                // A lost interface in its boot loader belongs to the firmware upload.
                if (usb->inBootCode)
                    continue;
                if (usb->failureCount-- > -ReopenTicks)
                    continue;
                QString report;
                host.OpenUsbDevice(devices.usbDevices.indexOf(usb), usb->ftdiIndex, usb->productId, report);
                break;
            }
        } else if (!static_cast<CWifiDevice*>(device)->interfaceOpen) {
            continue;
        }
        if (ServePort(device, 0, poll))
            ServePort(device, 1, poll);
    }
    devicePass = false;
}

bool CMainLoop::ServePort(CVXDevice* device, int port, bool poll)
{
    const int universe = port == 0 ? device->universeA : device->universeB;
    const int mode = port == 0 ? device->portModeA : device->portModeB;
    if (!UniverseInRange(universe))
        return true;
    if (mode == PortOutput) {
        // Only port A brings back the stand-alone inputs.
        const bool status = port == 0 && poll && device->saTriggers;
        devices.WriteDmxUniverse(device, port, status, show.finalLevels[universe]);
        if (status)
            CheckSaTriggers(devices.saTriggerStatus[0], devices.saTriggerStatus[1], devices.saTriggerStatus[2]);
    } else if (mode == PortInput) {
        if (recording || !editMode)
            devices.ReadDmxUniverse(device, port, show.inputLevels[universe]);
        CheckDmxTriggers(universe);
    }
    return Listed(device);
}

void CMainLoop::WriteArtNetDmxLevels()
{
    if (!artNetManager)
        return;
    for (int n = 0; n < artNetManager->GetNbNodes(); n++) {
        CArtNetNode* node = artNetManager->GetNode(n);
        for (int p = 0; p < node->GetNbPorts(); p++) {
            const int universe = node->GetPort(p)->address;
            if (UniverseInRange(universe))
                artNetManager->SendDmx(n, p, show.finalLevels[universe]);
        }
    }
}

void CMainLoop::CheckSaTriggers(unsigned char button, unsigned char remote, unsigned char contact)
{
    if (editMode)
        return;
    // A held input fires once: only a change to a new non-zero value counts.
    bool changed = false;
    for (auto [value, memory] : {std::pair<unsigned char, unsigned char*>{button, &memButton},
                                 {remote, &memRemote}, {contact, &memContact}}) {
        if (value && value != *memory) {
            *memory = value;
            changed = true;
        } else if (!value) {
            *memory = 0;
        }
    }
    if (changed)
        host.SaTriggers(button, remote, contact);
}

void CMainLoop::CheckDmxTriggers(int universe)
{
    if (!editMode && !recording)
        host.DmxTriggers(universe);
}

void CMainLoop::NetworkError(int network, bool error)
{
    if (network < 0 || network > 1)
        return;
    host.ShowNetworkError(network, error);
    netError[network] = error;
    networkError = netError[0] || netError[1];
}
