/*
 * Simulates a bus of USB devices in process, with a simulated interface behind each device that
 * has one. Bytes for the caller pass through three stores: the interface's own output, the chip
 * buffer and the host buffer. Nothing moves them in the background: Transfer does it when Purge,
 * Arrived, GetQueueStatus or Read calls it, using the VX clock. Calls that take a handle resolve
 * it through Find first, then fail if the device is unplugged. Switches on a device make chosen
 * calls fail, and counters record what was done to it.
 */
#include "FakeFtdi.h"
#include "SimInterface.h"
#include "base/VXSleep.h"
#include <algorithm>
#include <cstring>

CFakeUsbDevice& CFakeFtdi::AddDevice(QByteArray const& serialNumber, QByteArray const& description,
    unsigned long productId, unsigned long location, CSimInterface* sim)
{
    // Each device has its own heap object, so the returned reference stays valid when the vector
    // grows.
    devices.emplace_back(new CFakeUsbDevice);
    CFakeUsbDevice& device = *devices.back();
    device.serialNumber = serialNumber;
    device.description = description;
    device.productId = productId;
    device.location = location;
    device.sim = sim;
    // Copied once: changing the bus-wide value later leaves this device's timer alone.
    device.latencyMs = latencyMs;
    return device;
}

std::vector<CFakeUsbDevice*> CFakeFtdi::Listed() const
{
    std::vector<CFakeUsbDevice*> listed;
    // The order of ProductIds() comes first; location only orders devices within one product id.
    for (unsigned long productId : ProductIds()) {
        const std::size_t first = listed.size();
        for (auto const& device : devices)
            if (device->plugged && device->productId == productId)
                listed.push_back(device.get());
        // Only the part added for this product id is sorted. Being stable, it keeps devices with
        // equal locations in the order they were added.
        std::stable_sort(listed.begin() + first, listed.end(),
            [](CFakeUsbDevice* a, CFakeUsbDevice* b) { return a->location < b->location; });
    }
    return listed;
}

int CFakeFtdi::OpenHandles() const
{
    return int(std::count_if(handles.begin(), handles.end(), [](auto const& h) { return h->open; }));
}

CFakeFtdi::FakeHandle* CFakeFtdi::Find(Handle handle)
{
    // The handle is only compared, not dereferenced, until it matches. Closed entries stay in the
    // vector, so a new handle can't get the address of an old one and make a stale handle look
    // valid.
    for (auto const& h : handles)
        if (h.get() == handle && h->open)
            return h.get();
    ++badHandleCalls;
    return nullptr;
}

CFtdi::Status CFakeFtdi::OpenDevice(CFakeUsbDevice* device, Handle& handle)
{
    handle = nullptr;
    // One open handle per device: a second open fails until Close brings openHandles back to 0.
    if (device->failOpen || device->IsOpen())
        return DeviceNotOpened;
    handles.emplace_back(new FakeHandle{device, true});
    ++device->openHandles;
    ++device->opens;
    handle = handles.back().get();
    return Ok;
}

CFtdi::Status CFakeFtdi::ListDevices(unsigned long& count)
{
    count = Listed().size();
    return Ok;
}

CFtdi::Status CFakeFtdi::Open(int index, Handle& handle)
{
    handle = nullptr;
    const std::vector<CFakeUsbDevice*> listed = Listed();
    // The index refers to the list as it is now, so plugging or unplugging a device can shift it.
    // The negative test must come before the cast to an unsigned type.
    if (index < 0 || std::size_t(index) >= listed.size())
        return DeviceNotFound;
    return OpenDevice(listed[index], handle);
}

CFtdi::Status CFakeFtdi::OpenBySerialNumber(const char* serialNumber, Handle& handle)
{
    handle = nullptr;
    // With duplicate serial numbers the first listed device decides: if it is open already, the
    // call fails without trying the next.
    for (CFakeUsbDevice* device : Listed())
        if (device->serialNumber == serialNumber)
            return OpenDevice(device, handle);
    return DeviceNotFound;
}

CFtdi::Status CFakeFtdi::SetTimeouts(Handle handle, unsigned long readMs, unsigned long writeMs)
{
    FakeHandle* h = Find(handle);
    if (!h)
        return InvalidHandle;
    if (!h->device->plugged || h->device->failTimeouts)
        return IoError;
    h->device->readTimeout = readMs;
    h->device->writeTimeout = writeMs;
    return Ok;
}

