// Times saving and opening a show whose scene holds effect runs: a Rainbow
// and a 200-frame scrolling text on a 32 x 32 matrix, and a 200-point curve
// on 512 dimmers. Opening recomputes every run.
// --save-show=PATH writes the README's demo show to PATH and exits.
#include "DemoShow.h"
#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include "BenchMain.h"
#include <benchmark/benchmark.h>
#include <cstring>

namespace {
void BM_SaveShowWithEffects(benchmark::State& state)
{
    BenchShow bench(7);
    BuildEffectsShow(bench);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("show.kv3"));
    for (auto _ : state)
        if (!pShow->Save(path))
            state.SkipWithError("save failed");
    state.counters["steps"] = pShow->firstPage->scenes.first()->steps.size();
}

void BM_OpenShowWithEffects(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("show.kv3"));
    {
        BenchShow bench(7);
        BuildEffectsShow(bench);
        pShow->Save(path);
    }
    BenchShow bench(7);
    for (auto _ : state)
        if (!pShow->Open(path))
            state.SkipWithError("open failed");
    state.counters["steps"] = pShow->firstPage->scenes.value(0) ? pShow->firstPage->scenes[0]->steps.size() : 0;
}
}

BENCHMARK(BM_SaveShowWithEffects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenShowWithEffects)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    UseOffscreenPlatform();
    QGuiApplication app(argc, argv);
    for (int i = 1; i < argc; i++)
        if (std::strncmp(argv[i], "--save-show=", 12) == 0) {
            return SaveDemoShow(QDir::current().absoluteFilePath(QString::fromLocal8Bit(argv[i] + 12))) ? 0 : 1;
        }
    return RunBenchmarks(argc, argv);
}
