// Replies and discovery answers of WiFi interfaces through the exchange
// that receives them: a simulated interface on 127.0.0.1 answers the
// discovery with the address text the input gives and every other request
// as the input says, and may send "RESET" before any reply. From the
// second discovery request on, more interfaces than universes exist answer
// with their own addresses, one of them with wrong fixed header bytes:
// the list holds no more than there are universes, and never that one.
// The interface on 127.0.0.1, when it answered with its own address, is
// opened, identified and served as the main window does.
//
// Then, from the same input, the two input ports of one interface are read
// tick after tick while the network loses, delays and repeats its answers
// as the input says. Each port's levels carry their port in their top bit:
// levels taken for the other port abort, unless the interface leaves the
// reply's port byte 0 (nothing then tells the ports' replies apart). The
// input may also send, before an answer, a frame with wrong fixed header
// bytes carrying the other port's levels, which is never a reply.
//
// Last, from the same input again, an interface whose answers to the
// configuration commands come as late and as often as the input says (a
// command answered past its resend is answered twice) is opened,
// identified and read: every value the program took must be the one the
// interface holds for that command, never another command's reply. A read
// of another firmware sub-command follows each version read: the two share
// their group.
#include "FakeFtdi.h"
#include "FuzzDevices.h"
#include "SimWifiPeer.h"
#include "devices/DeviceManager.h"
#include <QRegularExpression>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {
// The header tail of a request, which its reply carries back.
QByteArray Tail(CSimRequest const& request)
{
    return request.frame.mid(VXFrame::SequenceOffset, 16);
}

// The same with its fixed bytes spoilt, as in a frame of another key or
// not of our range.
QByteArray SpoiltTail(CSimRequest const& request)
{
    QByteArray tail = Tail(request);
    const int at = VXFrame::MarkerOffset - VXFrame::SequenceOffset;
    tail[at] = char(tail[at] ^ 0x5A);
    return tail;
}

// The manager's socket on the loopback, talking to the peer.
bool Connect(CDeviceManager& m, CSimWifiPeer& peer)
{
    if (!peer.Bind(0))
        return false;
    m.privateAddresses = QRegularExpression(QRegularExpression::anchoredPattern("127\\.0\\.[0-2]\\.[0-9]+"));
    m.localPort = 0;
    m.devicePort = peer.Port();
    m.discoveryAddress = QStringLiteral("127.0.0.1");
    return m.Connect(QStringLiteral("10.9.9.9"), false);
}

// One interface of our range on 127.0.0.1, and the manager talking to it.
struct OneInterface {
    CDeviceWorld world;
    CFakeFtdi ftdi;
    CDeviceManager m{&ftdi};
    CSimInterface sim{world.ini.aesKeys[1]};
    CSimWifiPeer peer{sim, QStringLiteral("127.0.0.1")};
    const bool connected = Connect(m, peer);
};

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
    // The others, each on an address of its own: one more than there are
    // universes, and first one whose fixed bytes are wrong.
    std::vector<std::unique_ptr<CSimWifiPeer>> others;
    QStringList answering;
    for (int i = 0; i <= CIniFile::MaxUniverses + 1; i++) {
        const QString address = i == 0 ? QStringLiteral("127.0.2.1") : QStringLiteral("127.0.1.%1").arg(i);
        others.push_back(std::make_unique<CSimWifiPeer>(sim, address));
        if (!others.back()->Bind(peer.Port()))
            return;
        if (i > 0)
            answering << address;
    }
    int searches = 0;
    bool ownAddress = false;
    peer.onRequest = [&](CSimRequest const& request) {
        const bool discovery = request.group == 0x30 && request.configCommand == 0x91;
        if (discovery && ++searches == 2) {
            for (auto const& other : others) {
                const QByteArray text = other->Address().toLatin1();
                const bool spoilt = other == others.front();
                other->Send(sim.BuildFrame(spoilt ? SpoiltTail(request) : Tail(request), text), managerPort);
            }
        }
        if (!in.AtEnd()) {
            const uint8_t c = in.Byte();
            if (discovery)
                sim.wifiAddress = c & 1 ? in.Piece() : QByteArray("127.0.0.") + QByteArray::number(c >> 1);
            else if (c & 1)
                peer.SendReset(managerPort);
        }
        ownAddress |= discovery && sim.wifiAddress == "127.0.0.1";
    };
    m.SearchWifiDevices();
    // An interface is found only at the address it answers from, only with
    // the fixed bytes, and no more than there are universes.
    const QStringList found = m.foundAddresses;
    for (QString const& address : found) {
        if (found.size() > CIniFile::MaxUniverses || (address != QLatin1String("127.0.0.1") && !answering.contains(address))) {
            std::fprintf(stderr, "found %d: %s\n", int(found.size()), qPrintable(found.join(QLatin1Char(' '))));
            std::abort();
        }
    }
    // The others only fill the list: the interface on 127.0.0.1 is served
    // whenever it answered with its own address, however full the list was.
    m.GetNumberOfConnectedWifiDevices();
    if (ownAddress) {
        m.foundAddresses = QStringList{QStringLiteral("127.0.0.1")};
        m.foundReady = QList<bool>{true};
        ServeInterface(m, m.OpenWifiDevice(0));
    }
    peer.onRequest = nullptr;
    m.CloseAllDevices();
}

