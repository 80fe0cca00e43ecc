// Times applying an edited effect to a scene of 100 plain steps, the
// effect's computation included, and counts the allocations it makes; and
// times placing new effect scenes on free button positions.
#include "AllocCount.h"
#include "BenchShow.h"
#include "effects/CurveEffect.h"
#include "effects/EffectKinds.h"
#include "effects/MatrixGenerator.h"
#include "show/Matrix.h"
#include <QGuiApplication>
#include <QRect>
#include <benchmark/benchmark.h>

namespace {
// 32 x 32 RGB fixtures, 170 to a universe: six universes, all selected with
// their matrix.
CMatrix* MatrixShow(BenchShow& bench, QList<CFixture*>& fixtures)
{
    CFixtureProfile* rgb = MakeProfile({25, 26, 27}, {});
    auto* m = new CMatrix(rgb, 1, 32, 32, eFixtDrawSymbol);
    for (int i = 0; i < 1024; i++) {
        CFixture* fixture = pShow->AddFixture((i % 170) * 3, i / 170, i + 1, 1, QString("M%1").arg(i), rgb, false,
                                              false, &bench.items[size_t(i)]);
        pShow->usedUniverses[i / 170] = 1;
        for (bool& beam : fixture->selectedBeams)
            beam = true;
        m->fixtures.append(fixture);
        m->cells.append(new QRect((i % 32) * 20, (i / 32) * 20, 20, 20));
        fixtures.append(fixture);
    }
    m->SortFixtArray();
    pShow->globalGroup->AddMatrix(m);
    pShow->curGroup->selectedFixtures = fixtures;
    pShow->curGroup->selectedMatrices = {m};
    return m;
}

QList<CFixture*> DimmerShow()
{
    CFixtureProfile* dimmer = MakeProfile({7}, {});
    QList<CFixture*> fixtures;
    for (int i = 0; i < 512; i++)
        fixtures.append(Patch(dimmer, 0, i, i + 1, nullptr));
    pShow->curGroup->selectedFixtures = fixtures;
    return fixtures;
}

// One application per iteration: the effect is made and bound untimed, as
// an editor holds it; its computation and the apply are timed.
template <class MakeEffect>
void RunApply(benchmark::State& state, QList<CFixture*> const& fixtures, MakeEffect makeEffect)
{
    CShow* show = pShow;
    long long allocs = 0;
    int added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        CScene* scene = MakeScene(show->firstPage, fixtures, 100, 40, 0, 1);
        scene->curStep = scene->steps.last();
        CEffect* effect = makeEffect();
        show->UpdateSelectedEffectFixtures(effect, false, false);
        show->effectGenerator.SetEffect(effect);
        const long long before = g_allocs.load();
        state.ResumeTiming();
        show->effectGenerator.ComputeEffect();
        show->ApplyEffect(scene, false, -1, 0, 0);
        state.PauseTiming();
        allocs += g_allocs.load() - before;
        added = scene->steps.size() - 100;
        show->firstPage->scenes.removeAll(scene);
        delete scene;
        state.ResumeTiming();
    }
    state.counters["allocs_per_apply"] = double(allocs) / double(state.iterations());
    state.counters["steps_added"] = added;
}

void BM_ApplyRainbow_Matrix32x32(benchmark::State& state)
{
    BenchShow bench(6);
    QList<CFixture*> fixtures;
    CMatrix* m = MatrixShow(bench, fixtures);
    RunApply(state, fixtures, [m] {
        auto* e = new CMatrixAnimEffect(m, 40);
        e->animType = matrixRainbow;
        return e;
    });
}

// A text that scrolls left over the matrix in at least 200 frames (the
// frames follow the text's width, which depends on the fonts installed).
QString ScrollText(QFont const& font, int& frames)
{
    CMatrixGenerator gen;
    QString text;
    frames = 0;
    while (frames < 200 && text.size() < 200) {
        text += QLatin1Char('x');
        frames = gen.Text(32, 32, text, font, 0, 0, dirLeft, CVXColor(255, 255, 255, 0), CVXColor());
    }
    return text;
}

void BM_ApplyTextScroll_Matrix32x32(benchmark::State& state)
{
    BenchShow bench(6);
    QList<CFixture*> fixtures;
    CMatrix* m = MatrixShow(bench, fixtures);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(24);
    int frames = 0;
    const QString text = ScrollText(font, frames);
    RunApply(state, fixtures, [&] {
        return new CMatrixTextEffect(m, 40, text, font, 0, 0, dirLeft, CVXColor(255, 255, 255, 0), CVXColor());
    });
    state.counters["frames"] = frames;
}

void BM_ApplyCurve200Points_512Dimmers(benchmark::State& state)
{
    BenchShow bench(1);
    QList<CFixture*> fixtures = DimmerShow();
    CVXChannel* channel = fixtures[0]->profile->GetCurMode()->channels[0];
    RunApply(state, fixtures, [channel] {
        auto* curve = new CCurveEffect(6000); // 200 points of 30 ms
        unsigned char n = 0;
        curve->AddChannel(channel, n);
        curve->activeFlags[0] = 1;
        return curve;
    });
}

void BM_InitEffectPos_1000Scenes(benchmark::State& state)
{
    BenchShow bench(1);
    CShow* show = pShow;
    for (auto _ : state) {
        state.PauseTiming();
        for (int i = 0; i < 1000; i++)
            show->effectScenes.append(new CEffectScene(QString("Effect %1").arg(i + 1)));
        state.ResumeTiming();
        for (int i = 0; i < show->effectScenes.size(); i++)
            show->InitEffectPos(i);
        state.PauseTiming();
        qDeleteAll(show->effectScenes);
        show->effectScenes.clear();
        state.ResumeTiming();
    }
}
}

BENCHMARK(BM_ApplyRainbow_Matrix32x32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyTextScroll_Matrix32x32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyCurve200Points_512Dimmers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InitEffectPos_1000Scenes)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
