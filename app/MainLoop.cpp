#include "MainLoop.h"
#include "Common/ArtNet/ArtNetManager.h"
#include "base/IniFile.h"
#include "base/VXSleep.h"
#include "devices/DeviceManager.h"
#include "show/Fixture.h"
#include "show/Scene.h"
#include "show/Show.h"
#include "show/Step.h"
#include <algorithm>
#include <cstring>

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
        RecordDeviceDmxLevels(ms);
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
    // Each interface's trigger inputs every PollMs, the interfaces on
    // different ticks: one tick does not wait for all their replies.
    if (!editMode)
        cptTrigger = (cptTrigger + 1) % PollTicks;
    int place = 0;
    devicePass = true;
    // An exchange may drop records (time-out, "RESET"): walk a copy of the
    // list and serve only records still listed.
    const QList<CVXDevice*> snapshot = devices.devices;
    for (CVXDevice* device : snapshot) {
        if (!Listed(device))
            continue;
        if (device->transport == DeviceUsb) {
            auto* usb = static_cast<CUsbDevice*>(device);
            // A reopened chip settling, or pausing after a step of its
            // opening, is left alone till then.
            if (usb->settleUntil >= 0) {
                if (VXElapsed() < usb->settleUntil)
                    continue;
                if (usb->failureCount >= 0)
                    usb->settleUntil = -1;
            }
            if (usb->failureCount < 0) {
                // A lost interface in its boot loader belongs to the firmware upload.
                if (usb->inBootCode)
                    continue;
                if (usb->settleUntil < 0 && usb->failureCount-- > -ReopenTicks)
                    continue;
                // The listing filter must hold the record's product id.
                devices.SetPid(usb->productId);
                QString report;
                host.OpenUsbDevice(devices.usbDevices.indexOf(usb), usb->ftdiIndex, usb->productId, report);
                continue;
            }
        } else if (!static_cast<CWifiDevice*>(device)->interfaceOpen) {
            continue;
        }
        const bool poll = !editMode && (cptTrigger + place++) % PollTicks == 0;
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

bool CMainLoop::Usable(CVXDevice* device)
{
    if (device->transport == DeviceUsb)
        return static_cast<CUsbDevice*>(device)->failureCount >= 0;
    return static_cast<CWifiDevice*>(device)->interfaceOpen;
}

template <typename F> void CMainLoop::ForEachInputPort(F f)
{
    // A copy of the list: an exchange may drop records (time-out, "RESET").
    const QList<CVXDevice*> snapshot = devices.devices;
    for (CVXDevice* device : snapshot) {
        if (!Listed(device) || !Usable(device))
            continue;
        for (int port = 0; port < 2 && Listed(device); port++) {
            const int universe = port == 0 ? device->universeA : device->universeB;
            const int mode = port == 0 ? device->portModeA : device->portModeB;
            if (mode == PortInput && UniverseInRange(universe))
                f(device, port, universe);
        }
    }
}

bool CMainLoop::HasInputPort() const
{
    for (CVXDevice* device : devices.devices)
        if (device->portModeA == PortInput || device->portModeB == PortInput)
            return true;
    return false;
}

void CMainLoop::StartRecording()
{
    if (recording)
        return;
    for (int u = 0; u < show.nbUniverses; u++)
        std::memset(show.recordLevels[u], 0, 512);
    if (pIniFile->recAutoStart) {
        // Only changes from the present inputs count.
        recordFirst = false;
        recordTiming = false;
        // Started from a dialog, maybe inside a WiFi wait of a tick: no
        // exchange inside another one; the levels that tick read stand for
        // the present inputs.
        const bool nested = devicePass || devices.ExchangeInProgress();
        devicePass = true;
        // A slow chip's read answers in a later tick: the levels the ticks
        // read stand for its present input too.
        ForEachInputPort([&](CVXDevice* device, int port, int universe) {
            unsigned char* levels = show.recordLevels[universe];
            if (nested
                || (!devices.ReadDmxUniverse(device, port, levels) && CDeviceManager::IsSlowUsb(device)))
                std::memcpy(levels, show.inputLevels[universe], 512);
        });
        devicePass = nested;
    } else {
        recordFirst = true;
        recordTiming = true;
    }
    recordTime = 0;
    recordAcc = 0;
    lastRecordStep = nullptr;
    recording = true;
}

void CMainLoop::StopRecording()
{
    if (!recording)
        return;
    host.StopEditorRecording();
    recording = false;
    lastRecordStep = nullptr;
}

void CMainLoop::RecordDeviceDmxLevels(int ms)
{
    CScene* scene = show.recordScene;
    // The recording scene went (deleted, or another show): nothing to write to.
    if (!scene) {
        StopRecording();
        return;
    }
    CIniFile const& ini = *pIniFile;
    const int period = std::max(1, ini.recPeriod);
    // The time this sample stands for, in whole periods: a slow tick takes
    // one sample but counts every period it spanned, so that the recorded
    // holds follow the real time, not the count of ticks.
    int span = period;
    if (recordTiming) {
        recordTime += ms;
        recordAcc += ms;
        if (recordAcc < period)
            return;
        span = recordAcc / period * period;
        recordAcc -= span;
    }
    // An input that stayed the same lengthens the last step once by the
    // sample's time, not once per unchanged universe. A change fades in
    // over one period; the rest of the time before it the levels before it
    // held.
    CStep* before = lastRecordStep && scene->steps.contains(lastRecordStep) ? lastRecordStep : nullptr;
    const int firstNew = scene->steps.size();
    bool sampled = false;
    bool recorded = false;
    ForEachInputPort([&](CVXDevice*, int, int universe) {
        sampled = true;
        recorded = AddRecordedLevels(scene, nullptr, universe) || recorded;
    });
    if (sampled && !recorded && before)
        before->wait += span;
    else if (recorded && span > period) {
        CStep* holder = before ? before : scene->steps.value(firstNew);
        if (holder)
            holder->wait += span - period;
    }
    // The time limit, when set, is the only test.
    bool stop = false;
    if (ini.recStopOnTime)
        stop = recordTime >= qint64(ini.recTime) * 1000;
    else if (ini.recStopOnSteps)
        stop = scene->steps.size() >= ini.recSteps;
    if (stop)
        StopRecording();
}

bool CMainLoop::AddRecordedLevels(CScene* scene, CStep* step, int universe)
{
    unsigned char const* input = show.inputLevels[universe];
    unsigned char* last = show.recordLevels[universe];
    if (recordFirst) {
        std::memcpy(last, input, 512);
        AddRecordedStep(scene, step, universe);
        recordFirst = false;
        return true;
    }
    if (std::memcmp(input, last, 512) == 0)
        return false;
    std::memcpy(last, input, 512);
    AddRecordedStep(scene, step, universe);
    // The clock starts with the first change.
    recordTiming = true;
    return true;
}

void CMainLoop::AddRecordedStep(CScene* scene, CStep* step, int universe)
{
    unsigned char const* input = show.inputLevels[universe];
    if (step) {
        step->RecordDmxLevels(scene, universe, input);
        return;
    }
    const int period = pIniFile->recPeriod;
    const bool fade = pIniFile->recFade;
    CStep* previous = scene->steps.isEmpty() ? nullptr : scene->steps.last();
    lastRecordStep = new CStep(scene, fade ? period : 0, fade ? 0 : period, universe, input);
    // The step takes its universe's input; the other universes stand as the
    // step before left them.
    if (previous)
        for (CFixtureLevels* levels : previous->fixtureLevels)
            if (levels->fixture->universe != universe && !lastRecordStep->GetFixtureLevels(levels->fixture))
                lastRecordStep->AppendFixtureLevels(new CFixtureLevels(levels, scene));
    scene->steps.append(lastRecordStep);
}
