#include "FakeFtdi.h"
#include "WifiFixture.h"
#include "SimInterface.h"
#include "SimWifiPeer.h"
#include "TestRegistry.h"
#include "VirtualClock.h"
#include "base/IniFile.h"
#include "devices/DeviceManager.h"
#include <QTest>
#include <QTimer>
#include <QUdpSocket>
#include <cstring>
#include <memory>

namespace {
using namespace VXFrame;

// Its replies to the reads of one port name another port, `named`.
class CStrayPortInterface : public CSimInterface {
public:
    using CSimInterface::CSimInterface;
    int port = 2;
    int named = 3;

protected:
    bool Answer(CSimRequest const& request, QByteArray& headerTail, QByteArray& payload) override
    {
        const bool answered = CSimInterface::Answer(request, headerTail, payload);
        if (request.group == GroupDmx && request.direction == DirRead && request.port == port)
            headerTail[PortOffset - SequenceOffset] = char(named);
        return answered;
    }
};
}

class TestWifi : public QObject {
    Q_OBJECT

private slots:
    void discovery_data()
    {
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QStringList>("found");
        QTest::newRow("own address") << QByteArray("10.1.2.3") << QStringList();
        QTest::newRow("public address") << QByteArray("8.8.8.8") << QStringList();
        QTest::newRow("ten answers, listed once") << QByteArray("127.0.0.1") << QStringList{"127.0.0.1"};
        QTest::newRow("text ends at a zero byte") << QByteArray("127.0.0.1\0tail", 14) << QStringList{"127.0.0.1"};
        QTest::newRow("another address than its sender's") << QByteArray("127.0.0.2") << QStringList();
    }
    // The request carries the local address and goes to its .255 (here to
    // interface A); an answer gives the address it names, its sender's.
    void discovery()
    {
        QFETCH(QByteArray, answer);
        QFETCH(QStringList, found);
        WifiFixture f;
        QVERIFY(f.peerB);
        QVERIFY(f.m().Connect("10.1.2.3", false));
        QCOMPARE(f.m().BroadcastAddress(), QString("10.1.2.255"));
        f.m().discoveryAddress = "127.0.0.1";
        f.simA.wifiAddress = answer;

        f.m().SearchWifiDevices();
        QCOMPARE(f.clock.now, qint64(2000));
        QVERIFY(!f.m().ExchangeInProgress());
        const QList<CSimRequest> sent = WifiFixture::Requests(f.simA, CmdDiscovery);
        QCOMPARE(sent.size(), 10);
        for (CSimRequest const& r : sent) {
            QCOMPARE(r.direction, int(DirRead));
            QCOMPARE(r.payload, QByteArray("10.1.2.3"));
            QCOMPARE(r.sequence, sent.first().sequence);
        }
        QCOMPARE(f.m().foundAddresses, found);
        QCOMPARE(f.m().foundReady, QVector<bool>(found.size(), true).toList());
        QVERIFY(f.m().searching);
        QCOMPARE(f.m().GetNumberOfConnectedWifiDevices(), found.size());
        QVERIFY(!f.m().searching);
    }

    // An interface in its boot loader is listed by its sender address and
    // kept for the firmware upload, without a handshake.
    void bootLoader()
    {
        WifiFixture f;
        QVERIFY(f.peerB);
        f.simB.bootLoader = true;
        f.m().discoveryAddress = "127.0.0.2";
        f.m().SearchWifiDevices();
        QCOMPARE(f.m().GetNumberOfConnectedWifiDevices(), 1);
        QCOMPARE(f.m().foundAddresses, QStringList{"127.0.0.2"});
        QCOMPARE(f.m().foundReady, QList<bool>{false});

        QVERIFY(!f.m().OpenWifiDevice(0));
        QVERIFY(f.m().foundAddresses.isEmpty() && f.m().foundReady.isEmpty());
        QCOMPARE(f.m().wifiDevices.size(), 1);
        CWifiDevice* device = f.m().wifiDevices.first();
        QVERIFY(f.m().devices.contains(device));
        QVERIFY(device->inBootCode && !device->interfaceOpen);
        QCOMPARE(device->ipAddress, QString("127.0.0.2"));
        QCOMPARE(device->keyIndex, 1);
        QVERIFY(WifiFixture::Requests(f.simB, CmdOpenInterface).isEmpty());
        QVERIFY(!f.m().OpenWifiDevice(0));

        // Nothing goes to it, and closing sends nothing.
        QCOMPARE(f.Ask(device, "x"), int(CDeviceManager::NotSent));
        f.m().CloseAllWifiDevices();
        QVERIFY(f.m().wifiDevices.isEmpty() && f.m().devices.isEmpty());
        QCOMPARE(f.simB.requests.size(), 10);
    }

