// Times the scene editing operations that walk every step: a new step of
// 1,000 fixtures checked against 200 steps of one fixture each.
#include "base/IniFile.h"
#include "show/Fixture.h"
#include "show/Scene.h"
#include "show/Show.h"
#include "show/Step.h"
#include <QGuiApplication>
#include "BenchMain.h"
#include <benchmark/benchmark.h>
#include <memory>

namespace {
// Each iteration builds its own scene and destroys it with the timer paused, so only the
// CheckActivFixtures call is measured.
void BM_CheckActivFixtures_1000Fixtures_200Steps(benchmark::State& state)
{
    CIniFile ini;
    pIniFile = &ini;
    auto show = std::make_unique<CShow>();
    pShow = show.get();
    show->Init(4);
    QList<CFixture*> fixtures;
    // The arguments run from (0, 0) to (1, 499): i = 500 gives (1, 0).
    for (int i = 0; i < 1000; i++)
        fixtures.append(show->GetVirtualFixture(i / 500, i % 500));
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<CScene>("A");
        for (int n = 0; n < 200; n++) {
            auto* step = new CStep(scene.get(), false, false);
            // Step n holds fixture n, so the first 200 fixtures are also in the big step and the
            // other 800 are in that one only.
            step->fixtureLevels.append(new CFixtureLevels(fixtures[n], scene.get(), false, true));
            scene->steps.append(step);
        }
        auto* big = new CStep(scene.get(), false, false);
        for (CFixture* fixture : fixtures)
            big->fixtureLevels.append(new CFixtureLevels(fixture, scene.get(), false, true));
        // Appended last, as entry 200, so steps[0] below is still a one-fixture step.
        scene->steps.append(big);
        state.ResumeTiming();
        scene->CheckActivFixtures(big, scene->steps[0]);
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    // The show is destroyed while both globals are still set; they are then cleared because they
    // point at objects that end with this function.
    show.reset();
    pShow = nullptr;
    pIniFile = nullptr;
}
}

BENCHMARK(BM_CheckActivFixtures_1000Fixtures_200Steps)->Unit(benchmark::kMillisecond);

TAVREX_BENCHMARK_MAIN(QGuiApplication)