void ReadTwoPorts(CFuzzInput& in)
{
    enum { Ticks = 160, TickMs = 25 };
    OneInterface one;
    CDeviceWorld& world = one.world;
    CDeviceManager& m = one.m;
    CSimInterface& sim = one.sim;
    CSimWifiPeer& peer = one.peer;
    if (!one.connected)
        return;
    const bool named = !(in.Byte() & 1);
    sim.faults.noPort = !named;
    const quint16 managerPort = m.udpSocket->localPort();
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
        const bool read = request.port >= 1 && request.port <= 2;
        if (read && (c & 4))
            sim.inputUniverse[request.port - 1].fill(char(((request.port - 1) << 7) | (in.Byte() & 0x7F)));
        if (read && (c & 8))
            peer.Send(sim.BuildFrame(SpoiltTail(request), sim.inputUniverse[2 - request.port]), managerPort);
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

// A value the program read is either not read yet (all bytes `unread`) or
// the interface's own.
bool ReadRightly(const unsigned char* field, QByteArray const& own, unsigned char unread)
{
    if (std::memcmp(field, own.constData(), std::size_t(own.size())) == 0)
        return true;
    for (int i = 0; i < own.size(); i++)
        if (field[i] != unread)
            return false;
    return true;
}

void LateConfigReplies(CFuzzInput& in)
{
    enum { Unread = 0xEE };
    OneInterface one;
    CDeviceManager& m = one.m;
    CSimInterface& sim = one.sim;
    CSimWifiPeer& peer = one.peer;
    if (!one.connected)
        return;
    // Values that no other command's reply carries where they are read.
    sim.SetModelName(QStringLiteral("Vextor 1024"));
    sim.defaultConfig = QByteArray::fromHex("240000");
    sim.firmware = QByteArray::fromHex("01020304");
    sim.speed = QByteArray::fromHex("58605a03");
    sim.inOut = 0x43;
    enum { OtherFirmwareRead = 0x42 };
    sim.firmwareReads[OtherFirmwareRead] = QByteArray::fromHex("0a0b0c0d");
    std::memset(m.defaultConfig, Unread, sizeof m.defaultConfig);
    std::memset(m.firmwareBytes, Unread, sizeof m.firmwareBytes);
    std::memset(m.speedConfig, Unread, sizeof m.speedConfig);
    std::memset(m.productRefBytes, Unread, sizeof m.productRefBytes);
    m.inOutByte = Unread;
    // Per answer: 0 to 3 copies, each up to 1020 ms late. Past the input,
    // answers come in time.
    peer.copies = [&in](CSimRequest const&) {
        if (in.AtEnd())
            return QList<qint64>{0};
        QList<qint64> at;
        for (int n = in.Byte() & 3; n > 0; n--)
            at << qint64(in.Byte()) * 4;
        return at;
    };
    const auto check = [&] {
        const unsigned char inOut = m.inOutByte;
        if (ReadRightly(m.defaultConfig, sim.defaultConfig, Unread) && ReadRightly(m.firmwareBytes, sim.firmware, Unread)
            && ReadRightly(m.speedConfig, sim.speed, Unread) && ReadRightly(m.productRefBytes, sim.productRef, Unread)
            && (inOut == Unread || inOut == sim.inOut))
            return;
        std::fprintf(stderr, "a configuration reply taken for another command\n");
        std::abort();
    };
    m.foundAddresses << QStringLiteral("127.0.0.1");
    m.foundReady << true;
    CVXDevice* device = m.OpenWifiDevice(0);
    if (device && m.IdentifyInterface(device)) {
        check();
        using Read = bool (CDeviceManager::*)(CVXDevice*);
        const Read reads[] = {&CDeviceManager::ReadSpeedConfig, &CDeviceManager::ReadFirmwareVersion,
                              &CDeviceManager::ReadInOutCommand, &CDeviceManager::ReadDefaultConfig};
        QString name;
        for (int round = 0; round < 2 && m.devices.contains(device); round++) {
            for (Read read : reads) {
                if (!m.devices.contains(device))
                    break;
                (m.*read)(device);
                check();
                if (read != &CDeviceManager::ReadFirmwareVersion || !m.devices.contains(device))
                    continue;
                m.InitTransmitBuffer(OtherFirmwareRead, VXFrame::FirmwareOffset, VXFrame::GroupFirmware, 0);
                m.txBuffer[VXFrame::DirectionOffset] = VXFrame::DirRead;
                if (m.SendReceiveWifiData(static_cast<CWifiDevice*>(device), true, true) == CDeviceManager::Sent
                    && QByteArray(reinterpret_cast<const char*>(m.rxBuffer) + VXFrame::PayloadOffset, m.RxLength())
                        != sim.firmwareReads[OtherFirmwareRead]) {
                    std::fprintf(stderr, "a firmware reply taken for another firmware command\n");
                    std::abort();
                }
            }
            if (m.devices.contains(device))
                m.ReadProductRef(device, name);
            check();
        }
    }
    check();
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
    CFuzzInput late(data, size);
    LateConfigReplies(late);
    return 0;
}
