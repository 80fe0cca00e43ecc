// Times one refresh of the fixture view in live mode: 1,024 single RGB
// fixtures and one 32 x 32 RGB matrix drawn into a 1,920 x 1,080 image at
// zoom 1. Every heap allocation is counted, Qt's own included, by wrapping
// the C allocator.
#include "AllocCount.h"
#include "base/IniFile.h"
#include "show/Fixture.h"
#include "show/FixtureItems.h"
#include "show/FixtureProfile.h"
#include "show/Matrix.h"
#include "show/Show.h"
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <cstddef>
#include <memory>
#include <vector>

namespace {
CFixtureProfile* RgbProfile()
{
    auto* profile = new CFixtureProfile;
    for (int kind : {vxChannelRed, vxChannelGreen, vxChannelBlue}) {
        auto* channel = new CVXChannel;
        channel->type = kind;
        profile->GetCurMode()->channels.append(channel);
    }
    profile->Update();
    pShow->profiles.append(profile);
    return profile;
}

// 1,024 fixtures in a 32 x 32 grid on the left, the matrix on the right;
// 6,144 channels over 12 universes of pseudo-random levels.
struct ViewBench {
    std::vector<std::unique_ptr<CFixtureItem>> items; // the view's items outlive the show
    std::unique_ptr<CMatrixItem> matrixItem;
    std::unique_ptr<CShow> show;
    CIniFile ini;
    QImage image{1920, 1080, QImage::Format_ARGB32_Premultiplied};

    ViewBench()
        : show(new CShow)
    {
        pShow = show.get();
        pIniFile = &ini;
        show->Init(12);
        CFixtureProfile* rgb = RgbProfile();
        for (int i = 0; i < 1024; i++) {
            CFixture* f = show->AddFixture((i % 170) * 3, i / 170, i + 1, -1, QString("F%1").arg(i + 1), rgb, false,
                                           false, nullptr);
            f->drawType = eFixtDrawColors;
            items.emplace_back(new CFixtureItem(f, false));
            f->SetItem(items.back().get());
            f->SetPos((i % 32) * 30, (i / 32) * 30);
        }
        CMatrix* matrix = show->AddMatrix(rgb, 1, 32, 32, nullptr);
        matrix->drawType = eFixtDrawColors;
        for (int i = 0; i < 1024; i++) {
            CFixture* f = show->AddFixture((i % 170) * 3, 6 + i / 170, 2000 + i, 1, QString("M%1").arg(i + 1), rgb,
                                           false, false, nullptr);
            matrix->fixtures.append(f);
            matrix->cells.append(new QRect((i % 32) * 20, (i / 32) * 20, 20, 20));
        }
        matrixItem.reset(new CMatrixItem(matrix));
        matrix->SetItem(matrixItem.get());
        matrix->SetPos(1000, 0);
        unsigned v = 12345u;
        for (int u = 0; u < show->nbUniverses; u++)
            for (int c = 0; c < 512; c++) {
                v = v * 1103515245u + 12345u;
                show->finalLevels[u][c] = (unsigned char)(v >> 16);
            }
    }
    ~ViewBench()
    {
        show.reset();
        pShow = nullptr;
    }

    void Frame()
    {
        static const CVXColor noPaint;
        image.fill(Qt::white);
        QPainter p(&image);
        for (auto const& item : items)
            item->Draw(&p, 1);
        matrixItem->Draw(&p, 1, false, noPaint);
    }
};

void BM_LiveView_1024Fixtures_32x32Matrix(benchmark::State& state)
{
    ViewBench bench;
    bench.Frame();
    const long long before = g_allocs.load();
    for (auto _ : state) {
        bench.Frame();
        benchmark::DoNotOptimize(bench.image.constBits());
    }
    state.counters["allocs_per_frame"] = double(g_allocs.load() - before) / double(state.iterations());
}

// The colour computation of the same 2,048 fixtures alone, without drawing.
void BM_LivePass_2048Fixtures(benchmark::State& state)
{
    ViewBench bench;
    QList<CFixturePainter*> painters;
    for (auto const& item : bench.items)
        painters.append(&item->painter);
    CFixturePainter& cell = bench.matrixItem->painter;
    CMatrix* matrix = bench.matrixItem->matrix;
    const long long before = g_allocs.load();
    for (auto _ : state) {
        for (CFixturePainter* painter : painters)
            painter->ComputeLiveColors();
        for (CFixture* f : matrix->fixtures) {
            cell.fixture = f;
            cell.ComputeLiveColors();
        }
        benchmark::DoNotOptimize(cell.beamColors[0]);
    }
    state.counters["allocs_per_frame"] = double(g_allocs.load() - before) / double(state.iterations());
}
}

BENCHMARK(BM_LiveView_1024Fixtures_32x32Matrix)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LivePass_2048Fixtures)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
