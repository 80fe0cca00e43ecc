// Open time per element: a show of N steps in one scene, of N empty scenes, of N
// fixtures, and a profile of N channels, for N = 1,000, 10,000 and 100,000.
// The time per element ("per_element") must stay flat as N grows.
#include "BenchShow.h"
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTemporaryDir>
#include "BenchMain.h"
#include <benchmark/benchmark.h>
#include <cstdio>
#include <cstring>
#include <sys/resource.h>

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
        QString error;
        if (!pShow->Save(path, &error))
            return state.SkipWithError(qPrintable(error));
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
    // Empty scenes: a scene writes some 40 attributes, so that the node
    // limit of a document takes about 24,000; 20,000 is the largest step.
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

BENCHMARK(BM_OpenSteps)->Arg(1000)->Arg(10000)->Arg(20000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenScenes)->Arg(1000)->Arg(10000)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenFixtures)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OpenProfileChannels)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// --open=PATH opens one show on 4 universes and prints whether it opened, the
// time taken and the peak memory of the process.
int main(int argc, char** argv)
{
    UseOffscreenPlatform();
    QGuiApplication app(argc, argv);
    for (int i = 1; i < argc; i++) {
        if (std::strncmp(argv[i], "--open=", 7) != 0)
            continue;
        BenchShow bench(4, 0);
        QElapsedTimer timer;
        timer.start();
        const bool opened = pShow->Open(QString::fromLocal8Bit(argv[i] + 7));
        const qint64 ms = timer.elapsed();
        rusage usage {};
        getrusage(RUSAGE_SELF, &usage);
        std::printf("%s in %lld ms, peak %ld MB\n", opened ? "opened" : "refused", ms, usage.ru_maxrss / 1024);
        return 0;
    }
    return RunBenchmarks(argc, argv);
}