    void handshake_data()
    {
        QTest::addColumn<bool>("answers");
        QTest::newRow("first answer in the last wait") << true;
        QTest::newRow("no answer") << false;
    }
    // The open request goes out every 500 ms for 10 s. Without an answer one
    // close request follows, not awaited, and no record is left.
    void handshake()
    {
        QFETCH(bool, answers);
        WifiFixture f;
        QVERIFY(f.peerB);
        f.simA.faults.lateMs = 9500;
        f.simA.faults.noReply = !answers;

        CWifiDevice* device = f.Open("127.0.0.1");
        const qint64 done = f.clock.now;
        WifiFixture::Settle();
        QVERIFY(f.m().foundAddresses.isEmpty());
        const QList<CSimRequest> opens = WifiFixture::Requests(f.simA, CmdOpenInterface);
        QCOMPARE(opens.size(), 20);
        QCOMPARE(opens.last().sequence, opens.first().sequence);
        const QList<CSimRequest> closes = WifiFixture::Requests(f.simA, CmdCloseInterface);
        if (answers) {
            QVERIFY(device && device->interfaceOpen);
            QCOMPARE(device->identityText, QString("127.0.0.1"));
            QCOMPARE(f.m().wifiDevices, QList<CWifiDevice*>{device});
            QCOMPARE(f.m().devices.size(), 1);
            // Taken as soon as it came: before the resend due at 10 s.
            QVERIFY(done >= 9500 && done < 10000);
            QVERIFY(closes.isEmpty());
        } else {
            QVERIFY(!device);
            QVERIFY(f.m().wifiDevices.isEmpty() && f.m().devices.isEmpty());
            QCOMPARE(f.m().PendingDeletes(), 0);
            QCOMPARE(closes.size(), 1);
            QCOMPARE(done, qint64(10000));
        }
    }

    // An exchange: one datagram without reply; with reply, taken as soon as
    // it is in, else resent every 500 ms; no reply for 5 s gives 3 and
    // removes the record.
    void exchange()
    {
        WifiFixture f;
        QVERIFY(f.peerB);
        CWifiDevice* device = f.Open("127.0.0.1");
        QVERIFY(device);
        const qint64 opened = f.clock.now;
        const int asked = f.simA.requests.size();
        const QByteArray payload = "twenty bytes of data";
        QCOMPARE(f.Ask(device, payload), int(CDeviceManager::Sent));
        QCOMPARE(f.ReplyPayload(), payload);
        QVERIFY(f.clock.now - opened < CDeviceManager::WifiResendMs);
        QCOMPARE(f.simA.requests.size(), asked + 1);

        const int before = f.simA.requests.size();
        f.m().InitTransmitBuffer(1, PortOffset, GroupDmx, 512);
        QCOMPARE(f.m().SendReceiveWifiData(device, false, false), int(CDeviceManager::Sent));
        WifiFixture::Settle();
        QCOMPARE(f.simA.requests.size(), before + 1);
        QCOMPARE(f.simA.requests.last().length, 512);

        f.simA.faults.noReply = true;
        const qint64 start = f.clock.now;
        QCOMPARE(f.Ask(device, "lost"), int(CDeviceManager::NoReply));
        QCOMPARE(f.clock.now - start, qint64(5000));
        QCOMPARE(f.simA.requests.size(), before + 1 + 10);
        QVERIFY(f.m().wifiDevices.isEmpty() && f.m().devices.isEmpty());
        QCOMPARE(f.m().PendingDeletes(), 0);
    }

