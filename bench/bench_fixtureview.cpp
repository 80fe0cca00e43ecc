// Times the fixture view in live mode: its whole painting (background copy,
// 1,024 single RGB fixtures and one 32 x 32 RGB matrix) into an image at
// zoom 1 and 2, a rubber band over every item and a fill of the whole
// matrix. Every heap allocation is counted, Qt's own included, by wrapping
// the C allocator.
#include "AllocCount.h"
#include "base/IniFile.h"
#include "show/Fixture.h"
#include "show/FixtureItems.h"
#include "show/FixtureProfile.h"
#include "show/Group.h"
#include "show/Matrix.h"
#include "show/Show.h"
#include "ui/fixtures/FixturesView.h"
#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include "BenchMain.h"
#include <benchmark/benchmark.h>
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

BENCHMARK(BM_ViewPaint_1024Fixtures_32x32Matrix)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewBand_AllItems)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ViewFill_32x32Matrix)->Unit(benchmark::kMillisecond);

TAVREX_BENCHMARK_MAIN(QApplication)
