// Runs the main loop from the program's timer (25 ms, precise) over a playing
// show sending 8 Art-Net ports to 127.0.0.1, and prints the ticks counted, the
// p99 and the largest |interval - 25 ms|, and the time handed to the engine.
// With "wifi", a simulated WiFi interface on 127.0.0.1 that answers at once
// also has an input port (universe 0, read every tick) and an output port
// (universe 1); the rates of its reads and writes and of the Art-Net frames
// are printed too. "silent" makes the interface stop answering after 2 s,
// "drop" lose every other read reply; when the interface was dropped is
// printed. A silent interface counts none of its output frames. With "big",
// the show is the big one of bench/BigShow.h, one Art-Net port a universe
// (32), and the Art-Net frames a second of each universe are printed; with
// "big heads", the big show's mixed rig (600 moving heads, 40 universes).
// After "big" (or "big heads"), an operation of the operator runs every 3 s
// from the second second,
// taking turns with its undoing: "release" (Release Scenes, then the scenes
// started again), "start" (99 scenes started with a 3 s custom fade-in, then
// stopped), "crossfade" (99 scenes fade out over 1 s as the 100th fades in,
// then started again) or "save" (a copy of the show saved as the main
// window saves: the document made in the loop's thread in slices with the
// ticks between them, written beside it, with
// the longest and the mean time from the save to the file written; a save due
// while the one before is written is left out); the longest gap
// between two ticks is printed. A last "busy" adds one busy thread a core at
// the program's priority, as other work on the machine.
//   loopcadence [seconds=60] [wifi [silent|drop] | big [heads] [release|start|crossfade|save]] [busy]
#include "bench/LoopRig.h"
#include "tests/peers/SimInterface.h"
#include "tests/peers/SimWifiPeer.h"
#include "base/IniFile.h"
#include "files/DocumentWriter.h"
#include "show/Page.h"
#include <QTemporaryDir>
#include <QRegularExpression>
#include <cstring>
#include <memory>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

namespace {
// Stamps every tick that ran the engine, with the time it was handed.
struct StampHost : CMainLoopHost {
    QElapsedTimer const* clock = nullptr;
    std::vector<qint64>* stamps = nullptr;
    qint64 engineMs = 0;
    void TimeLineTick(int ms) override
    {
        stamps->push_back(clock->nsecsElapsed());
        engineMs += ms;
    }
};
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 60;
    const bool wifi = argc > 2 && std::strcmp(argv[2], "wifi") == 0;
    const bool silent = wifi && argc > 3 && std::strcmp(argv[3], "silent") == 0;
    const bool drop = wifi && argc > 3 && std::strcmp(argv[3], "drop") == 0;
    const bool big = argc > 2 && std::strcmp(argv[2], "big") == 0;
    const bool heads = big && argc > 3 && std::strcmp(argv[3], "heads") == 0;

    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> stamps;
    stamps.reserve(size_t(seconds) * 41 + 16);
    StampHost host;
    host.clock = &clock;
    host.stamps = &stamps;
    LoopRig rig(host, nullptr, big, heads);
    CMainLoop& loop = *rig.loop;
    loop.artNetMode = wifi ? CMainLoop::ArtNetAndDevices : CMainLoop::ArtNetOnly;

    std::unique_ptr<CSimInterface> sim;
    std::unique_ptr<CSimWifiPeer> peer;
    int artNetFrames = 0;
    int inputReads = 0;
    if (wifi) {
        sim.reset(new CSimInterface(pIniFile->aesKeys[CDeviceManager::WifiKeyIndex]));
        sim->wifiAddress = "127.0.0.1";
        peer.reset(new CSimWifiPeer(*sim, "127.0.0.1"));
        CDeviceManager& m = rig.devices;
        m.localPort = 0;
        if (!peer->Bind(0) || !m.Connect("127.0.0.3", false)) {
            std::fprintf(stderr, "no loopback socket\n");
            return 1;
        }
        m.devicePort = peer->Port();
        m.foundAddresses << "127.0.0.1";
        m.foundReady << true;
        CWifiDevice* device = m.OpenWifiDevice(0);
        if (!device) {
            std::fprintf(stderr, "the simulated interface did not open\n");
            return 1;
        }
        device->portModeA = PortInput;
        device->universeA = 0;
        device->hasPortB = true;
        device->portModeB = PortOutput;
        device->universeB = 1;
        rig.framesReceived = &artNetFrames;
        // Its request log would grow without end.
        peer->onRequest = [&](CSimRequest const& r) {
            const bool read = r.group == VXFrame::GroupDmx && r.direction == VXFrame::DirRead;
            inputReads += read ? 1 : 0;
            if (silent)
                sim->faults.noReply = clock.elapsed() >= 2000;
            else if (drop)
                sim->faults.noReply = read && inputReads % 2 == 0;
            sim->requests.clear();
        };
    }

