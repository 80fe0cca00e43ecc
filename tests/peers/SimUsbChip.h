#pragma once
#include "devices/Ftdi.h"
#include <QByteArray>
#include <QList>
#include <memory>
#include <vector>

class CSimInterface;

// A USB-serial chip as the host sees it on the bus, wired to a simulated
// interface, in virtual time. The bulk IN endpoint sends packets of
// PacketSize bytes, each led by the chip's two status bytes: a full one as
// soon as the chip holds PacketSize - 2 bytes, a short one (the status bytes
// alone when it has nothing) when its latency timer runs out. A bulk
// transfer ends with a short packet or when it is full; it completes on
// the bus as time passes, and its callback runs in the next event pass,
// one completion a pass.
struct CSimChip {
    enum { PacketSize = 64, StatusBytes = 2 };
    static const unsigned char status[StatusBytes];

    QByteArray serialNumber;
    QByteArray description;
    unsigned long productId = 0x9320;
    CSimInterface* sim = nullptr;   // not owned
    unsigned char latencyMs = 16;
    bool refuseLatency = false;     // the latency setting fails; the timer stays

    // The next read transfers that would complete end in these
    // libusb_transfer_status values instead, one each, in order; what they
    // carried is lost. A STALL halts the endpoint: every transfer on it
    // ends so until the halt is cleared.
    QList<int> endings;
    // A halt cleared answers this (a libusb error code); 0 clears it.
    int clearHaltResult = 0;
    // A transfer's callback runs this long after it completed at the
    // earliest: a host slow to give transfers back.
    int callbackLagMs = 0;

    // What happened to it.
    int opens = 0;
    int closes = 0;
    int purges = 0;
    int submits = 0;
    int clearHalts = 0;
    int notFoundCancels = 0;        // cancels of a transfer that had completed
    bool IsOpen() const { return open; }
    bool Halted() const { return halted; }
    bool Plugged() const { return plugged; }
    // Unplugged: a transfer out ends with NO_DEVICE, and every later call
    // on it fails.
    void Unplug();
    // Plugged in again: nothing of the old opening remains, and the host
    // must open it anew.
    void Replug();

private:
    friend class CSimUsbLink;
    bool plugged = true;
    bool open = false;
    bool halted = false;
    unsigned chunkSize = 4096;
    QByteArray chip;                // sent by the interface, not on the bus yet
    qint64 lastPacketAt = 0;
    libusb_transfer* pending = nullptr;
    QList<libusb_transfer*> done;   // completed, callback not run
    QList<qint64> doneAt;           // when each of those completed
};

// The libusb and libftdi1 calls of CLibFtdi, answered by CSimChips.
class CSimUsbLink : public CUsbLink {
public:
    CSimUsbLink() = default;
    // Transfers the host left out are the library's: they go with it.
    ~CSimUsbLink() override;
    CSimUsbLink(CSimUsbLink const&) = delete;
    CSimUsbLink& operator=(CSimUsbLink const&) = delete;

    CSimChip& AddChip(QByteArray const& serialNumber, CSimInterface* sim, unsigned char latencyMs,
        unsigned long productId = 0x9320);

    CFtdi::Status List(std::vector<unsigned long> const& productIds, unsigned long& count,
        std::vector<CFtdi::DeviceInfo>* infos) override;
    CFtdi::Status Open(std::vector<unsigned long> const& productIds, int index, const char* serialNumber,
        Device& device) override;
    int Close(Device device) override;
    int SetChunkSizes(Device device, unsigned inSize, unsigned outSize) override;
    int SetLatencyTimer(Device device, unsigned char ms) override;
    int GetLatencyTimer(Device device, unsigned char& ms) override;
    int Purge(Device device, bool rx, bool tx) override;
    int Write(Device device, const unsigned char* bytes, int count) override;
    unsigned PacketSize(Device) override { return CSimChip::PacketSize; }
    unsigned ChunkSize(Device device) override;
    libusb_device_handle* UsbHandle(Device device) override;
    unsigned char ReadEndpoint(Device) override { return 0x81; }
    libusb_transfer* AllocTransfer() override;
    void FreeTransfer(libusb_transfer* transfer) override;
    int SubmitTransfer(libusb_transfer* transfer) override;
    int CancelTransfer(libusb_transfer* transfer) override;
    int HandleEvents(Device device, int waitMs) override;
    int ClearHalt(Device device) override;

    std::vector<std::unique_ptr<CSimChip>> chips;
    // Transfers allocated and not freed; freed while still out (submitted,
    // or completed with the callback not run).
    int liveTransfers = 0;
    int freedOut = 0;

private:
    std::vector<CSimChip*> Listed(std::vector<unsigned long> const& productIds) const;
    // The bus up to now: what the interface sent goes into the chip and on
    // into the transfer out.
    void Run(CSimChip& chip);
    void Complete(CSimChip& chip, int status);
    static CSimChip* ChipOf(libusb_transfer* transfer);
    static unsigned char* End(libusb_transfer* transfer);
};
