/*
 * Answers the host's USB calls from simulated chips on the VX clock. No work goes on between
 * calls: Run brings a chip's bus up to the present, and the calls that depend on it make it first.
 * Bytes go from the interface into the chip's buffer, then in packets into the one pending
 * transfer. Complete moves that transfer to the done list, and HandleEvents runs its callback from
 * there, one a pass.
 */
#include "SimUsbChip.h"
#include "SimInterface.h"
#include "base/VXSleep.h"
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <libusb.h>

// Modem and line status of an idle chip.
const unsigned char CSimChip::status[StatusBytes] = {0x01, 0x60};

// The transfer goes through done like any other ending, so its callback still comes from
// HandleEvents although Run does nothing for an unplugged chip. Each entry in done needs its time
// in doneAt at the same index.
void CSimChip::Unplug()
{
    plugged = false;
    if (pending) {
        pending->status = LIBUSB_TRANSFER_NO_DEVICE;
        done.append(pending);
        doneAt.append(VXElapsed());
        pending = nullptr;
    }
}

// The done list is kept, so transfers that ended at the unplugging still get their callbacks.
void CSimChip::Replug()
{
    plugged = true;
    open = false;
    halted = false;
    chip.clear();
}

// Plain free matches the calloc of AllocTransfer. No callback runs for these transfers, and
// pending may be null, which free accepts.
CSimUsbLink::~CSimUsbLink()
{
    for (auto const& chip : chips) {
        std::free(chip->pending);
        for (libusb_transfer* transfer : chip->done)
            std::free(transfer);
    }
}

CSimChip& CSimUsbLink::AddChip(QByteArray const& serialNumber, CSimInterface* sim, unsigned char latencyMs,
    unsigned long productId)
{
    // Chips are held by pointer, so the reference returned stays valid when the vector grows.
    chips.emplace_back(new CSimChip);
    CSimChip& chip = *chips.back();
    chip.serialNumber = serialNumber;
    chip.description = "DMX interface";
    chip.sim = sim;
    chip.latencyMs = latencyMs;
    chip.productId = productId;
    return chip;
}

// The order of productIds comes first, then the order of adding, and the index given to Open
// counts in this order. With chips of ids 1 and 2 added so, a search for {2, 1} puts the second
// chip at index 0. Open chips are listed too.
std::vector<CSimChip*> CSimUsbLink::Listed(std::vector<unsigned long> const& productIds) const
{
    std::vector<CSimChip*> listed;
    for (unsigned long productId : productIds)
        for (auto const& chip : chips)
            if (chip->plugged && chip->productId == productId)
                listed.push_back(chip.get());
    return listed;
}

CFtdi::Status CSimUsbLink::List(std::vector<unsigned long> const& productIds, unsigned long& count,
    std::vector<CFtdi::DeviceInfo>* infos)
{
    const std::vector<CSimChip*> listed = Listed(productIds);
    // The count covers every listed chip, also when the caller passes no infos.
    count = listed.size();
    for (CSimChip const* chip : listed) {
        if (!infos)
            break;
        CFtdi::DeviceInfo info;
        info.id = (unsigned long)CFtdi::VendorId << 16 | chip->productId;
        std::strncpy(info.serialNumber, chip->serialNumber.constData(), sizeof info.serialNumber - 1);
        std::strncpy(info.description, chip->description.constData(), sizeof info.description - 1);
        infos->push_back(info);
    }
    return CFtdi::Ok;
}

CFtdi::Status CSimUsbLink::Open(std::vector<unsigned long> const& productIds, int index, const char* serialNumber,
    Device& device)
{
    device = nullptr;
    const std::vector<CSimChip*> listed = Listed(productIds);
    CSimChip* chip = nullptr;
    // A serial number takes precedence over the index, which counts only when serialNumber is
    // null. If several chips share the number, the last one listed is taken.
    if (serialNumber) {
        for (CSimChip* c : listed)
            if (c->serialNumber == serialNumber)
                chip = c;
    } else if (index >= 0 && std::size_t(index) < listed.size()) {
        chip = listed[std::size_t(index)];
    }
    if (!chip)
        return CFtdi::DeviceNotFound;
    if (chip->open)
        return CFtdi::DeviceNotOpened;
    chip->open = true;
    ++chip->opens;
    // The latency timer starts at the opening, so the first short packet is due latencyMs from
    // here.
    chip->lastPacketAt = VXElapsed();
    device = chip;
    return CFtdi::Ok;
}

