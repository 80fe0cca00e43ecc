// One USB interface for the real program, in place of libftdi1 and libusb:
// the calls its USB link makes, answered by the simulated chip (64-byte
// packets, latency timer, transfers, unplugs) and interface, on the real
// clock. Loaded with LD_PRELOAD by guicadence.sh.
//
// USBSTANDIN_COMMANDS names a FIFO it reads commands from, one a line:
//   unplug               the cable is pulled
//   replug               plugged in again, the controller answering
//   replug late          plugged in again, each reply 1 s late
//   replug silent        plugged in again, the controller not answering
//   late N               from now on each reply N ms late (0: on time)
// USBSTANDIN_LOG names a file it appends to, each line the monotonic clock
// in ns and an event: the commands taken, the opens and closes, each DMX
// frame the interface received ("dmx"), and each second the read requests
// of ports A and B in it ("reads A B").
// USBSTANDIN_SERIAL: the interface's serial number (default TS000001).
// USBSTANDIN_MODEL: the interface's model name (default Vextor 512, one port).
// USBSTANDIN_CONFIG: the interface's port configuration code in hex (default
// 10, port A an output; 24: both ports inputs). The input ports' levels are
// StandInLevel's.
#include "SimInterface.h"
#include "StandInLevels.h"
#include "SimUsbChip.h"
#include "base/IniFile.h"
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <ftdi.h>
#include <libusb.h>
#include <memory>
#include <mutex>
#include <thread>
#include <time.h>
#include <unistd.h>

#define STANDIN extern "C" __attribute__((visibility("default")))

namespace {
struct StandIn {
    std::recursive_mutex mutex;
    CSimUsbLink link;
    std::unique_ptr<CSimInterface> sim;
    CSimChip* chip = nullptr;
    FILE* log = nullptr;

    StandIn()
    {
        const char* serial = std::getenv("USBSTANDIN_SERIAL");
        sim = NewInterface();
        chip = &link.AddChip(serial && *serial ? serial : "TS000001", sim.get(), 16);
        if (const char* path = std::getenv("USBSTANDIN_LOG"))
            log = std::fopen(path, "a");
        if (const char* path = std::getenv("USBSTANDIN_COMMANDS")) {
            // Read and write: the FIFO always has a writer, so a read waits
            // for the next command instead of seeing the end.
            const int fd = ::open(path, O_RDWR | O_CLOEXEC);
            if (fd >= 0)
                std::thread([this, fd] { Commands(fd); }).detach();
        }
    }

    static std::unique_ptr<CSimInterface> NewInterface()
    {
        std::unique_ptr<CSimInterface> made(new CSimInterface(CIniFile().aesKeys[0]));
        const char* model = std::getenv("USBSTANDIN_MODEL");
        made->SetModelName(model && *model ? QString::fromLatin1(model) : QStringLiteral("Vextor 512"));
        // Port A an output, unless told otherwise.
        const char* config = std::getenv("USBSTANDIN_CONFIG");
        made->defaultConfig[0] = char(config && *config ? std::strtoul(config, nullptr, 16) : 0x10);
        for (int port = 0; port < 2; ++port)
            for (int channel = 0; channel < 512; ++channel)
                made->inputUniverse[port][channel] = char(StandInLevel(port, channel));
        return made;
    }

    // Read requests of each port in the second under way, and its start (ns).
    int reads[2] = {0, 0};
    long long readsSince = 0;

