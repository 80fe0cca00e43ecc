// Times the fixture view in live mode: its whole painting (background copy,
// 1,024 single RGB fixtures and one 32 x 32 RGB matrix) into an image at
// zoom 1 and 2, a rubber band over every item and a fill of the whole
// matrix; and the view's frame on the big show while it plays, at 1900 x 1040. Every heap allocation is counted, Qt's own included, by wrapping
// the C allocator.
#include "AllocCount.h"
#include "BigShow.h"
#include "GuiPass.h"
#include "base/IniFile.h"
#include "show/Fixture.h"
#include "show/FixtureItems.h"
#include "show/FixtureProfile.h"
#include "show/Group.h"
#include "show/Matrix.h"
#include "show/Show.h"
#include "show/Page.h"
#include "ui/fixtures/FixturesView.h"
#include "ui/fixtures/FixturesWnd.h"
#include "ui/live/PagesWnd.h"
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include "BenchMain.h"
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cstring>
#include <chrono>
#include <ctime>
#include <memory>

namespace {
CFixtureProfile* RgbProfile()
{
    auto* profile = new CFixtureProfile;
    for (int kind : {vxChannelRed, vxChannelGreen, vxChannelBlue}) {
        auto* channel = new CVXChannel;
        channel->type = kind;
        channel->index = profile->GetCurMode()->channels.size();
        profile->GetCurMode()->channels.append(channel);
    }
    profile->Update();
    pShow->profiles.append(profile);
    return profile;
}

// 1,024 fixtures in a 32 x 32 grid on the left, the matrix on the right;
// 6,144 channels over 12 universes of pseudo-random levels.
struct ViewBench {
    std::unique_ptr<CShow> show;
    CIniFile ini;
    std::unique_ptr<CFixturesView> view; // goes before the show: its items point into it
    CMatrix* matrix = nullptr;
    QImage image;

    explicit ViewBench(float zoom)
        : show(new CShow)
    {
        pShow = show.get();
        pIniFile = &ini;
        show->Init(12);
        view.reset(new CFixturesView);
        CFixtureProfile* rgb = RgbProfile();
        for (int i = 0; i < 1024; i++) {
            CFixture* f = show->AddFixture((i % 170) * 3, i / 170, i + 1, -1, QString("F%1").arg(i + 1), rgb, false,
                                           false, nullptr);
            f->drawType = eFixtDrawColors;
            auto* item = new CFixtureItem(f, false);
            f->SetItem(item);
            item->rect.moveTo(10 + (i % 32) * 22, 10 + (i / 32) * 22);
            view->AddFixtureItem(item);
        }
        matrix = show->AddMatrix(rgb, 1, 32, 32, nullptr);
        matrix->drawType = eFixtDrawColors;
        for (int i = 0; i < 1024; i++) {
            CFixture* f = show->AddFixture((i % 170) * 3, 6 + i / 170, 2000 + i, 1, QString("M%1").arg(i + 1), rgb,
                                           false, false, nullptr);
            matrix->fixtures.append(f);
            matrix->cells.append(new QRect((i % 32) * 20, (i / 32) * 20, 20, 20));
        }
        auto* matrixItem = new CMatrixItem(matrix);
        matrix->SetItem(matrixItem);
        matrixItem->rect.moveTo(730, 10);
        view->AddMatrixItem(matrixItem);
        view->SetSceneRect(QRect(0, 0, 1380, 720));
        view->SetZoom(zoom);
        show->UpdateShow(false, false);
        unsigned v = 12345u;
        for (int u = 0; u < show->nbUniverses; u++)
            for (int c = 0; c < 512; c++) {
                v = v * 1103515245u + 12345u;
                show->finalLevels[u][c] = (unsigned char)(v >> 16);
            }
        image = QImage(view->size(), QImage::Format_ARGB32_Premultiplied);
    }
    ~ViewBench()
    {
        view.reset();
        show.reset();
        pShow = nullptr;
    }

    void Frame()
    {
        QPainter p(&image);
        view->Paint(p);
    }
    void Mouse(QEvent::Type type, QPoint const& pos)
    {
        QMouseEvent e(type, pos, pos, type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(view.get(), &e);
    }
};

void Count(benchmark::State& state, long long before)
{
    state.counters["allocs_per_iteration"] = double(g_allocs.load() - before) / double(state.iterations());
}

void BM_ViewPaint_1024Fixtures_32x32Matrix(benchmark::State& state)
{
    ViewBench bench(float(state.range(0)));
    bench.Frame();
    const long long before = g_allocs.load();
    for (auto _ : state) {
        bench.Frame();
        benchmark::DoNotOptimize(bench.image.constBits());
    }
    Count(state, before);
}

// A band dragged from an empty corner over every item, released.
void BM_ViewBand_AllItems(benchmark::State& state)
{
    ViewBench bench(1);
    const QPoint from(2, 2), to(bench.view->width() - 10, bench.view->height() - 10);
    const long long before = g_allocs.load();
    for (auto _ : state) {
        bench.Mouse(QEvent::MouseButtonPress, from);
        bench.Mouse(QEvent::MouseMove, to);
        bench.Mouse(QEvent::MouseButtonRelease, to);
    }
    Count(state, before);
}

// The whole 32 x 32 matrix filled, in turn red and blue, with the output
// rebuilt after each fill.
void BM_ViewFill_32x32Matrix(benchmark::State& state)
{
    ViewBench bench(1);
    bench.view->paintTool = paintToolFill;
    bool red = true;
    const long long before = g_allocs.load();
    for (auto _ : state) {
        bench.view->paintColor = red ? CVXColor(255, 0, 0) : CVXColor(0, 0, 255);
        bench.view->Fill(QPoint(740, 20));
        red = !red;
    }
    Count(state, before);
}
}

namespace {
// The big show playing in the fixture view, whose shown part is 1900 x 1040:
// one frame of the view's render period (80 ms: four 25 ms ticks of the show
// between frames, untimed), as the fixtures window asks for it: the changed
// region found, then painted into the image that stands for the screen.
struct BigViewBench {
    BigShowBench big;
    std::unique_ptr<CFixturesView> view;
    QImage image{1900, 1040, QImage::Format_ARGB32_Premultiplied};

