/*
 * Exercises the exchange of DMX levels with a simulated USB interface, and the bookkeeping the
 * manager does on its list of records. The exchange tests open one interface, set faults in the
 * simulator and compare its recorded frames, the caller's buffers and the fixture's clock, which
 * shows how long a call held the tick. The list tests use records made by hand, so they need no
 * open handle. The last test joins both parts in working order: open, identify, read the
 * configuration, send the port directions, sort, number the universes, and only then exchange
 * levels.
 */
#include "TestRegistry.h"
#include "UsbFixture.h"
#include <QTest>
#include <cstring>
#include <memory>

using namespace VXFrame;

namespace {
// Steps by 7 modulo 256, so with seed 3 the levels run 3, 10, 17 and so on, and neighbours always
// differ. Levels shifted by one channel, or taken from a buffer with another seed, therefore fail
// the comparison.
QByteArray Levels(int count, int seed)
{
    QByteArray levels(count, '\0');
    for (int i = 0; i < count; ++i)
        levels[i] = char(i * 7 + seed);
    return levels;
}
// Uses the non-const data(), which detaches a shared array first, so levels read into it do not
// change another copy. The pointer holds only until the array is resized or detached again.
unsigned char* Data(QByteArray& bytes)
{
    return reinterpret_cast<unsigned char*>(bytes.data());
}

// Records that are only listed in devices, not opened.
struct ListFixture : UsbFixture {
    std::vector<std::unique_ptr<CVXDevice>> records;
    // The destructor's body runs before the members and the base are destroyed, so the manager's
    // list is emptied while the records still exist. Otherwise the base would be torn down with
    // pointers to freed records in its list.
    ~ListFixture() { m().devices.clear(); }
    CVXDevice* Add(QString const& text, int number, bool portB = false)
    {
        // The vector owns the record; the manager is handed the bare pointer.
        records.emplace_back(new CVXDevice(DeviceUsb, 0));
        CVXDevice* d = records.back().get();
        d->identityText = text;
        d->identityNumber = number;
        d->hasPortB = portB;
        m().AddDevice(d);
        return d;
    }
};
}

class TestDmxExchange : public QObject {
    Q_OBJECT

private slots:
    // The levels go out whole in one frame without a reply or a pause;
    // never more than a universe, whatever the channel count says.
    void writeArrivesWhole_data()
    {
        QTest::addColumn<int>("channelCount");
        QTest::addColumn<int>("port");
        QTest::newRow("512, port A") << 512 << 0;
        QTest::newRow("24, port B") << 24 << 1;
        // The count is cut to one universe: qMin(1024, 512) gives the 512 levels expected in the
        // simulator.
        QTest::newRow("1024 sends 512") << 1024 << 0;
    }
    void writeArrivesWhole()
    {
        QFETCH(int, channelCount);
        QFETCH(int, port);
        InterfaceFixture f;
        f.Open();
        CSimInterface& sim = f.sim;
        CUsbDevice* d = f.device;
        d->channelCount = channelCount;
        QByteArray levels = Levels(512, 3);
        // The clock moves only when something waits, so an unchanged value afterwards shows that
        // the write waited for no reply.
        const qint64 before = f.clock.now;

        QVERIFY(f.m().WriteDmxUniverse(d, port, false, Data(levels)));
        QCOMPARE(f.clock.now, before);
        QCOMPARE(sim.dmxFrames[port], 1);
        QCOMPARE(sim.dmxFrames[1 - port], 0);
        QCOMPARE(sim.dmxLevels[port], levels.left(qMin(channelCount, 512)));
        CSimRequest const& frame = sim.requests.last();
        QCOMPARE(frame.group, int(GroupDmx));
        QCOMPARE(frame.direction, int(DirWrite));
        // Ports count from 0 in the call but from 1 in the frame: port 0 goes out as 1, port 1 as
        // 2.
        QCOMPARE(frame.port, port + 1);
        QCOMPARE(sim.UsbBytesWaiting(), 0);
        QCOMPARE(d->failureCount, 0);
        // Reports the record's own count, not the number of levels sent: the last row gives 1024
        // here though 512 went out. The row with 24 gives 24, so 512 is no lower limit.
        QCOMPARE(f.m().GetNbChannelMax(), channelCount);
    }