int CSimUsbLink::Close(Device device)
{
    auto& chip = *static_cast<CSimChip*>(device);
    // The chip counts as closed even when it is unplugged and the call reports failure.
    chip.open = false;
    ++chip.closes;
    return chip.plugged ? 0 : -1;
}

int CSimUsbLink::SetChunkSizes(Device device, unsigned inSize, unsigned)
{
    auto& chip = *static_cast<CSimChip*>(device);
    if (!chip.plugged)
        return -1;
    chip.chunkSize = inSize;
    return 0;
}

unsigned CSimUsbLink::ChunkSize(Device device)
{
    return static_cast<CSimChip*>(device)->chunkSize;
}

int CSimUsbLink::SetLatencyTimer(Device device, unsigned char ms)
{
    auto& chip = *static_cast<CSimChip*>(device);
    // A refused setting, 0 ms included, leaves the old latency in force.
    if (!chip.plugged || chip.refuseLatency || ms == 0)
        return -1;
    chip.latencyMs = ms;
    return 0;
}

int CSimUsbLink::GetLatencyTimer(Device device, unsigned char& ms)
{
    auto& chip = *static_cast<CSimChip*>(device);
    if (!chip.plugged)
        return -1;
    ms = chip.latencyMs;
    return 0;
}

int CSimUsbLink::Purge(Device device, bool rx, bool)
{
    auto& chip = *static_cast<CSimChip*>(device);
    if (!chip.plugged)
        return -1;
    ++chip.purges;
    // Only the chip's own buffer: what a transfer out holds already stays.
    if (rx) {
        // Run first fetches what the interface has sent by now. Without it those bytes would still
        // wait there and turn up after the purge.
        Run(chip);
        chip.chip.clear();
    }
    return 0;
}

int CSimUsbLink::Write(Device device, const unsigned char* bytes, int count)
{
    auto& chip = *static_cast<CSimChip*>(device);
    if (!chip.plugged)
        return LIBUSB_ERROR_NO_DEVICE;
    // The bus is settled before the new bytes arrive, so a short packet already due goes out
    // without their answer in it.
    Run(chip);
    if (chip.sim)
        chip.sim->WriteUsb(QByteArray(reinterpret_cast<const char*>(bytes), count));
    return count;
}

libusb_device_handle* CSimUsbLink::UsbHandle(Device device)
{
    // Only carried to the transfer, never dereferenced.
    return reinterpret_cast<libusb_device_handle*>(device);
}

CSimChip* CSimUsbLink::ChipOf(libusb_transfer* transfer)
{
    return reinterpret_cast<CSimChip*>(transfer->dev_handle);
}

unsigned char* CSimUsbLink::End(libusb_transfer* transfer)
{
    return transfer->buffer + transfer->actual_length;
}

libusb_transfer* CSimUsbLink::AllocTransfer()
{
    ++liveTransfers;
    return static_cast<libusb_transfer*>(std::calloc(1, sizeof(libusb_transfer)));
}

void CSimUsbLink::FreeTransfer(libusb_transfer* transfer)
{
    if (!transfer)
        return;
    for (auto const& chip : chips)
        if (chip->pending == transfer || chip->done.contains(transfer))
            ++freedOut;
    --liveTransfers;
    std::free(transfer);
}

int CSimUsbLink::SubmitTransfer(libusb_transfer* transfer)
{
    CSimChip& chip = *ChipOf(transfer);
    if (!chip.plugged)
        return LIBUSB_ERROR_NO_DEVICE;
    // One transfer is out at a time, and one whose callback has not run cannot go out again. The
    // length must hold whole packets, as Run copies a packet in full: 128 is taken, 100 is
    // refused.
    if (chip.pending || chip.done.contains(transfer) || transfer->length % CSimChip::PacketSize != 0)
        return LIBUSB_ERROR_BUSY;
    Run(chip);
    // A transfer may be used again, so the length and status of its last use are reset. It gets
    // its first data in the next Run, not here.
    transfer->actual_length = 0;
    transfer->status = LIBUSB_TRANSFER_COMPLETED;
    chip.pending = transfer;
    ++chip.submits;
    return 0;
}