    BigViewBench()
    {
        view.reset(new CFixturesView);
        CGroup* group = pShow->globalGroup;
        view->UpdateGroup(group, true);
        for (CFixture* f : group->fixtures) {
            if (f->matrixId >= 0)
                continue;
            auto* item = new CFixtureItem(f, false);
            item->rect.moveTo(f->GetIniPos(0));
            f->SetItem(item);
            view->AddFixtureItem(item);
        }
        for (CMatrix* m : group->matrices) {
            auto* item = new CMatrixItem(m);
            item->rect.moveTo(m->GetIniPos(0));
            item->InitMatrix(m);
            m->SetItem(item);
            for (CFixture* f : m->fixtures)
                f->SetItem(item);
            view->AddMatrixItem(item);
        }
        view->UpdateSelection();
        for (int t = 0; t < 40; t++) // into the steps' fades
            Tick();
        QPainter p(&image);
        view->Paint(p, image.rect(), image.rect(), true);
    }
    ~BigViewBench()
    {
        view.reset();
    }
    void Tick()
    {
        pShow->OnTimer(25);
        pShow->WriteDmxLevels();
    }
    // What the fixtures window's refresh and the paint event then do.
    void Frame()
    {
        const QRegion changed = view->ChangedRegion(image.rect());
        QPainter p(&image);
        view->Paint(p, changed, image.rect(), true);
    }
};

void BM_ViewFrame_BigShow(benchmark::State& state)
{
    BigViewBench big;
    const long long before = g_allocs.load();
    long long engineAllocs = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const long long engineBefore = g_allocs.load();
        for (int t = 0; t < 4; t++)
            big.Tick();
        engineAllocs += g_allocs.load() - engineBefore;
        state.ResumeTiming();
        big.Frame();
        benchmark::DoNotOptimize(big.image.constBits());
    }
    state.counters["allocs_per_iteration"] =
        double(g_allocs.load() - before - engineAllocs) / double(state.iterations());
}
}


namespace {
// The GUI pass (GuiPass.h) of the largest rig.
// Arg 0: the 100 scenes as the show opens them, changing step together once
// a second; 1: 99 of them started together with their 2 s custom fade.
// paint_cpu_ms: the slowest paint of one pass; busy_cpu_ms: the longest
// stretch from a tick's start to the end of the paint after it (CPU time of
// the thread); the iteration time is that stretch's wall time; the heap
// allocations of a tick with its paint, and of the paint alone, Qt's included.
void BM_GuiPass_LargestRig(benchmark::State& state)
{
    const bool started = state.range(0) != 0;
    GuiPassBench gui;
    CPage* page = pShow->firstPage;
    const QList<CScene*> scenes = page->scenes;
    double paints = 0, busies = 0, totals = 0;
    long long before = 0, allocs = 0, paintAllocs = 0;
    for (auto _ : state) {
        if (started) {
            for (CScene* scene : scenes.mid(1))
                page->StopPlaying(scene, false, false, false, false);
            for (int t = 0; t < 40; t++)
                gui.Tick();
            for (CScene* scene : scenes.mid(1))
                page->StartPlaying(scene, -1, -1, true, false);
        }
        // Through the fade and two step changes after it.
        const int ticks = (started ? BigShow::CustomFade / 25 : 0) + 80;
        double paint = 0, busy = 0, wall = 0, total = 0;
        before = g_allocs.load();
        for (int t = 0; t < ticks; t++) {
            const GuiPassBench::Pass pass = gui.Tick();
            paint = std::max(paint, pass.paintCpu);
            busy = std::max(busy, pass.tickCpu + pass.paintCpu);
            wall = std::max(wall, pass.wall);
            total += pass.paintCpu;
            paintAllocs += pass.paintAllocs;
        }
        allocs += g_allocs.load() - before;
        state.SetIterationTime(wall / 1000);
        paints += paint;
        busies += busy;
        totals += total / ticks;
    }
    const double n = double(state.iterations());
    state.counters["paint_cpu_ms"] = paints / n;
    state.counters["busy_cpu_ms"] = busies / n;
    state.counters["paint_mean_cpu_ms"] = totals / n;
    const double ticks = n * double((started ? BigShow::CustomFade / 25 : 0) + 80);
    state.counters["allocs_per_tick"] = double(allocs) / ticks;
    state.counters["paint_allocs_per_tick"] = double(paintAllocs) / ticks;
}
}

BENCHMARK(BM_GuiPass_LargestRig)->Arg(0)->Arg(1)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewFrame_BigShow)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewPaint_1024Fixtures_32x32Matrix)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewBand_AllItems)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewFill_32x32Matrix)->Unit(benchmark::kMillisecond);

// --save-big-show=PATH writes the big show instead, to try it in the program:
// the effect scenes start with it, the scenes are started by hand.
int main(int argc, char** argv)
{
    UseOffscreenPlatform();
    QApplication app(argc, argv);
    for (int i = 1; i < argc; i++)
        if (std::strncmp(argv[i], "--save-big-show=", 16) == 0) {
            BigShowBench big;
            return pShow->Save(QDir::current().absoluteFilePath(QString::fromLocal8Bit(argv[i] + 16))) ? 0 : 1;
        }
    return RunBenchmarks(argc, argv);
}