    // The tick's DMX read: the levels as soon as the reply is in, from one
    // request. A late reply holds no tick: the read fails at once, leaving
    // the levels, and the reply is taken by that port's next read, whether
    // it comes during that read's wait or between the ticks.
    void dmxReadTakenAtOnce()
    {
        WifiFixtureT<CSimInterface> f;
        QVERIFY(f.peerB);
        CWifiDevice* device = f.Open("127.0.0.1");
        QVERIFY(device);
        f.simA.inputUniverse[1][7] = char(42);
        unsigned char levels[512] = {};
        const int asked = f.simA.requests.size();
        const qint64 start = f.clock.now;
        QVERIFY(f.m().ReadDmxUniverse(device, 1, levels));
        QCOMPARE(int(levels[7]), 42);
        QVERIFY(f.clock.now - start <= CDeviceManager::DmxReplyWaitMs);
        QCOMPARE(f.simA.requests.size(), asked + 1);

        f.simA.faults.lateMs = 100;
        f.simA.inputUniverse[1][7] = char(43);
        const qint64 late = f.clock.now;
        int ticks = 0;
        for (;; ++ticks) {
            const qint64 before = f.clock.now;
            const bool read = f.m().ReadDmxUniverse(device, 1, levels);
            QVERIFY(f.clock.now - before <= CDeviceManager::DmxReplyWaitMs + CDeviceManager::WifiPollMs);
            if (read)
                break;
            QCOMPARE(int(levels[7]), 42);
            // The event loop runs between two ticks.
            VXSleep(25);
            QVERIFY(f.m().devices.contains(device));
        }
        QCOMPARE(int(levels[7]), 43);
        QVERIFY(ticks > 0);
        QVERIFY(f.clock.now - late >= 100);

        // Silent now; a reply to the last request comes between two ticks.
        f.simA.faults.lateMs = 0;
        f.simA.faults.noReply = true;
        QVERIFY(!f.m().ReadDmxUniverse(device, 1, levels));
        f.simA.inputUniverse[1][7] = char(44);
        // As the interface answers a read: the command's group echoed.
        QByteArray tail(16, 0);
        tail[GroupOffset - SequenceOffset] = char(GroupDmx);
        tail[14] = char(Marker1);
        tail[15] = char(Marker2);
        f.peerA->Send(f.simA.BuildFrame(tail, f.simA.inputUniverse[1]), f.ManagerPort());
        WifiFixture::Settle();
        QVERIFY(f.m().ReadDmxUniverse(device, 1, levels));
        QCOMPARE(int(levels[7]), 44);
        // Taken once: the next silent read leaves the levels.
        levels[7] = 0;
        QVERIFY(!f.m().ReadDmxUniverse(device, 1, levels));
        QCOMPARE(int(levels[7]), 0);
        QCOMPARE(f.m().wifiDevices.size(), 1);
    }

    // An interface answering the reads of a port for a port it does not
    // have: that port's input is no longer read, said once, and the
    // interface stays with its other port, whose input goes on.
    void replyNamingNoSuchPort_data()
    {
        QTest::addColumn<bool>("hasPortB");
        QTest::addColumn<int>("port");    // the port whose replies name another
        QTest::addColumn<int>("named");
        QTest::addColumn<int>("lateMs");
        QTest::newRow("two ports, B answered for port 3") << true << 2 << 3 << 0;
        QTest::newRow("two ports, B answered for port 3, 60 ms late") << true << 2 << 3 << 60;
        QTest::newRow("two ports, A answered for port 255") << true << 1 << 255 << 0;
        QTest::newRow("one port, A answered for port 3") << false << 1 << 3 << 0;
    }
    void replyNamingNoSuchPort()
    {
        QFETCH(bool, hasPortB);
        QFETCH(int, port);
        QFETCH(int, named);
        QFETCH(int, lateMs);
        WifiFixtureT<CStrayPortInterface> f;
        QVERIFY(f.peerB);
        QStringList notes;
        f.m().statusNote = [&notes](QStringList const& told) { notes << told.join(' '); };
        f.simA.port = port;
        f.simA.named = named;
        CWifiDevice* device = f.Open("127.0.0.1");
        QVERIFY(device);
        device->hasPortB = hasPortB;
        f.simA.faults.lateMs = lateMs;
        f.simA.inputUniverse[0] = QByteArray(512, char(0x11));
        f.simA.inputUniverse[1] = QByteArray(512, char(0x22));
        const int ports = hasPortB ? 2 : 1;
        int reads[2] = {0, 0};
        const int ticks = 10 * 40;
        for (int tick = 0; tick < ticks && f.m().devices.contains(device); ++tick) {
            for (int p = 0; p < ports && f.m().devices.contains(device); ++p) {
                QByteArray levels(512, '\0');
                if (f.m().ReadDmxUniverse(device, p, reinterpret_cast<unsigned char*>(levels.data()))) {
                    ++reads[p];
                    QCOMPARE(levels, f.simA.inputUniverse[p]);
                }
            }
            VXSleep(25);
        }
        QVERIFY(f.m().devices.contains(device) && device->interfaceOpen);
        QCOMPARE(reads[port - 1], 0);
        if (hasPortB)
            QVERIFY2(reads[2 - port] >= ticks / (lateMs ? 8 : 2), qPrintable(QString::number(reads[2 - port])));
        QCOMPARE(notes.size(), 1);
        QVERIFY2(notes.first().contains("127.0.0.1") && notes.first().contains(QString("port %1").arg(QChar('A' + port - 1))),
            qPrintable(notes.first()));
        // A few replies tell, then no more reads of that port go out.
        int asked = 0;
        for (CSimRequest const& r : f.simA.requests)
            asked += r.group == GroupDmx && r.port == port;
        QVERIFY2(asked <= CDeviceManager::StrayRepliesMuting + 2, qPrintable(QString::number(asked)));
        QByteArray levels(512, '\0');
        f.m().WriteDmxUniverse(device, 0, false, reinterpret_cast<unsigned char*>(levels.data()));
        WifiFixture::Settle();
        QVERIFY(f.simA.dmxFrames[0] >= 1);
    }

