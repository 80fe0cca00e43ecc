/*
 * Moves one universe of channel levels between a caller's buffer and an interface, and keeps the
 * list of interfaces in order. Writes and reads build their request in the shared txBuffer, run
 * one exchange and copy the answer out of rxBuffer, so the request must be complete before the
 * exchange starts. A WiFi read without a usable reply can fall back on levels that came in late.
 * The list is sorted by identity, while placeKeys remembers places separately, so an interface
 * that is added again keeps the place it had.
 */
#include "DeviceManager.h"
#include "ExchangeScope.h"
#include <algorithm>
#include <cstring>
#include <utility>

using namespace VXFrame;

namespace {
// The frames and the callers' buffers hold one universe.
enum { UniverseSize = 512 };

// Bounds each copy: a negative channel count copies nothing, and a count of 600 copies 512 levels.
int LevelCount(CVXDevice const* device)
{
    return qBound(0, device->channelCount, int(UniverseSize));
}

// List order: identity text (case-sensitive), then identity number.
bool Precedes(CVXDevice const* x, CVXDevice const* y)
{
    const int order = QString::compare(x->identityText, y->identityText, Qt::CaseSensitive);
    return order < 0 || (order == 0 && x->identityNumber < y->identityNumber);
}

const unsigned char gen1Triggers[4] = {2, 0, 1, 1};
const unsigned char gen2Triggers[4] = {1, 1, 2, 0};
}

bool CDeviceManager::WriteDmxUniverse(CVXDevice* device, int port, bool withStatus, unsigned char* levels)
{
    const int count = LevelCount(device);
    // Ports count from 0 here and from 1 in the request, so port 0 goes out as 1.
    InitTransmitBuffer(quint8(port + 1), PortOffset, withStatus ? GroupDmxStatus : GroupDmx, quint16(count));
    std::memcpy(txBuffer + PayloadOffset, levels, std::size_t(count));
    if (withStatus && ReadsSlowly(device))
        return WriteSlowUsbStatus(static_cast<CUsbDevice*>(device));
    if (SendReceiveDmx(device, withStatus) != Sent)
        return false;
    if (withStatus) {
        // Stale bytes of an earlier frame would fire false triggers.
        if (RxLength() < int(sizeof saTriggerStatus))
            return false;
        std::memcpy(saTriggerStatus, rxBuffer + PayloadOffset, sizeof saTriggerStatus);
    }
    return true;
}

bool CDeviceManager::ReadDmxUniverse(CVXDevice* device, int port, unsigned char* levels)
{
    // The exchange may drop a silent record: it stays readable until here.
    const RecordHold hold(*this);
    const int count = LevelCount(device);
    LevelsRequest(port);
    if (ReadsSlowly(device))
        return ReadSlowUsb(static_cast<CUsbDevice*>(device), port, levels, count);
    const int result = SendReceiveDmx(device, true);
    if (result != Sent && KeepGivenUpRead(device, port))
        return false;
    // A reply with fewer than count levels is not copied; it falls through to the late levels, as
    // a missing one does.
    if (result == Sent && RxLength() >= count) {
        std::memcpy(levels, rxBuffer + PayloadOffset, std::size_t(count));
        // Older than these.
        if (device->transport == DeviceWifi && static_cast<CWifiDevice*>(device)->latePort == port)
            static_cast<CWifiDevice*>(device)->latePort = -1;
        return true;
    }
    // No reply in the tick's time: one that came later gives the levels.
    return TakeLateLevels(device, port, levels, count);
}

void CDeviceManager::LevelsRequest(int port)
{
    InitTransmitBuffer(quint8(port + 1), PortOffset, GroupDmx, 0);
    txBuffer[DirectionOffset] = DirRead;
}

// Late levels serve one read: latePort names their port, and -1 means none are waiting. The
// exchange before this call may have dropped the record, hence the Removed test.
bool CDeviceManager::TakeLateLevels(CVXDevice* device, int port, unsigned char* levels, int count)
{
    if (device->transport != DeviceWifi || Removed(device))
        return false;
    auto* wifi = static_cast<CWifiDevice*>(device);
    if (wifi->latePort != port || wifi->lateCount < count)
        return false;
    std::memcpy(levels, wifi->lateLevels, std::size_t(count));
    wifi->latePort = -1;
    return true;
}

