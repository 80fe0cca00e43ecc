// Sends 4 universes to a receiver on 127.0.0.1 from a repeating 25 ms precise
// timer (the main loop's kind) and prints, per universe, the frames received
// and the p99 of |arrival interval - 25 ms|.
//   artnettiming [seconds=60] [port=16454]
#include "Common/ArtNet/ArtNetManager.h"
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <QUdpSocket>
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <thread>
#include <vector>

namespace {
constexpr int Universes = 4;
constexpr double TickMs = 25.0;

// Blocking receiver on its own thread, so that arrival times do not depend on
// the sender's event loop.
void Receive(quint16 port, std::atomic<bool>& ready, std::atomic<bool>& stop,
    std::vector<std::vector<qint64>>& arrivals, QElapsedTimer const& clock)
{
    QUdpSocket socket;
    if (!socket.bind(QHostAddress::LocalHost, port, QAbstractSocket::ShareAddress | QAbstractSocket::ReuseAddressHint)) {
        std::fprintf(stderr, "cannot bind 127.0.0.1:%u\n", port);
        ready = true;
        return;
    }
    ready = true;
    char buffer[600];
    while (!stop) {
        if (!socket.waitForReadyRead(100))
            continue;
        while (socket.hasPendingDatagrams()) {
            const qint64 size = socket.readDatagram(buffer, sizeof buffer);
            const qint64 now = clock.nsecsElapsed();
            if (size == 530 && buffer[8] == 0x00 && buffer[9] == 0x50) {
                const int universe = static_cast<unsigned char>(buffer[14]);
                if (universe < Universes)
                    arrivals[universe].push_back(now);
            }
        }
    }
}

double P99DeviationMs(std::vector<qint64> const& arrivals)
{
    std::vector<double> deviations;
    for (size_t i = 1; i < arrivals.size(); ++i)
        deviations.push_back(std::fabs((arrivals[i] - arrivals[i - 1]) / 1e6 - TickMs));
    if (deviations.empty())
        return 0;
    std::sort(deviations.begin(), deviations.end());
    return deviations[std::min(deviations.size() - 1, size_t(std::ceil(0.99 * deviations.size())) - 1)];
}
}

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 60;
    const quint16 port = argc > 2 ? quint16(atoi(argv[2])) : 16454;

    QElapsedTimer clock;
    clock.start();
    std::vector<std::vector<qint64>> arrivals(Universes);
    for (auto& a : arrivals)
        a.reserve(size_t(seconds) * 41 + 16);
    std::atomic<bool> ready{false}, stop{false};
    std::thread receiver(Receive, port, std::ref(ready), std::ref(stop), std::ref(arrivals), std::cref(clock));
    while (!ready)
        std::this_thread::yield();

    // The manager listens on any address; the receiver's socket on 127.0.0.1
    // is the more specific one and takes the unicast frames.
    CArtNetManager manager(Universes, port, QHostAddress::LocalHost);
    if (!manager.Connect("127.0.0.1", false)) {
        std::fprintf(stderr, "cannot bind port %u\n", port);
        stop = true;
        receiver.join();
        return 1;
    }
    CArtNetNode node("127.0.0.1", "0", "Timing", "Timing receiver", true);
    for (int u = 0; u < Universes; ++u)
        node.ports.append(CArtNetPort(u, QString::number(u, 16), Universes));
    manager.AddVirtualNode(node);

    unsigned char levels[Universes][512] = {};
    const int frames = seconds * 1000 / int(TickMs);
    int sent = 0;
    // The ticks themselves, to tell timer jitter from delivery jitter.
    std::vector<qint64> ticks;
    ticks.reserve(size_t(frames) + 1);
    QTimer timer;
    timer.setTimerType(Qt::PreciseTimer);
    timer.setInterval(int(TickMs));
    QObject::connect(&timer, &QTimer::timeout, [&] {
        ticks.push_back(clock.nsecsElapsed());
        for (int u = 0; u < Universes; ++u) {
            levels[u][0] = static_cast<unsigned char>(sent);
            manager.SendDmx(0, u, levels[u]);
        }
        if (++sent == frames) {
            timer.stop();
            // Leave the last frames time to arrive.
            QTimer::singleShot(300, &app, &QCoreApplication::quit);
        }
    });
    timer.start();
    app.exec();
    stop = true;
    receiver.join();

    std::printf("%d s, %d frames sent per universe\n", seconds, sent);
    std::printf("universe  frames  p99 |interval - 25 ms| (ms)\n");
    for (int u = 0; u < Universes; ++u)
        std::printf("%8d  %6zu  %.3f\n", u, arrivals[u].size(), P99DeviationMs(arrivals[u]));
    std::printf("sender ticks p99 |interval - 25 ms|: %.3f ms\n", P99DeviationMs(ticks));
    return 0;
}