    // The three trigger bytes come back with a status write; a short or
    // missing reply keeps the last ones.
    void statusWrite()
    {
        InterfaceFixture f;
        f.Open();
        CSimInterface& sim = f.sim;
        CUsbDevice* d = f.device;
        QByteArray levels = Levels(512, 1);
        sim.triggers = QByteArray::fromHex("010080");
        const qint64 before = f.clock.now;
        QVERIFY(f.m().WriteDmxUniverse(d, 0, true, Data(levels)));
        // The short reply comes when the chip's latency timer runs out.
        QCOMPARE(f.clock.now, before + CDeviceManager::UsbLatencyMs);
        QCOMPARE(QByteArray(reinterpret_cast<char*>(f.m().saTriggerStatus), 3).toHex(), QByteArray("010080"));
        QCOMPARE(sim.requests.last().group, int(GroupDmxStatus));
        QCOMPARE(sim.dmxLevels[0], levels);

        // New trigger bytes, but only two of the three arrive. The old 010080 must stay whole;
        // copying the two that came would give ffff80.
        sim.triggers = QByteArray::fromHex("ffffff");
        sim.faults.shortLength = 2;
        QVERIFY(!f.m().WriteDmxUniverse(d, 0, true, Data(levels)));
        QCOMPARE(QByteArray(reinterpret_cast<char*>(f.m().saTriggerStatus), 3).toHex(), QByteArray("010080"));
        QCOMPARE(d->failureCount, 0);

        // A length of -1 turns the shortening off, so the missing reply is tested by itself.
        sim.faults.shortLength = -1;
        sim.faults.noReply = true;
        QVERIFY(!f.m().WriteDmxUniverse(d, 0, true, Data(levels)));
        QCOMPARE(QByteArray(reinterpret_cast<char*>(f.m().saTriggerStatus), 3).toHex(), QByteArray("010080"));
        // Asked again on the next tick; only long silence loses it.
        QCOMPARE(d->failureCount, 0);
    }

    // A read fills the caller's universe only from a whole reply.
    void read_data()
    {
        QTest::addColumn<int>("channelCount");
        QTest::addColumn<int>("shortLength");
        QTest::addColumn<bool>("noReply");
        QTest::addColumn<bool>("ok");
        QTest::newRow("whole") << 512 << -1 << false << true;
        QTest::newRow("1024 reads 512") << 1024 << -1 << false << true;
        QTest::newRow("empty reply") << 512 << 0 << false << false;
        // With 511 of 512 levels the read fails as a whole; a universe is never filled in part.
        QTest::newRow("one level short") << 512 << 511 << false << false;
        QTest::newRow("no reply") << 512 << -1 << true << false;
    }
    void read()
    {
        QFETCH(int, channelCount);
        QFETCH(int, shortLength);
        QFETCH(bool, noReply);
        QFETCH(bool, ok);
        InterfaceFixture f;
        f.Open();
        CSimInterface& sim = f.sim;
        CUsbDevice* d = f.device;
        d->channelCount = channelCount;
        sim.inputUniverse[1] = Levels(512, 5);
        // The previous frame in the buffers holds other levels.
        QByteArray earlier = Levels(512, 9);
        QVERIFY(f.m().WriteDmxUniverse(d, 0, false, Data(earlier)));
        sim.faults.shortLength = shortLength;
        sim.faults.noReply = noReply;

        // Filled with 0xEE beforehand, so a failed read that copied anything would show, be it
        // part of this reply or the levels of the earlier frame.
        QByteArray levels(512, char(0xEE));
        QCOMPARE(f.m().ReadDmxUniverse(d, 1, Data(levels)), ok);
        QCOMPARE(levels, ok ? sim.inputUniverse[1] : QByteArray(512, char(0xEE)));
        CSimRequest const& request = sim.requests.last();
        QCOMPARE(request.direction, int(DirRead));
        QCOMPARE(request.group, int(GroupDmx));
        QCOMPARE(request.port, 2);
        // A read request carries no levels, only the port and the direction.
        QCOMPARE(request.length, 0);
    }

