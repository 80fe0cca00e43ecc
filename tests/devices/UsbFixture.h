#pragma once
#include "FakeFtdi.h"
#include "SimInterface.h"
#include "VirtualClock.h"
#include "base/IniFile.h"
#include "base/VXTranslate.h"
#include "devices/DeviceManager.h"
#include <QTest>
#include <memory>
#include <vector>

// A manager on the fake USB bus, in virtual time. Interfaces answer with
// the USB key.
struct UsbFixture {
    CVirtualClock clock;
    CIniFile ini;
    CIniFile* oldIni = pIniFile;
    CFakeFtdi ftdi;
    std::vector<std::unique_ptr<CSimInterface>> sims;
    std::unique_ptr<CDeviceManager> manager;

    UsbFixture()
    {
        // The status notes are from the text tables.
        CVXTranslate::SetResFolder(":/Tavrex/Resources/");
        CVXTranslate::SetLanguage(0);
        pIniFile = &ini;
        manager.reset(new CDeviceManager(&ftdi));
    }
    ~UsbFixture()
    {
        manager.reset();
        pIniFile = oldIni;
    }
    CDeviceManager& m() { return *manager; }

    // A device whose interface echoes every request.
    CFakeUsbDevice& Plug(QByteArray const& serial, unsigned long productId, unsigned long location,
        QByteArray const& description = "DMX interface")
    {
        return Plug(serial, productId, location, description, new CEchoInterface(ini.aesKeys[0]));
    }
    // A device whose interface answers the commands of our range.
    CFakeUsbDevice& PlugInterface(QByteArray const& serial, unsigned long location = 0)
    {
        return Plug(serial, CDeviceManager::UsbProductId, location, "DMX interface", new CSimInterface(ini.aesKeys[0]));
    }
    CFakeUsbDevice& Plug(QByteArray const& serial, unsigned long productId, unsigned long location,
        QByteArray const& description, CSimInterface* sim)
    {
        sims.emplace_back(sim);
        return ftdi.AddDevice(serial, description, productId, location, sim);
    }
    static CSimInterface& Sim(CFakeUsbDevice& device) { return *device.sim; }

    // One listing pass as the main window runs it at start.
    void OpenPass(unsigned long productId)
    {
        m().SetPid(productId);
        const int count = m().GetNumberOfConnectedUsbDevices();
        for (int i = m().usbDevices.size(); i < count; ++i)
            m().OpenUsbDevice(i, i, productId);
    }
    CUsbDevice* OpenOne(CFakeUsbDevice& device)
    {
        m().SetPid(device.productId);
        return m().OpenUsbDevice(m().usbDevices.size(), 0, device.productId);
    }

    // A universe write, no reply wanted.
    int WriteDmx(CUsbDevice* device)
    {
        m().InitTransmitBuffer(1, VXFrame::PortOffset, VXFrame::GroupDmx, 512);
        return m().SendReceiveUsbData(device, false, false);
    }
    // A read request with its reply of `length` payload bytes.
    int Ask(CUsbDevice* device, int length = 0, bool useTimeout = true)
    {
        m().InitTransmitBuffer(0x11, VXFrame::ConfigOffset, VXFrame::GroupConfig, length);
        for (int i = 0; i < length; ++i)
            m().txBuffer[VXFrame::PayloadOffset + i] = quint8(i);
        return m().SendReceiveUsbData(device, true, useTimeout);
    }
    static int Count(CSimInterface const& sim, int configCommand)
    {
        int n = 0;
        for (CSimRequest const& r : sim.requests)
            n += r.group == VXFrame::GroupConfig && r.configCommand == configCommand;
        return n;
    }
};

// One interface of our range on the fake bus, opened.
struct InterfaceFixture : UsbFixture {
    CFakeUsbDevice& bus = PlugInterface("A0000001");
    CSimInterface& sim = *bus.sim;
    CUsbDevice* device = nullptr;

    void Open()
    {
        device = OpenOne(bus);
        QVERIFY(device);
    }
    QByteArray Bytes(const unsigned char* bytes, int n) const { return QByteArray(reinterpret_cast<const char*>(bytes), n); }
    // The plain frame in txBuffer: its payload.
    QByteArray TxPayload() const
    {
        const int length = manager->txBuffer[VXFrame::LengthOffset] | (manager->txBuffer[VXFrame::LengthOffset + 1] << 8);
        return Bytes(manager->txBuffer + VXFrame::PayloadOffset, length);
    }
};
