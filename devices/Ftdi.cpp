#include "Ftdi.h"
#include <algorithm>
#include <array>
#include <chrono>
#include <cstring>
#include <ftdi.h>
#include <libusb.h>
#include <memory>

CFtdi::Status CFtdi::SetVIDPID(unsigned long vendorId, unsigned long productId)
{
    if (vendorId != VendorId)
        return InvalidParameter;
    if (std::find(productIds.begin(), productIds.end(), productId) == productIds.end())
        productIds.push_back(productId);
    return Ok;
}

// ---- libftdi1

namespace {
struct ContextFree {
    void operator()(ftdi_context* context) const { ftdi_free(context); }
};
using Context = std::unique_ptr<ftdi_context, ContextFree>;

// Bus number, then the port path: the order of devices of one product id.
std::array<uint8_t, 8> Place(libusb_device* device)
{
    std::array<uint8_t, 8> place{};
    place[0] = libusb_get_bus_number(device);
    libusb_get_port_numbers(device, place.data() + 1, int(place.size() - 1));
    return place;
}

// The devices the filter lists, in listing order, on a context of their
// own; each holds a reference for the listing's lifetime.
struct Listing {
    explicit Listing(std::vector<unsigned long> const& productIds)
        : context(ftdi_new())
    {
        if (!context) {
            status = CFtdi::InsufficientResources;
            return;
        }
        for (unsigned long productId : productIds) {
            ftdi_device_list* list = nullptr;
            if (ftdi_usb_find_all(context.get(), &list, CFtdi::VendorId, int(productId)) < 0) {
                ftdi_list_free(&list);
                status = CFtdi::IoError;
                return;
            }
            const std::size_t first = devices.size();
            for (ftdi_device_list* entry = list; entry; entry = entry->next)
                devices.push_back(libusb_ref_device(entry->dev));
            ftdi_list_free(&list);
            std::stable_sort(devices.begin() + first, devices.end(),
                [](libusb_device* a, libusb_device* b) { return Place(a) < Place(b); });
        }
    }
    ~Listing()
    {
        for (libusb_device* device : devices)
            libusb_unref_device(device);
    }
    Listing(Listing const&) = delete;
    Listing& operator=(Listing const&) = delete;

    Context context;
    CFtdi::Status status = CFtdi::Ok;
    std::vector<libusb_device*> devices;
};

// The vendor library's device type from the chip's release number.
unsigned long DeviceType(unsigned bcdDevice)
{
    switch (bcdDevice) {
    case 0x400: return 0;
    case 0x200: return 1;
    case 0x500: return 4;
    case 0x600: return 5;
    case 0x700: return 6;
    case 0x800: return 7;
    case 0x900: return 8;
    case 0x1000: return 9;
    default: return 3;
    }
}
}

// libftdi has no queue status, and its read waits for the chip until a
// transfer brings no data, a latency period after the last byte. One bulk
// transfer is kept out on the chip's endpoint instead, and the bytes it
// brings wait here: taking them never waits.
struct CLibFtdi::Port {
    explicit Port(ftdi_context* context) : context(context) {}
    Context context;
    unsigned char rx[4096] = {};
    std::size_t count = 0;
    libusb_transfer* transfer = nullptr;
    unsigned char packets[4096] = {};
    bool out = false;       // the transfer is submitted
    bool failed = false;    // it ended in an error: the device is gone
    bool closing = false;
    int latencyMs = 16;     // the chip's until set
};

namespace {
// libftdi1 names the endpoints from the chip's side: the one the host reads
// is the one with the IN direction bit.
unsigned char ReadEndpoint(ftdi_context const* context)
{
    return (unsigned char)((context->out_ep & LIBUSB_ENDPOINT_IN) ? context->out_ep : context->in_ep);
}
}

CLibFtdi::CLibFtdi() = default;

CLibFtdi::~CLibFtdi()
{
    for (Port* port : ports) {
        Stop(*port);
        ftdi_usb_close(port->context.get());
        delete port;
    }
}

CLibFtdi::Port* CLibFtdi::Find(Handle handle) const
{
    const auto at = std::find(ports.begin(), ports.end(), static_cast<Port*>(handle));
    return handle && at != ports.end() ? *at : nullptr;
}

CFtdi::Handle CLibFtdi::Add(ftdi_context* context)
{
    auto* port = new Port(context);
    ports.push_back(port);
    return port;
}