    // A reply enciphered with another key has a right checksum but not the
    // header's fixed bytes once deciphered: it is no reply, and its bytes
    // never become input levels.
    void replyOfAnotherKey()
    {
        WifiFixtureT<CSimInterface> f;
        CWifiDevice* device = f.Open("127.0.0.1");
        QVERIFY(device);
        CSimInterface other(QByteArray(16, 'k'));
        f.simA.faults.noReply = true;
        f.peerA->onRequest = [&f, &other](CSimRequest const& r) {
            f.peerA->Send(other.BuildFrame(r.frame.mid(10, 16), QByteArray(512, char(115))), f.ManagerPort());
        };
        unsigned char levels[512];
        std::memset(levels, 7, sizeof levels);
        QVERIFY(!f.m().ReadDmxUniverse(device, 0, levels));
        QVERIFY(!f.m().ReadDmxUniverse(device, 0, levels));
        QCOMPARE(QByteArray(reinterpret_cast<char*>(levels), 512), QByteArray(512, char(7)));
        QCOMPARE(f.Ask(device, "config"), int(CDeviceManager::NoReply));
    }

    // Only the interface asked answers: a valid frame from another host is
    // ignored, and what waited before the request is dropped.
    void repliesFromTheAskedInterfaceOnly()
    {
        WifiFixture f;
        QVERIFY(f.peerB);
        CWifiDevice* device = f.Open("127.0.0.1");
        QVERIFY(device);
        f.peerA->Send(f.Frame("stale"), f.ManagerPort());
        f.peerA->onRequest = [&f](CSimRequest const&) { f.peerB->Send(f.Frame("forged"), f.ManagerPort()); };
        QCOMPARE(f.Ask(device, "fresh"), int(CDeviceManager::Sent));
        QCOMPARE(f.ReplyPayload(), QByteArray("fresh"));
        // The reply stays for its command whatever arrives after it.
        f.peerA->onRequest = nullptr;
        f.peerA->Send(f.Frame("late"), f.ManagerPort());
        f.peerB->Send(f.Frame("later"), f.ManagerPort());
        WifiFixture::Settle();
        QCOMPARE(f.ReplyPayload(), QByteArray("fresh"));
        f.peerA->onRequest = [&f](CSimRequest const&) { f.peerB->Send(f.Frame("forged"), f.ManagerPort()); };

        // Forged answers alone are no reply.
        f.simA.faults.noReply = true;
        QCOMPARE(f.Ask(device, "again"), int(CDeviceManager::NoReply));
        QVERIFY(f.m().wifiDevices.isEmpty());
    }

