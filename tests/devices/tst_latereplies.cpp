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

// How the network treats the answers to the read requests of one run:
// each goes `lateMin` to `lateMax` ms after its request (evenly spread, from
// a fixed seed), a second copy `copyMin` to `copyMax` ms after the first
// (none when copyMax is 0); every `slowEvery`-th request's first answer
// comes `slowMin` to `slowMax` ms late, the answer to its resend in time.
struct Net {
    int lateMin = 0, lateMax = 0;
    int copyMin = 0, copyMax = 0;
    int slowEvery = 0, slowMin = 0, slowMax = 0;
    // The interface leaves the reply's port byte 0.
    bool noPort = false;
    // The first send of every request goes unanswered, and everything
    // until silentMs; the rest is answered as above.
    bool firstLost = false;
    int silentMs = 0;
};

// The main loop's reads of both input ports of one WiFi interface, a tick
// every 25 ms (up to 3 ms late) for `ms`. Counts the reads that brought levels, and those
// whose levels were the other port's.
struct TwoPorts : WifiFixtureT<CSimInterface> {
    CWifiDevice* device = Open("127.0.0.1");
    int reads[2] = {0, 0};
    // Read requests the interface received, resends included.
    int requests[2] = {0, 0};
    int swapped = 0;

    void Run(qint64 ms, Net const& net, int tickMs = 25)
    {
        simA.inputUniverse[0] = QByteArray(512, char(0xA1));
        simA.inputUniverse[1] = QByteArray(512, char(0xB2));
        simA.faults.noPort = net.noPort;
        const qint64 start = clock.now;
        quint32 seed = 116;
        const auto draw = [&seed](int low, int high) {
            seed = seed * 1664525u + 1013904223u;
            return low + int((seed >> 8) % quint32(high - low + 1));
        };
        // A resend repeats its request's sequence number.
        int last = -1;
        int n = 0;
        peerA->copies = [&](CSimRequest const& r) {
            if (r.group != GroupDmx)
                return QList<qint64>{0};
            const bool first = r.sequence != last;
            last = r.sequence;
            if (r.port >= 1 && r.port <= 2)
                ++requests[r.port - 1];
            if ((net.firstLost && first) || clock.now - start < net.silentMs)
                return QList<qint64>();
            qint64 at = draw(net.lateMin, net.lateMax);
            if (net.slowEvery > 0 && first && ++n % net.slowEvery == 0)
                at = draw(net.slowMin, net.slowMax);
            else if (net.slowEvery > 0 && !first)
                at = 0;
            QList<qint64> copies{at};
            if (net.copyMax > 0)
                copies << at + draw(net.copyMin, net.copyMax);
            return copies;
        };
        QByteArray levels[2] = {QByteArray(512, '\0'), QByteArray(512, '\0')};
        for (qint64 tick = start; tick < start + ms && device; tick += tickMs) {
            // The main loop's timer is a few ms late now and then.
            VXSleep(quint64(qMax<qint64>(0, tick + draw(0, 3) - clock.now)));
            for (int port = 0; port < 2 && m().devices.contains(device); ++port) {
                if (!m().ReadDmxUniverse(device, port, Data(levels[port])))
                    continue;
                ++reads[port];
                swapped += levels[port] != simA.inputUniverse[port];
            }
        }
        peerA->copies = nullptr;
    }
};
}
Q_DECLARE_METATYPE(Net)

