// Replies of USB interfaces through the fake chip: a device on the fake bus
// whose interface answers as the input says, listed, opened, identified and
// served as the main window does.
#include "FakeFtdi.h"
#include "FuzzDevices.h"
#include "devices/DeviceManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFuzzInput in(data, size);
    CDeviceWorld world;
    const uint8_t first = in.Byte();
    const unsigned long productId = first & 1 ? CDeviceManager::UsbProductId2 : CDeviceManager::UsbProductId;
    CFakeFtdi ftdi;
    CFuzzInterface sim(world.ini.aesKeys[0], in);
    // The chip's strings: a serial number of up to 15 bytes, a
    // description of up to 63.
    const QByteArray serial = in.Bytes(std::size_t(in.Below(16)));
    // A chip that keeps its long latency timer has its reads taken in a later tick.
    ftdi.AddDevice(serial, in.Bytes(std::size_t(in.Below(64))), productId, 0, &sim).refuseLatency = first & 2;
    CDeviceManager m(&ftdi);
    m.SetPid(productId);
    const int count = m.GetNumberOfConnectedUsbDevices();
    for (int i = m.usbDevices.size(); i < count; i++)
        ServeInterface(m, m.OpenUsbDevice(i, i, productId));
    m.CloseAllDevices();
    return 0;
}
