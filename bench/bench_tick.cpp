// Times one show tick (CShow::OnTimer(25) then CShow::WriteDmxLevels()) and
// counts the heap allocations made inside it.
#include "AllocCount.h"
#include "BigShow.h"
#include "effects/EffectRandom.h"
#include <QGuiApplication>
#include <QVector>
#include "BenchMain.h"
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <cstdio>

namespace {
void RunTicks(benchmark::State& state, int scenesPlaying)
{
    for (int t = 0; t < 200; t++) { // past the first step ends and loops
        pShow->OnTimer(25);
        pShow->WriteDmxLevels();
    }
    // The output after the warm-up, to tell a change of the levels from one
    // of the time they take.
    quint32 hash = 2166136261u;
    for (int u = 0; u < pShow->nbUniverses; u++)
        for (int c = 0; c < 512; c++)
            hash = (hash ^ pShow->finalLevels[u][c]) * 16777619u;
    state.counters["output_hash"] = hash;
    const long long before = g_allocs.load();
    const unsigned long long ch0 = CStepChanges::Count();
    for (auto _ : state) {
        pShow->OnTimer(25);
        pShow->WriteDmxLevels();
        benchmark::DoNotOptimize(pShow->finalLevels[0][0]);
    }
    const long long allocs = g_allocs.load() - before;
    state.counters["allocs_per_tick"] = double(allocs) / double(state.iterations());
    // Changes of the records throw the steps' ready images away.
    state.counters["changes_per_tick"] = double(CStepChanges::Count() - ch0) / double(state.iterations());
    state.counters["scenes"] = scenesPlaying;
    // A check that the tick drives the output at all.
    int lit = 0;
    for (int u = 0; u < pShow->nbUniverses; u++)
        for (int c = 0; c < 512; c++)
            lit += pShow->finalLevels[u][c] ? 1 : 0;
    state.counters["lit_channels"] = lit;
}

// (a) 4 universes, 64 RGBW fixtures, 8 scenes of 4 steps playing.
void BM_Tick_64Rgbw_8Scenes(benchmark::State& state)
{
    BenchShow bench(4);
    CFixtureProfile* rgbw = MakeBenchProfile({25, 26, 27, 31}, {});
    QList<CFixture*> fixtures;
    for (int i = 0; i < 64; i++)
        fixtures.append(Patch(rgbw, i / 16, (i % 16) * 4, i + 1, &bench.items[i]));
    int playing = 0;
    for (int s = 0; s < 8; s++) {
        CScene* scene = MakeScene(pShow->firstPage, fixtures.mid(s * 8, 8), 4, 500, 500, s);
        playing += pShow->firstPage->StartPlaying(scene, -1, -1, false, false) ? 1 : 0;
    }
    RunTicks(state, playing);
}

// (b) 32 universes all patched with 16-channel fixtures (1,024 fixtures),
// 64 scenes of 16 fixtures each, every one inside a step fade on every tick.
void BM_Tick_32Universes_64ScenesFading(benchmark::State& state)
{
    BenchShow bench(32);
    // pan, pan fine, tilt, tilt fine, dimmer, R, G, B, W, then 7 others.
    CFixtureProfile* head = MakeBenchProfile({1, 0, 2, 0, 7, 25, 26, 27, 31, 3, 4, 5, 6, 8, 9, 10}, {0, 2});
    QList<CFixture*> fixtures;
    for (int i = 0; i < 1024; i++)
        fixtures.append(Patch(head, i / 32, (i % 32) * 16, i + 1, &bench.items[i]));
    int playing = 0;
    for (int s = 0; s < 64; s++) {
        CScene* scene = MakeScene(pShow->firstPage, fixtures.mid(s * 16, 16), 2, 2000, 0, s);
        playing += pShow->firstPage->StartPlaying(scene, -1, -1, false, false) ? 1 : 0;
    }
    RunTicks(state, playing);
}

// (c) The big show: 5,400 RGB fixtures on 32 universes, 100 scenes of 4
// steps on every fixture (about 40 fading on any tick) and 5 effect scenes.
void BM_Tick_BigShow(benchmark::State& state)
{
    // The rain draws at random: a fixed sequence keeps the output hash the
    // same from run to run.
    EffectRandom::UseSequence({193, 1 << 20, 77777, 1 << 30, 5});
    BigShowBench big;
    RunTicks(state, pShow->firstPage->playScenes.size());
}

// (c') The big show's mixed rig: 600 of its fixtures moving heads with
// 16-bit pan and tilt, in the same scenes.
void BM_Tick_BigShowMixedRig(benchmark::State& state)
{
    EffectRandom::UseSequence({193, 1 << 20, 77777, 1 << 30, 5});
    BigShowBench big(false, true);
    RunTicks(state, pShow->firstPage->playScenes.size());
}

// (d) The big show opened from a file: its scenes start together, so once a
// step (1 s) all 100 end their steps on the same tick. Each iteration plays
// one step's 40 ticks and counts the slowest of them, in wall-clock time.
void BM_Tick_BigShowInPhase_SlowestTick(benchmark::State& state)
{
    EffectRandom::UseSequence({193, 1 << 20, 77777, 1 << 30, 5});
    BigShowBench big(true);
    for (int t = 0; t < 200; t++) {
        pShow->OnTimer(25);
        pShow->WriteDmxLevels();
    }
    constexpr int ticks = (BigShow::Fade + BigShow::Wait) / 25;
    const long long before = g_allocs.load();
    double total = 0;
    for (auto _ : state) {
        double slowest = 0;
        for (int t = 0; t < ticks; t++) {
            const auto start = std::chrono::steady_clock::now();
            pShow->OnTimer(25);
            pShow->WriteDmxLevels();
            benchmark::DoNotOptimize(pShow->finalLevels[0][0]);
            const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
            slowest = std::max(slowest, took);
            total += took;
        }
        state.SetIterationTime(slowest);
    }
    const double played = double(state.iterations()) * ticks;
    state.counters["mean_tick_ms"] = 1000 * total / played;
    state.counters["allocs_per_tick"] = double(g_allocs.load() - before) / played;
}
}

BENCHMARK(BM_Tick_64Rgbw_8Scenes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Tick_32Universes_64ScenesFading)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Tick_BigShow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tick_BigShowMixedRig)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Tick_BigShowInPhase_SlowestTick)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    UseOffscreenPlatform();
    QGuiApplication app(argc, argv);
    // A counter that misses Qt's own allocations would read a per-tick
    // allocation as none.
    const long long before = g_allocs.load();
    QByteArray probe(64, 'x');
    probe.reserve(4096);
    QVector<int> vector(100);
    if (g_allocs.load() - before < 3) {
        fprintf(stderr, "bench_tick: the allocation counter misses the C allocator\n");
        return 1;
    }
    return RunBenchmarks(argc, argv);
}
