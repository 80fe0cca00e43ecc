// The program's USB backend over a chip on the bus: the interface answers as
// the input says, and the input plays the chip's latency timer, how its read
// transfers end and how late their callbacks come, purges, unplugs and
// replugs, and the reopen from the tick, one step a call, between ticks of
// output and input. No transfer may be freed while it is out.
#include "FuzzDevices.h"
#include "SimUsbChip.h"
#include "base/VXTranslate.h"
#include "devices/DeviceManager.h"
#include <cstdlib>
#include <libusb.h>

namespace {
const int endings[] = {LIBUSB_TRANSFER_COMPLETED, LIBUSB_TRANSFER_ERROR, LIBUSB_TRANSFER_TIMED_OUT,
    LIBUSB_TRANSFER_CANCELLED, LIBUSB_TRANSFER_STALL, LIBUSB_TRANSFER_NO_DEVICE, LIBUSB_TRANSFER_OVERFLOW};

// One tick of the main loop for the interface: its output and an input,
// or, once lost, the next step of its reopen.
void Tick(CDeviceManager& m, CUsbDevice* device, CFuzzInput& in)
{
    unsigned char levels[512] = {};
    if (device->failureCount >= 0) {
        m.WriteDmxUniverse(device, 0, in.Byte() & 1, levels);
        if (m.usbDevices.contains(device))
            m.ReadDmxUniverse(device, in.Below(2), levels);
        return;
    }
    if (device->inBootCode)
        return;
    m.SetPid(device->productId);
    if (m.OpenUsbDevice(0, device->ftdiIndex, device->productId, false) && m.IdentifyInterface(device, false)) {
        m.CheckDeviceConfig(device);
        m.inOutByte = CDeviceManager::InOutByte(device->portModeA, device->portModeB);
        m.WriteInOutCommand(device, false);
    }
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The status notes are from the program's text tables.
    static const bool texts = [] {
        CVXTranslate::SetResFolder(":/Tavrex/Resources/");
        CVXTranslate::SetLanguage(0);
        return true;
    }();
    (void)texts;
    CFuzzInput in(data, size);
    CDeviceWorld world;
    CSimUsbLink link;
    CFuzzInterface sim(world.ini.aesKeys[0], in);
    const uint8_t first = in.Byte();
    CSimChip& chip = link.AddChip("A0000001", &sim, first & 1 ? 16 : 1);
    chip.refuseLatency = first & 2;
    {
        CLibFtdi ftdi(&link);
        CDeviceManager m(&ftdi);
        m.SetPid(chip.productId);
        ServeInterface(m, m.OpenUsbDevice(0, 0, chip.productId));
        for (int step = 0; step < 64 && !in.AtEnd() && !m.usbDevices.isEmpty(); ++step) {
            CUsbDevice* device = m.usbDevices.first();
            switch (in.Byte() % 8) {
            case 0:
                chip.endings.append(endings[in.Below(int(sizeof endings / sizeof endings[0]))]);
                break;
            case 1:
                chip.callbackLagMs = in.Below(64);
                break;
            case 2:
                m.FlushUsbBuffers(device);
                break;
            case 3:
                chip.Unplug();
                break;
            case 4:
                chip.Replug();
                break;
            default:
                world.clock.Advance(in.Below(64));
                Tick(m, device, in);
                break;
            }
        }
        m.CloseAllDevices();
    }
    if (link.freedOut != 0)
        std::abort();
    return 0;
}