    const int opArg = heads ? 4 : 3;
    const bool withBusy = argc > 2 && std::strcmp(argv[argc - 1], "busy") == 0;
    const QString op
        = big && argc - withBusy > opArg ? QString::fromLocal8Bit(argv[opArg]) : QString();
    QTemporaryDir saveDir;
    CDocumentWriter writer;
    QElapsedTimer saveClock;
    std::vector<qint64> landed;
    int savesLeftOut = 0;
    QObject::connect(&writer, &CDocumentWriter::written,
                     [&](QString const&, bool ok, QString const&) { landed.push_back(ok ? saveClock.elapsed() : -1); });
    int turn = 0;
    QTimer opTimer;
    QObject::connect(&opTimer, &QTimer::timeout, [&] {
        CPage* page = pShow->firstPage;
        const QList<CScene*> scenes = page->scenes;
        const bool undo = turn++ % 2 != 0;
        if (op == QLatin1String("save") && writer.InFlight()) {
            savesLeftOut++;
        } else if (op == QLatin1String("save")) {
            // As the main window saves: the document here, the file beside the tick.
            saveClock.start();
            writer.Start(saveDir.filePath(QStringLiteral("big.kv3")),
                         pShow->ShowDocument([] { QCoreApplication::processEvents(); }, CShow::saveSliceMs));
        } else if (undo && op == QLatin1String("start")) {
            for (CScene* scene : scenes.mid(1))
                page->StopPlaying(scene, false, false, false, false);
        } else if (undo) {
            for (CScene* scene : scenes)
                page->StartPlaying(scene, -1, -1, false, false);
        } else if (op == QLatin1String("release")) {
            pShow->ReleasePlayingScenes();
        } else if (op == QLatin1String("start")) {
            for (CScene* scene : scenes.mid(1)) {
                scene->customFadeInTime = 3000;
                page->StartPlaying(scene, -1, -1, true, false);
            }
        } else if (op == QLatin1String("crossfade")) {
            page->StopPlaying(scenes[0], false, false, false, false);
            for (CScene* scene : scenes.mid(1)) {
                scene->customFadeOutTime = 1000;
                page->StopPlaying(scene, false, true, true, true);
            }
            scenes[0]->customFadeInTime = 1000;
            page->StartPlaying(scenes[0], -1, -1, true, false);
        }
    });
    if (!op.isEmpty()) {
        if (op == QLatin1String("start"))
            for (CScene* scene : pShow->firstPage->scenes.mid(1))
                pShow->firstPage->StopPlaying(scene, false, false, false, false);
        QTimer::singleShot(2000, [&] { opTimer.start(3000); });
    }

    std::atomic<bool> stopBusy{false};
    std::vector<std::thread> busy;
    if (withBusy)
        for (int i = 0; i < QThread::idealThreadCount(); i++)
            busy.emplace_back([&stopBusy] {
                while (!stopBusy.load(std::memory_order_relaxed)) {
                }
            });

    qint64 droppedAt = -1;
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        loop.OnTimer();
        if (wifi && droppedAt < 0 && rig.devices.wifiDevices.isEmpty())
            droppedAt = clock.elapsed();
    });
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    timer.start(CMainLoop::TickMs);
    loop.StartClock();
    const qint64 start = clock.nsecsElapsed();
    app.exec();
    const double runMs = (clock.nsecsElapsed() - start) / 1e6;
    stopBusy = true;
    for (std::thread& thread : busy)
        thread.join();
    if (!busy.empty())
        std::printf("beside %zu busy threads\n", busy.size());

    std::vector<double> deviations;
    for (size_t i = 1; i < stamps.size(); ++i)
        deviations.push_back(std::fabs((stamps[i] - stamps[i - 1]) / 1e6 - CMainLoop::TickMs));
    std::sort(deviations.begin(), deviations.end());
    const double p99 = deviations.empty()
        ? 0
        : deviations[std::min(deviations.size() - 1, size_t(std::ceil(0.99 * deviations.size())) - 1)];
    std::printf("%d s run (%.1f ms measured): %zu ticks (goal %d +- 1)\n", seconds, runMs, stamps.size(),
                seconds * 1000 / CMainLoop::TickMs);
    std::printf("|interval - 25 ms|: p99 %.3f ms, max %.3f ms (goal p99 < 2 ms)\n", p99,
                deviations.empty() ? 0 : deviations.back());
    std::printf("time handed to the engine: %lld ms\n", static_cast<long long>(host.engineMs));
    if (!op.isEmpty()) {
        qint64 longest = 0;
        for (size_t i = 1; i < stamps.size(); ++i)
            longest = std::max(longest, stamps[i] - stamps[i - 1]);
        std::printf("%s (%d turns, undoing included): longest gap between ticks %.1f ms\n", qPrintable(op), turn,
                    longest / 1e6);
    }
    if (op == QLatin1String("save")) {
        qint64 slowest = 0, sum = 0;
        int failed = 0;
        for (qint64 ms : landed) {
            failed += ms < 0;
            slowest = std::max(slowest, ms);
            sum += std::max<qint64>(ms, 0);
        }
        std::printf("save to file written: %zu saves (%d failed, %d left out while one was written), longest %lld "
                    "ms, mean %.0f ms\n",
                    landed.size(), failed, savesLeftOut, static_cast<long long>(slowest),
                    landed.empty() ? 0.0 : double(sum) / double(landed.size()));
    }
    if (wifi) {
        const double s = runMs / 1000;
        std::printf("WiFi interface: %.1f input reads/s, %.1f output frames/s; Art-Net: %.1f frames/s (8 ports)\n",
                    inputReads / s, sim->dmxFrames[1] / s, artNetFrames / s);
        if (droppedAt >= 0)
            std::printf("the interface was dropped at %.3f s\n", droppedAt / 1000.0);
    }
    if (big) {
        const double s = runMs / 1000;
        int low = rig.universeFrames[0], high = low, total = 0;
        for (int u = 0; u < pShow->nbUniverses; u++) {
            low = std::min(low, rig.universeFrames[u]);
            high = std::max(high, rig.universeFrames[u]);
            total += rig.universeFrames[u];
        }
        std::printf("Art-Net frames a second per universe over %d universes: mean %.1f, min %.1f, max %.1f\n",
                    pShow->nbUniverses, total / s / pShow->nbUniverses, low / s, high / s);
    }
    return 0;
}
