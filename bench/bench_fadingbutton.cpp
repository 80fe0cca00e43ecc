// The fading window over the big show (BigShow.h: 5,400 fixtures, 100
// scenes): a fading button whose fade-in list holds 99 scenes played while
// the 100th plays, and the window's Play of a cross-fade of 99 scenes out and
// one in, the first after the show is made and a later one. The main loop
// waits for each. The counter "out" is the scenes the Play faded out that
// were playing and not yet stopping (99 when every Play is a whole
// cross-fade); "faults" and "allocs" are the page faults and heap
// allocations of one Play, its events included: on a virtual machine a
// fault of a fresh heap page costs tens of microseconds.
// malloc.h before the allocation counter that defines malloc.
#include <malloc.h>
#include "AllocCount.h"
#include "BigShow.h"
#include "show/FadingButton.h"
#include "show/Page.h"
#include "show/Step.h"
#include "ui/live/FadingWnd.h"
#include <QApplication>
#include <QTemporaryDir>
#include <sys/resource.h>
#include <algorithm>
#include <chrono>
#include <map>
#include <memory>
#include <string>
#include "BenchMain.h"
#include <benchmark/benchmark.h>

namespace {
struct FadingBench {
    BigShowBench big;
    CFadingWnd wnd;
    CPage* page = pShow->firstPage;
    QList<CScene*> scenes = page->scenes;

    FadingBench()
    {
        wnd.resize(1500, 500);
        wnd.show();
        for (CScene* scene : scenes) {
            scene->fadeOutList = scene->fadeInList = true;
            scene->fadeOutId = scene->fadeInId = -1;
            scene->customFadeInTime = scene->customFadeOutTime = 3000;
        }
        wnd.UpdateShow();
        QCoreApplication::processEvents();
    }
    // Scenes 2 to 100 out, scene 1 in.
    void TickCrossFade()
    {
        for (CScene* scene : scenes) {
            scene->checkOutList = scene != scenes[0];
            scene->checkInList = scene == scenes[0];
        }
    }
    int Playing() const
    {
        int n = 0;
        for (CScene* scene : scenes)
            n += page->IsPlaying(scene);
        return n;
    }
    int FadingOut() const
    {
        int n = 0;
        for (CScene* scene : scenes)
            n += scene->stopping && scene->fadingOut;
        return n;
    }
    int Stopping() const
    {
        int n = 0;
        for (CScene* scene : scenes)
            n += scene->stopping;
        return n;
    }
    // A stop of a fade-out that has not advanced yet is not ended by a
    // second stop: stopped again after a tick until none plays.
    void StopAllBut(CScene* kept)
    {
        for (int tries = 0; tries < 3; tries++) {
            for (CScene* scene : scenes)
                if (scene != kept)
                    page->StopPlaying(scene, false, false, false, false);
            wnd.Stop();
            pShow->OnTimer(25);
            QCoreApplication::processEvents();
            if (Playing() == (kept && page->IsPlaying(kept) ? 1 : 0))
                break;
        }
    }
};

// The page faults of the calling thread so far.
long Faults()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// The window's Play and its events, timed, with its faults and allocations
// added to the sums; the scenes it faded out that were not stopping before.
int TimedPlay(FadingBench& bench, long& faults, long long& allocs)
{
    const int stopping = bench.Stopping();
    const long faultsBefore = Faults();
    const long long allocsBefore = g_allocs.load();
    bench.wnd.Play();
    QCoreApplication::processEvents();
    allocs += g_allocs.load() - allocsBefore;
    faults += Faults() - faultsBefore;
    return bench.FadingOut() - stopping;
}

void ReportPlays(benchmark::State& state, int out, long faults, long long allocs)
{
    state.counters["out"] = benchmark::Counter(double(out), benchmark::Counter::kAvgIterations);
    state.counters["faults"] = benchmark::Counter(double(faults), benchmark::Counter::kAvgIterations);
    state.counters["allocs"] = benchmark::Counter(double(allocs), benchmark::Counter::kAvgIterations);
}

void BM_BigShow_FadingButton99Scenes(benchmark::State& state)
{
    FadingBench bench;
    auto* button = new CFadingButton(QStringLiteral("In"));
    for (CScene* scene : bench.scenes.mid(1)) {
        button->inPages << bench.page;
        button->inScenes << scene;
    }
    pShow->fadingButtons.append(button);
    for (auto _ : state) {
        state.PauseTiming();
        bench.StopAllBut(bench.scenes[0]);
        state.ResumeTiming();
        bench.wnd.OnFadingButtonSel(0, true);
        QCoreApplication::processEvents();
    }
}

void BM_BigShow_CrossFadePlay99Scenes(benchmark::State& state)
{
    FadingBench bench;
    int out = 0;
    long faults = 0;
    long long allocs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        bench.StopAllBut(nullptr);
        // The scenes the last Play stopped may be stopped again by the tick
        // after their start: started until all 99 play.
        for (int tries = 0; tries < 3 && bench.Playing() < 99; tries++) {
            for (CScene* scene : bench.scenes.mid(1))
                bench.page->StartPlaying(scene, -1, -1, false, false);
            pShow->OnTimer(25);
        }
        bench.TickCrossFade();
        // The starts' own events are over before the operator's click.
        QCoreApplication::processEvents();
        state.ResumeTiming();
        out += TimedPlay(bench, faults, allocs);
    }
    ReportPlays(state, out, faults, allocs);
}

