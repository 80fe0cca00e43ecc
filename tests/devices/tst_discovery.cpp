/*
 * Drives the device manager's WiFi search and the opening of what it found, against simulated
 * interfaces on loopback addresses. The tests point discoveryAddress at a listening peer whose
 * onRequest hook sends hand-built answer frames to the manager's port while SearchWifiDevices
 * runs, and then examine foundAddresses. The two larger tests go on to open the list by index and
 * hold the fixture's clock against the manager's own time limits. Hooks must be set before the
 * search, since the answers are sent from inside them.
 */
#include "TestRegistry.h"
#include "WifiFixture.h"
#include <QTest>
#include <QUdpSocket>
#include <memory>
#include <vector>

namespace {
using namespace VXFrame;

// Sixteen zero bytes whose last two, at 14 and 15, become the fixed markers. With markers false
// the frame is still enciphered properly, so only the check of those two bytes can reject it.
QByteArray Tail(bool markers)
{
    QByteArray tail(16, 0);
    if (markers) {
        tail[14] = char(Marker1);
        tail[15] = char(Marker2);
    }
    return tail;
}
}

class TestDiscovery : public QObject {
    Q_OBJECT

private slots:
    // A discovery answer is a frame like a reply: enciphered with the WiFi
    // key, its header ending in the fixed bytes, naming its sender.
    void answerChecked_data()
    {
        QTest::addColumn<QByteArray>("key");
        QTest::addColumn<bool>("markers");
        QTest::addColumn<bool>("found");
        QTest::newRow("right") << QByteArray() << true << true;
        QTest::newRow("other key") << QByteArray(16, 'k') << true << false;
        QTest::newRow("wrong fixed bytes") << QByteArray() << false << false;
    }
    void answerChecked()
    {
        QFETCH(QByteArray, key);
        QFETCH(bool, markers);
        QFETCH(bool, found);
        WifiFixtureT<CSimInterface> f;
        QVERIFY(f.peerB);
        // An empty key in the row selects aesKeys[1], the key the right answer is built with; any
        // other key makes a frame the manager cannot accept.
        CSimInterface other(key.isEmpty() ? f.ini.aesKeys[1] : key);
        // Silences the simulator's own replies, so the frame sent by the hook is the one answer
        // the search can judge.
        f.simB.faults.noReply = true;
        f.peerB->onRequest = [&](CSimRequest const&) {
            f.peerB->Send(other.BuildFrame(Tail(markers), "127.0.0.2"), f.ManagerPort());
        };
        f.m().discoveryAddress = "127.0.0.2";
        f.m().SearchWifiDevices();
        QCOMPARE(f.m().foundAddresses, found ? QStringList{"127.0.0.2"} : QStringList());
    }

    // Answers from more interfaces than the program serves: the list stops
    // at the cap, and opening them all, none answering its handshake, ends
    // within the opening's time.
    void manyAnswerersBounded()
    {
        WifiFixtureT<CSimInterface> f;
        QVERIFY(f.peerB);
        // Lets the whole 127.0.0.x range match, as the answers below come from many such
        // addresses; the pattern is anchored so a longer text cannot match in part.
        f.m().privateAddresses = QRegularExpression(QRegularExpression::anchoredPattern("127\\.0\\.0\\.[0-9]+"));
        std::vector<std::unique_ptr<QUdpSocket>> hosts;
        for (int i = 0; i < CDeviceManager::MaxFoundInterfaces + 8; ++i) {
            hosts.emplace_back(new QUdpSocket);
            QVERIFY(hosts.back()->bind(QHostAddress(QString("127.0.0.%1").arg(10 + i)), 0));
        }
        f.simA.faults.noReply = true;
        f.peerA->onRequest = [&](CSimRequest const& r) {
            // Requests other than the search get nothing, which is what makes each handshake below
            // fail.
            if (r.configCommand != CmdDiscovery)
                return;
            for (auto const& host : hosts) {
                const QByteArray name = host->localAddress().toString().toLatin1();
                host->writeDatagram(f.simA.BuildFrame(Tail(true), name), QHostAddress::LocalHost, f.ManagerPort());
            }
        };
        f.m().discoveryAddress = "127.0.0.1";
        f.m().SearchWifiDevices();
        QCOMPARE(f.m().foundAddresses.size(), int(CDeviceManager::MaxFoundInterfaces));

        const qint64 start = f.clock.now;
        // A failed open takes its entry out of the list, as the checks after the loop show, so
        // counting down keeps the lower indexes valid.
        for (int i = f.m().GetNumberOfConnectedWifiDevices() - 1; i >= 0; --i)
            QVERIFY(!f.m().OpenWifiDevice(i));
        QVERIFY(f.m().foundAddresses.isEmpty());
        QVERIFY(f.m().wifiDevices.isEmpty());
        // One bound for all the opens together, not one for each.
        QVERIFY2(f.clock.now - start <= CDeviceManager::OpeningMs, qPrintable(QString::number(f.clock.now - start)));
    }