class TestLateReplies : public QObject {
    Q_OBJECT

private slots:
    // One request at a time goes to an interface, and a reply naming the
    // other port is not the one awaited: no port ever gets the other's
    // levels, late, repeated or answered twice, and the ports take turns.
    // An interface that leaves the port byte 0 is served as before.
    void twoInputPorts_data()
    {
        QTest::addColumn<Net>("net");
        QTest::addColumn<int>("perSecond");
        const auto late = [](int low, int high, bool noPort = false) {
            Net net;
            net.lateMin = low;
            net.lateMax = high;
            net.noPort = noPort;
            return net;
        };
        QTest::newRow("in time") << late(0, 0) << 15;
        QTest::newRow("5-10 ms late") << late(5, 10) << 15;
        QTest::newRow("20 ms late") << late(20, 20) << 15;
        // Past the resend: two replies to one request.
        QTest::newRow("60-90 ms late") << late(60, 90) << 2;
        QTest::newRow("40-120 ms late") << late(40, 120) << 4;
        Net twice = late(5, 10);
        twice.copyMin = 10;
        twice.copyMax = 60;
        QTest::newRow("5-10 ms late, each reply twice") << twice << 15;
        Net slow = late(0, 0);
        slow.slowEvery = 7;
        slow.slowMin = 200;
        slow.slowMax = 240;
        QTest::newRow("one reply in 7 200-240 ms late, its resend's in time") << slow << 10;
        QTest::newRow("in time, port byte 0") << late(0, 0, true) << 15;
        QTest::newRow("5-10 ms late, port byte 0") << late(5, 10, true) << 15;
        QTest::newRow("60-90 ms late, port byte 0") << late(60, 90, true) << 2;
    }
    void twoInputPorts()
    {
        QFETCH(Net, net);
        QFETCH(int, perSecond);
        TwoPorts f;
        QVERIFY(f.device);
        f.device->configCode = 0x24;
        f.m().CheckDeviceConfig(f.device);
        const int seconds = 30;
        f.Run(1000 * seconds, net);
        QVERIFY(f.m().devices.contains(f.device));
        const int frames = f.reads[0] + f.reads[1];
        qInfo("%s: %.1f and %.1f reads/s, %d of %d frames with the other port's levels", QTest::currentDataTag(),
            f.reads[0] / double(seconds), f.reads[1] / double(seconds), f.swapped, frames);
        QCOMPARE(f.swapped, 0);
        QVERIFY(f.reads[0] >= perSecond * seconds);
        QVERIFY(f.reads[1] >= perSecond * seconds);
    }