CFtdi::Status CFakeFtdi::SetUSBParameters(Handle handle, unsigned long inSize, unsigned long outSize)
{
    FakeHandle* h = Find(handle);
    if (!h)
        return InvalidHandle;
    if (!h->device->plugged || h->device->failUsbParameters)
        return IoError;
    h->device->inSize = inSize;
    h->device->outSize = outSize;
    return Ok;
}

CFtdi::Status CFakeFtdi::SetLatencyTimer(Handle handle, unsigned char ms)
{
    FakeHandle* h = Find(handle);
    if (!h)
        return InvalidHandle;
    // Zero is refused because HoldMs, with randomHold on, takes a remainder by this value.
    if (!h->device->plugged || ms == 0 || h->device->refuseLatency)
        return IoError;
    h->device->latencyMs = ms;
    ++h->device->latencySets;
    return Ok;
}

CFtdi::Status CFakeFtdi::GetLatencyTimer(Handle handle, unsigned char& ms)
{
    ms = 0;
    FakeHandle* h = Find(handle);
    if (!h)
        return InvalidHandle;
    if (!h->device->plugged)
        return IoError;
    ms = (unsigned char)h->device->latencyMs;
    return Ok;
}

qint64 CFakeFtdi::HoldMs(CFakeUsbDevice const& device)
{
    if (!randomHold)
        return qint64(device.latencyMs);
    // The multiplication wraps at 32 bits, and the same seed with the same calls gives the same
    // holds. The result lies between 1 and latencyMs: seed 1 becomes 1015568748, shifted right by
    // 8 that is 3967065, and modulo 16 it is 9, so the hold is 10 ms.
    seed = seed * 1664525u + 1013904223u;
    return 1 + qint64((seed >> 8) % quint32(device.latencyMs));
}

CFtdi::Status CFakeFtdi::Purge(Handle handle, unsigned long mask)
{
    FakeHandle* h = Find(handle);
    if (!h)
        return InvalidHandle;
    CFakeUsbDevice& device = *h->device;
    if (!device.plugged)
        return IoError;
    ++device.purges;
    // Transfer must run before the clearing, or bytes the interface has ready would turn up after
    // the purge. Replies not yet due stay with the interface and still arrive later.
    if (mask & PurgeRx) {
        // What the interface sent so far is in the chip or the driver: gone.
        Transfer(device);
        device.chip.clear();
        device.host.clear();
    }
    return Ok;
}

void CFakeFtdi::Transfer(CFakeUsbDevice& device)
{
    const qint64 now = VXElapsed();
    if (device.sim) {
        const QByteArray sent = device.sim->ReadUsb(device.sim->UsbBytesWaiting());
        // The timer starts with the first byte in an empty chip; bytes joining a partial packet
        // don't restart it.
        if (device.chip.isEmpty() && !sent.isEmpty()) {
            device.chipSince = now;
            device.holdMs = HoldMs(device);
        }
        device.chip.append(sent);
    }
    // Full packets go at once and the rest starts a new hold: 150 bytes give two packets of 62 and
    // leave 26 in the chip.
    while (device.chip.size() >= PacketBytes) {
        device.host.append(device.chip.left(PacketBytes));
        device.chip.remove(0, PacketBytes);
        device.chipSince = now;
        device.holdMs = HoldMs(device);
    }
    if (!device.chip.isEmpty() && now - device.chipSince >= device.holdMs) {
        device.host.append(device.chip);
        device.chip.clear();
    }
}

CFtdi::Status CFakeFtdi::CreateDeviceInfoList(unsigned long& count)
{
    // GetDeviceInfoDetail indexes this snapshot, so this call must come first; devices plugged in
    // later appear only after another call.
    infoList = Listed();
    count = infoList.size();
    return Ok;
}

