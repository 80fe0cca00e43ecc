// The fading window over the big show (BigShow.h: 5,400 fixtures, 100
// scenes): a fading button whose fade-in list holds 99 scenes played while
// the 100th plays, and the window's Play of a cross-fade of 99 scenes out and
// one in. The main loop waits for each.
#include "BigShow.h"
#include "show/FadingButton.h"
#include "show/Page.h"
#include "ui/live/FadingWnd.h"
#include <QApplication>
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
    for (auto _ : state) {
        state.PauseTiming();
        bench.StopAllBut(nullptr);
        for (CScene* scene : bench.scenes.mid(1))
            bench.page->StartPlaying(scene, -1, -1, false, false);
        for (CScene* scene : bench.scenes) {
            scene->checkOutList = scene != bench.scenes[0];
            scene->checkInList = scene == bench.scenes[0];
        }
        pShow->OnTimer(25);
        state.ResumeTiming();
        bench.wnd.Play();
        QCoreApplication::processEvents();
    }
}
}

BENCHMARK(BM_BigShow_FadingButton99Scenes)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BigShow_CrossFadePlay99Scenes)->Unit(benchmark::kMillisecond);

TAVREX_BENCHMARK_MAIN(QApplication)
