#pragma once
#include "Common/ArtNet/ArtNetManager.h"
#include "FakeFtdi.h"
#include "VirtualClock.h"
#include "app/MainLoop.h"
#include "devices/DeviceManager.h"
#include "show/Show.h"
#include "../show/ShowFixture.h"
#include <QStringList>
#include <QUdpSocket>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

// Every call the tick makes to the windows, one line each.
struct CRecordingHost : CMainLoopHost {
    QStringList log;
    // The bus whose listing filter a reopen relies on.
    CFtdi const* ftdi = nullptr;

    void TimeLineTick(int ms) override { log << QString("timeline %1").arg(ms); }
    void PagesTick(int ms) override { log << QString("pages %1").arg(ms); }
    void FixturesTick(int ms) override { log << QString("fixtures %1").arg(ms); }
    void UpdateDmxLevelsWnd(bool liveChanged) override { log << QString("levels %1").arg(liveChanged); }
    void EnableReleaseLive(bool enable) override { log << QString("releaselive %1").arg(enable); }
    void ShowNetworkError(int network, bool visible) override { log << QString("neterror %1 %2").arg(network).arg(visible); }
    void SetNetworkIcon(int network, bool off) override { log << QString("icon %1 %2").arg(network).arg(off ? "off" : "on"); }
    void DmxTriggers(int universe) override { log << QString("dmxtrig %1").arg(universe); }
    void SaTriggers(unsigned char b, unsigned char r, unsigned char c) override
    {
        log << QString("satrig %1 %2 %3").arg(b).arg(r).arg(c);
    }
    void StopEditorRecording() override { log << "stoprecording"; }
    bool OpenUsbDevice(int index, int ftdiIndex, unsigned long productId, QString&) override
    {
        // The product ids the listing filter holds as the reopen lists the bus.
        QStringList listed;
        for (unsigned long id : ftdi ? ftdi->ProductIds() : std::vector<unsigned long>())
            listed << QString::number(id, 16);
        log << QString("reopen %1 %2 %3 listing %4").arg(index).arg(ftdiIndex).arg(productId, 0, 16).arg(listed.join(','));
        return false;
    }

    int Count(QString const& prefix) const
    {
        int n = 0;
        for (QString const& line : log)
            n += line.startsWith(prefix) ? 1 : 0;
        return n;
    }
};

// The exchanges the tick starts, logged into the host's log so that their
// place among the window calls shows. Each runs as a real exchange does
// (BeginExchange/EndExchange); `during` runs inside it, where a WiFi wait
// would process events.
struct CRecordingDevices : CDeviceManager {
    using CDeviceManager::CDeviceManager;
    QStringList* log = nullptr;
    std::function<void(CVXDevice*, int)> during;
    unsigned char status[3] = {0, 0, 0};
    unsigned char input = 0;

    bool WriteDmxUniverse(CVXDevice* device, int port, bool withStatus, unsigned char* levels) override
    {
        *log << QString("write %1%2%3 %4").arg(device->displayName, port ? "B" : "A", withStatus ? " status" : "")
                    .arg(levels[0]);
        if (!Exchange(device, port))
            return false;
        if (withStatus)
            std::memcpy(saTriggerStatus, status, 3);
        return true;
    }
    bool ReadDmxUniverse(CVXDevice* device, int port, unsigned char* levels) override
    {
        *log << QString("read %1%2").arg(device->displayName, port ? "B" : "A");
        if (!Exchange(device, port))
            return false;
        std::memset(levels, input, 512);
        return true;
    }
    bool Exchange(CVXDevice* device, int port)
    {
        if (!BeginExchange())
            return false;
        if (during)
            during(device, port);
        EndExchange();
        return true;
    }