CFtdi::Status CFakeFtdi::GetDeviceInfoDetail(int index, DeviceInfo& info)
{
    if (index < 0 || std::size_t(index) >= infoList.size())
        return DeviceNotFound;
    CFakeUsbDevice const& device = *infoList[index];
    info = DeviceInfo();
    info.flags = device.IsOpen() ? 1 : 0;
    info.type = 5;
    info.id = (unsigned long)VendorId << 16 | device.productId;
    info.locationId = device.location;
    // One byte less than the field is copied, so a long text is cut and the last byte stays as
    // DeviceInfo() left it.
    std::strncpy(info.serialNumber, device.serialNumber.constData(), sizeof info.serialNumber - 1);
    std::strncpy(info.description, device.description.constData(), sizeof info.description - 1);
    return Ok;
}

CFtdi::Status CFakeFtdi::Write(Handle handle, const unsigned char* bytes, unsigned long count, unsigned long& written)
{
    written = 0;
    FakeHandle* h = Find(handle);
    if (!h)
        return InvalidHandle;
    CFakeUsbDevice& device = *h->device;
    if (!device.plugged)
        return IoError;
    // A failed write reaches neither the interface nor the writes counter.
    if (device.failingWrites > 0) {
        --device.failingWrites;
        return IoError;
    }
    written = count;
    // The status is still Ok, so only the count shows the loss: of 10 bytes, 9 are sent and
    // reported. An empty write doesn't use up a short one, as its count would wrap below zero.
    if (device.shortWrites > 0 && count > 0) {
        --device.shortWrites;
        --written;
    }
    ++device.writes;
    if (device.sim)
        device.sim->WriteUsb(QByteArray(reinterpret_cast<const char*>(bytes), int(written)));
    return Ok;
}

CFtdi::Status CFakeFtdi::GetQueueStatus(Handle handle, unsigned long& waiting)
{
    // Arrived does the handle checks and a first transfer, so the Find below can't return null.
    const Status status = Arrived(handle, waiting);
    if (status != Ok)
        return status;
    CFakeUsbDevice& device = *Find(handle)->device;
    // As libftdi1's read: one bulk transfer after another, until one brings
    // only the two status bytes, which the chip sends when its timer runs
    // out with nothing to send; or until the driver's room is full.
    while (device.host.size() < DriverRoom) {
        // Sleeps only for what is left of the hold: started at 100 with 16 ms to go, at 105 it
        // sleeps 11.
        if (!device.chip.isEmpty()) {
            // Its partial packet goes when the timer runs out.
            VXSleep(quint64(qMax<qint64>(0, device.chipSince + device.holdMs - VXElapsed())));
            Transfer(device);
            continue;
        }
        // With the chip empty, one whole timer period must pass without new bytes before the loop
        // ends.
        const int before = device.host.size();
        VXSleep(device.latencyMs);
        Transfer(device);
        if (device.host.size() == before && device.chip.isEmpty())
            break;
    }
    waiting = unsigned(device.host.size());
    return Ok;
}

CFtdi::Status CFakeFtdi::Arrived(Handle handle, unsigned long& waiting)
{
    waiting = 0;
    FakeHandle* h = Find(handle);
    if (!h)
        return InvalidHandle;
    if (!h->device->plugged)
        return IoError;
    // The transfer kept out has brought the packets the chip sent so far.
    Transfer(*h->device);
    waiting = unsigned(h->device->host.size());
    return Ok;
}

CFtdi::Status CFakeFtdi::Read(Handle handle, unsigned char* bytes, unsigned long count, unsigned long& read)
{
    read = 0;
    FakeHandle* h = Find(handle);
    if (!h)
        return InvalidHandle;
    if (!h->device->plugged)
        return IoError;
    largestRead = std::max(largestRead, count);
    CFakeUsbDevice& device = *h->device;
    // Doesn't wait for more bytes: a read with nothing in the host buffer returns Ok and a count
    // of 0.
    Transfer(device);
    read = std::min<unsigned long>(count, unsigned(device.host.size()));
    std::memcpy(bytes, device.host.constData(), read);
    device.host.remove(0, int(read));
    return Ok;
}

CFtdi::Status CFakeFtdi::Close(Handle handle)
{
    FakeHandle* h = Find(handle);
    if (!h)
        return InvalidHandle;
    // The entry is only marked closed, so closing again counts as a bad handle. An unplugged
    // device's handle is released too, though the call reports IoError.
    h->open = false;
    --h->device->openHandles;
    ++h->device->closes;
    return h->device->plugged ? Ok : IoError;
}
