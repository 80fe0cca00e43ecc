// Times one tick of the matrix preview of a colour effect: a Rainbow on the
// 32 x 32 RGB matrix over six universes, painted into the preview's picture
// cell by cell with every level written into the edit levels.
#include "BenchMatrix.h"
#include "effects/EffectGenerator.h"
#include "effects/EffectKinds.h"
#include "ui/effects/TrichroPreviewWnd.h"
#include <QApplication>
#include "BenchMain.h"
#include <benchmark/benchmark.h>

namespace {
void BM_MatrixPreviewTick_32x32(benchmark::State& state)
{
    BenchShow bench(6);
    QList<CFixture*> fixtures;
    CMatrix* m = MatrixShow(bench, fixtures);
    auto* effect = new CMatrixAnimEffect(m, 40);
    effect->animType = matrixRainbow;
    pShow->UpdateSelectedEffectFixtures(effect, false, false);
    CEffectGenerator& gen = pShow->effectGenerator;
    gen.SetEffect(effect);
    gen.ComputeEffect();
    CMatrixPreviewWnd preview(&gen);
    preview.resize(320, 320);
    preview.UpdateBackground();
    preview.m_nStepTime = 40;
    preview.StartPlaying(true);
    for (auto _ : state)
        preview.OnTimer(true, 25);
    state.counters["steps"] = gen.nbSteps;
    state.counters["cells"] = gen.nbRows * gen.nbCols;
    gen.Release(true);
}
}

BENCHMARK(BM_MatrixPreviewTick_32x32)->Unit(benchmark::kMicrosecond);

TAVREX_BENCHMARK_MAIN(QApplication)
