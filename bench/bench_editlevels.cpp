// Times the level edits that reach every selected step: a colour change and
// the default levels on 1,024 selected fixtures over 200 selected steps of
// 1,024 records each (the size of a baked matrix effect).
#include "BenchShow.h"
#include <QGuiApplication>
#include "BenchMain.h"
#include <benchmark/benchmark.h>

namespace {
struct EditedScene {
    BenchShow bench{8};
    CScene* scene = nullptr;

    EditedScene()
    {
        CShow& s = *bench.show;
        CFixtureProfile* rgb = MakeBenchProfile({vxChannelRed, vxChannelGreen, vxChannelBlue}, {});
        QList<CFixture*> fixtures;
        for (int i = 0; i < 1024; i++)
            fixtures.append(Patch(rgb, i / 170, (i % 170) * 3, i + 1, nullptr));
        scene = MakeScene(s.curPage, fixtures, 200, 0, 40, 1);
        s.curGroup->selectedFixtures = fixtures;
        scene->selectedSteps = scene->steps;
        s.editScene = scene;
    }
};

void BM_ColorChange_1024Fixtures_200Steps(benchmark::State& state)
{
    EditedScene rig;
    unsigned char v = 0;
    for (auto _ : state) {
        v++;
        rig.bench.show->UpdateColorPresetLevels(v, 255 - v, v / 2, 0, false);
    }
}

void BM_DefaultLevels_1024Fixtures_200Steps(benchmark::State& state)
{
    EditedScene rig;
    for (auto _ : state)
        rig.bench.show->SetDefaultDmxLevels();
}
}

BENCHMARK(BM_ColorChange_1024Fixtures_200Steps)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DefaultLevels_1024Fixtures_200Steps)->Unit(benchmark::kMillisecond);

TAVREX_BENCHMARK_MAIN(QGuiApplication)
