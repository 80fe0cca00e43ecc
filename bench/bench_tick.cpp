// Times one show tick (CShow::OnTimer(25) then CShow::WriteDmxLevels()) and
// counts the heap allocations made inside it.
#include "base/IniFile.h"
#include "show/Fixture.h"
#include "show/FixtureItems.h"
#include "show/FixtureProfile.h"
#include "show/Group.h"
#include "show/Page.h"
#include "show/Scene.h"
#include "show/Show.h"
#include "show/Step.h"
#include <QGuiApplication>
#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace {
std::atomic<long long> g_allocs{0};
}

void* operator new(std::size_t size)
{
    g_allocs.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

namespace {
// Channel kinds: 1 pan, 2 tilt, 7 dimmer, 25..27 RGB, 31 white.
CFixtureProfile* MakeProfile(QList<int> const& types, QList<int> const& msbChannels)
{
    auto* profile = new CFixtureProfile;
    CVXMode* mode = profile->GetCurMode(); // a new profile has one empty mode
    for (int k = 0; k < types.size(); k++) {
        auto* ch = new CVXChannel;
        ch->index = k;
        ch->type = types[k];
        mode->channels.append(ch);
    }
    for (int k : msbChannels) {
        CVXChannel* coarse = mode->channels[k];
        CVXChannel* fine = mode->channels[k + 1];
        coarse->msb = true;
        coarse->index16Bits = k + 1;
        coarse->channel16Bits = fine;
        fine->lsb = true;
        fine->index16Bits = k;
        fine->channel16Bits = coarse;
    }
    profile->InitChannels();
    pShow->profiles.append(profile);
    return profile;
}

CFixture* Patch(CFixtureProfile* profile, int universe, int address, int id, CFixtureItem* item)
{
    CFixture* fixture = pShow->AddFixture(address, universe, id, -1, QString("F%1").arg(id), profile, false, false,
                                          item);
    pShow->usedUniverses[universe] = 1;
    return fixture;
}

// A scene over the given fixtures: nbSteps steps of pseudo-random levels.
CScene* MakeScene(CPage* page, QList<CFixture*> const& fixtures, int nbSteps, int fade, int wait, int seed)
{
    CScene* scene = page->AddScene(QString("S%1").arg(seed), false);
    scene->playMode = 1; // no release between the scenes
    unsigned v = 12345u + unsigned(seed) * 7919u;
    for (int n = 0; n < nbSteps; n++) {
        auto* step = new CStep(scene, false, false);
        step->fade = fade;
        step->wait = wait;
        for (CFixture* fixture : fixtures) {
            auto* rec = new CFixtureLevels(fixture, scene, false, true);
            const int count = fixture->profile->GetCurMode()->channels.size();
            for (int k = 0; k < count; k++) {
                v = v * 1103515245u + 12345u;
                rec->SetLevel(k, (unsigned char)(v >> 16), true, false);
            }
            step->fixtureLevels.append(rec);
        }
        scene->steps.append(step);
    }
    scene->UpdateLen();
    return scene;
}

struct BenchShow {
    std::vector<CFixtureItem> items; // the view's items outlive the show
    std::unique_ptr<CShow> show;
    CIniFile ini;

    explicit BenchShow(int universes)
        : items(1024, CFixtureItem(vxShapeRect, 0, false)), show(new CShow)
    {
        pShow = show.get();
        pIniFile = &ini;
        show->Init(universes);
    }
    ~BenchShow()
    {
        show.reset();
        pShow = nullptr;
    }
};

void RunTicks(benchmark::State& state, int scenesPlaying)
{
    for (int t = 0; t < 200; t++) { // past the first step ends and loops
        pShow->OnTimer(25);
        pShow->WriteDmxLevels();
    }
    const long long before = g_allocs.load();
    for (auto _ : state) {
        pShow->OnTimer(25);
        pShow->WriteDmxLevels();
        benchmark::DoNotOptimize(pShow->finalLevels[0][0]);
    }
    const long long allocs = g_allocs.load() - before;
    state.counters["allocs_per_tick"] = double(allocs) / double(state.iterations());
    state.counters["scenes"] = scenesPlaying;
    // A check that the tick drives the output at all.
    int lit = 0;
    for (int u = 0; u < pShow->nbUniverses; u++)
        for (int c = 0; c < 512; c++)
            lit += pShow->finalLevels[u][c] ? 1 : 0;
    state.counters["lit_channels"] = lit;
}

// (a) 4 universes, 64 RGBW fixtures, 8 scenes of 4 steps playing.
void BM_Tick_64Rgbw_8Scenes(benchmark::State& state)
{
    BenchShow bench(4);
    CFixtureProfile* rgbw = MakeProfile({25, 26, 27, 31}, {});
    QList<CFixture*> fixtures;
    for (int i = 0; i < 64; i++)
        fixtures.append(Patch(rgbw, i / 16, (i % 16) * 4, i + 1, &bench.items[i]));
    int playing = 0;
    for (int s = 0; s < 8; s++) {
        CScene* scene = MakeScene(pShow->firstPage, fixtures.mid(s * 8, 8), 4, 500, 500, s);
        playing += pShow->firstPage->StartPlaying(scene, -1, -1, false, false) ? 1 : 0;
    }
    RunTicks(state, playing);
}

// (b) 32 universes all patched with 16-channel fixtures (1,024 fixtures),
// 64 scenes of 16 fixtures each, every one inside a step fade on every tick.
void BM_Tick_32Universes_64ScenesFading(benchmark::State& state)
{
    BenchShow bench(32);
    // pan, pan fine, tilt, tilt fine, dimmer, R, G, B, W, then 7 others.
    CFixtureProfile* head = MakeProfile({1, 0, 2, 0, 7, 25, 26, 27, 31, 3, 4, 5, 6, 8, 9, 10}, {0, 2});
    QList<CFixture*> fixtures;
    for (int i = 0; i < 1024; i++)
        fixtures.append(Patch(head, i / 32, (i % 32) * 16, i + 1, &bench.items[i]));
    int playing = 0;
    for (int s = 0; s < 64; s++) {
        CScene* scene = MakeScene(pShow->firstPage, fixtures.mid(s * 16, 16), 2, 2000, 0, s);
        playing += pShow->firstPage->StartPlaying(scene, -1, -1, false, false) ? 1 : 0;
    }
    RunTicks(state, playing);
}
}

BENCHMARK(BM_Tick_64Rgbw_8Scenes)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Tick_32Universes_64ScenesFading)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
