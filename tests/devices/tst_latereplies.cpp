#include "TestRegistry.h"
#include "UsbFixture.h"
#include "WifiFixture.h"
#include <QTest>

namespace {
using namespace VXFrame;

unsigned char* Data(QByteArray& bytes)
{
    return reinterpret_cast<unsigned char*>(bytes.data());
}

// The main loop's reads of both input ports of one WiFi interface, a tick
// every 25 ms for `ms`; the interface answers each request `lateMin` to
// `lateMax` ms after it. Counts the reads that brought levels, and those
// whose levels were the other port's.
struct TwoPorts : WifiFixtureT<CSimInterface> {
    CWifiDevice* device = Open("127.0.0.1");
    int reads[2] = {0, 0};
    int swapped = 0;

    void Run(qint64 ms, int lateMin, int lateMax)
    {
        simA.inputUniverse[0] = QByteArray(512, char(0xA1));
        simA.inputUniverse[1] = QByteArray(512, char(0xB2));
        int n = 0;
        peerA->onRequest = [&](CSimRequest const&) { simA.faults.lateMs = lateMin + n++ % (lateMax - lateMin + 1); };
        QByteArray levels[2] = {QByteArray(512, '\0'), QByteArray(512, '\0')};
        const qint64 start = clock.now;
        for (qint64 tick = start; tick < start + ms && device; tick += 25) {
            VXSleep(quint64(qMax<qint64>(0, tick - clock.now)));
            for (int port = 0; port < 2 && m().devices.contains(device); ++port) {
                if (!m().ReadDmxUniverse(device, port, Data(levels[port])))
                    continue;
                ++reads[port];
                swapped += levels[port] != simA.inputUniverse[port];
            }
        }
        peerA->onRequest = nullptr;
    }
};
}

class TestLateReplies : public QObject {
    Q_OBJECT

private slots:
    // A reply names neither its port nor its request: one request at a time
    // goes to an interface, so a late reply is never taken for the other
    // port's, and the two ports take turns.
    void twoInputPorts_data()
    {
        QTest::addColumn<int>("lateMin");
        QTest::addColumn<int>("lateMax");
        QTest::newRow("in time") << 0 << 0;
        QTest::newRow("5-10 ms late") << 5 << 10;
        QTest::newRow("20 ms late") << 20 << 20;
    }
    void twoInputPorts()
    {
        QFETCH(int, lateMin);
        QFETCH(int, lateMax);
        TwoPorts f;
        QVERIFY(f.device);
        f.device->configCode = 0x24;
        f.m().CheckDeviceConfig(f.device);
        const int seconds = 4;
        f.Run(1000 * seconds, lateMin, lateMax);
        QVERIFY(f.m().devices.contains(f.device));
        const int frames = f.reads[0] + f.reads[1];
        qInfo("%d-%d ms late: %d and %d reads/s, %d of %d frames with the other port's levels", lateMin, lateMax,
            f.reads[0] / seconds, f.reads[1] / seconds, f.swapped, frames);
        QCOMPARE(f.swapped, 0);
        QVERIFY(f.reads[0] >= 15 * seconds);
        QVERIFY(f.reads[1] >= 15 * seconds);
    }

    // Silence counts only while a reply is awaited: a read left unanswered,
    // then minutes with no input port, then a read answered late, and the
    // interface stays.
    void staleSilenceWifi()
    {
        WifiFixtureT<CSimInterface> f;
        CWifiDevice* device = f.Open("127.0.0.1");
        QVERIFY(device);
        QByteArray levels(512, '\0');
        f.simA.faults.noReply = true;
        QVERIFY(!f.m().ReadDmxUniverse(device, 0, Data(levels)));
        f.simA.faults.noReply = false;
        // Output only meanwhile.
        for (int i = 0; i < 4 * 60 * 40; ++i) {
            QVERIFY(f.m().WriteDmxUniverse(device, 0, false, Data(levels)));
            VXSleep(25);
        }
        f.simA.faults.lateMs = 8;
        f.simA.inputUniverse[0] = QByteArray(512, char(7));
        bool read = false;
        for (int i = 0; i < 4 && !read; ++i) {
            read = f.m().ReadDmxUniverse(device, 0, Data(levels));
            QVERIFY(f.m().devices.contains(device));
            VXSleep(25);
        }
        QVERIFY(read);
        QCOMPARE(levels, f.simA.inputUniverse[0]);
    }

    void staleSilenceUsb()
    {
        InterfaceFixture f;
        f.Open();
        QByteArray levels(512, '\0');
        f.sim.faults.noReply = true;
        QVERIFY(!f.m().ReadDmxUniverse(f.device, 0, Data(levels)));
        f.sim.faults.noReply = false;
        // Its one port has no universe meanwhile: nothing goes to it.
        f.clock.Advance(4 * 60 * 1000);
        // Later than the tick's wait once.
        f.sim.faults.lateMs = 30;
        QVERIFY(!f.m().ReadDmxUniverse(f.device, 0, Data(levels)));
        QCOMPARE(f.device->failureCount, 0);
        QVERIFY(!f.device->inBootCode);
    }
};

TAVREX_TEST(TestLateReplies)
#include "tst_latereplies.moc"
