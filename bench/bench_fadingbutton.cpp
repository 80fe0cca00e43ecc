// The fading window over the big show (BigShow.h: 5,400 fixtures, 100
// scenes): a fading button whose fade-in list holds 99 scenes played while
// the 100th plays, and the window's Play of a cross-fade of 99 scenes out and
// one in, the first after the show is made and a later one. The main loop
// waits for each. The counter "out" is the scenes the Play faded out.
#include "BigShow.h"
#include "show/FadingButton.h"
#include "show/Page.h"
#include "show/Step.h"
#include "ui/live/FadingWnd.h"
#include <QApplication>
#include <malloc.h>
#include <memory>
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
    void StopAllBut(CScene* kept)
    {
        for (CScene* scene : scenes)
            if (scene != kept)
                page->StopPlaying(scene, false, false, false, false);
        wnd.Stop();
        pShow->OnTimer(25);
        QCoreApplication::processEvents();
    }
};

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
        state.ResumeTiming();
        bench.wnd.Play();
        QCoreApplication::processEvents();
        out += bench.FadingOut();
    }
    state.counters["out"] = benchmark::Counter(double(out), benchmark::Counter::kAvgIterations);
}

// Each iteration makes the show afresh, as an open does, with every scene
// playing but the one to fade in, and times its first Play only. The counter
// "fresh" is 1 when the records' pool was given back between shows (and the
// heap's free pages to the system).
void BM_BigShow_CrossFadeFirstPlay(benchmark::State& state)
{
    int out = 0, fresh = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto bench = std::make_unique<FadingBench>();
        pShow->ReserveFadeOutRecords();
        bench->page->StopPlaying(bench->scenes[0], false, false, false, false);
        bench->TickCrossFade();
        pShow->OnTimer(25);
        QCoreApplication::processEvents();
        state.ResumeTiming();
        bench->wnd.Play();
        QCoreApplication::processEvents();
        state.PauseTiming();
        out += bench->FadingOut();
        bench.reset();
        // The next show starts from the heap a new program has.
        fresh += CFixtureLevels::ReleasePool();
        malloc_trim(0);
        state.ResumeTiming();
    }
    state.counters["out"] = benchmark::Counter(double(out), benchmark::Counter::kAvgIterations);
    state.counters["fresh"] = benchmark::Counter(double(fresh), benchmark::Counter::kAvgIterations);
}
}

BENCHMARK(BM_BigShow_FadingButton99Scenes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BigShow_CrossFadePlay99Scenes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BigShow_CrossFadeFirstPlay)->Unit(benchmark::kMillisecond)->Iterations(5);

TAVREX_BENCHMARK_MAIN(QApplication)
