// Times one tick of the main loop (engine, 8 interface ports, 8 Art-Net
// ports) and counts the heap allocations made inside it. The interfaces are
// simulated ones on the fake USB bus, opened and identified as at start.
#include "AllocCount.h"
#include "LoopRig.h"
#include "tests/peers/FakeFtdi.h"
#include "tests/peers/SimInterface.h"
#include "tests/peers/VirtualClock.h"
#include <QGuiApplication>
#include "BenchMain.h"
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>
#include <vector>

namespace {
// The fake bus, whose simulated interfaces allocate as they decode: their
// work is timed with the tick but their allocations are not counted. They
// keep no request log, which would grow without end.
struct PeerFtdi : CFakeFtdi {
    Status Write(Handle handle, const unsigned char* bytes, unsigned long count, unsigned long& written) override
    {
        AllocPause pause;
        const Status status = CFakeFtdi::Write(handle, bytes, count, written);
        for (auto const& device : devices)
            device->sim->requests.clear();
        return status;
    }
    Status GetQueueStatus(Handle handle, unsigned long& waiting) override
    {
        AllocPause pause;
        return CFakeFtdi::GetQueueStatus(handle, waiting);
    }
    Status Read(Handle handle, unsigned char* bytes, unsigned long count, unsigned long& read) override
    {
        AllocPause pause;
        return CFakeFtdi::Read(handle, bytes, count, read);
    }
};

void BM_MainLoopTick(benchmark::State& state)
{
    CMainLoopHost host;
    PeerFtdi ftdi;
    std::vector<std::unique_ptr<CSimInterface>> sims;
    // Opening an interface waits on the VX clock.
    CVirtualClock clock;
    LoopRig rig(host, &ftdi);
    CDeviceManager& devices = rig.devices;
    CMainLoop& loop = *rig.loop;
    // Four two-port interfaces, every port an output.
    for (int i = 0; i < 4; i++) {
        sims.emplace_back(new CSimInterface(pIniFile->aesKeys[0]));
        sims.back()->SetModelName("Vextor 1024");
        sims.back()->defaultConfig = QByteArray::fromHex("200000");
        ftdi.AddDevice("A000000" + QByteArray::number(i), "DMX interface", CDeviceManager::UsbProductId,
                       (unsigned long)i, sims.back().get());
    }
    devices.SetPid(CDeviceManager::UsbProductId);
    const int count = devices.GetNumberOfConnectedUsbDevices();
    for (int i = 0; i < count; i++) {
        CUsbDevice* usb = devices.OpenUsbDevice(i, i, CDeviceManager::UsbProductId);
        if (!usb || !devices.IdentifyInterface(usb) || usb->portModeA != PortOutput || usb->portModeB != PortOutput) {
            state.SkipWithError("a simulated interface did not open as two outputs");
            return;
        }
    }
    devices.SortDevices();
    for (int i = 0; i < devices.usbDevices.size(); i++) {
        devices.usbDevices[i]->universeA = i;
        devices.usbDevices[i]->universeB = (i + 1) % 4;
    }
    loop.artNetMode = CMainLoop::ArtNetAndDevices;
    loop.StartClock();
    for (int t = 0; t < 200; t++) { // past the first step ends and loops
        clock.now += 25;
        loop.OnTimer();
    }
    int framesBefore = 0;
    for (auto const& sim : sims)
        framesBefore += sim->dmxFrames[0] + sim->dmxFrames[1];
    const long long before = g_allocs.load();
    for (auto _ : state) {
        clock.now += 25;
        loop.OnTimer();
        benchmark::DoNotOptimize(pShow->finalLevels[0][0]);
    }
    const long long allocs = g_allocs.load() - before;
    int frames = -framesBefore;
    for (auto const& sim : sims)
        frames += sim->dmxFrames[0] + sim->dmxFrames[1];
    state.counters["allocs_per_tick"] = double(allocs) / double(state.iterations());
    state.counters["usb_frames_per_tick"] = double(frames) / double(state.iterations());
}

// The big show's tick (BigShow.h) with Art-Net on, one port a universe: the
// scenes' advance and merge and the levels written and sent.
void BM_MainLoopTick_BigShow(benchmark::State& state)
{
    CMainLoopHost host;
    CVirtualClock clock;
    LoopRig rig(host, nullptr, true);
    CMainLoop& loop = *rig.loop;
    loop.artNetMode = CMainLoop::ArtNetOnly;
    loop.StartClock();
    for (int t = 0; t < 200; t++) {
        clock.now += 25;
        loop.OnTimer();
    }
    const long long before = g_allocs.load();
    for (auto _ : state) {
        clock.now += 25;
        loop.OnTimer();
        benchmark::DoNotOptimize(pShow->finalLevels[0][0]);
    }
    state.counters["allocs_per_tick"] = double(g_allocs.load() - before) / double(state.iterations());
    state.counters["scenes"] = pShow->firstPage->playScenes.size();
}
}

BENCHMARK(BM_MainLoopTick)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MainLoopTick_BigShow)->Unit(benchmark::kMillisecond);

TAVREX_BENCHMARK_MAIN(QGuiApplication)
