#include "LoopHelpers.h"
#include "WifiWindow.h"
#include "WindowHelpers.h"
#include "show/Page.h"
#include "TestRegistry.h"
#include "../show/SceneHelpers.h"
#include "show/Fixture.h"
#include "show/Scene.h"
#include "show/Step.h"
#include <QtTest>

namespace {
// Steps as "fade/wait" followed by ":universe.channel=level" per record.
QString Steps(CScene const& scene)
{
    QStringList out;
    for (CStep* step : scene.steps) {
        QString text = QString("%1/%2").arg(step->fade).arg(step->wait);
        for (CFixtureLevels* rec : step->fixtureLevels)
            text += QString(":%1.%2=%3").arg(rec->fixture->universe).arg(rec->fixture->address).arg(rec->GetLevel(0));
        out << text;
    }
    return out.join(' ');
}

// A loop whose one interface has input ports on universes 0 and 1, and the
// recording scene.
struct RecordFixture : LoopFixture {
    CScene scene{"DMX Record"};
    CIniFile& ini = showFixture.ini;

    RecordFixture()
    {
        devices.AddUsb("I", PortInput, 0, PortInput, 1);
        show.recordScene = &scene;
    }
    ~RecordFixture() { show.recordScene = nullptr; }
    // The sampler as SendDmx runs it, with the inputs the interfaces gave.
    void Sample(int ms, int level0, int level1)
    {
        show.inputLevels[0][5] = (unsigned char)level0;
        show.inputLevels[1][5] = (unsigned char)level1;
        loop.RecordDeviceDmxLevels(ms);
    }
};
}

class TestRecording : public QObject {
    Q_OBJECT
private slots:
    // Ticks "ms level0 level1" with the settings of the row; the steps, the
    // tick after which the recording had stopped (-1: still on) and the
    // counted time.
    void sampler_data()
    {
        QTest::addColumn<QString>("settings"); // period fade autostart stoptime seconds stopsteps steps
        QTest::addColumn<int>("oldSteps");
        QTest::addColumn<QStringList>("ticks");
        QTest::addColumn<QString>("steps");
        QTest::addColumn<int>("stopTick");
        QTest::addColumn<int>("time");
        const QString defaults = "40 1 0 0 60 0 100";
        QTest::newRow("defaults: constant, then a change")
            << defaults << 0 << QStringList{"40 7 0", "40 7 0", "40 7 0", "40 9 0", "40 9 0"}
            << "40/80:0.5=7 40/40:0.5=9" << -1 << 200;
        QTest::newRow("first sample of zeros makes a step") << defaults << 0 << QStringList{"40 0 0"} << "40/0" << -1 << 40;
        QTest::newRow("hold time") << "40 0 0 0 60 0 100" << 0 << QStringList{"40 7 0", "40 7 0"} << "0/80:0.5=7" << -1 << 80;
        // Nothing counts before the first change; with it the clock starts.
        QTest::newRow("start on change")
            << "40 1 1 0 60 0 100" << 0 << QStringList{"25 0 0", "25 0 0", "25 8 0", "25 8 0", "25 8 0"}
            << "40/40:0.5=8" << -1 << 50;
        QTest::newRow("60 ms ticks carry 20")
            << defaults << 0 << QStringList{"60 1 0", "15 2 0", "5 2 0"} << "40/0:0.5=1 40/0:0.5=2" << -1 << 80;
        // A slow tick takes one sample but counts every whole period it
        // spans: the holds follow the real time.
        QTest::newRow("100 ms tick takes one sample of two periods, carries 20")
            << defaults << 0 << QStringList{"100 1 0", "10 2 0", "15 3 0"} << "40/40:0.5=1 40/0:0.5=3" << -1 << 125;
        QTest::newRow("slow ticks lengthen by their time, a change after one too")
            << defaults << 0 << QStringList{"40 7 0", "200 7 0", "200 9 0"} << "40/360:0.5=7 40/0:0.5=9" << -1
            << 440;
        QTest::newRow("scene at the step limit")
            << "40 1 0 0 60 1 3" << 3 << QStringList{"40 1 0"}
            << "0/1000:0.5=0 0/1000:0.5=0 0/1000:0.5=0 40/0:0.5=1" << 0 << 40;
        QTest::newRow("two universes change in one sample")
            << defaults << 0 << QStringList{"40 1 2", "40 3 4"}
            << "40/0:0.5=1:1.5=0 40/0:1.5=2:0.5=1 40/0:0.5=3:1.5=2 40/0:1.5=4:0.5=3" << -1 << 80;
        QTest::newRow("time limit beats the step flag")
            << "40 1 0 1 60 1 1" << 0 << QStringList{"40 1 0", "59920 1 0", "25 1 0", "15 1 0"}
            << "40/59960:0.5=1" << 3 << 60000;
    }
    void sampler()
    {
        QFETCH(QString, settings);
        QFETCH(int, oldSteps);
        QFETCH(QStringList, ticks);
        QFETCH(QString, steps);
        QFETCH(int, stopTick);
        QFETCH(int, time);
        RecordFixture f;
        SetRecordConfig(f.ini, settings);
        for (int i = 0; i < oldSteps; i++)
            AddVirtualStep(&f.scene, 0, 1000, {});
        f.loop.StartRecording();
        int stoppedAt = -1;
        for (int i = 0; i < ticks.size(); i++) {
            const QStringList t = ticks[i].split(' ');
            f.Sample(t[0].toInt(), t[1].toInt(), t[2].toInt());
            if (!f.loop.recording) {
                stoppedAt = i;
                break;
            }
        }
        QCOMPARE(Steps(f.scene), steps);
        QCOMPARE(stoppedAt, stopTick);
        QCOMPARE(f.loop.recordTime, time);
        // A limit stop resets the editor's record controls once.
        QCOMPARE(f.host.Count("stoprecording"), stopTick >= 0 ? 1 : 0);
    }

