// Times applying an edited effect to a scene of 100 plain steps, the
// effect's computation included, and counts the allocations it makes; and
// times placing new effect scenes on free button positions.
#include "AllocCount.h"
#include "BenchMatrix.h"
#include "effects/CurveEffect.h"
#include "effects/EffectKinds.h"
#include <QGuiApplication>
#include "BenchMain.h"
#include <benchmark/benchmark.h>
#include <sys/resource.h>

namespace {
// A running total for the whole process, of faults served without disk reads; a caller subtracts
// two readings to get the cost of a stretch of code.
long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Fills universe 0 exactly, addresses 0 to 511 with one channel each, and needs a live BenchShow.
// The fixtures have no view item.
QList<CFixture*> DimmerShow()
{
    CFixtureProfile* dimmer = MakeBenchProfile({7}, {});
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
    long long faults = 0;
    int added = 0;
    for (auto _ : state) {
        state.PauseTiming();
        // Rebuilt with the same seed each time, so every iteration applies to an equal scene and
        // never to one already lengthened by the last apply.
        CScene* scene = MakeScene(show->firstPage, fixtures, 100, 40, 0, 1);
        scene->curStep = scene->steps.last();
        CEffect* effect = makeEffect();
        show->UpdateSelectedEffectFixtures(effect, false, false);
        show->effectGenerator.SetEffect(effect);
        // Both counters are read after the scene and the effect are made, which keeps their
        // allocations and page faults out of the figures.
        const long long before = g_allocs.load();
        const long faultsBefore = MinorFaults();
        state.ResumeTiming();
        show->effectGenerator.ComputeEffect();
        show->ApplyEffect(scene, false, -1, 0, 0);
        state.PauseTiming();
        allocs += g_allocs.load() - before;
        faults += MinorFaults() - faultsBefore;
        // Taken before the scene is deleted: whatever exceeds the 100 steps it was made with came
        // from the apply.
        added = scene->steps.size() - 100;
        // The page's list must drop the scene before the delete, or it would keep a dangling
        // pointer into the next iteration.
        show->firstPage->scenes.removeAll(scene);
        delete scene;
        state.ResumeTiming();
    }
    state.counters["allocs_per_apply"] = double(allocs) / double(state.iterations());
    // The count of the last iteration, not a mean like the two counters beside it.
    state.counters["steps_added"] = added;
    state.counters["page_faults_per_apply"] = double(faults) / double(state.iterations());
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

void BM_ApplyTextScroll_Matrix32x32(benchmark::State& state)
{
    BenchShow bench(6);
    QList<CFixture*> fixtures;
    CMatrix* m = MatrixShow(bench, fixtures);
    QFont font(QStringLiteral("Arial"));
    // A size in pixels keeps the letters' height independent of the screen's resolution.
    font.setPixelSize(24);
    int frames = 0;
    const QString text = ScrollText(font, frames);
    RunApply(state, fixtures, [&] {
        return new CMatrixTextEffect(m, 40, text, font, 0, 0, dirLeft, CVXColor(255, 255, 255, 0), CVXColor());
    });
    // Reported because the amount of work depends on it: times from machines with different fonts
    // compare only when the frames agree.
    state.counters["frames"] = frames;
}

void BM_ApplyCurve200Points_512Dimmers(benchmark::State& state)
{
    BenchShow bench(1);
    QList<CFixture*> fixtures = DimmerShow();
    // All 512 fixtures share one profile, so the channel of the first stands for the channel of
    // each.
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
        // The list is filled to its full 1,000 before any position is set, so the timed loop holds
        // only the InitEffectPos calls; an iteration's time is that of all 1,000.
        for (int i = 0; i < 1000; i++)
            show->effectScenes.append(new CEffectScene(QString("Effect %1").arg(i + 1)));
        state.ResumeTiming();
        for (int i = 0; i < show->effectScenes.size(); i++)
            show->InitEffectPos(i);
        state.PauseTiming();
        qDeleteAll(show->effectScenes);
        // qDeleteAll frees the scenes but leaves their pointers in the list; without the clear,
        // the next iteration would append to dead ones.
        show->effectScenes.clear();
        state.ResumeTiming();
    }
}
}

BENCHMARK(BM_ApplyRainbow_Matrix32x32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyTextScroll_Matrix32x32)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ApplyCurve200Points_512Dimmers)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InitEffectPos_1000Scenes)->Unit(benchmark::kMillisecond);

// Qt's fonts, which the text benchmark measures and draws with, need a QGuiApplication; no widgets
// are used here, so a QApplication is not needed.
TAVREX_BENCHMARK_MAIN(QGuiApplication)