void CDeviceManager::AddDevice(CVXDevice* device)
{
    // The first entry that the new one precedes marks the spot, so an equal identity lands behind
    // those already listed.
    const auto at = std::find_if(devices.begin(), devices.end(), [device](CVXDevice* other) { return Precedes(device, other); });
    const auto next = devices.insert(at, device) + 1;
    if (placeKeys.contains(device->key))
        return;
    // Before the interface it precedes in the list, wherever that one is.
    const int place = next == devices.end() ? -1 : placeKeys.indexOf((*next)->key);
    // Without a next interface, or when the next one has no remembered place, the key goes to the
    // end.
    if (place < 0)
        placeKeys.append(device->key);
    else
        placeKeys.insert(place, device->key);
}

void CDeviceManager::SortDevices()
{
    if (devices.size() < 2)
        return;
    // Emptying the list first lets AddDevice rebuild it by insertion; the keys are known by then,
    // so their places do not move yet.
    const QList<CVXDevice*> list = std::exchange(devices, {});
    for (CVXDevice* device : list)
        AddDevice(device);
    // The listed interfaces take their places in list order; those of the
    // interfaces gone stay where they are.
    QList<int> taken;
    for (CVXDevice const* device : qAsConst(devices))
        taken.append(Place(device));
    // If the first two listed interfaces hold places 4 and 1, they get 1 and 4.
    std::sort(taken.begin(), taken.end());
    for (int i = 0; i < devices.size(); i++)
        placeKeys[taken[i]] = devices[i]->key;
}

void CDeviceManager::SetDefaultUniverses(int universeCount)
{
    // At least one universe, or the remainder below would divide by zero.
    const int n = qMax(universeCount, 1);
    int next = 0;
    // Only negative universes are filled, and only these advance the counter. With two universes,
    // an unset two-port interface gets 0 and 1, and the next interface starts at 0 again.
    for (CVXDevice* device : qAsConst(devices)) {
        CSaConfig* sa = device->standAlone ? device->saConfig : nullptr;
        if (device->universeA < 0) {
            device->universeA = next;
            next = (next + 1) % n;
            if (sa)
                sa->universeA = device->universeA;
        }
        if (device->hasPortB && device->universeB < 0) {
            device->universeB = next;
            next = (next + 1) % n;
            if (sa)
                sa->universeB = device->universeB;
        }
    }
}

// Unlike LevelCount, this does not limit the result to one universe.
int CDeviceManager::GetNbChannelMax() const
{
    if (devices.isEmpty())
        return UniverseSize;
    int most = devices.first()->channelCount;
    for (CVXDevice const* device : devices)
        most = qMax(most, device->channelCount);
    return most;
}

void CDeviceManager::AddStandAloneConfig(CVXDevice* device)
{
    device->standAlone = true;
    // A reopened interface is identified again: its old record goes.
    delete device->saConfig;
    device->saConfig = new CSaConfig(device->hasPortB);
    device->saTriggers = IsStandAloneTrigger(device);
}

bool CDeviceManager::IsStandAloneTrigger(CVXDevice* device) const
{
    // WiFi interfaces never report their trigger inputs.
    if (device->transport != DeviceUsb)
        return false;
    // A family other than these two has no threshold, so the answer is false.
    const unsigned char* from = device->family == DeviceGen2 ? gen2Triggers : device->family == DeviceGen1 ? gen1Triggers : nullptr;
    return from && IsFirmwareHigherOrEqual(from[0], from[1], from[2], from[3]);
}

void CDeviceManager::ResetNbSaChannels()
{
    for (CVXDevice* device : qAsConst(devices))
        if (device->standAlone && device->saConfig && IsUsable(device))
            device->saConfig->ResetNbSaChannels();
}

// A negative failureCount takes a USB interface out of use; MarkInBootCode relies on this.
bool CDeviceManager::IsUsable(CVXDevice const* device)
{
    if (device->transport == DeviceUsb)
        return static_cast<CUsbDevice const*>(device)->failureCount >= 0;
    if (device->transport == DeviceWifi)
        return static_cast<CWifiDevice const*>(device)->interfaceOpen;
    return false;
}