bool CLibFtdi::Submit(Port& port)
{
    if (port.failed)
        return false;
    if (port.out || port.closing)
        return true;
    ftdi_context* context = port.context.get();
    if (!port.transfer && !(port.transfer = libusb_alloc_transfer(0))) {
        port.failed = true;
        return false;
    }
    // Whole packets, as many as the read chunk size asks (SetUSBParameters).
    const unsigned packet = std::max(context->max_packet_size, 64u);
    const unsigned room = unsigned(sizeof port.packets) - unsigned(sizeof port.packets) % packet;
    const unsigned chunk = std::max(context->readbuffer_chunksize, packet);
    const unsigned length = std::min(room, chunk - chunk % packet);
    // No time-out: the chip answers every latency period, with its two
    // status bytes at least.
    libusb_fill_bulk_transfer(port.transfer, context->usb_dev, ReadEndpoint(context), port.packets, int(length),
        &CLibFtdi::Received, &port, 0);
    if (libusb_submit_transfer(port.transfer) != 0) {
        port.failed = true;
        return false;
    }
    port.out = true;
    return true;
}

void CLibFtdi::Received(libusb_transfer* transfer)
{
    Port& port = *static_cast<Port*>(transfer->user_data);
    port.out = false;
    if (transfer->status == LIBUSB_TRANSFER_CANCELLED)
        return;
    if (transfer->status != LIBUSB_TRANSFER_COMPLETED && transfer->status != LIBUSB_TRANSFER_TIMED_OUT) {
        port.failed = true;
        return;
    }
    // Each packet starts with the chip's two status bytes. Bytes beyond the
    // room are dropped, as the chip's own buffer would.
    const int packet = int(std::max(port.context->max_packet_size, 64u));
    for (int at = 0; at < transfer->actual_length; at += packet) {
        const int data = std::min(packet, transfer->actual_length - at) - 2;
        const std::size_t take = std::min(std::size_t(std::max(data, 0)), sizeof port.rx - port.count);
        std::memcpy(port.rx + port.count, transfer->buffer + at + 2, take);
        port.count += take;
    }
    Submit(port);
}

CFtdi::Status CLibFtdi::Pump(Port& port, int waitMs)
{
    if (!Submit(port))
        return IoError;
    timeval wait{waitMs / 1000, (waitMs % 1000) * 1000};
    if (libusb_handle_events_timeout_completed(port.context->usb_ctx, &wait, nullptr) < 0)
        return IoError;
    return port.failed ? IoError : Ok;
}

void CLibFtdi::Stop(Port& port)
{
    port.closing = true;
    if (!port.transfer)
        return;
    if (port.out && libusb_cancel_transfer(port.transfer) == 0) {
        for (int i = 0; i < 50 && port.out; ++i) {
            timeval wait{0, 100000};
            libusb_handle_events_timeout_completed(port.context->usb_ctx, &wait, nullptr);
        }
    }
    // A transfer still out is left to the library rather than freed under it.
    if (!port.out)
        libusb_free_transfer(port.transfer);
    port.transfer = nullptr;
}

CFtdi::Status CLibFtdi::ListDevices(unsigned long& count)
{
    Listing listing(ProductIds());
    count = listing.status == Ok ? listing.devices.size() : 0;
    return listing.status;
}

CFtdi::Status CLibFtdi::Open(int index, Handle& handle)
{
    handle = nullptr;
    Listing listing(ProductIds());
    if (listing.status != Ok)
        return listing.status;
    if (index < 0 || std::size_t(index) >= listing.devices.size())
        return DeviceNotFound;
    if (ftdi_usb_open_dev(listing.context.get(), listing.devices[index]) < 0)
        return DeviceNotOpened;
    handle = Add(listing.context.release());
    return Ok;
}

CFtdi::Status CLibFtdi::OpenBySerialNumber(const char* serialNumber, Handle& handle)
{
    handle = nullptr;
    if (!serialNumber)
        return InvalidParameter;
    for (unsigned long productId : ProductIds()) {
        Context context(ftdi_new());
        if (!context)
            return InsufficientResources;
        if (ftdi_usb_open_desc(context.get(), VendorId, int(productId), nullptr, serialNumber) == 0) {
            handle = Add(context.release());
            return Ok;
        }
    }
    return DeviceNotFound;
}

CFtdi::Status CLibFtdi::SetTimeouts(Handle handle, unsigned long readMs, unsigned long writeMs)
{
    Port* port = Find(handle);
    if (!port)
        return InvalidHandle;
    port->context->usb_read_timeout = int(readMs);
    port->context->usb_write_timeout = int(writeMs);
    return Ok;
}

CFtdi::Status CLibFtdi::SetUSBParameters(Handle handle, unsigned long inSize, unsigned long outSize)
{
    Port* port = Find(handle);
    if (!port)
        return InvalidHandle;
    if (ftdi_read_data_set_chunksize(port->context.get(), unsigned(inSize)) < 0
        || ftdi_write_data_set_chunksize(port->context.get(), unsigned(outSize)) < 0)
        return IoError;
    return Ok;
}

CFtdi::Status CLibFtdi::SetLatencyTimer(Handle handle, unsigned char ms)
{
    Port* port = Find(handle);
    if (!port)
        return InvalidHandle;
    if (ftdi_set_latency_timer(port->context.get(), ms) < 0)
        return IoError;
    port->latencyMs = ms;
    return Ok;
}