    // A USB read left unanswered holds the tick one driver poll at most and
    // leaves the levels; the interface is lost once its reads went
    // unanswered for 5 s on end, counted again from an answer.
    void readTimeOut()
    {
        InterfaceFixture f;
        f.Open();
        CUsbDevice* d = f.device;
        f.sim.inputUniverse[0] = Levels(512, 3);
        QByteArray levels(512, char(0xEE));
        // Reads once per simulated tick until the time is up or the record is marked lost, and
        // returns the time that passed. The negative results stand for a read that was answered
        // (-1) or held the tick longer than one latency period (-2); both fail the callers' lower
        // bounds of 4900 and 5000.
        const auto silence = [&](qint64 ms) {
            const qint64 start = f.clock.now;
            while (f.clock.now - start < ms && d->failureCount >= 0) {
                const qint64 before = f.clock.now;
                if (f.m().ReadDmxUniverse(d, 0, Data(levels)))
                    return qint64(-1);
                if (f.clock.now - before > qint64(f.ftdi.latencyMs))
                    return qint64(-2);
                // The pause between two ticks. The time a read itself takes comes on top, so the
                // loop may end a little past ms.
                f.clock.Advance(25);
            }
            return f.clock.now - start;
        };
        f.sim.faults.noReply = true;
        // Stops just short of the 5 s limit, so the interface must still count as present.
        QVERIFY(silence(4900) >= 4900);
        QCOMPARE(levels, QByteArray(512, char(0xEE)));
        QCOMPARE(d->failureCount, 0);
        // One answered read has to start the count afresh. Without that, the 4900 ms already
        // passed would leave about 100 ms, and the next silence would end far below the 5000
        // checked for.
        f.sim.faults.noReply = false;
        QVERIFY(f.m().ReadDmxUniverse(d, 0, Data(levels)));
        QCOMPARE(levels, f.sim.inputUniverse[0]);

        f.sim.faults.noReply = true;
        const qint64 lost = silence(6000);
        // The loss is noticed by a read, not at the exact moment, so the upper bound allows one
        // tick of 25 ms and two latency periods beyond 5000.
        QVERIFY2(lost >= 5000 && lost <= 5000 + 25 + 2 * qint64(f.ftdi.latencyMs), qPrintable(QString::number(lost)));
        QCOMPARE(d->failureCount, -1);
        QVERIFY(d->inBootCode);
        // The unanswered reads left the buffer as the last good read filled it.
        QCOMPARE(levels, f.sim.inputUniverse[0]);
    }

    // Records are ordered by identityText, then by identityNumber. The text is compared by
    // character code, so "a" with number 0 comes after "B" with number 1, and an empty text comes
    // first. A record equal to one already listed goes behind it, as a1again does behind a1.
    void listOrder()
    {
        ListFixture f;
        CVXDevice* b1 = f.Add("B", 1);
        CVXDevice* a2 = f.Add("A", 2);
        CVXDevice* a1 = f.Add("A", 1);
        CVXDevice* lower = f.Add("a", 0);
        CVXDevice* a1again = f.Add("A", 1);
        CVXDevice* empty = f.Add("", 7);
        QCOMPARE(f.m().devices, (QList<CVXDevice*>{empty, a1, a1again, a2, b1, lower}));

        // Re-sorting keeps equal records in their order.
        b1->identityText = "";
        // b1 now ties with empty, text and number 7 alike. It stood behind it before the sort and
        // must still do so.
        b1->identityNumber = 7;
        f.m().SortDevices();
        QCOMPARE(f.m().devices, (QList<CVXDevice*>{empty, b1, a1, a1again, a2, lower}));
    }

