#pragma once
#include <memory>
#include <vector>

struct libusb_device_handle;
struct libusb_transfer;

// The few USB-serial driver calls the interfaces need, with the vendor
// library's results: every call returns a status and 0 is success. The
// program runs on libusb through libftdi1 (CLibFtdi); tests plug in a fake
// bus. Listing sees vendor 0x0403 only, with the product ids given to
// SetVIDPID: first every device of the first id, then every device of the
// next, each group in bus and port order.
class CFtdi {
public:
    using Handle = void*;
    using Status = unsigned long;
    enum : Status {
        Ok = 0,
        InvalidHandle = 1,
        DeviceNotFound = 2,
        DeviceNotOpened = 3,
        IoError = 4,
        InsufficientResources = 5,
        InvalidParameter = 6,
        OtherError = 18,
    };
    enum { VendorId = 0x0403 };
    enum : unsigned long { PurgeRx = 1, PurgeTx = 2 };

    // One entry of the information list.
    struct DeviceInfo {
        unsigned long flags = 0;
        unsigned long type = 0;
        unsigned long id = 0;
        unsigned long locationId = 0;
        char serialNumber[16] = {};
        char description[64] = {};
        Handle handle = nullptr;
    };

    virtual ~CFtdi() = default;

    // Adds a product id to the listing filter (it accumulates); any other
    // vendor is refused.
    Status SetVIDPID(unsigned long vendorId, unsigned long productId);
    std::vector<unsigned long> const& ProductIds() const { return productIds; }

    // Number of devices the filter lists.
    virtual Status ListDevices(unsigned long& count) = 0;
    virtual Status Open(int index, Handle& handle) = 0;
    // Opens the listed device whose serial number equals the text.
    virtual Status OpenBySerialNumber(const char* serialNumber, Handle& handle) = 0;
    virtual Status SetTimeouts(Handle handle, unsigned long readMs, unsigned long writeMs) = 0;
    virtual Status SetUSBParameters(Handle handle, unsigned long inSize, unsigned long outSize) = 0;
    // The chip holds a last partial USB packet this long (1-255 ms) before
    // it sends it; 16 ms until set. A driver without it leaves the chip's.
    virtual Status SetLatencyTimer(Handle, unsigned char) { return Ok; }
    // The timer as the chip now has it; a driver without it cannot tell.
    virtual Status GetLatencyTimer(Handle, unsigned char& ms)
    {
        ms = 0;
        return OtherError;
    }
    virtual Status Purge(Handle handle, unsigned long mask) = 0;
    // Takes a snapshot of the listed devices for GetDeviceInfoDetail.
    virtual Status CreateDeviceInfoList(unsigned long& count) = 0;
    virtual Status GetDeviceInfoDetail(int index, DeviceInfo& info) = 0;
    virtual Status Write(Handle handle, const unsigned char* bytes, unsigned long count, unsigned long& written) = 0;
    // Received bytes waiting to be read. Waits for the chip as libftdi1's
    // read does: one latency period when nothing comes, and one after the
    // last byte that comes.
    virtual Status GetQueueStatus(Handle handle, unsigned long& waiting) = 0;
    // The bytes received so far, never waiting for the chip: a transfer
    // kept out takes them in as they come.
    virtual Status Arrived(Handle handle, unsigned long& waiting) = 0;
    virtual Status Read(Handle handle, unsigned char* bytes, unsigned long count, unsigned long& read) = 0;
    virtual Status Close(Handle handle) = 0;
    // The device behind the handle is gone (unplugged, or its endpoint no
    // longer answers): only a reopen brings it back.
    virtual bool Gone(Handle) { return false; }

private:
    std::vector<unsigned long> productIds;
};

// What CLibFtdi asks of libftdi1 and libusb, one call each: the program's
// goes to them; tests put a chip below it. Results are the libraries':
// libftdi1's below 0 for a failure, libusb's LIBUSB_ERROR codes.
class CUsbLink {
public:
    using Device = void*;
    virtual ~CUsbLink() = default;

