#include "LoopHelpers.h"
#include "TestRegistry.h"
#include "../devices/UsbFixture.h"
#include "../show/SceneHelpers.h"
#include "show/Page.h"
#include "show/Scene.h"
#include <QtTest>

namespace {
CScene* PlayLevel(CShow& show, int channel, int level)
{
    CScene* scene = show.firstPage->AddScene("A", false);
    AddVirtualStep(scene, 0, 100000, {{channel, level}});
    show.usedUniverses[0] = 1;
    show.firstPage->StartPlaying(scene, -1, -1, false, false);
    return scene;
}

// A loop over interfaces of our range on the fake USB bus, opened and
// identified as the main window does at start.
struct UsbLoopFixture : UsbFixture {
    ShowFixture showFixture;
    CShow& show = *showFixture.show;
    CRecordingHost host;
    bool liveChanged = false;
    CMainLoop loop{show, m(), host, liveChanged};

    void Tick()
    {
        clock.Advance(CMainLoop::TickMs);
        loop.OnTimer();
    }
};
}

class TestMainLoop : public QObject {
    Q_OBJECT
private slots:
    // The whole tick in its order, with the measured time handed on as is.
    void callOrder()
    {
        LoopFixture f;
        f.devices.AddUsb("U", PortOutput, 0);
        PlayLevel(f.show, 0, 200);
        f.loop.dmxOn = true;
        f.loop.dmxLevelsOpen = true;
        f.loop.recording = true;
        f.liveChanged = true;
        // Recording without a recording scene stops at once.
        QCOMPARE(f.TickLog(37), QStringList({"timeline 37", "pages 37", "fixtures 37", "levels 1", "write UA 200",
                                             "stoprecording", "releaselive 0"}));
        QVERIFY(!f.loop.recording);
        QVERIFY(!f.liveChanged);
        // Nothing plays, nothing is open, output off: the engine alone.
        f.show.ReleasePlayingScenes();
        f.show.playing = false;
        f.loop.dmxOn = false;
        f.loop.dmxLevelsOpen = false;
        QCOMPARE(f.TickLog(25), QStringList({"timeline 25", "pages 25"}));
    }

    // Busy ticks only blink; the busy time is dropped, not caught up. The
    // first blink shows the "on" icons.
    void busyTicksAndBlink()
    {
        LoopFixture f;
        f.loop.NetworkError(1, true);
        QCOMPARE(f.host.log, QStringList({"neterror 1 1"}));
        QVERIFY(f.loop.networkError);
        f.loop.busy = true;
        QCOMPARE(f.TickLog(499), QStringList());
        QCOMPARE(f.TickLog(1), QStringList({"icon 1 on"}));
        QCOMPARE(f.TickLog(2000), QStringList({"icon 1 off"}));
        f.loop.busy = false;
        QCOMPARE(f.TickLog(30), QStringList({"timeline 30", "pages 30"}));
        f.loop.NetworkError(1, false);
        QVERIFY(!f.loop.networkError);
        QCOMPARE(f.TickLog(600), QStringList({"timeline 600", "pages 600"}));
    }

    void outputModes_data()
    {
        QTest::addColumn<bool>("artNet");
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("sent");
        QTest::newRow("art-net off, mode 1") << false << 1 << "devices";
        QTest::newRow("devices only") << true << 0 << "devices";
        QTest::newRow("art-net only") << true << 1 << "art-net";
        QTest::newRow("both, devices first") << true << 2 << "devices art-net";
        QTest::newRow("unknown mode") << true << 7 << "";
    }
    void outputModes()
    {
        QFETCH(bool, artNet);
        QFETCH(int, mode);
        QFETCH(QString, sent);
        LoopFixture f;
        ArtNetReceiver rx({0});
        f.devices.AddUsb("U", PortOutput, 0);
        // Whether Art-Net had gone out already when the interface was written.
        QStringList order;
        f.devices.during = [&](CVXDevice*, int) { order << "devices"; };
        f.loop.artNetManager = rx.manager.get();
        f.loop.artNet = artNet;
        f.loop.artNetMode = mode;
        f.loop.dmxOn = true;
        f.Tick();
        if (!rx.Received().isEmpty())
            order << "art-net";
        QCOMPARE(order.join(' '), sent);
        if (mode == 2) {
            // Devices first: at the device write no frame had gone out.
            f.devices.during = [&](CVXDevice*, int) { QVERIFY(!rx.socket.hasPendingDatagrams()); };
            f.Tick();
            QCOMPARE(rx.Received().size(), 1);
        }
    }

