// The memory a show's step records take: the heap used for each record of a
// 3-channel fixture in a step (with the step's own list slot), and the peak
// resident size of a scene of 10,000 steps of 1,000 RGB fixtures built in
// memory. Each runs once, in a fresh process (the record pool keeps its
// slabs once made):
//   bench_showmemory --benchmark_filter=Record
//   bench_showmemory --benchmark_filter=Peak
#include "BenchShow.h"
#include <QFile>
#include <QGuiApplication>
#include "BenchMain.h"
#include <benchmark/benchmark.h>
#include <malloc.h>

namespace {
double HeapBytes()
{
    const struct mallinfo2 info = mallinfo2();
    return double(info.uordblks) + double(info.hblkhd);
}

// Resident kB, now and at the peak, from the kernel.
long StatusKb(const char* field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (QByteArray const& line : status.readAll().split('\n'))
        if (line.startsWith(field))
            return line.mid(int(qstrlen(field))).trimmed().split(' ').value(0).toLong();
    return -1;
}

QList<CFixture*> RgbFixtures(BenchShow& bench, int count)
{
    CFixtureProfile* rgb = MakeBenchProfile({25, 26, 27}, {});
    QList<CFixture*> fixtures;
    for (int i = 0; i < count; i++)
        fixtures.append(Patch(rgb, i / 170, (i % 170) * 3, i + 1, &bench.items[size_t(i)]));
    return fixtures;
}

void BM_RecordBytes_Rgb(benchmark::State& state)
{
    BenchShow bench(6);
    QList<CFixture*> fixtures = RgbFixtures(bench, 1000);
    for (auto _ : state) {
        const double before = HeapBytes();
        CScene* scene = MakeScene(pShow->firstPage, fixtures, 200, 0, 1000, 1);
        const double records = double(scene->steps.size()) * fixtures.size();
        state.counters["bytes_per_record"] = (HeapBytes() - before) / records;
        benchmark::DoNotOptimize(scene);
    }
}

void BM_Peak_10000StepsOf1000Rgb(benchmark::State& state)
{
    BenchShow bench(6);
    QList<CFixture*> fixtures = RgbFixtures(bench, 1000);
    for (auto _ : state) {
        const long before = StatusKb("VmRSS:");
        CScene* scene = MakeScene(pShow->firstPage, fixtures, 10000, 0, 1000, 1);
        benchmark::DoNotOptimize(scene);
        state.counters["rss_before_MB"] = double(before) / 1024;
        state.counters["peak_MB"] = double(StatusKb("VmHWM:")) / 1024;
    }
}
}

BENCHMARK(BM_RecordBytes_Rgb)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Peak_10000StepsOf1000Rgb)->Iterations(1)->Unit(benchmark::kMillisecond);

TAVREX_BENCHMARK_MAIN(QGuiApplication)