int CSimUsbLink::CancelTransfer(libusb_transfer* transfer)
{
    CSimChip& chip = *ChipOf(transfer);
    // A transfer that is due by now ends by itself first, and the cancel then finds nothing to
    // stop, as in a race on a real bus.
    Run(chip);
    if (!chip.plugged)
        return LIBUSB_ERROR_NO_DEVICE;
    if (chip.pending != transfer) {
        ++chip.notFoundCancels;
        return LIBUSB_ERROR_NOT_FOUND;
    }
    // What came before the cancel stays in the buffer, as actual_length says.
    Complete(chip, LIBUSB_TRANSFER_CANCELLED);
    return 0;
}

int CSimUsbLink::HandleEvents(Device device, int waitMs)
{
    CSimChip& chip = *static_cast<CSimChip*>(device);
    // With a wait of 0 or less there is still one pass, which can run one callback.
    const qint64 until = VXElapsed() + std::max(waitMs, 0);
    for (;;) {
        Run(chip);
        // A transfer completed at 100 with a lag of 5 gets its callback at 105 at the earliest.
        if (!chip.done.isEmpty() && VXElapsed() >= chip.doneAt.first() + chip.callbackLagMs) {
            // Taken off both lists before the callback, which may submit the transfer again;
            // SubmitTransfer refuses one that is still in done.
            libusb_transfer* transfer = chip.done.takeFirst();
            chip.doneAt.removeFirst();
            transfer->callback(transfer);
            return 0;
        }
        if (VXElapsed() >= until)
            return 0;
        // Steps of 1 ms let a latency timer run out at its own time instead of at the end of the
        // whole wait.
        VXSleep(1);
    }
}

int CSimUsbLink::ClearHalt(Device device)
{
    auto& chip = *static_cast<CSimChip*>(device);
    ++chip.clearHalts;
    if (!chip.plugged)
        return LIBUSB_ERROR_NO_DEVICE;
    // Any other result leaves the endpoint halted, so the next transfer stalls too.
    if (chip.clearHaltResult == 0)
        chip.halted = false;
    return chip.clearHaltResult;
}

// Needs a pending transfer. Every ending but an unplugging comes through here.
void CSimUsbLink::Complete(CSimChip& chip, int status)
{
    chip.pending->status = libusb_transfer_status(status);
    chip.done.append(chip.pending);
    chip.doneAt.append(VXElapsed());
    chip.pending = nullptr;
    if (status == LIBUSB_TRANSFER_STALL)
        chip.halted = true;
}

void CSimUsbLink::Run(CSimChip& chip)
{
    if (!chip.plugged)
        return;
    // Bytes are collected even with no transfer out or with the endpoint halted; they wait in the
    // chip for the next transfer.
    if (chip.sim)
        chip.chip.append(chip.sim->ReadUsb(chip.sim->UsbBytesWaiting()));
    if (chip.halted) {
        if (chip.pending)
            Complete(chip, LIBUSB_TRANSFER_STALL);
        return;
    }
    const int data = CSimChip::PacketSize - CSimChip::StatusBytes;
    const qint64 now = VXElapsed();
    // With 130 bytes held and a transfer of 256, two full packets carry 124 bytes at once. The
    // other 6 follow as a short packet of 8 once latencyMs has passed since then, and end the
    // transfer with an actual_length of 136.
    while (chip.pending) {
        libusb_transfer* transfer = chip.pending;
        const bool full = chip.chip.size() >= data;
        if (!full && now - chip.lastPacketAt < chip.latencyMs)
            return;
        // A full packet, or what the chip holds when its timer runs out.
        const int n = full ? data : chip.chip.size();
        std::memcpy(End(transfer), CSimChip::status, CSimChip::StatusBytes);
        std::memcpy(End(transfer) + CSimChip::StatusBytes, chip.chip.constData(), std::size_t(n));
        transfer->actual_length += CSimChip::StatusBytes + n;
        chip.chip.remove(0, n);
        chip.lastPacketAt = now;
        // A full packet ends the transfer only when no further one fits. If it emptied the chip
        // and there is room, the transfer stays out until the timer sends a short packet.
        if (full && transfer->actual_length + CSimChip::PacketSize <= transfer->length)
            continue;
        // Only an ending reached here uses up an entry; cancels, unplugging and stalls of a halted
        // endpoint do not.
        if (!chip.endings.isEmpty())
            Complete(chip, chip.endings.takeFirst());
        else
            Complete(chip, LIBUSB_TRANSFER_COMPLETED);
    }
}
