#include "Ftdi.h"
#include "base/VXSleep.h"
#include <algorithm>
#include <array>
#include <cstring>
#include <ftdi.h>
#include <libusb.h>
#include <memory>
#include <utility>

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


// The program's link: libftdi1 contexts over libusb.
class CLibUsbLink : public CUsbLink {
public:
    static ftdi_context* Of(Device device) { return static_cast<ftdi_context*>(device); }

    CFtdi::Status List(std::vector<unsigned long> const& productIds, unsigned long& count,
        std::vector<CFtdi::DeviceInfo>* infos) override
    {
        count = 0;
        Listing listing(productIds);
        if (listing.status != CFtdi::Ok)
            return listing.status;
        count = listing.devices.size();
        if (!infos)
            return CFtdi::Ok;
        for (libusb_device* device : listing.devices) {
            CFtdi::DeviceInfo info;
            libusb_device_descriptor descriptor;
            if (libusb_get_device_descriptor(device, &descriptor) == 0) {
                info.id = (unsigned long)descriptor.idVendor << 16 | descriptor.idProduct;
                info.type = DeviceType(descriptor.bcdDevice);
            }
            info.locationId = (unsigned long)libusb_get_bus_number(device) << 8 | libusb_get_port_number(device);
            // Without access rights the texts stay empty.
            if (ftdi_usb_get_strings(listing.context.get(), device, nullptr, 0, info.description,
                    sizeof info.description, info.serialNumber, sizeof info.serialNumber) < 0) {
                info.description[0] = info.serialNumber[0] = 0;
            }
            info.description[sizeof info.description - 1] = 0;
            info.serialNumber[sizeof info.serialNumber - 1] = 0;
            infos->push_back(info);
        }
        return CFtdi::Ok;
    }
    CFtdi::Status Open(std::vector<unsigned long> const& productIds, int index, const char* serialNumber,
        Device& device) override
    {
        device = nullptr;
        if (serialNumber) {
            for (unsigned long productId : productIds) {
                Context context(ftdi_new());
                if (!context)
                    return CFtdi::InsufficientResources;
                if (ftdi_usb_open_desc(context.get(), CFtdi::VendorId, int(productId), nullptr, serialNumber) == 0) {
                    device = context.release();
                    return CFtdi::Ok;
                }
            }
            return CFtdi::DeviceNotFound;
        }
        Listing listing(productIds);
        if (listing.status != CFtdi::Ok)
            return listing.status;
        if (index < 0 || std::size_t(index) >= listing.devices.size())
            return CFtdi::DeviceNotFound;
        if (ftdi_usb_open_dev(listing.context.get(), listing.devices[index]) < 0)
            return CFtdi::DeviceNotOpened;
        device = listing.context.release();
        return CFtdi::Ok;
    }
    int Close(Device device) override
    {
        const int result = ftdi_usb_close(Of(device));
        ftdi_free(Of(device));
        return result;
    }
    int SetChunkSizes(Device device, unsigned inSize, unsigned outSize) override
    {
        return std::min(ftdi_read_data_set_chunksize(Of(device), inSize), ftdi_write_data_set_chunksize(Of(device), outSize));
    }
    int SetLatencyTimer(Device device, unsigned char ms) override { return ftdi_set_latency_timer(Of(device), ms); }
    int GetLatencyTimer(Device device, unsigned char& ms) override { return ftdi_get_latency_timer(Of(device), &ms); }
    int Purge(Device device, bool rx, bool tx) override
    {
        if (rx && tx)
            return ftdi_tcioflush(Of(device));
        return rx ? ftdi_tciflush(Of(device)) : tx ? ftdi_tcoflush(Of(device)) : 0;
    }
    int Write(Device device, const unsigned char* bytes, int count) override
    {
        return ftdi_write_data(Of(device), bytes, count);
    }
    unsigned PacketSize(Device device) override { return Of(device)->max_packet_size; }
    unsigned ChunkSize(Device device) override { return Of(device)->readbuffer_chunksize; }
    libusb_device_handle* UsbHandle(Device device) override { return Of(device)->usb_dev; }
    // libftdi1 names the endpoints from the chip's side: the one the host
    // reads is the one with the IN direction bit.
    unsigned char ReadEndpoint(Device device) override
    {
        ftdi_context const* context = Of(device);
        return (unsigned char)((context->out_ep & LIBUSB_ENDPOINT_IN) ? context->out_ep : context->in_ep);
    }
    libusb_transfer* AllocTransfer() override { return libusb_alloc_transfer(0); }
    void FreeTransfer(libusb_transfer* transfer) override { libusb_free_transfer(transfer); }
    int SubmitTransfer(libusb_transfer* transfer) override { return libusb_submit_transfer(transfer); }
    int CancelTransfer(libusb_transfer* transfer) override { return libusb_cancel_transfer(transfer); }
    int HandleEvents(Device device, int waitMs) override
    {
        timeval wait{waitMs / 1000, (waitMs % 1000) * 1000};
        return libusb_handle_events_timeout_completed(Of(device)->usb_ctx, &wait, nullptr);
    }
    int ClearHalt(Device device) override { return libusb_clear_halt(Of(device)->usb_dev, ReadEndpoint(device)); }
};
}

