// Times the page view and the trigger dispatcher of a large show: 200 scene
// buttons on a page eight columns wide, 20 of them playing; a DMX read over
// 10 pages of 200 scenes with DMX triggers; 100 playing scenes stopped.
// Allocations are counted.
#include "AllocCount.h"
#include "base/IniFile.h"
#include "show/Page.h"
#include "show/Scene.h"
#include "show/Show.h"
#include "ui/live/PageWnd.h"
#include "ui/live/PagesWnd.h"
#include <QApplication>
#include <QPixmap>
#include "BenchMain.h"
#include <benchmark/benchmark.h>
#include <memory>

namespace {
struct PageBench {
    std::unique_ptr<CShow> show{new CShow};
    CIniFile ini;
    std::unique_ptr<CPagesWnd> pages;
    CPageWnd* view = nullptr;

    PageBench()
    {
        pShow = show.get();
        pIniFile = &ini;
        show->Init(4);
        for (int p = 0; p < 10; p++) {
            CPage* page = p == 0 ? show->firstPage : show->AddPage(QString("Page %1").arg(p + 1));
            for (int s = 0; s < 200; s++) {
                CScene* scene = page->AddScene(QString("Scene %1").arg(s + 1), false);
                scene->fadeInTime = s % 3 ? 0 : 500;
                scene->nbLoops = short(s % 4);
                // The shown page watches a channel nobody moves; the others
                // follow channels that change on every read.
                scene->trigger.SetDmxTrigger(QString("1|0|%1|127|127|255").arg(p == 0 ? 511 : s));
            }
        }
        show->curPage = show->firstPage;
        pages.reset(new CPagesWnd);
        pages->SetCurPage(0);
        view = pages->pPageWnd;
        view->resize(8 * 140, 25 * 60);
        view->UpdateRects();
        for (int i = 0; i < 20; i++)
            view->marks.append(i * 10);
        view->UpdateBackground();
    }
    ~PageBench()
    {
        pages.reset();
        show.reset();
        pShow = nullptr;
    }
};

void BM_PageBackground_200Buttons(benchmark::State& state)
{
    PageBench bench;
    for (auto _ : state)
        bench.view->UpdateBackground();
}

void BM_PagePaint_20Playing(benchmark::State& state)
{
    PageBench bench;
    QPixmap target(bench.view->size());
    bench.view->render(&target);
    for (auto _ : state)
        bench.view->render(&target, QPoint(), QRegion(), QWidget::RenderFlags());
}

// Release Scenes with 100 of the page's scenes playing: the view hears of
// each stop, then paints once.
void BM_PageMarks_100Stopped(benchmark::State& state)
{
    PageBench bench;
    CPage* page = bench.show->firstPage;
    QPixmap target(bench.view->size());
    for (auto _ : state) {
        state.PauseTiming();
        bench.view->marks.clear();
        for (int i = 0; i < 100; i++)
            bench.view->marks.append(i);
        bench.view->UpdateBackground();
        state.ResumeTiming();
        for (int i = 0; i < 100; i++)
            bench.view->StopPlayingScene(page, page->scenes[i]);
        bench.view->render(&target, QPoint(), QRegion(), QWidget::RenderFlags());
    }
}

void BM_DmxDispatch_10Pages200Scenes(benchmark::State& state)
{
    PageBench bench;
    unsigned char* input = bench.show->inputLevels[0];
    unsigned char level = 0;
    bench.pages->CheckDmxTriggers(0);
    const long long before = g_allocs.load();
    for (auto _ : state) {
        level = level ? 0 : 200;
        for (int c = 0; c < 200; c++)
            input[c] = level;
        bench.pages->CheckDmxTriggers(0);
    }
    state.counters["allocs_per_read"] = double(g_allocs.load() - before) / double(state.iterations());
}
}

BENCHMARK(BM_PageBackground_200Buttons)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PagePaint_20Playing)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_PageMarks_100Stopped)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DmxDispatch_10Pages200Scenes)->Unit(benchmark::kMicrosecond);

TAVREX_BENCHMARK_MAIN(QApplication)