    void defaultUniverses_data()
    {
        QTest::addColumn<QList<bool>>("portB");
        QTest::addColumn<QList<int>>("given");   // universe A, B per record
        QTest::addColumn<int>("count");
        QTest::addColumn<QList<int>>("expected");
        // Here -1 means not set. Ports are numbered in list order and the numbers wrap at the
        // count: the records get 0, 1 and, with two universes, 0 again. A port B that does not
        // exist keeps -1.
        QTest::newRow("three single ports, 2 universes") << QList<bool>{false, false, false} << QList<int>{-1, -1, -1, -1, -1, -1} << 2 << QList<int>{0, -1, 1, -1, 0, -1};
        QTest::newRow("two ports") << QList<bool>{true} << QList<int>{-1, -1} << 4 << QList<int>{0, 1};
        // A universe set beforehand is kept and uses up no number: A stays 5, and B still gets 0,
        // not 1.
        QTest::newRow("A set already") << QList<bool>{true} << QList<int>{5, -1} << 4 << QList<int>{5, 0};
        // With a count of 1 every number wraps to 0, so all three existing ports share universe 0.
        QTest::newRow("count 0 taken as 1") << QList<bool>{true, false} << QList<int>{-1, -1, -1, -1} << 0 << QList<int>{0, 0, 0, -1};
    }
    void defaultUniverses()
    {
        QFETCH(QList<bool>, portB);
        QFETCH(QList<int>, given);
        QFETCH(int, count);
        QFETCH(QList<int>, expected);
        ListFixture f;
        QList<CVXDevice*> list;
        for (int i = 0; i < portB.size(); ++i) {
            // The index as text keeps the records sorted in the order they were added, which is
            // the order expected lists them in.
            CVXDevice* d = f.Add(QString::number(i), 0, portB[i]);
            d->universeA = given[2 * i];
            d->universeB = given[2 * i + 1];
            // The configuration must exist before the numbering, which writes the universes into
            // it as well.
            f.m().AddStandAloneConfig(d);
            list << d;
        }
        f.m().SetDefaultUniverses(count);
        for (int i = 0; i < list.size(); ++i) {
            QCOMPARE(list[i]->universeA, expected[2 * i]);
            QCOMPARE(list[i]->universeB, expected[2 * i + 1]);
            // The stand-alone record follows the ports it numbered.
            QCOMPARE(list[i]->saConfig->universeA, given[2 * i] < 0 ? expected[2 * i] : -1);
            // A universe that was given is not copied into the stand-alone record. For "A set
            // already" the record keeps -1 for A while B gets 0; without a port B it keeps -1
            // there too.
            QCOMPARE(list[i]->saConfig->universeB, given[2 * i + 1] < 0 && portB[i] ? expected[2 * i + 1] : -1);
        }
    }

    // An empty list gives 512; otherwise the largest count among the records decides.
    void channelMax()
    {
        ListFixture f;
        QCOMPARE(f.m().GetNbChannelMax(), 512);
        f.Add("A", 0)->channelCount = 512;
        f.Add("B", 0)->channelCount = 1024;
        QCOMPARE(f.m().GetNbChannelMax(), 1024);
    }

    void standAloneTriggers_data()
    {
        QTest::addColumn<bool>("wifi");
        QTest::addColumn<int>("family");
        QTest::addColumn<QByteArray>("firmware");
        QTest::addColumn<bool>("triggers");
        QTest::newRow("gen 2 at 1.1.1.9") << false << 2 << QByteArray("01010109") << false;
        QTest::newRow("gen 2 at 1.1.2.0") << false << 2 << QByteArray("01010200") << true;
        QTest::newRow("gen 1 at 2.0.1.0") << false << 1 << QByteArray("02000100") << false;
        QTest::newRow("gen 1 at 2.0.1.1") << false << 1 << QByteArray("02000101") << true;
        // Without a family there is no limit to compare with, so even version 9 gives no triggers.
        QTest::newRow("not identified") << false << 0 << QByteArray("09000000") << false;
        QTest::newRow("WiFi never") << true << 2 << QByteArray("09000000") << false;
    }
    void standAloneTriggers()
    {
        QFETCH(bool, wifi);
        QFETCH(int, family);
        QFETCH(QByteArray, firmware);
        QFETCH(bool, triggers);
        UsbFixture f;
        CUsbDevice usb(0, nullptr, 0x9320);
        CWifiDevice air("10.0.0.2");
        CVXDevice* d = wifi ? static_cast<CVXDevice*>(&air) : &usb;
        d->family = eDeviceType(family);
        d->hasPortB = true;
        // The check takes the version from the manager's firmwareBytes, not from the record, so
        // these bytes must belong to the device being asked about when it is called.
        std::memcpy(f.m().firmwareBytes, QByteArray::fromHex(firmware).constData(), 4);
        QCOMPARE(f.m().IsStandAloneTrigger(d), triggers);
        // The configuration is made whether or not triggers are supported; only saTriggers depends
        // on the version.
        f.m().AddStandAloneConfig(d);
        QVERIFY(d->standAlone);
        QVERIFY(d->saConfig);
        QCOMPARE(d->saConfig->portB, 1);
        QCOMPARE(d->saTriggers, triggers);
    }