    // The devices of these product ids in listing order: their details
    // when infos is given.
    virtual CFtdi::Status List(std::vector<unsigned long> const& productIds, unsigned long& count,
        std::vector<CFtdi::DeviceInfo>* infos) = 0;
    // By listing index, or by serial number when one is given.
    virtual CFtdi::Status Open(std::vector<unsigned long> const& productIds, int index, const char* serialNumber,
        Device& device) = 0;
    virtual int Close(Device device) = 0;
    virtual int SetChunkSizes(Device device, unsigned inSize, unsigned outSize) = 0;
    virtual int SetLatencyTimer(Device device, unsigned char ms) = 0;
    virtual int GetLatencyTimer(Device device, unsigned char& ms) = 0;
    virtual int Purge(Device device, bool rx, bool tx) = 0;
    virtual int Write(Device device, const unsigned char* bytes, int count) = 0;

    // The chip's IN endpoint: its packet size, the read chunk size set, and
    // what a bulk transfer on it is filled with.
    virtual unsigned PacketSize(Device device) = 0;
    virtual unsigned ChunkSize(Device device) = 0;
    virtual libusb_device_handle* UsbHandle(Device device) = 0;
    virtual unsigned char ReadEndpoint(Device device) = 0;
    virtual libusb_transfer* AllocTransfer() = 0;
    virtual void FreeTransfer(libusb_transfer* transfer) = 0;
    virtual int SubmitTransfer(libusb_transfer* transfer) = 0;
    virtual int CancelTransfer(libusb_transfer* transfer) = 0;
    // Runs the completions due, waiting up to waitMs for one.
    virtual int HandleEvents(Device device, int waitMs) = 0;
    virtual int ClearHalt(Device device) = 0;
};

// The program's backend: libftdi1 over libusb.
class CLibFtdi : public CFtdi {
public:
    CLibFtdi();
    // Over another link (not owned).
    explicit CLibFtdi(CUsbLink* link);
    ~CLibFtdi() override;
    CLibFtdi(CLibFtdi const&) = delete;
    CLibFtdi& operator=(CLibFtdi const&) = delete;

    Status ListDevices(unsigned long& count) override;
    Status Open(int index, Handle& handle) override;
    Status OpenBySerialNumber(const char* serialNumber, Handle& handle) override;
    Status SetTimeouts(Handle handle, unsigned long readMs, unsigned long writeMs) override;
    Status SetUSBParameters(Handle handle, unsigned long inSize, unsigned long outSize) override;
    Status SetLatencyTimer(Handle handle, unsigned char ms) override;
    Status GetLatencyTimer(Handle handle, unsigned char& ms) override;
    Status Purge(Handle handle, unsigned long mask) override;
    Status CreateDeviceInfoList(unsigned long& count) override;
    Status GetDeviceInfoDetail(int index, DeviceInfo& info) override;
    Status Write(Handle handle, const unsigned char* bytes, unsigned long count, unsigned long& written) override;
    Status GetQueueStatus(Handle handle, unsigned long& waiting) override;
    Status Arrived(Handle handle, unsigned long& waiting) override;
    Status Read(Handle handle, unsigned char* bytes, unsigned long count, unsigned long& read) override;
    Status Close(Handle handle) override;
    bool Gone(Handle handle) override;

    // Read transfers that end in an error in a row (or halts that do not
    // clear) before the device is taken to be gone.
    enum { ErrorsGone = 8 };
    // A transfer taken back gets two of the chip's latency periods to run
    // its callback, never more than ReapMostMs.
    enum { ReapMostMs = 40 };

private:
    struct Port;
    Port* Find(Handle handle) const;
    // Takes an opened device as a new handle.
    Handle Add(CUsbLink::Device device);
    // Keeps the port's read transfer out; false when the device is gone.
    static bool Submit(Port& port);
    static void Received(libusb_transfer* transfer);
    // Takes in what the transfer brought, waiting up to waitMs for it.
    static Status Pump(Port& port, int waitMs);
    // Takes the transfer back and runs its callback, whatever the cancel
    // answers; closing: it is not submitted again, and is freed. One whose
    // callback has not run by then brings nothing when it does.
    static void Reap(Port& port, bool closing);

    std::unique_ptr<CUsbLink> ownLink;
    CUsbLink* link;
    std::vector<DeviceInfo> infoList;
    std::vector<Port*> ports;
};
