#pragma once
#include "FakeFtdi.h"
#include "SimInterface.h"
#include "SimWifiPeer.h"
#include "VirtualClock.h"
#include "base/IniFile.h"
#include "devices/DeviceManager.h"
#include <QCoreApplication>
#include <QRegularExpression>
#include <cstring>
#include <memory>

// The manager on loopback in virtual time, with two simulated interfaces at
// 127.0.0.1 (A) and 127.0.0.2 (B) on one free interface port. They answer
// every request with its own payload (WifiFixtureT<CSimInterface>: as
// interfaces of our range). The manager's local address is a text
// of neither, and its filter takes the two loopback addresses for private.
template <class Sim = CEchoInterface>
struct WifiFixtureT {
    CVirtualClock clock;
    CIniFile ini;
    CIniFile* oldIni = pIniFile;
    CFakeFtdi ftdi;
    std::unique_ptr<CDeviceManager> manager;
    Sim simA{ini.aesKeys[1]};
    Sim simB{ini.aesKeys[1]};
    std::unique_ptr<CSimWifiPeer> peerA;
    std::unique_ptr<CSimWifiPeer> peerB;
    QRegularExpression defaultFilter;

    WifiFixtureT()
    {
        pIniFile = &ini;
        manager.reset(new CDeviceManager(&ftdi));
        for (int attempt = 0; attempt < 50 && !peerB; ++attempt) {
            peerA.reset(new CSimWifiPeer(simA, "127.0.0.1"));
            auto b = std::make_unique<CSimWifiPeer>(simB, "127.0.0.2");
            if (peerA->Bind(0) && b->Bind(peerA->Port()))
                peerB = std::move(b);
        }
        simA.wifiAddress = "127.0.0.1";
        simB.wifiAddress = "127.0.0.2";
        defaultFilter = m().privateAddresses;
        m().privateAddresses = QRegularExpression(QRegularExpression::anchoredPattern("127\\.0\\.0\\.[12]"));
        m().localPort = 0;
        m().devicePort = peerA->Port();
        m().Connect("10.9.9.9", false);
    }
    ~WifiFixtureT()
    {
        if (peerB)
            peerA->onRequest = peerB->onRequest = nullptr;
        manager.reset();
        pIniFile = oldIni;
    }
    CDeviceManager& m() { return *manager; }
    quint16 ManagerPort() const { return manager->udpSocket->localPort(); }

    CWifiDevice* Open(QString const& address)
    {
        m().foundAddresses << address;
        m().foundReady << true;
        return m().OpenWifiDevice(m().foundAddresses.size() - 1);
    }
    // As the main window does: the search, which finds only the interface
    // at 127.0.0.1, its opening and its identification; null when any fails.
    CWifiDevice* FindOpenIdentify()
    {
        m().discoveryAddress = "127.0.0.1";
        m().SearchWifiDevices();
        CWifiDevice* device = m().GetNumberOfConnectedWifiDevices() == 1 ? m().OpenWifiDevice(0) : nullptr;
        return device && m().IdentifyInterface(device) ? device : nullptr;
    }
    int Ask(CWifiDevice* device, QByteArray const& payload, bool useTimeout = true)
    {
        m().InitTransmitBuffer(0x11, VXFrame::ConfigOffset, VXFrame::GroupConfig, (unsigned short)payload.size());
        std::memcpy(m().txBuffer + VXFrame::PayloadOffset, payload.constData(), payload.size());
        return m().SendReceiveWifiData(device, true, useTimeout);
    }
    QByteArray ReplyPayload() const
    {
        return QByteArray(reinterpret_cast<const char*>(manager->rxBuffer) + VXFrame::PayloadOffset, manager->RxLength());
    }
    // A reply any interface could make, enciphered with the WiFi key; its
    // header ends in the two fixed bytes.
    QByteArray Frame(QByteArray const& payload) const
    {
        QByteArray tail(16, 0);
        tail[14] = char(VXFrame::Marker1);
        tail[15] = char(VXFrame::Marker2);
        return simA.BuildFrame(tail, payload);
    }
    static QList<CSimRequest> Requests(CSimInterface const& sim, int configCommand)
    {
        QList<CSimRequest> list;
        for (CSimRequest const& r : sim.requests)
            if (r.group == VXFrame::GroupConfig && r.configCommand == configCommand)
                list << r;
        return list;
    }
    // Lets the datagrams on their way arrive.
    static void Settle()
    {
        for (int i = 0; i < 4; ++i)
            QCoreApplication::processEvents();
    }
};
using WifiFixture = WifiFixtureT<>;