// libftdi has no queue status, and its read waits for the chip until a
// transfer brings no data, a latency period after the last byte. One bulk
// transfer is kept out on the chip's endpoint instead, and the bytes it
// brings wait here: taking them never waits.
struct CLibFtdi::Port {
    Port(CUsbLink* link, CUsbLink::Device device) : link(link), device(device) {}
    CUsbLink* link;
    CUsbLink::Device device;
    unsigned char rx[4096] = {};
    std::size_t count = 0;
    libusb_transfer* transfer = nullptr;
    unsigned char packets[4096] = {};
    bool out = false;       // the transfer is submitted, its callback not run yet
    bool failed = false;    // the device is gone
    bool halted = false;    // the endpoint stalled: its halt is cleared first
    int errors = 0;         // transfers ended in an error in a row
    bool holding = false;   // being taken back: not submitted again
    bool stale = false;     // taken back without its callback: what it brings is old
    int latencyMs = 16;     // the chip's until set
    int readTimeoutMs = 0;
};

CLibFtdi::CLibFtdi() : ownLink(new CLibUsbLink), link(ownLink.get()) {}

CLibFtdi::CLibFtdi(CUsbLink* link) : link(link) {}

CLibFtdi::~CLibFtdi()
{
    for (Port* port : ports) {
        Reap(*port, true);
        link->Close(port->device);
        delete port;
    }
}

CLibFtdi::Port* CLibFtdi::Find(Handle handle) const
{
    const auto at = std::find(ports.begin(), ports.end(), static_cast<Port*>(handle));
    return handle && at != ports.end() ? *at : nullptr;
}

CFtdi::Handle CLibFtdi::Add(CUsbLink::Device device)
{
    auto* port = new Port(link, device);
    ports.push_back(port);
    return port;
}

bool CLibFtdi::Submit(Port& port)
{
    if (port.failed)
        return false;
    if (port.out || port.holding)
        return true;
    CUsbLink& link = *port.link;
    if (!port.transfer && !(port.transfer = link.AllocTransfer())) {
        port.failed = true;
        return false;
    }
    if (port.halted) {
        if (link.ClearHalt(port.device) != 0 && ++port.errors >= ErrorsGone) {
            port.failed = true;
            return false;
        }
        port.halted = false;
    }
    // Whole packets, as many as the read chunk size asks (SetUSBParameters).
    const unsigned packet = std::max(link.PacketSize(port.device), 64u);
    const unsigned room = unsigned(sizeof port.packets) - unsigned(sizeof port.packets) % packet;
    const unsigned chunk = std::max(link.ChunkSize(port.device), packet);
    const unsigned length = std::min(room, chunk - chunk % packet);
    // No time-out: the chip answers every latency period, with its two
    // status bytes at least.
    libusb_fill_bulk_transfer(port.transfer, link.UsbHandle(port.device), link.ReadEndpoint(port.device),
        port.packets, int(length), &CLibFtdi::Received, &port, 0);
    const int result = link.SubmitTransfer(port.transfer);
    if (result != 0) {
        // Refused for now: tried again on the next poll, unless it persists.
        if (result == LIBUSB_ERROR_NO_DEVICE || ++port.errors >= ErrorsGone)
            port.failed = true;
        return !port.failed;
    }
    port.out = true;
    return true;
}

void CLibFtdi::Received(libusb_transfer* transfer)
{
    Port& port = *static_cast<Port*>(transfer->user_data);
    port.out = false;
    // Its bytes came before a purge that did not wait for them.
    const bool stale = std::exchange(port.stale, false);
    switch (transfer->status) {
    case LIBUSB_TRANSFER_COMPLETED:
    case LIBUSB_TRANSFER_TIMED_OUT:
        break;
    case LIBUSB_TRANSFER_CANCELLED:
        return;
    case LIBUSB_TRANSFER_NO_DEVICE:
        port.failed = true;
        return;
    case LIBUSB_TRANSFER_STALL:
        // The halt is cleared outside the event handling, before the next
        // submit.
        port.halted = true;
        if (++port.errors >= ErrorsGone)
            port.failed = true;
        return;
    default:
        // A glitch on the line (an error, an overflow): what it brought is
        // lost, the next transfer reads on.
        if (++port.errors >= ErrorsGone)
            port.failed = true;
        else
            Submit(port);
        return;
    }
    port.errors = 0;
    if (stale) {
        Submit(port);
        return;
    }
    // Each packet starts with the chip's two status bytes. Bytes beyond the
    // room are dropped, as the chip's own buffer would.
    const int packet = int(std::max(port.link->PacketSize(port.device), 64u));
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
        return DeviceNotFound;
    if (port.link->HandleEvents(port.device, waitMs) < 0)
        return IoError;
    return port.failed ? DeviceNotFound : Ok;
}