    // Started twice: the second start changes nothing. Stopped: no more
    // samples, even from a tick; a scene that went stops the recording.
    void startStopAndLostScene()
    {
        RecordFixture f;
        f.loop.StartRecording();
        f.Sample(40, 1, 0);
        f.loop.StartRecording();
        f.Sample(40, 1, 0);
        QCOMPARE(Steps(f.scene), QString("40/40:0.5=1"));
        f.loop.StopRecording();
        QCOMPARE(f.host.Count("stoprecording"), 1);
        f.loop.dmxOn = true;
        f.Tick(40);
        QCOMPARE(f.scene.steps.size(), 1);

        f.loop.StartRecording();
        f.show.recordScene = nullptr;
        f.Tick(40);
        QVERIFY(!f.loop.recording);
        QCOMPARE(f.host.Count("stoprecording"), 2);
    }

    // A step deleted under the recording is not lengthened any more.
    void deletedLastStep()
    {
        RecordFixture f;
        f.loop.StartRecording();
        f.Sample(40, 1, 0);
        delete f.scene.steps.takeLast();
        f.Sample(40, 1, 0);
        QVERIFY(f.scene.steps.isEmpty());
        f.Sample(40, 2, 0);
        QCOMPARE(Steps(f.scene), QString("40/0:0.5=2"));
    }

    // Start on change reads the present inputs through the interfaces; from
    // inside a running exchange it starts no second one and takes the levels
    // the tick read last.
    void startReadsInputs()
    {
        RecordFixture f;
        f.ini.recAutoStart = true;
        f.devices.input = 6;
        f.loop.StartRecording();
        QCOMPARE(f.host.log, QStringList({"read IA", "read IB"}));
        QCOMPARE(int(f.show.recordLevels[1][100]), 6);
        f.loop.StopRecording();

        f.show.inputLevels[0][5] = 4;
        f.loop.dmxOn = true;
        int started5 = -1, started100 = -1;
        f.devices.during = [&](CVXDevice*, int port) {
            if (port != 0 || f.loop.recording)
                return;
            f.loop.StartRecording();
            started5 = f.show.recordLevels[0][5];
            started100 = f.show.recordLevels[0][100];
        };
        f.TickLog(40);
        QCOMPARE(f.host.Count("read"), 2);
        QVERIFY(f.loop.recording);
        QCOMPARE(started5, 4);
        QCOMPARE(started100, 0);
        // What the tick read then differs on both universes.
        QCOMPARE(f.scene.steps.size(), 2);
    }

    // The whole road over a WiFi interface: its input goes 10,20,30, then
    // 100,0,255, then 0,0,0, a second each, through the window's ticks. The
    // steps hold those levels with holds of the real time, and played back
    // they go out of the interface's output port.
    void wifiInputRecordedAndPlayed()
    {
        WindowFixture f;
        // Outlives the window, whose pages may still list it.
        std::unique_ptr<CScene> owned;
        OwnedWindow window(new Tavrex);
        window->pTimer->stop();
        WifiDevice wifi;
        QVERIFY(wifi.Open(*window));
        wifi.InputAOutputB(0);
        window->loop.dmxOn = true;
        CShow& show = window->show;
        owned.reset(new CScene("DMX Record"));
        CScene* scene = owned.get();
        show.recordScene = scene;
        SetRecordConfig(window->iniFile, "40 1 0 0 60 0 100");
        // Ticks every 25 ms of the clock, plus what the exchanges take.
        const auto run = [&](qint64 ms) {
            for (const qint64 end = f.clock.now + ms; f.clock.now < end;) {
                f.clock.Advance(25);
                window->OnTimer();
            }
        };
        const QList<QByteArray> inputs = {QByteArray("\x0a\x14\x1e", 3), QByteArray("\x64\x00\xff", 3),
                                          QByteArray(3, '\0')};
        run(25);
        const qint64 start = f.clock.now;
        window->loop.StartRecording();
        for (QByteArray const& levels : inputs) {
            wifi.sim.inputUniverse[0].replace(0, 3, levels);
            run(1000);
        }
        window->loop.StopRecording();
        const qint64 recorded = f.clock.now - start;

        QCOMPARE(scene->steps.size(), 3);
        int length = 0;
        for (int i = 0; i < 3; i++) {
            CStep* step = scene->steps[i];
            QCOMPARE(step->fade, 40);
            QByteArray levels;
            for (int c = 0; c < 3; c++)
                levels += char(LevelOf(step, show.GetVirtualFixture(0, c)));
            QCOMPARE(levels, inputs[i]);
            // Each input stood a second; a step may start a tick late.
            if (i < 2)
                QVERIFY2(qAbs(step->fade + step->wait - 1000) <= 80, qPrintable(QString::number(step->wait)));
            length += step->fade + step->wait;
        }
        QVERIFY2(qAbs(length - recorded) <= 80, qPrintable(QString("%1 of %2").arg(length).arg(recorded)));

        // Played back: each step's levels on the wire once its fade is over.
        wifi.sim.inputUniverse[0].fill('\0');
        scene->UpdateLen();
        QVERIFY(show.curPage->StartPlaying(scene, -1, -1, false, false));
        QByteArray out;
        const qint64 played = f.clock.now;
        for (qint64 at : {200, 1200, 2200}) {
            run(played + at - f.clock.now);
            out += wifi.sim.dmxLevels[1].left(3);
        }
        QCOMPARE(out, inputs[0] + inputs[1] + inputs[2]);
    }
};

TAVREX_TEST(TestRecording)
#include "tst_recording.moc"