CFtdi::Status CLibFtdi::GetLatencyTimer(Handle handle, unsigned char& ms)
{
    ms = 0;
    Port* port = Find(handle);
    if (!port)
        return InvalidHandle;
    if (ftdi_get_latency_timer(port->context.get(), &ms) < 0)
        return IoError;
    if (ms > 0)
        port->latencyMs = ms;
    return Ok;
}

CFtdi::Status CLibFtdi::Purge(Handle handle, unsigned long mask)
{
    Port* port = Find(handle);
    if (!port)
        return InvalidHandle;
    int result = 0;
    if ((mask & (PurgeRx | PurgeTx)) == (PurgeRx | PurgeTx))
        result = ftdi_tcioflush(port->context.get());
    else if (mask & PurgeRx)
        result = ftdi_tciflush(port->context.get());
    else if (mask & PurgeTx)
        result = ftdi_tcoflush(port->context.get());
    if (mask & PurgeRx)
        port->count = 0;
    return result < 0 ? IoError : Ok;
}

CFtdi::Status CLibFtdi::CreateDeviceInfoList(unsigned long& count)
{
    count = 0;
    infoList.clear();
    Listing listing(ProductIds());
    if (listing.status != Ok)
        return listing.status;
    for (libusb_device* device : listing.devices) {
        DeviceInfo info;
        libusb_device_descriptor descriptor;
        if (libusb_get_device_descriptor(device, &descriptor) == 0) {
            info.id = (unsigned long)descriptor.idVendor << 16 | descriptor.idProduct;
            info.type = DeviceType(descriptor.bcdDevice);
        }
        info.locationId = (unsigned long)libusb_get_bus_number(device) << 8 | libusb_get_port_number(device);
        // Without access rights the texts stay empty.
        if (ftdi_usb_get_strings(listing.context.get(), device, nullptr, 0, info.description, sizeof info.description,
                info.serialNumber, sizeof info.serialNumber) < 0) {
            info.description[0] = info.serialNumber[0] = 0;
        }
        info.description[sizeof info.description - 1] = 0;
        info.serialNumber[sizeof info.serialNumber - 1] = 0;
        infoList.push_back(info);
    }
    count = infoList.size();
    return Ok;
}

CFtdi::Status CLibFtdi::GetDeviceInfoDetail(int index, DeviceInfo& info)
{
    if (index < 0 || std::size_t(index) >= infoList.size())
        return DeviceNotFound;
    info = infoList[index];
    return Ok;
}

CFtdi::Status CLibFtdi::Write(Handle handle, const unsigned char* bytes, unsigned long count, unsigned long& written)
{
    written = 0;
    Port* port = Find(handle);
    if (!port)
        return InvalidHandle;
    const int sent = ftdi_write_data(port->context.get(), bytes, int(count));
    if (sent < 0)
        return IoError;
    written = unsigned(sent);
    return Ok;
}

CFtdi::Status CLibFtdi::GetQueueStatus(Handle handle, unsigned long& waiting)
{
    waiting = 0;
    Port* port = Find(handle);
    if (!port)
        return InvalidHandle;
    Status status = Pump(*port, 0);
    // Nothing yet: the chip's next packet comes within its latency period.
    if (status == Ok && port->count == 0)
        status = Pump(*port, port->latencyMs);
    waiting = port->count;
    return status;
}

CFtdi::Status CLibFtdi::Arrived(Handle handle, unsigned long& waiting)
{
    waiting = 0;
    Port* port = Find(handle);
    if (!port)
        return InvalidHandle;
    const Status status = Pump(*port, 0);
    waiting = port->count;
    return status;
}

CFtdi::Status CLibFtdi::Read(Handle handle, unsigned char* bytes, unsigned long count, unsigned long& read)
{
    read = 0;
    Port* port = Find(handle);
    if (!port)
        return InvalidHandle;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(port->context->usb_read_timeout);
    for (;;) {
        const std::size_t take = std::min<std::size_t>(count - read, port->count);
        std::memcpy(bytes + read, port->rx, take);
        std::memmove(port->rx, port->rx + take, port->count - take);
        port->count -= take;
        read += take;
        // Like the vendor library: wait for the rest up to the read time-out.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (read == count || left.count() <= 0)
            return Ok;
        if (Pump(*port, int(std::min<long long>(left.count(), port->latencyMs))) != Ok)
            return IoError;
    }
}

CFtdi::Status CLibFtdi::Close(Handle handle)
{
    Port* port = Find(handle);
    if (!port)
        return InvalidHandle;
    ports.erase(std::find(ports.begin(), ports.end(), port));
    Stop(*port);
    const int result = ftdi_usb_close(port->context.get());
    delete port;
    return result < 0 ? IoError : Ok;
}
