// Runs the main loop from the program's timer (25 ms, precise) over a playing
// show sending 8 Art-Net ports to 127.0.0.1, and prints the ticks counted, the
// p99 and the largest |interval - 25 ms|, and the time handed to the engine.
//   loopcadence [seconds=60]
#include "bench/LoopRig.h"
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>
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

    QElapsedTimer clock;
    clock.start();
    std::vector<qint64> stamps;
    stamps.reserve(size_t(seconds) * 41 + 16);
    StampHost host;
    host.clock = &clock;
    host.stamps = &stamps;
    LoopRig rig(host);
    CMainLoop& loop = *rig.loop;
    loop.artNetMode = CMainLoop::ArtNetOnly;

    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    QObject::connect(&timer, &QTimer::timeout, [&] { loop.OnTimer(); });
    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    timer.start(CMainLoop::TickMs);
    loop.StartClock();
    const qint64 start = clock.nsecsElapsed();
    app.exec();
    const double runMs = (clock.nsecsElapsed() - start) / 1e6;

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
    return 0;
}
