// Open time per element: a show of N steps in one scene, of N empty scenes, of N
// fixtures, and a profile of N channels, for N = 1,000, 10,000 and 100,000.
// The time per element ("per_element") must stay flat as N grows.
#include "BenchShow.h"
#include <QGuiApplication>
#include <QTemporaryDir>
#include "BenchMain.h"
#include <benchmark/benchmark.h>

namespace {

CFixtureProfile* DimmerProfile()
{
    return MakeBenchProfile({7}, {});
}

// Builds a show on the given universes, saves it and times opening it.
template <typename Build> void SaveAndOpen(benchmark::State& state, int universes, Build build)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("show.kv3"));
    {
        BenchShow bench(universes, 0);
        build(int(state.range(0)));
        if (!pShow->Save(path))
            return state.SkipWithError("save failed");
    }
    BenchShow bench(universes, 0);
    for (auto _ : state)
        if (!pShow->Open(path))
            state.SkipWithError("open failed");
    state.counters["per_element"] =
        benchmark::Counter(double(state.range(0)), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

void BM_OpenSteps(benchmark::State& state)
{
    SaveAndOpen(state, 1, [](int n) {
        MakeScene(pShow->firstPage, {Patch(DimmerProfile(), 0, 0, 1, nullptr)}, n, 0, 40, 1);
    });
}

void BM_OpenScenes(benchmark::State& state)
{
    // Empty scenes: a scene writes some 30 attributes, and 100,000 scenes
    // with a step each would pass the node limit.
    SaveAndOpen(state, 1, [](int n) {
        CFixture* fixture = Patch(DimmerProfile(), 0, 0, 1, nullptr);
        for (int i = 0; i < n; i++)
            MakeScene(pShow->firstPage, {fixture}, 0, 0, 40, i);
    });
}

void BM_OpenFixtures(benchmark::State& state)
{
    SaveAndOpen(state, int(state.range(0) + 511) / 512, [](int n) {
        CFixtureProfile* profile = DimmerProfile();
        for (int i = 0; i < n; i++)
            Patch(profile, i / 512, i % 512, i + 1, nullptr);
    });
}

void BM_OpenProfileChannels(benchmark::State& state)
{
    const int n = int(state.range(0));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("channels.kvp"));
    {
        BenchShow bench(1);
        QList<int> dimmers;
        for (int i = 0; i < n; i++)
            dimmers << 7;
        CFixtureProfile* profile = MakeBenchProfile(dimmers, {});
        if (!profile->SaveAs(path))
            return state.SkipWithError("save failed");
    }
    for (auto _ : state) {
        CFixtureProfile read;
        if (!read.Open(path, false))
            state.SkipWithError("open failed");
    }
    state.counters["per_element"] =
        benchmark::Counter(double(n), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

} // namespace

BENCHMARK(BM_OpenSteps)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenScenes)->Arg(1000)->Arg(10000)->Arg(30000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenFixtures)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenProfileChannels)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

TAVREX_BENCHMARK_MAIN(QGuiApplication)