// Each iteration makes the show afresh, as an open does, with every scene
// playing but the one to fade in, and times its first Play only. The counter
// "fresh" is 1 when the records' pool was given back between shows (and the
// heap's free pages to the system).
void BM_BigShow_CrossFadeFirstPlay(benchmark::State& state)
{
    int out = 0, fresh = 0;
    long faults = 0;
    long long allocs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto bench = std::make_unique<FadingBench>();
        pShow->ReserveFadeOutRecords();
        bench->page->StopPlaying(bench->scenes[0], false, false, false, false);
        bench->TickCrossFade();
        pShow->OnTimer(25);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        out += TimedPlay(*bench, faults, allocs);
        state.PauseTiming();
        bench.reset();
        // The next show starts from the heap a new program has.
        fresh += CFixtureLevels::ReleasePool();
        CStep::ReleaseImageBuffers();
        malloc_trim(0);
        state.ResumeTiming();
    }
    ReportPlays(state, out, faults, allocs);
    state.counters["fresh"] = benchmark::Counter(double(fresh), benchmark::Counter::kAvgIterations);
}

// The largest rig (BigShow.h) saved, then opened by each iteration into a
// program as fresh as a new start leaves it (no records' pool, no image
// buffers, the heap's free pages given back), its 100 scenes playing as the
// open starts them. Two seconds on, the fading window's first Play: a
// cross-fade of 99 scenes out and the first in (0), or after scenes 2 to
// 100 are stopped, the button that starts them with their 2 s custom fade
// (1). Timed: the Play with its events and the ticks of the next second,
// the slowest of which is the output's longest gap with the Play
// (slowest_tick_ms; the fade's first: first_tick_ms). faults and allocs: of
// the Play; tick_faults and tick_allocs: of its first tick.
void BM_BigShow_FirstPlayAfterOpen(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    auto since = [](Clock::time_point t) { return std::chrono::duration<double, std::milli>(Clock::now() - t).count(); };
    const bool start99 = state.range(0) != 0;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("largest.kv3"));
    {
        BigShowBench big{BigShowBench::LargestRig{}};
        QString error;
        if (!pShow->Save(path, &error))
            return state.SkipWithError(qPrintable(error));
    }
    std::map<std::string, double> sums;
    for (auto _ : state) {
        state.PauseTiming();
        CFixtureLevels::ReleasePool();
        CStep::ReleaseImageBuffers();
        malloc_trim(0);
        auto bench = std::make_unique<BenchShow>(BigShow::Universes, 0);
        if (!pShow->Open(path)) {
            state.SkipWithError("open failed");
            break;
        }
        CPage* page = pShow->firstPage;
        const QList<CScene*> scenes = page->scenes;
        for (CScene* scene : scenes)
            if (!page->IsPlaying(scene))
                page->StartPlaying(scene, -1, -1, false, false);
        auto wnd = std::make_unique<CFadingWnd>();
        wnd->resize(1500, 500);
        wnd->show();
        wnd->UpdateShow();
        // The operator's click comes a few seconds after the open.
        for (int t = 0; t < 80; t++) {
            pShow->OnTimer(25);
            pShow->WriteDmxLevels();
        }
        if (start99) {
            for (CScene* scene : scenes.mid(1))
                page->StopPlaying(scene, false, false, false, false);
            for (int t = 0; t < 2; t++)
                pShow->OnTimer(25);
        } else {
            page->StopPlaying(scenes[0], false, false, false, false);
            pShow->OnTimer(25);
            for (CScene* scene : scenes) {
                scene->checkOutList = scene != scenes[0];
                scene->checkInList = scene == scenes[0];
            }
        }
        QCoreApplication::processEvents();
        state.ResumeTiming();

        const long faults = Faults();
        const long long allocs = g_allocs.load();
        const auto start = Clock::now();
        if (start99)
            wnd->OnFadingButtonSel(0, true);
        else
            wnd->Play();
        QCoreApplication::processEvents();
        sums["play_ms"] += since(start);
        sums["faults"] += double(Faults() - faults);
        sums["allocs"] += double(g_allocs.load() - allocs);
        double slowest = 0;
        for (int t = 0; t < 40; t++) {
            const long tickFaults = Faults();
            const long long tickAllocs = g_allocs.load();
            const auto tickStart = Clock::now();
            pShow->OnTimer(25);
            pShow->WriteDmxLevels();
            const double tick = since(tickStart);
            slowest = std::max(slowest, tick);
            if (t == 0) {
                sums["first_tick_ms"] += tick;
                sums["tick_faults"] += double(Faults() - tickFaults);
                sums["tick_allocs"] += double(g_allocs.load() - tickAllocs);
            }
        }
        sums["slowest_tick_ms"] += slowest;
        state.PauseTiming();
        const int moved = start99 ? int(std::count_if(scenes.begin() + 1, scenes.end(),
                                                        [&](CScene* scene) { return page->IsPlaying(scene); }))
                                  : int(std::count_if(scenes.begin() + 1, scenes.end(),
                                                        [](CScene* scene) { return scene->stopping; }));
        if (moved != BigShow::Scenes - 1)
            state.SkipWithError("the Play moved no 99 scenes");
        wnd.reset();
        bench.reset();
        state.ResumeTiming();
    }
    for (auto const& [name, sum] : sums)
        state.counters[name] = benchmark::Counter(sum, benchmark::Counter::kAvgIterations);
}
}

BENCHMARK(BM_BigShow_FadingButton99Scenes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BigShow_CrossFadePlay99Scenes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BigShow_CrossFadeFirstPlay)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_BigShow_FirstPlayAfterOpen)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

TAVREX_BENCHMARK_MAIN(QApplication)
