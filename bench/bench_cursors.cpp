// Times the channel faders and the DMX levels monitor (offscreen): building
// the Cursors tab with its first refresh over 512 one-channel fixtures, a
// level refresh that changes nothing (no allocation), and one monitor tick
// with its paint at 16 rows of full levels.
#include "AllocCount.h"
#include "BenchShow.h"
#include "ui/scene/CursorsWnd.h"
#include "ui/scene/DMXLevelsDlg.h"
#include "ui/scene/DmxSlider.h"
#include <QApplication>
#include <QImage>
#include <QPainter>
#include "BenchMain.h"
#include <benchmark/benchmark.h>
#include <cstring>

namespace {
void PatchDimmers(BenchShow& bench)
{
    CFixtureProfile* dimmer = MakeBenchProfile({vxChannelDimmer}, {});
    for (int i = 0; i < 512; i++)
        Patch(dimmer, 0, i, i + 1, &bench.items[i]);
}

void BM_BuildCursors_512Fixtures(benchmark::State& state)
{
    BenchShow bench(4);
    PatchDimmers(bench);
    for (auto _ : state) {
        CCursorsWnd tab;
        tab.UpdateUniverse(-1);
        benchmark::DoNotOptimize(tab.pChannelsWnd->strips[511]->fixture);
    }
}

void BM_UpdateDmxLevels_Unchanged(benchmark::State& state)
{
    BenchShow bench(4);
    PatchDimmers(bench);
    CCursorsWnd tab;
    tab.UpdateUniverse(-1);
    for (int c = 0; c < 512; c++) {
        bench.show->liveFlags[0][c] = 1;
        bench.show->finalLevels[0][c] = (unsigned char)c;
    }
    tab.pChannelsWnd->UpdateDmxLevels();
    const long long before = g_allocs.load();
    for (auto _ : state)
        tab.pChannelsWnd->UpdateDmxLevels();
    state.counters["allocs"] = double(g_allocs.load() - before) / double(state.iterations());
}

void BM_MonitorTick_16Rows_Full(benchmark::State& state)
{
    BenchShow bench(4);
    std::memset(bench.show->finalLevels[0], 255, 512);
    CDMXLevelsWnd view(0, 16);
    view.resize(1000, 700);
    view.UpdateSize();
    QImage target(view.size(), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        view.UpdateLevels(false);
        view.render(&target);
    }
}
}

BENCHMARK(BM_BuildCursors_512Fixtures)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_UpdateDmxLevels_Unchanged)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MonitorTick_16Rows_Full)->Unit(benchmark::kMillisecond);

TAVREX_BENCHMARK_MAIN(QApplication)