    void CountRead(int port)
    {
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        const long long ns = (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
        if (readsSince == 0)
            readsSince = ns;
        if (ns - readsSince >= 1000000000LL) {
            char line[64];
            std::snprintf(line, sizeof line, "reads %d %d", reads[0], reads[1]);
            Log(line);
            reads[0] = reads[1] = 0;
            readsSince = ns;
        }
        if (port >= 1 && port <= 2)
            ++reads[port - 1];
    }

    void Log(const char* event)
    {
        if (!log)
            return;
        timespec now{};
        ::clock_gettime(CLOCK_MONOTONIC, &now);
        std::fprintf(log, "%lld %s\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec, event);
        std::fflush(log);
    }

    void Command(const char* line)
    {
        std::lock_guard<std::recursive_mutex> lock(mutex);
        if (std::strcmp(line, "unplug") == 0) {
            chip->Unplug();
        } else if (std::strncmp(line, "replug", 6) == 0) {
            // A controller powered anew: nothing of the old exchanges remains.
            std::unique_ptr<CSimInterface> fresh = NewInterface();
            fresh->faults.noReply = std::strstr(line, "silent") != nullptr;
            fresh->faults.lateMs = std::strstr(line, "late") ? 1000 : 0;
            chip->sim = fresh.get();
            std::swap(sim, fresh);
            chip->Replug();
        } else if (std::strncmp(line, "late ", 5) == 0) {
            sim->faults.lateMs = std::atoi(line + 5);
        } else {
            return;
        }
        Log(line);
    }

    void Commands(int fd)
    {
        char buffer[256];
        std::size_t used = 0;
        for (;;) {
            const ssize_t n = ::read(fd, buffer + used, sizeof buffer - 1 - used);
            if (n <= 0)
                return;
            used += std::size_t(n);
            buffer[used] = 0;
            char* start = buffer;
            for (char* end; (end = std::strchr(start, '\n')); start = end + 1) {
                *end = 0;
                Command(start);
            }
            used = std::size_t(buffer + used - start);
            std::memmove(buffer, start, used);
            if (used == sizeof buffer - 1)
                used = 0;
        }
    }
};

// Made at the first call and never destroyed: the program's last calls may
// come from its own static destructors.
StandIn& The()
{
    static StandIn* standIn = new StandIn;
    return *standIn;
}

using Lock = std::lock_guard<std::recursive_mutex>;

CSimChip* ChipOf(ftdi_context* ftdi)
{
    return ftdi ? reinterpret_cast<CSimChip*>(ftdi->usb_dev) : nullptr;
}

// The device a listing names is the chip itself: only the stand-in reads it.
CSimChip* ChipOf(libusb_device* device)
{
    return reinterpret_cast<CSimChip*>(device);
}

int Opened(ftdi_context* ftdi, CFtdi::Status status, CUsbLink::Device device)
{
    if (status != CFtdi::Ok)
        return -3;
    ftdi->usb_dev = static_cast<libusb_device_handle*>(device);
    ftdi->usb_ctx = static_cast<libusb_context*>(device);
    The().Log("open");
    return 0;
}
}

STANDIN ftdi_context* ftdi_new(void)
{
    auto* ftdi = static_cast<ftdi_context*>(std::calloc(1, sizeof(ftdi_context)));
    if (!ftdi)
        return nullptr;
    // Interface A of a full-speed chip.
    ftdi->max_packet_size = CSimChip::PacketSize;
    ftdi->readbuffer_chunksize = 4096;
    ftdi->writebuffer_chunksize = 4096;
    ftdi->in_ep = 0x02;
    ftdi->out_ep = 0x81;
    return ftdi;
}

STANDIN void ftdi_free(ftdi_context* ftdi)
{
    std::free(ftdi);
}

STANDIN int ftdi_usb_find_all(ftdi_context*, ftdi_device_list** list, int vendor, int product)
{
    Lock lock(The().mutex);
    *list = nullptr;
    CSimChip& chip = *The().chip;
    if (vendor != CFtdi::VendorId || !chip.Plugged() || chip.productId != (unsigned long)product)
        return 0;
    auto* entry = static_cast<ftdi_device_list*>(std::calloc(1, sizeof(ftdi_device_list)));
    if (!entry)
        return -3;
    entry->dev = reinterpret_cast<libusb_device*>(&chip);
    *list = entry;
    return 1;
}

STANDIN void ftdi_list_free(ftdi_device_list** list)
{
    for (ftdi_device_list* entry = list ? *list : nullptr; entry;) {
        ftdi_device_list* next = entry->next;
        std::free(entry);
        entry = next;
    }
    if (list)
        *list = nullptr;
}

STANDIN libusb_device* libusb_ref_device(libusb_device* device)
{
    return device;
}

STANDIN void libusb_unref_device(libusb_device*) {}

STANDIN uint8_t libusb_get_bus_number(libusb_device*)
{
    return 1;
}

STANDIN uint8_t libusb_get_port_number(libusb_device*)
{
    return 1;
}

STANDIN int libusb_get_port_numbers(libusb_device*, uint8_t* ports, int length)
{
    if (length < 1)
        return LIBUSB_ERROR_OVERFLOW;
    ports[0] = 1;
    return 1;
}

STANDIN int libusb_get_device_descriptor(libusb_device* device, libusb_device_descriptor* descriptor)
{
    Lock lock(The().mutex);
    *descriptor = libusb_device_descriptor{};
    descriptor->bLength = LIBUSB_DT_DEVICE_SIZE;
    descriptor->bDescriptorType = LIBUSB_DT_DEVICE;
    descriptor->idVendor = CFtdi::VendorId;
    descriptor->idProduct = uint16_t(ChipOf(device)->productId);
    descriptor->bcdDevice = 0x600;
    descriptor->bNumConfigurations = 1;
    return 0;
}

STANDIN int ftdi_usb_get_strings(ftdi_context*, libusb_device* device, char* manufacturer, int manufacturerSize,
    char* description, int descriptionSize, char* serial, int serialSize)
{
    Lock lock(The().mutex);
    CSimChip const& chip = *ChipOf(device);
    if (!chip.Plugged())
        return -4;
    auto copy = [](char* to, int size, QByteArray const& text) {
        if (to && size > 0) {
            std::strncpy(to, text.constData(), std::size_t(size - 1));
            to[size - 1] = 0;
        }
    };
    copy(manufacturer, manufacturerSize, "Stand-in");
    copy(description, descriptionSize, chip.description);
    copy(serial, serialSize, chip.serialNumber);
    return 0;
}

STANDIN int ftdi_usb_open_desc(ftdi_context* ftdi, int vendor, int product, const char*, const char* serial)
{
    Lock lock(The().mutex);
    if (!ftdi || vendor != CFtdi::VendorId)
        return -3;
    CUsbLink::Device device = nullptr;
    const CFtdi::Status status = The().link.Open({(unsigned long)product}, 0, serial, device);
    return Opened(ftdi, status, device);
}

STANDIN int ftdi_usb_open_dev(ftdi_context* ftdi, libusb_device* dev)
{
    Lock lock(The().mutex);
    CSimChip const& chip = *ChipOf(dev);
    CUsbLink::Device device = nullptr;
    const CFtdi::Status status = The().link.Open({chip.productId}, -1, chip.serialNumber.constData(), device);
    return Opened(ftdi, status, device) == 0 ? 0 : -4;
}

STANDIN int ftdi_usb_close(ftdi_context* ftdi)
{
    Lock lock(The().mutex);
    CSimChip* chip = ChipOf(ftdi);
    if (!chip)
        return 0;
    ftdi->usb_dev = nullptr;
    ftdi->usb_ctx = nullptr;
    The().Log("close");
    return The().link.Close(chip);
}

STANDIN int ftdi_read_data_set_chunksize(ftdi_context* ftdi, unsigned int size)
{
    Lock lock(The().mutex);
    if (!ChipOf(ftdi))
        return -1;
    ftdi->readbuffer_chunksize = size;
    return The().link.SetChunkSizes(ChipOf(ftdi), size, ftdi->writebuffer_chunksize);
}

STANDIN int ftdi_write_data_set_chunksize(ftdi_context* ftdi, unsigned int size)
{
    if (!ftdi)
        return -1;
    ftdi->writebuffer_chunksize = size;
    return 0;
}

STANDIN int ftdi_set_latency_timer(ftdi_context* ftdi, unsigned char ms)
{
    Lock lock(The().mutex);
    return ChipOf(ftdi) ? The().link.SetLatencyTimer(ChipOf(ftdi), ms) : -3;
}

STANDIN int ftdi_get_latency_timer(ftdi_context* ftdi, unsigned char* ms)
{
    Lock lock(The().mutex);
    return ChipOf(ftdi) && ms ? The().link.GetLatencyTimer(ChipOf(ftdi), *ms) : -3;
}

namespace {
int Purge(ftdi_context* ftdi, bool rx, bool tx)
{
    Lock lock(The().mutex);
    return ChipOf(ftdi) ? The().link.Purge(ChipOf(ftdi), rx, tx) : -3;
}
}

STANDIN int ftdi_tciflush(ftdi_context* ftdi)
{
    return Purge(ftdi, true, false);
}

STANDIN int ftdi_tcoflush(ftdi_context* ftdi)
{
    return Purge(ftdi, false, true);
}

STANDIN int ftdi_tcioflush(ftdi_context* ftdi)
{
    return Purge(ftdi, true, true);
}

STANDIN int ftdi_write_data(ftdi_context* ftdi, const unsigned char* bytes, int size)
{
    Lock lock(The().mutex);
    CSimChip* chip = ChipOf(ftdi);
    if (!chip)
        return -666;
    CSimInterface* sim = chip->sim;
    const int frames = sim ? sim->dmxFrames[0] + sim->dmxFrames[1] : 0;
    const int requests = sim ? sim->requests.size() : 0;
    const int result = The().link.Write(chip, bytes, size);
    if (sim && sim == chip->sim && sim->dmxFrames[0] + sim->dmxFrames[1] != frames)
        The().Log("dmx");
    if (sim && sim == chip->sim && sim->requests.size() > requests && sim->requests.last().direction == 0x10
        && sim->requests.last().group == 0x10)
        The().CountRead(sim->requests.last().port);
    return result;
}

STANDIN libusb_transfer* libusb_alloc_transfer(int)
{
    Lock lock(The().mutex);
    return The().link.AllocTransfer();
}

STANDIN void libusb_free_transfer(libusb_transfer* transfer)
{
    Lock lock(The().mutex);
    The().link.FreeTransfer(transfer);
}

STANDIN int libusb_submit_transfer(libusb_transfer* transfer)
{
    Lock lock(The().mutex);
    if (!transfer || !transfer->dev_handle)
        return LIBUSB_ERROR_INVALID_PARAM;
    return The().link.SubmitTransfer(transfer);
}

STANDIN int libusb_cancel_transfer(libusb_transfer* transfer)
{
    Lock lock(The().mutex);
    if (!transfer || !transfer->dev_handle)
        return LIBUSB_ERROR_INVALID_PARAM;
    return The().link.CancelTransfer(transfer);
}

STANDIN int libusb_handle_events_timeout_completed(libusb_context* context, timeval* wait, int*)
{
    Lock lock(The().mutex);
    if (!context)
        return LIBUSB_ERROR_INVALID_PARAM;
    const int ms = wait ? int(wait->tv_sec * 1000 + wait->tv_usec / 1000) : 60000;
    return The().link.HandleEvents(context, ms);
}

STANDIN int libusb_clear_halt(libusb_device_handle* handle, unsigned char)
{
    Lock lock(The().mutex);
    return handle ? The().link.ClearHalt(handle) : LIBUSB_ERROR_INVALID_PARAM;
}