    // Poll on every 8th tick outside edit mode whatever the tick lasted;
    // input read unless editing without recording; DMX triggers only outside
    // edit mode and while not recording.
    void pollAndTriggers_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<bool>("recording");
        QTest::addColumn<int>("statusWrites");
        QTest::addColumn<int>("reads");
        QTest::addColumn<int>("dmxTriggers");
        QTest::newRow("live") << false << false << 2 << 16 << 16;
        QTest::newRow("live, recording") << false << true << 2 << 16 << 0;
        QTest::newRow("editing") << true << false << 0 << 0 << 0;
        QTest::newRow("editing, recording") << true << true << 0 << 16 << 0;
    }
    void pollAndTriggers()
    {
        QFETCH(bool, edit);
        QFETCH(bool, recording);
        QFETCH(int, statusWrites);
        QFETCH(int, reads);
        QFETCH(int, dmxTriggers);
        LoopFixture f;
        CUsbDevice* sa = f.devices.AddUsb("S", PortOutput, 0, PortInput, 1);
        sa->saTriggers = true;
        // Port B never polls.
        f.devices.AddUsb("B", PortNone, -1, PortOutput, 2)->saTriggers = true;
        f.devices.input = 9;
        f.loop.dmxOn = true;
        f.loop.editMode = edit;
        CScene record("DMX Record");
        f.show.recordScene = &record;
        if (recording)
            f.loop.StartRecording();
        QList<int> pollTicks;
        for (int t = 1; t <= 16; t++) {
            f.Tick(t % 2 ? 25 : 90);
            if (f.host.log.contains("write SA status 0"))
                pollTicks << t;
            f.host.log.removeAll("write SA status 0");
            f.host.log << QString("tick");
        }
        QCOMPARE(pollTicks.size(), statusWrites);
        if (statusWrites)
            QCOMPARE(pollTicks, QList<int>({8, 16}));
        QCOMPARE(f.host.Count("write BB status"), 0);
        QCOMPARE(f.host.Count("write BB"), 16);
        QCOMPARE(f.host.Count("read SB"), reads);
        QCOMPARE(f.host.Count("dmxtrig 1"), dmxTriggers);
        QCOMPARE(int(f.show.inputLevels[1][0]), reads ? 9 : 0);
        // The first sample records the input read in the same tick.
        QCOMPARE(f.loop.recording, recording);
        QCOMPARE(record.steps.size(), recording ? 1 : 0);
        f.show.recordScene = nullptr;
    }

    // A held stand-alone input fires once; back to 0 and pressed again, or
    // changed to another value, it fires again. Nothing in edit mode.
    void standAloneInputs()
    {
        LoopFixture f;
        const QList<QList<int>> inputs = {{1, 0, 0}, {1, 0, 0}, {0, 0, 0}, {1, 0, 0}, {2, 0, 0}, {2, 0, 128}, {2, 0, 128}};
        for (QList<int> const& in : inputs)
            f.loop.CheckSaTriggers(in[0], in[1], in[2]);
        QCOMPARE(f.host.log, QStringList({"satrig 1 0 0", "satrig 1 0 0", "satrig 2 0 0", "satrig 2 0 128"}));
        f.host.log.clear();
        f.loop.CheckSaTriggers(0, 0, 0);
        f.loop.editMode = true;
        f.loop.CheckSaTriggers(3, 3, 3);
        QVERIFY(f.host.log.isEmpty());

        // Through the tick: the bytes the poll write brought back.
        f.loop.editMode = false;
        f.devices.AddUsb("S", PortOutput, 0)->saTriggers = true;
        f.devices.status[0] = 4;
        f.devices.status[2] = 1;
        f.loop.dmxOn = true;
        for (int t = 0; t < 16; t++)
            f.Tick();
        QCOMPARE(f.host.Count("satrig"), 1);
        QVERIFY(f.host.log.contains("satrig 4 0 1"));
    }

    // A lost interface is reopened on the 199th tick after its loss, and the
    // interfaces after it wait for the next tick; one in its boot loader is
    // left to the firmware upload.
    void reopenLostUsb()
    {
        LoopFixture f;
        CUsbDevice* boot = f.devices.AddUsb("Boot", PortOutput, 0);
        boot->failureCount = -1;
        boot->inBootCode = true;
        CUsbDevice* lost = f.devices.AddUsb("L", PortOutput, 0);
        f.devices.AddUsb("OK", PortOutput, 1);
        lost->failureCount = -1;
        lost->ftdiIndex = 5;
        lost->productId = 0x9321;
        f.loop.dmxOn = true;
        for (int t = 1; t < 199; t++)
            f.Tick();
        QCOMPARE(f.host.Count("reopen"), 0);
        QCOMPARE(f.host.Count("write OKA"), 198);
        QVERIFY(f.ftdi.ProductIds().empty());
        // The listing takes the record's product id before the reopen; the
        // others are served in the same tick.
        QCOMPARE(f.TickLog(), QStringList({"timeline 25", "pages 25", "reopen 1 5 9321 listing 9321", "write OKA 0"}));
        QCOMPARE(boot->failureCount, -1);
        QCOMPARE(f.host.Count("write Boot"), 0);
        // The reopen failed: the transport marks it lost again.
        lost->failureCount = -1;
        QCOMPARE(f.TickLog().filter("write"), QStringList({"write OKA 0"}));
        // Opened again and settling: the open goes on once it has settled,
        // not on the count, and the others are served meanwhile.
        lost->settleUntil = VXElapsed() + CDeviceManager::UsbOpenSettleMs;
        const int reopens = f.host.Count("reopen");
        const int writes = f.host.Count("write OKA");
        for (int t = 0; t < CDeviceManager::UsbOpenSettleMs / CMainLoop::TickMs - 1; t++)
            f.Tick();
        QCOMPARE(f.host.Count("reopen"), reopens);
        QCOMPARE(f.host.Count("write OKA"), writes + CDeviceManager::UsbOpenSettleMs / CMainLoop::TickMs - 1);
        f.Tick();
        QCOMPARE(f.host.Count("reopen"), reopens + 1);
        // Back, pausing after its port write: left alone till the pause ends.
        lost->failureCount = 0;
        lost->settleUntil = VXElapsed() + CDeviceManager::PauseMs;
        f.Tick();
        QCOMPARE(f.host.Count("write LA"), 0);
        f.Tick();
        QCOMPARE(f.host.Count("write LA"), 1);
        QCOMPARE(lost->settleUntil, qint64(-1));
    }

    // Ports on universes the show does not have are skipped, on the
    // interfaces and on Art-Net alike.
    void outOfRangeUniverses()
    {
        LoopFixture f;
        PlayLevel(f.show, 0, 77);
        f.devices.AddUsb("U", PortOutput, 4, PortOutput, -1);
        f.devices.AddWifi("W", PortInput, 7);
        ArtNetReceiver rx({4, 0, -1, 7});
        f.loop.artNetManager = rx.manager.get();
        f.loop.artNet = true;
        f.loop.artNetMode = CMainLoop::ArtNetAndDevices;
        f.loop.dmxOn = true;
        f.Tick();
        QCOMPARE(f.host.Count("write"), 0);
        QCOMPARE(f.host.Count("read"), 0);
        QCOMPARE(rx.Received(), (QList<QPair<int, int>>{{0, 77}}));
    }

    // A tick that starts inside an exchange (a WiFi wait processes events)
    // runs the engine and Art-Net but starts no exchange; records dropped
    // during an exchange are not served again.
    void nestedTickAndDroppedRecords()
    {
        LoopFixture f;
        ArtNetReceiver rx({0});
        CUsbDevice* first = f.devices.AddUsb("A", PortOutput, 0, PortOutput, 1);
        CWifiDevice* dropped = f.devices.AddWifi("W", PortOutput, 0);
        f.devices.AddUsb("C", PortOutput, 2);
        f.loop.artNetManager = rx.manager.get();
        f.loop.artNet = true;
        f.loop.artNetMode = CMainLoop::ArtNetAndDevices;
        f.loop.dmxOn = true;
        int nested = 0;
        f.devices.during = [&](CVXDevice* device, int port) {
            if (device != first || port != 0)
                return;
            // The nested tick, then a time-out that drops two records.
            f.host.log << "nested";
            f.Tick(10);
            f.host.log << "end nested";
            ++nested;
            f.devices.RemoveUsbDevice(first);
            f.devices.RemoveWifiDevice(dropped);
        };
        const QStringList log = f.TickLog();
        QCOMPARE(nested, 1);
        QCOMPARE(log, QStringList({"timeline 25", "pages 25", "write AA 0", "nested", "timeline 10", "pages 10",
                                   "end nested", "write CA 0"}));
        // Art-Net went out from both ticks.
        QCOMPARE(rx.Received().size(), 2);
        QCOMPARE(f.devices.devices.size(), 1);
        QCOMPARE(f.devices.PendingDeletes(), 0);
        // An exchange of someone else (the options page) holds the interfaces too.
        QVERIFY(f.devices.BeginExchange());
        QCOMPARE(f.TickLog().filter("write"), QStringList());
        f.devices.EndExchange();
        QCOMPARE(f.TickLog().filter("write"), QStringList({"write CA 0"}));
    }

    // A playing scene's level reaches an Art-Net receiver on every tick.
    void levelsReachArtNetEveryTick()
    {
        LoopFixture f;
        PlayLevel(f.show, 0, 200);
        ArtNetReceiver rx({0, 1});
        f.loop.artNetManager = rx.manager.get();
        f.loop.artNet = true;
        f.loop.artNetMode = CMainLoop::ArtNetOnly;
        f.loop.dmxOn = true;
        for (int t = 0; t < 10; t++)
            f.Tick();
        const QList<QPair<int, int>> frames = rx.Received();
        QCOMPARE(frames.size(), 20);
        for (int i = 0; i < frames.size(); i++)
            QCOMPARE(frames[i], qMakePair(i % 2, i % 2 ? 0 : 200));
    }

    // A fading scene's levels reach both ports of an interface on the USB bus
    // and an Art-Net receiver on every tick; the inputs polled with port A's
    // write reach the stand-alone triggers once.
    void levelsReachInterfaceAndArtNetEveryTick()
    {
        UsbLoopFixture f;
        CSimInterface& sim = *f.PlugInterface("A0000001").sim;
        sim.SetModelName("VXSA 1024");
        sim.defaultConfig = QByteArray::fromHex("200000");
        sim.firmware = QByteArray::fromHex("01010500");
        sim.triggers = QByteArray::fromHex("000100");
        f.OpenPass(CDeviceManager::UsbProductId);
        QCOMPARE(f.m().devices.size(), 1);
        CUsbDevice* d = f.m().usbDevices[0];
        QVERIFY(f.m().IdentifyInterface(d));
        f.m().SortDevices();
        f.m().SetDefaultUniverses(f.show.nbUniverses);
        QCOMPARE(d->portModeA, int(PortOutput));
        QCOMPARE(d->portModeB, int(PortOutput));
        QCOMPARE(d->universeA, 0);
        QCOMPARE(d->universeB, 1);
        QVERIFY(d->saTriggers);

        CScene* fading = f.show.firstPage->AddScene("Fade", false);
        AddVirtualStep(fading, 0, 25, {{0, 0}});
        AddVirtualStep(fading, 1000, 100000, {{0, 250}, {511, 90}});
        CScene* steady = f.show.firstPage->AddScene("Steady", false);
        AddVirtualStep(steady, 0, 100000, {{2, 77}}, 1);
        f.show.usedUniverses[0] = f.show.usedUniverses[1] = 1;
        f.show.firstPage->StartPlaying(fading, -1, -1, false, false);
        f.show.firstPage->StartPlaying(steady, -1, -1, false, false);
        ArtNetReceiver rx({0, 1});
        f.loop.artNetManager = rx.manager.get();
        f.loop.artNet = true;
        f.loop.artNetMode = CMainLoop::ArtNetAndDevices;
        f.loop.dmxOn = true;
        // Opening took virtual time; the timer starts afterwards.
        f.loop.StartClock();

        const auto universe = [&f](int u) { return QByteArray(reinterpret_cast<char*>(f.show.finalLevels[u]), 512); };
        QList<int> sent;
        for (int t = 1; t <= 10; t++) {
            f.Tick();
            QCOMPARE(sim.dmxFrames[0], t);
            QCOMPARE(sim.dmxFrames[1], t);
            QCOMPARE(sim.dmxLevels[0], universe(0));
            QCOMPARE(sim.dmxLevels[1], universe(1));
            sent << int(f.show.finalLevels[0][0]);
        }
        // The fade moves the level on most ticks, so a stale frame would show.
        QVERIFY(QSet<int>(sent.begin(), sent.end()).size() >= 8);
        QCOMPARE(int(sim.dmxLevels[1][2]), 77);
        QCOMPARE(d->failureCount, 0);
        QCOMPARE(sim.badFrames, 0);
        QCOMPARE(sim.UsbBytesWaiting(), 0);
        QCOMPARE(f.host.log.filter("satrig"), QStringList({"satrig 0 1 0"}));

        const QList<QPair<int, int>> frames = rx.Received();
        QCOMPARE(frames.size(), 20);
        for (int i = 0; i < frames.size(); i++)
            QCOMPARE(frames[i], qMakePair(i % 2, i % 2 ? 0 : sent[i / 2]));
    }

    // USB chips that keep their 16 ms latency timer: their replies come in
    // a later tick, so the 25 ms timer (a tick falling due while the one
    // before runs starts as soon as it ends) keeps every output, interfaces
    // and Art-Net, at 40 frames a second, and no tick lasts past its 25 ms;
    // the inputs still arrive, and the stand-alone trigger inputs of port
    // A's write with status too.
    void slowChipsKeepTheTickRate_data()
    {
        QTest::addColumn<int>("inputs");
        QTest::addColumn<bool>("standAlone");
        QTest::newRow("one input port") << 1 << false;
        QTest::newRow("input ports on two interfaces") << 2 << false;
        QTest::newRow("two input ports on one interface") << 3 << false;
        QTest::newRow("one input port, trigger inputs") << 1 << true;
        QTest::newRow("input ports on two interfaces, trigger inputs") << 2 << true;
        // Port A out with its trigger inputs, port B in, on each.
        QTest::newRow("three stand-alone interfaces, input ports, trigger inputs") << 4 << true;
    }
    void slowChipsKeepTheTickRate()
    {
        QFETCH(int, inputs);
        QFETCH(bool, standAlone);
        UsbLoopFixture f;
        // Port A out, port B in; the second interface the other way round,
        // or both ports in.
        const int count = inputs == 4 ? 3 : 2;
        const char* configs[3] = {"230000", inputs == 3 ? "240000" : inputs == 4 ? "230000" : "220000", "230000"};
        for (int i = 0; i < count; i++) {
            CFakeUsbDevice& bus = f.PlugInterface(QByteArray("A000000") + char('1' + i), i);
            bus.refuseLatency = true;
            bus.sim->SetModelName(standAlone ? "VXSA 1024" : "Vextor 1024");
            bus.sim->firmware = QByteArray::fromHex("01010500");
            bus.sim->triggers = QByteArray::fromHex("000100");
            bus.sim->defaultConfig = QByteArray::fromHex(configs[i]);
            bus.sim->inputUniverse[0] = QByteArray(512, char(0x30 + i));
            bus.sim->inputUniverse[1] = QByteArray(512, char(0x40 + i));
            // As a real interface, it answers a little after the request.
            bus.sim->faults.lateMs = 1;
        }
        f.OpenPass(CDeviceManager::UsbProductId);
        QCOMPARE(f.m().devices.size(), count);
        for (CUsbDevice* d : f.m().usbDevices) {
            QVERIFY(f.m().IdentifyInterface(d));
            QCOMPARE(d->latencyMs, 16);
        }
        f.m().SortDevices();
        f.m().SetDefaultUniverses(f.show.nbUniverses);
        CUsbDevice* first = f.m().usbDevices[0];
        CUsbDevice* second = f.m().usbDevices[1];
        if (inputs == 1)
            second->portModeA = PortNone;
        QCOMPARE(first->portModeB, int(PortInput));
        QCOMPARE(second->portModeB, inputs == 3 || inputs == 4 ? int(PortInput) : int(PortOutput));
        QCOMPARE(first->saTriggers, standAlone);
        PlayLevel(f.show, 0, 200);
        ArtNetReceiver rx({0});
        f.loop.artNetManager = rx.manager.get();
        f.loop.artNet = true;
        f.loop.artNetMode = CMainLoop::ArtNetAndDevices;
        f.loop.dmxOn = true;
        f.loop.StartClock();

        int frames[3] = {};
        for (int i = 0; i < count; i++)
            frames[i] = f.sims[i]->dmxFrames[configs[i][1] == '2' ? 1 : 0];
        QSet<int> inputsSeen;
        const qint64 start = f.clock.now;
        int ticks = 0;
        qint64 longest = 0;
        for (qint64 due = start; qMax(f.clock.now, due) < start + 2000; ticks++) {
            f.clock.now = qMax(f.clock.now, due);
            due = f.clock.now + CMainLoop::TickMs;
            const qint64 before = f.clock.now;
            f.loop.OnTimer();
            longest = qMax(longest, f.clock.now - before);
            for (int u = 0; u < 4; u++)
                if (f.show.inputLevels[u][0])
                    inputsSeen << u * 256 + f.show.inputLevels[u][0];
        }
        qInfo("%d ticks in 2 s, the longest %lld ms", ticks, longest);
        // 80 at 40 a second; 78 or fewer when a reply holds the tick.
        QVERIFY2(ticks >= 79, qPrintable(QString::number(ticks)));
        QVERIFY2(longest <= CMainLoop::TickMs, qPrintable(QString::number(longest)));
        for (int i = 0; i < count; i++)
            if (inputs != 3 || i == 0)
                QCOMPARE(f.sims[i]->dmxFrames[configs[i][1] == '2' ? 1 : 0] - frames[i], ticks);
        QCOMPARE(rx.Received().size(), ticks);
        // Each input port's universe got its levels.
        QSet<int> expected{first->universeB * 256 + 0x40};
        if (inputs == 2)
            expected << second->universeA * 256 + 0x31;
        if (inputs == 3)
            expected << second->universeA * 256 + 0x31 << second->universeB * 256 + 0x41;
        if (inputs == 4)
            for (int i = 1; i < count; i++)
                expected << f.m().usbDevices[i]->universeB * 256 + 0x40 + i;
        QCOMPARE(inputsSeen, expected);
        for (CUsbDevice* d : f.m().usbDevices) {
            QCOMPARE(d->failureCount, 0);
            QVERIFY(!d->inBootCode);
        }
        QCOMPARE(f.host.log.filter("satrig"), standAlone ? QStringList({"satrig 0 1 0"}) : QStringList());
    }
};
TAVREX_TEST(TestMainLoop)
#include "tst_mainloop.moc"
