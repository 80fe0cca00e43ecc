// Times playing effect copies on the 32 x 32 matrix: the tick in which a new
// copy of a 200-frame text scroll joins and takes all 1,024 fixtures from an
// older copy, and the steady tick of eight Rainbow copies on disjoint
// eighths of the matrix; both count the allocations they make.
#include "AllocCount.h"
#include "BenchMatrix.h"
#include "effects/EffectKinds.h"
#include "show/PlayScene.h"
#include <QGuiApplication>
#include "BenchMain.h"
#include <benchmark/benchmark.h>
#include <algorithm>

namespace {
void Tick(CShow* show)
{
    show->OnTimer(25);
    show->WriteDmxLevels();
}

void BM_JoinTick_TextCopyTakes1024Fixtures(benchmark::State& state)
{
    BenchShow bench(7); // 170 fixtures to a universe: the last four on the seventh
    QList<CFixture*> fixtures;
    CMatrix* m = MatrixShow(bench, fixtures);
    CShow* show = pShow;
    show->UpdateFixturesSelection();
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(24);
    int frames = 0;
    const QString text = ScrollText(font, frames);
    CEffectScene* scene = show->AddEffectScene();
    scene->effects.append(
        new CMatrixTextEffect(m, 40, text, font, 0, 0, dirLeft, CVXColor(255, 255, 255, 0), CVXColor()));
    long long allocs = 0;
    int steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        if (!show->StartPlaying(scene, -1, -1)) {
            state.SkipWithError("no copy starts");
            break;
        }
        Tick(show);
        show->StartPlaying(scene, -1, -1);
        const long long before = g_allocs.load();
        state.ResumeTiming();
        show->OnTimer(25);
        state.PauseTiming();
        allocs += g_allocs.load() - before;
        if (show->playingEffects.size() != 1) {
            state.SkipWithError("the older copy did not give its fixtures up");
            break;
        }
        steps = show->playingEffects.value(0) ? show->playingEffects[0]->steps.size() : 0;
        show->ReleasePlayingEffects();
        Tick(show);
        state.ResumeTiming();
    }
    state.counters["allocs_per_join"] = double(allocs) / double(state.iterations());
    state.counters["steps"] = steps;
    state.counters["frames"] = frames;
}

void BM_SteadyTick_EightRainbowCopies(benchmark::State& state)
{
    BenchShow bench(7); // 170 fixtures to a universe: the last four on the seventh
    QList<CFixture*> fixtures;
    CMatrix* m = MatrixShow(bench, fixtures);
    CShow* show = pShow;
    CEffectScene* scene = show->AddEffectScene();
    auto* rainbow = new CMatrixAnimEffect(m, 40);
    rainbow->animType = matrixRainbow;
    scene->effects.append(rainbow);
    for (int part = 0; part < 8; part++) {
        QList<CFixture*> eighth = fixtures.mid(part * 128, 128);
        for (CFixture* fixture : fixtures)
            std::fill(fixture->selectedBeams.begin(), fixture->selectedBeams.end(), eighth.contains(fixture));
        show->curGroup->selectedFixtures = eighth;
        show->UpdateFixturesSelection();
        show->StartPlaying(scene, -1, -1);
        Tick(show);
    }
    if (show->playingEffects.size() != 8)
        state.SkipWithError("eight copies do not play");
    for (int i = 0; i < 200; i++)
        Tick(show);
    long long allocs = 0;
    for (auto _ : state) {
        const long long before = g_allocs.load();
        Tick(show);
        allocs += g_allocs.load() - before;
    }
    state.counters["allocs_per_tick"] = double(allocs) / double(state.iterations());
    state.counters["copies"] = show->playingEffects.size();
}
}

BENCHMARK(BM_JoinTick_TextCopyTakes1024Fixtures)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_SteadyTick_EightRainbowCopies)->Unit(benchmark::kMicrosecond);

TAVREX_BENCHMARK_MAIN(QGuiApplication)