    // "RESET" from an unknown address is ignored; from an open interface it
    // is echoed and removes the record, and during another record's
    // exchange the record lives on until that exchange ends.
    void reset()
    {
        WifiFixture f;
        QVERIFY(f.peerB);
        CWifiDevice* a = f.Open("127.0.0.1");
        QVERIFY(a);
        f.peerB->SendReset(f.ManagerPort());
        WifiFixture::Settle();
        QCOMPARE(f.m().wifiDevices.size(), 1);
        QCOMPARE(f.peerB->resets, 0);

        CWifiDevice* b = f.Open("127.0.0.2");
        QVERIFY(b);
        // A holds its answer until B's reset is echoed.
        bool resetSent = false;
        bool listedMeanwhile = true;
        int pendingMeanwhile = 0;
        QString addressMeanwhile;
        f.peerA->onRequest = [&](CSimRequest const&) {
            if (!resetSent) {
                resetSent = true;
                f.simA.faults.noReply = true;
                f.peerB->SendReset(f.ManagerPort());
            } else if (f.peerB->resets > 0 && f.simA.faults.noReply) {
                f.simA.faults.noReply = false;
                listedMeanwhile = f.m().wifiDevices.contains(b);
                pendingMeanwhile = f.m().PendingDeletes();
                addressMeanwhile = b->ipAddress;
            }
        };
        QCOMPARE(f.Ask(a, "busy"), int(CDeviceManager::Sent));
        QCOMPARE(f.peerB->resets, 1);
        QVERIFY(!listedMeanwhile);
        QCOMPARE(pendingMeanwhile, 1);
        QCOMPARE(addressMeanwhile, QString("127.0.0.2"));
        QCOMPARE(f.m().PendingDeletes(), 0);
        QCOMPARE(f.m().wifiDevices, QList<CWifiDevice*>{a});
        QCOMPARE(f.m().devices, QList<CVXDevice*>{a});

        // Outside any exchange it goes at once.
        f.peerA->onRequest = nullptr;
        f.peerA->SendReset(f.ManagerPort());
        WifiFixture::Settle();
        QCOMPARE(f.peerA->resets, 1);
        QVERIFY(f.m().wifiDevices.isEmpty() && f.m().devices.isEmpty());
    }

    // Closing everything while an interface resets during another's close.
    void closeAll()
    {
        WifiFixture f;
        QVERIFY(f.peerB);
        QVERIFY(f.Open("127.0.0.1") && f.Open("127.0.0.2"));
        f.peerA->onRequest = [&f](CSimRequest const& r) {
            if (r.configCommand == CmdCloseInterface)
                f.peerB->SendReset(f.ManagerPort());
        };
        f.m().CloseAllWifiDevices();
        QVERIFY(f.m().wifiDevices.isEmpty() && f.m().devices.isEmpty());
        QCOMPARE(f.m().PendingDeletes(), 0);
        QVERIFY(!WifiFixture::Requests(f.simA, CmdCloseInterface).isEmpty());
        QVERIFY(WifiFixture::Requests(f.simB, CmdCloseInterface).isEmpty());
        QCOMPARE(f.peerB->resets, 1);
    }

    // A timer that fires inside a wait finds the exchange running.
    void nestedExchange()
    {
        WifiFixture f;
        QVERIFY(f.peerB);
        CWifiDevice* device = f.Open("127.0.0.1");
        QVERIFY(device);
        int nested = -1;
        int found = -1;
        f.m().foundAddresses << "127.0.0.2";
        f.m().foundReady << true;
        QTimer::singleShot(0, [&] {
            nested = f.Ask(device, "nested");
            found = f.m().OpenWifiDevice(0) ? 1 : 0;
        });
        const int before = f.simA.requests.size();
        QCOMPARE(f.Ask(device, "outer"), int(CDeviceManager::Sent));
        QCOMPARE(nested, int(CDeviceManager::NotSent));
        QCOMPARE(found, 0);
        QCOMPARE(f.m().foundAddresses.size(), 1);
        QCOMPARE(f.simA.requests.size(), before + 1);
        QCOMPARE(f.simA.requests.last().payload, QByteArray("outer"));
        QVERIFY(f.simB.requests.isEmpty());
    }

    // Empty datagrams are consumed; long ones are cut to the buffer.
    void strayDatagrams()
    {
        WifiFixture f;
        QVERIFY(f.peerB);
        f.peerB->Send(f.Frame(QByteArray(512, 'x')) + QByteArray(59, 'y'), f.ManagerPort());
        f.peerB->Send(QByteArray(), f.ManagerPort());
        WifiFixture::Settle();
        QCOMPARE(f.m().bytesRead, std::size_t(560));
        QVERIFY(!f.m().udpSocket->hasPendingDatagrams());
        QVERIFY(!f.m().replyReceived);
    }