    // Only interfaces that can be reached lose their stand-alone counts.
    void resetSaChannels()
    {
        ListFixture f;
        CUsbDevice usable(0, nullptr, 0x9320), lost(1, nullptr, 0x9320);
        CWifiDevice open("10.0.0.2"), closed("10.0.0.3");
        // Reachability is told in two ways: a USB record is lost at failureCount -1, a WiFi record
        // counts only while interfaceOpen is set.
        lost.failureCount = -1;
        open.interfaceOpen = true;
        CVXDevice* all[] = {&usable, &lost, &open, &closed};
        for (CVXDevice* d : all) {
            f.m().AddStandAloneConfig(d);
            d->saConfig->channelCountA = 100;
            d->saConfig->channelCountB = 200;
            f.m().AddDevice(d);
        }
        f.m().ResetNbSaChannels();
        for (CVXDevice* d : all) {
            const bool reset = d == &usable || d == &open;
            QCOMPARE(d->saConfig->channelCountA, reset ? 0 : 100);
            QCOMPARE(d->saConfig->channelCountB, reset ? 0 : 200);
        }
    }

    // As the main window opens an interface and its tick serves the ports:
    // identify, send the port directions, write port A, read port B.
    void openIdentifyAndExchange()
    {
        UsbFixture f;
        CFakeUsbDevice& bus = f.PlugInterface("A0000001");
        CSimInterface& sim = *bus.sim;
        sim.SetModelName("VX 1024 SA");
        sim.defaultConfig = QByteArray::fromHex("230000");
        sim.firmware = QByteArray::fromHex("01010500");
        sim.triggers = QByteArray::fromHex("000100");
        sim.inputUniverse[1] = Levels(512, 11);

        f.m().SetPid(CDeviceManager::UsbProductId);
        QCOMPARE(f.m().GetNumberOfConnectedUsbDevices(), 1);
        CUsbDevice* d = f.m().OpenUsbDevice(0, 0, CDeviceManager::UsbProductId);
        QVERIFY(d);
        QVERIFY(f.m().IdentifyInterface(d));
        f.m().CheckDeviceConfig(d);
        // The directions of both ports are packed into one byte. It has to be stored in the
        // manager before WriteInOutCommand, which sends that stored value.
        f.m().inOutByte = CDeviceManager::InOutByte(d->portModeA, d->portModeB);
        QVERIFY(f.m().WriteInOutCommand(d));
        QCOMPARE(int(sim.inOut), 0x41);
        f.m().SortDevices();
        // Runs after CheckDeviceConfig and the sort, as the numbering depends on which ports exist
        // and on the order of the list.
        f.m().SetDefaultUniverses(4);
        QCOMPARE(d->universeA, 0);
        QCOMPARE(d->universeB, 1);
        QCOMPARE(d->saConfig->universeB, 1);
        QVERIFY(d->saTriggers);

        QByteArray output = Levels(512, 2);
        QByteArray input(512, '\0');
        for (int tick = 0; tick < 8; ++tick) {
            // Seven plain writes, and on the last tick one that asks for the trigger bytes. The
            // status write carries levels too, so the simulator counts eight frames in all.
            QVERIFY(f.m().WriteDmxUniverse(d, 0, tick == 7 && d->saTriggers, Data(output)));
            QVERIFY(f.m().ReadDmxUniverse(d, 1, Data(input)));
        }
        QCOMPARE(sim.dmxFrames[0], 8);
        // Reading port B must not be taken for output on it.
        QCOMPARE(sim.dmxFrames[1], 0);
        QCOMPARE(sim.dmxLevels[0], output);
        QCOMPARE(input, sim.inputUniverse[1]);
        QCOMPARE(QByteArray(reinterpret_cast<char*>(f.m().saTriggerStatus), 3), sim.triggers);
        QCOMPARE(d->failureCount, 0);
        QCOMPARE(sim.UsbBytesWaiting(), 0);
    }
};

TAVREX_TEST(TestDmxExchange)
#include "tst_dmx.moc"
