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
        QTest::addColumn<int>("perSecond");
        QTest::newRow("in time") << 0 << 0 << 15;
        QTest::newRow("5-10 ms late") << 5 << 10 << 15;
        QTest::newRow("20 ms late") << 20 << 20 << 15;
        // Past the resend: two replies to one request.
        QTest::newRow("60-90 ms late") << 60 << 90 << 2;
    }
    void twoInputPorts()
    {
        QFETCH(int, lateMin);
        QFETCH(int, lateMax);
        QFETCH(int, perSecond);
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
        QVERIFY(f.reads[0] >= perSecond * seconds);
        QVERIFY(f.reads[1] >= perSecond * seconds);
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

    // A real chip sends a reply's last partial USB packet when its latency
    // timer runs out (16 ms until set). The program sets it short at open:
    // an interface answering 1 ms after each read, read every tick (and
    // written, with an output port), answers within the tick's wait, keeps
    // its output, and is never taken to be in its boot loader.
    void usbInputPortAtChipTimer_data()
    {
        QTest::addColumn<bool>("output");
        QTest::newRow("input and output ports") << true;
        QTest::newRow("input port only") << false;
    }
    void usbInputPortAtChipTimer()
    {
        QFETCH(bool, output);
        InterfaceFixture f;
        QCOMPARE(f.bus.latencyMs, 16ul);
        f.sim.SetModelName("Vextor 1024");
        f.Open();
        f.sim.faults.lateMs = 1;
        f.sim.inputUniverse[0] = QByteArray(512, char(0x5A));
        QByteArray in(512, '\0');
        QByteArray out(512, char(9));
        const int ticks = 6 * 40;
        const int written = f.sim.dmxFrames[1];
        int answered = 0;
        qint64 longest = 0, total = 0;
        for (int tick = 0; tick < ticks; ++tick) {
            const qint64 before = f.clock.now;
            answered += f.m().ReadDmxUniverse(f.device, 0, Data(in));
            const qint64 took = f.clock.now - before;
            longest = qMax(longest, took);
            total += took;
            if (output)
                f.m().WriteDmxUniverse(f.device, 1, false, Data(out));
            f.clock.Advance(25 - qMin<qint64>(took, 25));
        }
        qInfo("chip timer %lu ms: %d of %d reads answered, %.1f ms a read on average, %lld ms at most%s",
            f.bus.latencyMs, answered, ticks, double(total) / ticks, longest, f.device->inBootCode ? ", in boot loader" : "");
        QVERIFY(!f.device->inBootCode);
        QCOMPARE(f.device->failureCount, 0);
        QCOMPARE(f.sim.dmxFrames[1] - written, output ? ticks : 0);
        QCOMPARE(answered, ticks);
        QCOMPARE(in, f.sim.inputUniverse[0]);
        QVERIFY(longest <= CDeviceManager::DmxReplyWaitMs);
        QCOMPARE(f.bus.latencyMs, static_cast<unsigned long>(CDeviceManager::UsbLatencyMs));
    }
};

TAVREX_TEST(TestLateReplies)
#include "tst_latereplies.moc"
