#pragma once
#include "SimInterface.h"
#include "SimWifiPeer.h"
#include "app/Tavrex.h"
#include "base/IniFile.h"
#include <QRegularExpression>

// One WiFi interface of our range at 127.0.0.1, opened by the window after
// its start, its interface network bound again to 127.0.0.3.
struct WifiDevice {
    CSimInterface sim{CIniFile().aesKeys[1]};
    CSimWifiPeer peer{sim, "127.0.0.1"};
    CWifiDevice* device = nullptr;
    // What the window's opening reported.
    QString report;

    bool Open(Tavrex& w)
    {
        if (!peer.Bind(0))
            return false;
        sim.wifiAddress = "127.0.0.1";
        CDeviceManager& m = w.deviceManager;
        m.privateAddresses = QRegularExpression(QRegularExpression::anchoredPattern("127\\.0\\.0\\.[1-3]"));
        m.devicePort = peer.Port();
        // A port of its own, as other test programs may hold the usual one.
        m.localPort = 0;
        if (!m.Connect("127.0.0.3", true))
            return false;
        m.foundAddresses << "127.0.0.1";
        m.foundReady << true;
        w.OpenWifiDevice(m.foundAddresses.size() - 1, report);
        device = m.wifiDevices.isEmpty() ? nullptr : m.wifiDevices.last();
        return device && device->interfaceOpen;
    }
    // Port A takes input, port B outputs, both on the universe.
    void InputAOutputB(int universe)
    {
        device->portModeA = PortInput;
        device->universeA = universe;
        device->hasPortB = true;
        device->portModeB = PortOutput;
        device->universeB = universe;
    }
    int Writes(int command) const
    {
        int n = 0;
        for (CSimRequest const& r : sim.requests)
            n += r.configCommand == command ? 1 : 0;
        return n;
    }
};