void CLibFtdi::Reap(Port& port, bool closing)
{
    port.holding = true;
    if (port.out) {
        // Whatever the cancel answers (done already, device gone), the
        // callback still runs once: until then the transfer is the library's.
        port.link->CancelTransfer(port.transfer);
        const qint64 until = VXElapsed() + std::min(2 * port.latencyMs, int(ReapMostMs));
        for (qint64 left = until - VXElapsed(); port.out && left > 0; left = until - VXElapsed())
            port.link->HandleEvents(port.device, int(left));
        port.stale = port.out;
    }
    port.holding = false;
    if (!closing)
        return;
    port.holding = true;
    // One the library never gave back is left to it rather than freed under it.
    if (port.transfer && !port.out)
        port.link->FreeTransfer(port.transfer);
    port.transfer = nullptr;
}

CFtdi::Status CLibFtdi::ListDevices(unsigned long& count)
{
    return link->List(ProductIds(), count, nullptr);
}

CFtdi::Status CLibFtdi::Open(int index, Handle& handle)
{
    handle = nullptr;
    CUsbLink::Device device = nullptr;
    const Status status = link->Open(ProductIds(), index, nullptr, device);
    if (status == Ok)
        handle = Add(device);
    return status;
}

CFtdi::Status CLibFtdi::OpenBySerialNumber(const char* serialNumber, Handle& handle)
{
    handle = nullptr;
    if (!serialNumber)
        return InvalidParameter;
    CUsbLink::Device device = nullptr;
    const Status status = link->Open(ProductIds(), -1, serialNumber, device);
    if (status == Ok)
        handle = Add(device);
    return status;
}

CFtdi::Status CLibFtdi::SetTimeouts(Handle handle, unsigned long readMs, unsigned long /*writeMs*/)
{
    Port* port = Find(handle);
    if (!port)
        return InvalidHandle;
    port->readTimeoutMs = int(readMs);
    return Ok;
}

CFtdi::Status CLibFtdi::SetUSBParameters(Handle handle, unsigned long inSize, unsigned long outSize)
{
    Port* port = Find(handle);
    if (!port)
        return InvalidHandle;
    return link->SetChunkSizes(port->device, unsigned(inSize), unsigned(outSize)) < 0 ? IoError : Ok;
}

CFtdi::Status CLibFtdi::SetLatencyTimer(Handle handle, unsigned char ms)
{
    Port* port = Find(handle);
    if (!port)
        return InvalidHandle;
    if (link->SetLatencyTimer(port->device, ms) < 0)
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
    if (link->GetLatencyTimer(port->device, ms) < 0)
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
    const bool rx = mask & PurgeRx;
    // Bytes the chip sent before the purge may still be in the transfer
    // out: they go with it.
    if (rx)
        Reap(*port, false);
    const int result = link->Purge(port->device, rx, mask & PurgeTx);
    if (rx)
        port->count = 0;
    return result < 0 ? IoError : Ok;
}

CFtdi::Status CLibFtdi::CreateDeviceInfoList(unsigned long& count)
{
    infoList.clear();
    return link->List(ProductIds(), count, &infoList);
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
    const int sent = link->Write(port->device, bytes, int(count));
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
    const qint64 deadline = VXElapsed() + port->readTimeoutMs;
    for (;;) {
        const std::size_t take = std::min<std::size_t>(count - read, port->count);
        std::memcpy(bytes + read, port->rx, take);
        std::memmove(port->rx, port->rx + take, port->count - take);
        port->count -= take;
        read += take;
        // Like the vendor library: wait for the rest up to the read time-out.
        const qint64 left = deadline - VXElapsed();
        if (read == count || left <= 0)
            return Ok;
        if (Pump(*port, int(std::min<qint64>(left, port->latencyMs))) != Ok)
            return IoError;
    }
}

CFtdi::Status CLibFtdi::Close(Handle handle)
{
    Port* port = Find(handle);
    if (!port)
        return InvalidHandle;
    ports.erase(std::find(ports.begin(), ports.end(), port));
    Reap(*port, true);
    const int result = link->Close(port->device);
    delete port;
    return result < 0 ? IoError : Ok;
}

bool CLibFtdi::Gone(Handle handle)
{
    Port* port = Find(handle);
    return port && port->failed;
}