    // As the main window opens a WiFi interface and its tick feeds it: find,
    // open, identify, send the port directions, write port A; then the
    // interface resets and the manager lets it go.
    void findOpenIdentifyAndFeed()
    {
        CIniFile keys;
        CSimInterface sim(keys.aesKeys[1]);
        sim.wifiAddress = "127.0.0.1";
        sim.SetModelName("VXSA-WIFI");
        WifiFixture f;
        QVERIFY(f.peerB);
        f.peerA.reset(new CSimWifiPeer(sim, "127.0.0.1"));
        QVERIFY(f.peerA->Bind(f.m().devicePort));

        CWifiDevice* d = f.FindOpenIdentify();
        QVERIFY(d);
        QCOMPARE(d->modelName, QString("VXSA WIFI"));
        QCOMPARE(d->displayName, QString("VXSA WIFI 127.0.0.1"));
        QCOMPARE(int(d->family), int(DeviceGen2));
        f.m().inOutByte = CDeviceManager::InOutByte(d->portModeA, d->portModeB);
        QVERIFY(f.m().WriteInOutCommand(d));
        f.m().SortDevices();
        f.m().SetDefaultUniverses(4);
        QCOMPARE(d->universeA, 0);

        QByteArray output(512, '\0');
        for (int i = 0; i < output.size(); ++i)
            output[i] = char(i * 7);
        for (int tick = 0; tick < 8; ++tick)
            QVERIFY(f.m().WriteDmxUniverse(d, 0, false, reinterpret_cast<unsigned char*>(output.data())));
        WifiFixture::Settle();
        QCOMPARE(sim.dmxFrames[0], 8);
        QCOMPARE(sim.dmxLevels[0], output);

        f.peerA->SendReset(f.ManagerPort());
        WifiFixture::Settle();
        QCOMPARE(f.peerA->resets, 1);
        QVERIFY(f.m().devices.isEmpty() && f.m().wifiDevices.isEmpty());
    }

