// Replies and discovery answers of WiFi interfaces through the exchange
// that receives them: a simulated interface on 127.0.0.1 answers the
// discovery with the address text the input gives and every other request
// as the input says, and may send "RESET" before any reply. What is found
// is opened, identified and served as the main window does.
//
// Then, from the same input, the two input ports of one interface are read
// tick after tick while the network loses, delays and repeats its answers
// as the input says. Each port's levels carry their port in their top bit:
// levels taken for the other port abort, unless the interface leaves the
// reply's port byte 0 (nothing then tells the ports' replies apart).
#include "FakeFtdi.h"
#include "FuzzDevices.h"
#include "SimWifiPeer.h"
#include "devices/DeviceManager.h"
#include <QRegularExpression>
#include <cstdio>
#include <cstdlib>

namespace {
// The manager's socket on the loopback, talking to the peer.
bool Connect(CDeviceManager& m, CSimWifiPeer& peer)
{
    if (!peer.Bind(0))
        return false;
    m.privateAddresses = QRegularExpression(QRegularExpression::anchoredPattern("127\\.0\\.0\\.[0-9]+"));
    m.localPort = 0;
    m.devicePort = peer.Port();
    m.discoveryAddress = QStringLiteral("127.0.0.1");
    return m.Connect(QStringLiteral("10.9.9.9"), false);
}

void ServeFound(CFuzzInput& in, CDeviceWorld& world)
{
    CFakeFtdi ftdi;
    CDeviceManager m(&ftdi);
    CFuzzInterface sim(world.ini.aesKeys[1], in);
    sim.wifiAddress = "127.0.0.1";
    CSimWifiPeer peer(sim, QStringLiteral("127.0.0.1"));
    if (!Connect(m, peer))
        return;
    const quint16 managerPort = m.udpSocket->localPort();
    peer.onRequest = [&](CSimRequest const& request) {
        if (in.AtEnd())
            return;
        const uint8_t c = in.Byte();
        if (request.group == 0x30 && request.configCommand == 0x91)
            sim.wifiAddress = c & 1 ? in.Piece() : QByteArray("127.0.0.") + QByteArray::number(c >> 1);
        else if (c & 1)
            peer.SendReset(managerPort);
    };
    m.SearchWifiDevices();
    // Every answer comes from the peer: an interface is found only at the
    // address it answers from, and never more than the list holds.
    const QStringList found = m.foundAddresses;
    if (found.size() > CDeviceManager::MaxFoundInterfaces || found.count(QStringLiteral("127.0.0.1")) != found.size()) {
        std::fprintf(stderr, "found %s\n", qPrintable(found.join(QLatin1Char(' '))));
        std::abort();
    }
    // The last one first keeps the lower indices valid.
    for (int i = m.GetNumberOfConnectedWifiDevices() - 1; i >= 0; i--)
        ServeInterface(m, m.OpenWifiDevice(i));
    peer.onRequest = nullptr;
    m.CloseAllDevices();
}

void ReadTwoPorts(CFuzzInput& in)
{
    enum { Ticks = 160, TickMs = 25 };
    CDeviceWorld world;
    CFakeFtdi ftdi;
    CDeviceManager m(&ftdi);
    CSimInterface sim(world.ini.aesKeys[1]);
    CSimWifiPeer peer(sim, QStringLiteral("127.0.0.1"));
    if (!Connect(m, peer))
        return;
    const bool named = !(in.Byte() & 1);
    sim.faults.noPort = !named;
    m.foundAddresses << QStringLiteral("127.0.0.1");
    m.foundReady << true;
    CVXDevice* device = m.OpenWifiDevice(0);
    if (!device)
        return;
    // Per answer: 0 to 3 copies, each up to 255 ms late; the levels of the
    // port asked change meanwhile. Past the input, answers come in time.
    peer.copies = [&](CSimRequest const& request) {
        if (in.AtEnd())
            return QList<qint64>{0};
        const uint8_t c = in.Byte();
        if (request.port >= 1 && request.port <= 2 && (c & 4))
            sim.inputUniverse[request.port - 1].fill(char(((request.port - 1) << 7) | (in.Byte() & 0x7F)));
        QList<qint64> at;
        for (int n = c & 3; n > 0; n--)
            at << in.Byte();
        return at;
    };
    sim.inputUniverse[1].fill(char(0x80));
    unsigned char levels[2][512] = {};
    for (int tick = 0; tick < Ticks && m.devices.contains(device); tick++) {
        world.clock.Sleep(qMax<qint64>(0, qint64(tick) * TickMs - world.clock.now));
        for (int port = 0; port < 2 && m.devices.contains(device); port++) {
            if (!m.ReadDmxUniverse(device, port, levels[port]) || !named)
                continue;
            for (unsigned char level : levels[port]) {
                if ((level >> 7) != port) {
                    std::fprintf(stderr, "port %c took the other port's levels\n", 'A' + port);
                    std::abort();
                }
            }
        }
    }
    peer.copies = nullptr;
    m.CloseAllDevices();
}
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    {
        CFuzzInput in(data, size);
        CDeviceWorld world;
        ServeFound(in, world);
    }
    CFuzzInput again(data, size);
    ReadTwoPorts(again);
    return 0;
}