    // A read left unanswered is sent again 50 ms after it: lost and late
    // answers, with the main loop's ticks and with finer ones that tell
    // the resend's time closer.
    void resendOfLostReads_data()
    {
        QTest::addColumn<Net>("net");
        QTest::addColumn<int>("tickMs");
        QTest::addColumn<QVector<int>>("requests"); // A, B
        QTest::addColumn<QVector<int>>("reads");
        Net firstLost;
        firstLost.firstLost = true;
        Net silent;
        silent.silentMs = 1000;
        Net late;
        late.lateMin = 60;
        late.lateMax = 90;
        QTest::newRow("first send lost") << firstLost << 25 << QVector<int>{12, 11} << QVector<int>{6, 5};
        QTest::newRow("first send lost, 10 ms ticks") << firstLost << 10 << QVector<int>{14, 12} << QVector<int>{7, 6};
        // Both ports read again within 100 ms of the answers' return.
        QTest::newRow("silent 1 s, 10 ms ticks") << silent << 10 << QVector<int>{104, 85} << QVector<int>{85, 85};
        QTest::newRow("60-90 ms late, 10 ms ticks") << late << 10 << QVector<int>{12, 11} << QVector<int>{12, 10};
    }
    void resendOfLostReads()
    {
        QFETCH(Net, net);
        QFETCH(int, tickMs);
        QFETCH(QVector<int>, requests);
        QFETCH(QVector<int>, reads);
        TwoPorts f;
        QVERIFY(f.device);
        f.Run(2000, net, tickMs);
        QVERIFY(f.m().devices.contains(f.device));
        qInfo("%s: requests %d and %d, reads %d and %d", QTest::currentDataTag(), f.requests[0], f.requests[1],
            f.reads[0], f.reads[1]);
        QCOMPARE(f.swapped, 0);
        QCOMPARE((QVector<int>{f.requests[0], f.requests[1]}), requests);
        QCOMPARE((QVector<int>{f.reads[0], f.reads[1]}), reads);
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

    // After a silence the interface answers again, in time: the read left
    // waiting takes the first answer, and new reads follow at once, not
    // after as long again.
    void readsResumeAfterSilence()
    {
        WifiFixtureT<CSimInterface> f;
        CWifiDevice* device = f.Open("127.0.0.1");
        QVERIFY(device);
        const qint64 silentUntil = f.clock.now + 2000;
        qint64 answeredAt = -1;
        qint64 newReadAt = -1;
        int silentSequence = -1;
        f.peerA->copies = [&](CSimRequest const& r) {
            if (r.group != GroupDmx)
                return QList<qint64>{0};
            if (f.clock.now < silentUntil) {
                silentSequence = r.sequence;
                return QList<qint64>();
            }
            if (answeredAt < 0)
                answeredAt = f.clock.now;
            else if (newReadAt < 0 && r.sequence != silentSequence)
                newReadAt = f.clock.now;
            return QList<qint64>{0};
        };
        f.simA.inputUniverse[0] = QByteArray(512, char(0x33));
        QByteArray levels(512, '\0');
        for (int tick = 0; tick < 6 * 40 && newReadAt < 0; ++tick) {
            f.m().ReadDmxUniverse(device, 0, Data(levels));
            QVERIFY(f.m().devices.contains(device));
            VXSleep(25);
        }
        f.peerA->copies = nullptr;
        QVERIFY(answeredAt >= silentUntil);
        QVERIFY(newReadAt >= 0);
        qInfo("the next new read %lld ms after the interface answered again", newReadAt - answeredAt);
        QVERIFY(newReadAt - answeredAt < 150);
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
    // timer runs out (16 ms until set). The program sets it short at open;
    // a chip that refuses it (told once in the status note) has its replies
    // taken in a later tick. An interface answering 1 ms after each read,
    // read every tick (and written, with an output port), never holds the
    // tick past its short wait, keeps its output, gives its changing input
    // (at most two ticks old from a slow chip), and is never taken to be in
    // its boot loader.
    void usbInputPortAtChipTimer_data()
    {
        QTest::addColumn<bool>("output");
        QTest::addColumn<bool>("refuse");
        QTest::addColumn<bool>("randomHold");
        QTest::newRow("input and output ports") << true << false << false;
        QTest::newRow("input port only") << false << false << false;
        QTest::newRow("input port only, chip refusing the short timer") << false << true << false;
        QTest::newRow("input and output ports, chip refusing, random hold") << true << true << true;
    }
    void usbInputPortAtChipTimer()
    {
        QFETCH(bool, output);
        QFETCH(bool, refuse);
        QFETCH(bool, randomHold);
        InterfaceFixture f;
        QCOMPARE(f.bus.latencyMs, 16ul);
        f.bus.refuseLatency = refuse;
        f.ftdi.randomHold = randomHold;
        QStringList notes;
        f.m().statusNote = [&notes](QStringList const& told) { notes << told.join(' '); };
        f.sim.SetModelName("Vextor 1024");
        f.Open();
        f.sim.faults.lateMs = 1;
        QByteArray in(512, '\0');
        QByteArray out(512, char(9));
        const int ticks = 6 * 40;
        const int written = f.sim.dmxFrames[1];
        int answered = 0;
        int oldest = 0;
        qint64 longest = 0, total = 0;
        for (int tick = 0; tick < ticks; ++tick) {
            // The input changes every tick: its first level tells the tick.
            f.sim.inputUniverse[0] = QByteArray(512, char(tick + 1));
            const qint64 before = f.clock.now;
            if (f.m().ReadDmxUniverse(f.device, 0, Data(in))) {
                ++answered;
                oldest = qMax(oldest, tick + 1 - int(quint8(in[0])));
                QCOMPARE(in, QByteArray(512, in[0]));
            }
            const qint64 took = f.clock.now - before;
            longest = qMax(longest, took);
            total += took;
            if (output)
                f.m().WriteDmxUniverse(f.device, 1, false, Data(out));
            f.clock.Advance(25 - qMin<qint64>(took, 25));
        }
        qInfo("chip timer %lu ms: %d of %d reads answered, %d ticks old at most, %.1f ms a read on average, %lld ms at most%s",
            f.bus.latencyMs, answered, ticks, oldest, double(total) / ticks, longest,
            f.device->inBootCode ? ", in boot loader" : "");
        QVERIFY(!f.device->inBootCode);
        QCOMPARE(f.device->failureCount, 0);
        QCOMPARE(f.sim.dmxFrames[1] - written, output ? ticks : 0);
        QCOMPARE(f.bus.latencyMs, refuse ? 16ul : static_cast<unsigned long>(CDeviceManager::UsbLatencyMs));
        QVERIFY2(longest <= CDeviceManager::DmxReplyWaitMs, qPrintable(QString::number(longest)));
        if (!refuse) {
            QCOMPARE(answered, ticks);
            QCOMPARE(oldest, 0);
            QVERIFY(notes.isEmpty());
            return;
        }
        // A reply every other tick, the levels of the tick that asked.
        QVERIFY2(answered >= ticks / 2 - 1, qPrintable(QString::number(answered)));
        QVERIFY2(oldest <= 2, qPrintable(QString::number(oldest)));
        QCOMPARE(notes.size(), 1);
        QVERIFY2(notes.first().contains("A0000001") && notes.first().contains("16 ms"), qPrintable(notes.first()));
        // Lost and opened again: not told twice.
        f.device->failureCount = -1;
        QVERIFY(f.m().OpenUsbDevice(0, 0, CDeviceManager::UsbProductId));
        QCOMPARE(notes.size(), 1);
    }

    // A slow chip's read request is out, its reply not come yet, when a
    // command goes to the interface, when it is closed, when it is
    // unplugged, or when its port is read no more: the command gets its own
    // reply, the close sends its command and closes the handle once, the
    // unplugged interface is lost after its failed writes and reads again
    // once plugged back and opened, and the other port's reads go on.
    void slowChipReadOutAtCommandCloseOrUnplug_data()
    {
        QTest::addColumn<QString>("event");
        QTest::newRow("command") << "command";
        QTest::newRow("close") << "close";
        QTest::newRow("unplug") << "unplug";
        QTest::newRow("port read no more") << "other port";
    }
    void slowChipReadOutAtCommandCloseOrUnplug()
    {
        QFETCH(QString, event);
        InterfaceFixture f;
        f.bus.refuseLatency = true;
        f.Open();
        f.sim.faults.lateMs = 1;
        f.sim.inputUniverse[0] = QByteArray(512, char(0x5A));
        QByteArray in(512, '\0');
        const auto read = [&f, &in](int ticks, int port = 0) {
            int got = 0;
            for (int t = 0; t < ticks; t++, f.clock.Advance(25))
                got += f.m().ReadDmxUniverse(f.device, port, Data(in));
            return got;
        };
        // The request goes; the command follows at once, before the answer.
        QVERIFY(!f.m().ReadDmxUniverse(f.device, 0, Data(in)));
        QCOMPARE(f.device->replyOut, 0);
        if (event == "command") {
            f.sim.speed = QByteArray::fromHex("01600304");
            QVERIFY(f.m().ReadSpeedConfig(f.device));
            QCOMPARE(f.Bytes(f.m().speedConfig, 4), f.sim.speed);
            QCOMPARE(f.device->replyOut, -1);
            QVERIFY(read(4) > 0);
            QCOMPARE(in, f.sim.inputUniverse[0]);
        } else if (event == "close") {
            f.m().CloseUsbDevice(f.device);
            QCOMPARE(f.Count(f.sim, CmdCloseInterface), 1);
            QVERIFY(f.m().usbDevices.isEmpty());
            QVERIFY(!f.bus.IsOpen());
            QCOMPARE(f.bus.closes, 1);
        } else if (event == "other port") {
            f.sim.inputUniverse[1] = QByteArray(512, char(0x6B));
            QVERIFY(read(8, 1) > 0);
            QCOMPARE(in, f.sim.inputUniverse[1]);
        } else {
            f.bus.plugged = false;
            QCOMPARE(read(12), 0);
            QCOMPARE(f.device->failureCount, -1);
            QVERIFY(!f.bus.IsOpen());
            f.bus.plugged = true;
            QVERIFY(f.m().OpenUsbDevice(0, 0, CDeviceManager::UsbProductId));
            QCOMPARE(f.device->replyOut, -1);
            QVERIFY(read(4) > 0);
            QCOMPARE(in, f.sim.inputUniverse[0]);
        }
        QCOMPARE(f.ftdi.badHandleCalls, 0);
        QCOMPARE(f.sim.badFrames, 0);
    }
};

TAVREX_TEST(TestLateReplies)
#include "tst_latereplies.moc"