    // Hosts that answer the search but never the open, found after a real
    // interface and so opened before it: each gets its share of the
    // opening's time and one close, and the real one is still opened within
    // the opening's bound; beside one such host, in the handshake's 10 s.
    void silentHostsBesideRealOne_data()
    {
        QTest::addColumn<int>("silent");
        QTest::addColumn<int>("openedWithinMs");
        // The second row leaves one place for the real interface, so the list is full but nobody
        // is cut off.
        QTest::newRow("one silent host") << 1 << 15000;
        QTest::newRow("as many as the list keeps") << CDeviceManager::MaxFoundInterfaces - 1
                                                   << CDeviceManager::DiscoveryMs + CDeviceManager::OpeningMs;
    }
    void silentHostsBesideRealOne()
    {
        QFETCH(int, silent);
        QFETCH(int, openedWithinMs);
        WifiFixtureT<CSimInterface> f;
        QVERIFY(f.peerB);
        f.m().privateAddresses = QRegularExpression(QRegularExpression::anchoredPattern("127\\.0\\.0\\.[0-9]+"));
        std::vector<std::unique_ptr<CSimInterface>> sims;
        std::vector<std::unique_ptr<CSimWifiPeer>> hosts;
        for (int i = 0; i < silent; ++i) {
            sims.emplace_back(new CSimInterface(f.ini.aesKeys[1]));
            hosts.emplace_back(new CSimWifiPeer(*sims.back(), QString("127.0.0.%1").arg(10 + i)));
            // Each host needs the same port as peerA on its own address; where that is taken, the
            // test cannot be set up.
            if (!hosts.back()->Bind(f.peerA->Port()))
                QSKIP("the interface port is taken on another loopback address");
            // Its requests are recorded, and none answered.
            hosts.back()->copies = [](CSimRequest const&) { return QList<qint64>(); };
        }
        f.peerA->onRequest = [&](CSimRequest const& r) {
            if (r.configCommand != CmdDiscovery)
                return;
            // Answering first puts the real interface at index 0, so the loop below, going down,
            // comes to it after all the silent ones.
            f.peerA->Send(f.simA.BuildFrame(Tail(true), "127.0.0.1"), f.ManagerPort());
            for (auto const& host : hosts)
                host->Send(f.simA.BuildFrame(Tail(true), host->Address().toLatin1()), f.ManagerPort());
        };
        f.m().discoveryAddress = "127.0.0.1";
        f.m().SearchWifiDevices();
        QCOMPARE(f.m().foundAddresses.size(), silent + 1);
        QCOMPARE(f.m().foundAddresses.first(), QString("127.0.0.1"));

        CWifiDevice* real = nullptr;
        for (int i = f.m().GetNumberOfConnectedWifiDevices() - 1; i >= 0; --i) {
            CWifiDevice* device = f.m().OpenWifiDevice(i);
            QCOMPARE(device != nullptr, i == 0);
            real = device ? device : real;
        }
        QVERIFY(real && real->interfaceOpen);
        QCOMPARE(f.m().wifiDevices, QList<CWifiDevice*>{real});
        // Compares the clock itself, not a difference, so the time of the search counts too; that
        // is why the second row adds DiscoveryMs.
        QVERIFY2(f.clock.now <= openedWithinMs, qPrintable(QString::number(f.clock.now)));
        for (auto const& sim : sims) {
            QVERIFY(!WifiFixture::Requests(*sim, CmdOpenInterface).isEmpty());
            QCOMPARE(WifiFixture::Requests(*sim, CmdCloseInterface).size(), 1);
        }
        // The hook refers to hosts, which is destroyed before the fixture declared above it;
        // clearing it stops a late request from reaching freed hosts.
        f.peerA->onRequest = nullptr;
    }
};

TAVREX_TEST(TestDiscovery)
#include "tst_discovery.moc"