    // An interface that answers every configuration command late, past
    // the resend, answers it twice; discovery answers may come after the
    // search, during the opening. Neither second answer is taken for the
    // command that follows: every setting is the interface's own and it
    // stays open.
    // Then (`again`) a read answered `firstLate` ms late, so that the answer
    // to its resend is still on its way; the value is written anew (answered
    // at once); the same read again, its answer `secondLate` ms late, while
    // the first read's second answer comes: the new value is read. For the
    // firmware, a read of another firmware sub-command goes between the two
    // version reads, and one stray answer comes during each.
    void lateConfigReplies_data()
    {
        QTest::addColumn<int>("lateMs");
        QTest::addColumn<QList<qint64>>("discoveryLate");
        QTest::addColumn<QString>("again");
        QTest::addColumn<int>("firstLate");
        QTest::addColumn<int>("secondLate");
        QTest::newRow("450 ms late") << 450 << QList<qint64>{0} << QString() << 0 << 0;
        QTest::newRow("520 ms late") << 520 << QList<qint64>{0} << QString() << 0 << 0;
        QTest::newRow("600 ms late") << 600 << QList<qint64>{0} << QString() << 0 << 0;
        QTest::newRow("700 ms late") << 700 << QList<qint64>{0} << QString() << 0 << 0;
        QTest::newRow("800 ms late") << 800 << QList<qint64>{0} << QString() << 0 << 0;
        // Each discovery request answered again and again for 4 s.
        QList<qint64> repeated;
        for (qint64 at = 0; at <= 4000; at += 50)
            repeated << at;
        QTest::newRow("discovery answers during the opening, 20 ms late") << 20 << repeated << QString() << 0 << 0;
        QTest::newRow("discovery answers during the opening, 520 ms late") << 520 << repeated << QString() << 0 << 0;
        for (QString const& what : {QStringLiteral("speed"), QStringLiteral("port directions")}) {
            QTest::addRow("%s read 520 ms late, read again in time", qPrintable(what))
                << 0 << QList<qint64>{0} << what << 520 << 0;
            QTest::addRow("%s read 700 ms late, read again 300 ms late", qPrintable(what))
                << 0 << QList<qint64>{0} << what << 700 << 300;
            QTest::addRow("%s read 1200 ms late, read again 700 ms late", qPrintable(what))
                << 0 << QList<qint64>{0} << what << 1200 << 700;
        }
        QTest::newRow("firmware read 1200 ms late, another firmware read, read again 700 ms late")
            << 0 << QList<qint64>{0} << QStringLiteral("firmware") << 1200 << 700;
    }
    void lateConfigReplies()
    {
        QFETCH(int, lateMs);
        QFETCH(QList<qint64>, discoveryLate);
        QFETCH(QString, again);
        QFETCH(int, firstLate);
        QFETCH(int, secondLate);
        WifiFixtureT<CSimInterface> f;
        QVERIFY(f.peerB);
        f.simA.SetModelName("Vextor 1024");
        f.simA.defaultConfig = QByteArray::fromHex("240000");
        f.simA.firmware = QByteArray::fromHex("01020304");
        f.simA.speed = QByteArray::fromHex("58605a03");
        f.peerA->copies = [&](CSimRequest const& r) {
            return r.group == GroupConfig && r.configCommand == CmdDiscovery ? discoveryLate : QList<qint64>{lateMs};
        };
        CWifiDevice* d = f.FindOpenIdentify();
        QVERIFY(d);
        QCOMPARE(d->modelName, QString("Vextor 1024"));
        QCOMPARE(int(d->configCode), 0x24);
        QCOMPARE(d->portModeA, int(PortInput));
        QCOMPARE(d->portModeB, int(PortInput));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(d->firmwareVersion), 4), f.simA.firmware);
        QVERIFY(f.m().ReadSpeedConfig(d));
        QCOMPARE(QByteArray(reinterpret_cast<const char*>(f.m().speedConfig), 4), f.simA.speed);
        QVERIFY(f.m().ReadFirmwareVersion(d));
        QCOMPARE(f.m().firmwareText, QString("1.2.3.4"));
        f.m().inOutByte = CDeviceManager::InOutByte(d->portModeA, d->portModeB);
        QVERIFY(f.m().WriteInOutCommand(d));
        QCOMPARE(int(f.simA.inOut), int('C'));
        f.m().inOutByte = 0;
        QVERIFY(f.m().ReadInOutCommand(d));
        QCOMPARE(int(f.m().inOutByte), int('C'));
        QVERIFY(f.m().devices.contains(d) && d->interfaceOpen);
        if (again.isEmpty()) {
            f.peerA->copies = nullptr;
            return;
        }

        // The first read's answer comes late, its resends' are held on the
        // way; each read that follows sees one of them arrive as it goes.
        int firstSequence = -1;
        int releasedFor = -1;
        bool straysDue = false;
        f.peerA->copies = [&](CSimRequest const& r) {
            if (firstSequence < 0) {
                firstSequence = r.sequence;
                return QList<qint64>{firstLate};
            }
            if (r.sequence == firstSequence)
                return QList<qint64>{CSimWifiPeer::Parked};
            if (!straysDue)
                return QList<qint64>{0};
            if (r.sequence != releasedFor)
                f.peerA->Release(0, 1);
            releasedFor = r.sequence;
            return QList<qint64>{secondLate};
        };
        const auto readSecond = [&](auto read) {
            straysDue = true;
            const bool ok = read();
            straysDue = false;
            return ok;
        };
        if (again == QLatin1String("speed")) {
            QVERIFY(f.m().ReadSpeedConfig(d));
            QCOMPARE(QByteArray(reinterpret_cast<const char*>(f.m().speedConfig), 4), QByteArray::fromHex("58605a03"));
            const QByteArray newSpeed = QByteArray::fromHex("60706404");
            std::memcpy(f.m().speedConfig, newSpeed.constData(), 4);
            QVERIFY(f.m().WriteSpeedConfig(d));
            QCOMPARE(f.simA.speed, newSpeed);
            QVERIFY(readSecond([&] { return f.m().ReadSpeedConfig(d); }));
            QCOMPARE(QByteArray(reinterpret_cast<const char*>(f.m().speedConfig), 4), newSpeed);
        } else if (again == QLatin1String("port directions")) {
            QVERIFY(f.m().ReadInOutCommand(d));
            QCOMPARE(int(f.m().inOutByte), int('C'));
            f.m().inOutByte = CDeviceManager::InOutByte(PortOutput, PortInput);
            QVERIFY(f.m().WriteInOutCommand(d));
            QCOMPARE(int(f.simA.inOut), 0x41);
            f.m().inOutByte = 0;
            QVERIFY(readSecond([&] { return f.m().ReadInOutCommand(d); }));
            QCOMPARE(int(f.m().inOutByte), 0x41);
        } else {
            QVERIFY(f.m().ReadFirmwareVersion(d));
            QCOMPARE(f.m().firmwareText, QString("1.2.3.4"));
            const QByteArray other = QByteArray::fromHex("0a0b0c0d");
            f.simA.firmwareReads[0x42] = other;
            QVERIFY(readSecond([&] {
                f.m().InitTransmitBuffer(0x42, FirmwareOffset, GroupFirmware, 0);
                f.m().txBuffer[DirectionOffset] = DirRead;
                return f.m().SendReceiveWifiData(d, true, true) == CDeviceManager::Sent;
            }));
            QCOMPARE(f.ReplyPayload(), other);
            f.simA.firmware = QByteArray::fromHex("01020305");
            QVERIFY(readSecond([&] { return f.m().ReadFirmwareVersion(d); }));
            QCOMPARE(f.m().firmwareText, QString("1.2.3.5"));
        }
        QVERIFY(f.m().devices.contains(d) && d->interfaceOpen);
        f.peerA->copies = nullptr;
    }

    // The show's records follow each interface's place as opened: one that
    // goes keeps its place, one that never identified (no settings of its
    // own) leaves none.
    void placesOfInterfaces_data()
    {
        QTest::addColumn<bool>("known");
        QTest::addColumn<int>("placeOfB");
        QTest::newRow("first identified, then gone") << true << 1;
        QTest::newRow("first of an unknown model") << false << 0;
    }
    void placesOfInterfaces()
    {
        QFETCH(bool, known);
        QFETCH(int, placeOfB);
        WifiFixtureT<CSimInterface> f;
        QVERIFY(f.peerB);
        f.simA.SetModelName(known ? "Vextor 512" : "Nonesuch");
        CWifiDevice* a = f.Open("127.0.0.1");
        CWifiDevice* b = f.Open("127.0.0.2");
        QVERIFY(a && b);
        QCOMPARE(f.m().Place(a), 0);
        QCOMPARE(f.m().Place(b), 1);
        QCOMPARE(f.m().IdentifyInterface(a), known);
        QVERIFY(f.m().IdentifyInterface(b));
        if (known) {
            f.peerA->SendReset(f.ManagerPort());
            WifiFixture::Settle();
        }
        QCOMPARE(f.m().devices, QList<CVXDevice*>{b});
        f.m().SortDevices();
        QCOMPARE(f.m().Place(b), placeOfB);
        QCOMPARE(f.m().placeKeys.size(), placeOfB + 1);
    }

    void addresses()
    {
        WifiFixture f;
        CDeviceManager& m = f.m();
        m.privateAddresses = f.defaultFilter;
        for (const char* text : {"192.0.0.5", "172.200.1.1", "10.0.0.7"})
            QVERIFY2(m.IsPrivateAddress(text), text);
        for (const char* text : {"127.0.0.1", "169.254.1.1", "8.8.8.8", "10.0.0.7 ", "fe80::1", ""})
            QVERIFY2(!m.IsPrivateAddress(text), text);

        m.hostAddresses = [] {
            return QList<CDeviceManager::CHostAddress>{
                {"lo", "127.0.0.1"}, {"en0", "192.168.1.5"}, {"en0", "fe80::1"}, {"en1", "10.0.0.7"}};
        };
        QCOMPARE(m.GetIp(true), QString("en0 : 192.168.1.5\nen1 : 10.0.0.7"));
        QCOMPARE(m.GetIp(false), QString("192.168.1.5"));
        m.hostAddresses = [] { return QList<CDeviceManager::CHostAddress>{{"lo", "127.0.0.1"}}; };
        QCOMPARE(m.GetIp(true), QString());
        QCOMPARE(m.GetIp(false), QString());

        // A failed bind keeps the old local address and leaves the socket unbound.
        QVERIFY(!m.Connect("10.1.2.3", true));
        QVERIFY(!m.connected);
        QCOMPARE(m.localAddress, QString("10.9.9.9"));
        QVERIFY(m.Connect("127.0.0.1", true));
        QCOMPARE(m.udpSocket->localAddress(), QHostAddress(QHostAddress::LocalHost));
        m.Disconnect();
        QVERIFY(!m.connected);
        QCOMPARE(m.udpSocket->state(), QAbstractSocket::UnconnectedState);
    }
};

TAVREX_TEST(TestWifi)
#include "tst_wifi.moc"
