// Times one tick of the main loop (engine, 8 interface ports, 8 Art-Net
// ports) and counts the heap allocations made inside it.
#include "AllocCount.h"
#include "LoopRig.h"
#include "tests/peers/VirtualClock.h"
#include <QGuiApplication>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {
void BM_MainLoopTick(benchmark::State& state)
{
    CMainLoopHost host;
    LoopRig rig(host);
    CDeviceManager& devices = rig.devices;
    CMainLoop& loop = *rig.loop;
    // Four two-port interfaces, every port an output.
    for (int i = 0; i < 4; i++) {
        auto* usb = new CUsbDevice(i, nullptr, 0x9320);
        usb->hasPortB = true;
        usb->portModeA = usb->portModeB = PortOutput;
        usb->universeA = i;
        usb->universeB = (i + 1) % 4;
        devices.usbDevices << usb;
        devices.devices << usb;
    }
    loop.artNetMode = CMainLoop::ArtNetAndDevices;
    CVirtualClock clock;
    for (int t = 0; t < 200; t++) { // past the first step ends and loops
        clock.now += 25;
        loop.OnTimer();
    }
    const long long before = g_allocs.load();
    for (auto _ : state) {
        clock.now += 25;
        loop.OnTimer();
        benchmark::DoNotOptimize(pShow->finalLevels[0][0]);
    }
    const long long allocs = g_allocs.load() - before;
    state.counters["allocs_per_tick"] = double(allocs) / double(state.iterations());
}
}

BENCHMARK(BM_MainLoopTick)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
