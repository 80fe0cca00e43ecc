// Times saving and opening a show whose scene holds effect runs: a Rainbow
// and a 200-frame scrolling text on a 32 x 32 matrix, and a 200-point curve
// on 512 dimmers. Opening recomputes every run.
// --save-show=PATH writes the show, its scene playing, to PATH and exits.
#include "BenchMatrix.h"
#include "effects/CurveEffect.h"
#include "effects/EffectKinds.h"
#include <QDir>
#include <QGuiApplication>
#include <QTemporaryDir>
#include "BenchMain.h"
#include <benchmark/benchmark.h>
#include <cstring>

namespace {
void AddRun(CScene* scene, QList<CFixture*> const& fixtures, CEffect* effect)
{
    pShow->curGroup->selectedFixtures = fixtures;
    pShow->UpdateSelectedEffectFixtures(effect, false, false);
    pShow->BuildEffectAndAddToScene(effect, scene, scene->steps.size());
}

// Seven universes: the matrix on the first six, the dimmers on the last.
void BuildShow(BenchShow& bench)
{
    QList<CFixture*> pixels;
    CMatrix* m = MatrixShow(bench, pixels);
    m->profile->path = QStringLiteral("Bench/Pixel.kvp");
    CFixtureProfile* dimmer = MakeProfile({7}, {});
    dimmer->path = QStringLiteral("Bench/Dimmer.kvp");
    QList<CFixture*> dimmers;
    for (int i = 0; i < 512; i++)
        dimmers.append(Patch(dimmer, 6, i, 2000 + i, nullptr));

    CScene* scene = pShow->firstPage->AddScene(QStringLiteral("Effects"), false);
    auto* rainbow = new CMatrixAnimEffect(m, 40);
    rainbow->animType = matrixRainbow;
    AddRun(scene, pixels, rainbow);
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(18); // the file keeps point sizes
    int frames = 0;
    const QString text = ScrollText(font, frames);
    AddRun(scene, pixels,
           new CMatrixTextEffect(m, 40, text, font, 0, 0, dirLeft, CVXColor(255, 255, 255, 0), CVXColor()));
    auto* curve = new CCurveEffect(8000); // 200 points of 40 ms
    unsigned char n = 0;
    curve->AddChannel(dimmer->GetCurMode()->channels[0], n);
    curve->activeFlags[0] = 1;
    AddRun(scene, dimmers, curve);
    scene->playMode = 1;
}

void BM_SaveShowWithEffects(benchmark::State& state)
{
    BenchShow bench(7);
    BuildShow(bench);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("show.kv3"));
    for (auto _ : state)
        if (!pShow->Save(path))
            state.SkipWithError("save failed");
    state.counters["steps"] = pShow->firstPage->scenes.first()->steps.size();
}

void BM_OpenShowWithEffects(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("show.kv3"));
    {
        BenchShow bench(7);
        BuildShow(bench);
        pShow->Save(path);
    }
    BenchShow bench(7);
    for (auto _ : state)
        if (!pShow->Open(path))
            state.SkipWithError("open failed");
    state.counters["steps"] = pShow->firstPage->scenes.value(0) ? pShow->firstPage->scenes[0]->steps.size() : 0;
}
}

BENCHMARK(BM_SaveShowWithEffects)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenShowWithEffects)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    UseOffscreenPlatform();
    QGuiApplication app(argc, argv);
    for (int i = 1; i < argc; i++)
        if (std::strncmp(argv[i], "--save-show=", 12) == 0) {
            BenchShow bench(7);
            BuildShow(bench);
            pShow->firstPage->StartPlaying(pShow->firstPage->scenes.first(), -1, -1, false, false);
            return pShow->Save(QDir::current().absoluteFilePath(QString::fromLocal8Bit(argv[i] + 12))) ? 0 : 1;
        }
    return RunBenchmarks(argc, argv);
}