    CUsbDevice* AddUsb(QString const& name, int modeA, int universeA, int modeB = PortNone, int universeB = -1)
    {
        auto* device = new CUsbDevice(usbDevices.size(), nullptr, 0x9320);
        Setup(device, name, modeA, universeA, modeB, universeB);
        usbDevices << device;
        return device;
    }
    CWifiDevice* AddWifi(QString const& name, int modeA, int universeA)
    {
        auto* device = new CWifiDevice("127.0.0.1");
        device->interfaceOpen = true;
        Setup(device, name, modeA, universeA, PortNone, -1);
        wifiDevices << device;
        return device;
    }
    void Setup(CVXDevice* device, QString const& name, int modeA, int universeA, int modeB, int universeB)
    {
        device->displayName = name;
        device->portModeA = modeA;
        device->universeA = universeA;
        device->hasPortB = modeB != PortNone;
        device->portModeB = modeB;
        device->universeB = universeB;
        devices << device;
    }
};

// A show on the virtual clock, a loop over recording windows and interfaces.
// The recording fields of the settings from "period fade autostart stoptime
// seconds stopsteps steps", flags as 0 or 1.
inline void SetRecordConfig(CIniFile& ini, QString const& fields)
{
    const QStringList s = fields.split(' ');
    ini.recPeriod = s[0].toInt();
    ini.recFade = s[1] == "1";
    ini.recAutoStart = s[2] == "1";
    ini.recStopOnTime = s[3] == "1";
    ini.recTime = s[4].toInt();
    ini.recStopOnSteps = s[5] == "1";
    ini.recSteps = s[6].toInt();
}

struct LoopFixture {
    CVirtualClock clock;
    ShowFixture showFixture;
    CShow& show = *showFixture.show;
    CRecordingHost host;
    // An empty USB bus: the listing filter shows what the loop asked for.
    CFakeFtdi ftdi;
    std::unique_ptr<CRecordingDevices> devicesOwner{new CRecordingDevices(&ftdi)};
    CRecordingDevices& devices = *devicesOwner;
    bool liveChanged = false;
    CMainLoop loop{show, devices, host, liveChanged};

    LoopFixture()
    {
        devices.log = &host.log;
        host.ftdi = &ftdi;
    }
    ~LoopFixture() { devicesOwner.reset(); }

    // One tick after ms milliseconds on the clock.
    void Tick(int ms = 25)
    {
        clock.Advance(ms);
        loop.OnTimer();
    }
    QStringList TickLog(int ms = 25)
    {
        host.log.clear();
        Tick(ms);
        return host.log;
    }
};

// An Art-Net node on 127.0.0.1 whose ports output the given addresses, and
// the socket that receives what is sent to it.
struct ArtNetReceiver {
    QUdpSocket socket;
    std::unique_ptr<CArtNetManager> manager;

    explicit ArtNetReceiver(QList<int> const& addresses, int nbUniverses = 4)
    {
        QUdpSocket probe;
        probe.bind(QHostAddress(QHostAddress::LocalHost), 0);
        const quint16 port = probe.localPort();
        probe.close();
        socket.bind(QHostAddress::LocalHost, port, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint);
        manager.reset(new CArtNetManager(nbUniverses, port, QHostAddress::LocalHost));
        manager->Connect("127.0.0.1", false);
        CArtNetNode node("127.0.0.1", "0", "Rx", "Receiver", true);
        for (int address : addresses)
            node.ports.append(CArtNetPort(address, QString::number(address, 16), nbUniverses));
        manager->AddVirtualNode(node);
    }

    // The ArtDmx frames waiting: (universe, first level) each.
    QList<QPair<int, int>> Received()
    {
        QList<QPair<int, int>> frames;
        while (socket.hasPendingDatagrams() || socket.waitForReadyRead(200)) {
            QByteArray data(int(socket.pendingDatagramSize()), '\0');
            socket.readDatagram(data.data(), data.size());
            if (data.size() == 530 && data.startsWith(QByteArray("Art-Net\0", 8)))
                frames << qMakePair(int(quint8(data[14])), int(quint8(data[18])));
        }
        return frames;
    }
};
