#pragma once
#include "devices/Ftdi.h"
#include <QByteArray>
#include <memory>
#include <vector>

class CSimInterface;

// A device on the fake USB bus, wired to a simulated interface.
struct CFakeUsbDevice {
    QByteArray serialNumber;
    QByteArray description;
    unsigned long productId = 0x9320;
    // Orders the devices of one product id, like bus and port.
    unsigned long location = 0;
    CSimInterface* sim = nullptr;   // not owned

    // Switches.
    bool plugged = true;            // false: unlisted, and every call on it fails
    bool failOpen = false;
    bool failTimeouts = false;
    bool failUsbParameters = false;
    bool refuseLatency = false;     // the latency setting fails; the timer stays
    int failingWrites = 0;          // the next N writes fail
    int shortWrites = 0;            // the next N writes send one byte less

    // What happened to it.
    int opens = 0;
    int closes = 0;
    int purges = 0;
    int writes = 0;                 // writes that reached the interface
    unsigned long readTimeout = 0;
    unsigned long writeTimeout = 0;
    unsigned long inSize = 0;
    unsigned long outSize = 0;
    // The chip's latency timer (SetLatencyTimer), and how many times it was set.
    unsigned long latencyMs = 16;
    int latencySets = 0;
    bool IsOpen() const { return openHandles > 0; }

private:
    friend class CFakeFtdi;
    int openHandles = 0;
    // Bytes in the chip, not sent yet, since when its timer runs; and those
    // the host has, in whole 62-byte packets or a partial one sent when the
    // timer ran out.
    QByteArray chip;
    qint64 chipSince = 0;
    // How long the chip holds its present partial packet.
    qint64 holdMs = 0;
    QByteArray host;
};

// The driver layer over the fake bus, in process. Like the vendor library,
// it refuses to open a device that is open already.
class CFakeFtdi : public CFtdi {
public:
    CFakeUsbDevice& AddDevice(QByteArray const& serialNumber, QByteArray const& description, unsigned long productId,
        unsigned long location, CSimInterface* sim);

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

    // The listed devices in list order.
    std::vector<CFakeUsbDevice*> Listed() const;
    int OpenHandles() const;

    std::vector<std::unique_ptr<CFakeUsbDevice>> devices;
    // Like the real chip, bytes reach the host in USB packets of this many
    // data bytes; the last partial one only when the chip's latency timer
    // runs out. A queue-status poll reads as libftdi1 does (VX clock): an
    // empty one lasts one timer period, one that brings data lasts until a
    // timer period after the last of it. The driver holds this many bytes.
    enum { PacketBytes = 62, DriverRoom = 1024 };
    // The latency timer of devices added from now on.
    unsigned long latencyMs = 16;
    // As a real chip, whose timer runs on its own: a last partial packet
    // goes after a random part of the timer (fixed seed), not a whole one.
    bool randomHold = false;
    quint32 seed = 1;
    // Calls with a handle that is null, unknown or closed already.
    int badHandleCalls = 0;
    // The largest read asked for.
    unsigned long largestRead = 0;

private:
    struct FakeHandle {
        CFakeUsbDevice* device;
        bool open;
    };
    // The device of an open handle; null (counted) for a bad handle.
    FakeHandle* Find(Handle handle);
    Status OpenDevice(CFakeUsbDevice* device, Handle& handle);
    // What the interface sent so far goes into the chip, and on to the host
    // as the packets go.
    void Transfer(CFakeUsbDevice& device);
    qint64 HoldMs(CFakeUsbDevice const& device);

    std::vector<std::unique_ptr<FakeHandle>> handles;
    std::vector<CFakeUsbDevice*> infoList;
};
