// Times the scene editor's undo points on a scene of 200 steps of 1,024
// fixture records: one point (a deep copy of the whole scene), and 100 moves
// of one fader, which merge into one point and so copy the scene once.
#include "AllocCount.h"
#include "BenchShow.h"
#include "show/MainHooks.h"
#include "ui/scene/EditSceneWnd.h"
#include <QApplication>
#include "BenchMain.h"
#include <benchmark/benchmark.h>

namespace {
struct EditedScene {
    BenchShow bench{8};
    CScene* scene = nullptr;
    QList<CFixture*> fixtures;
    CEditSceneWnd* editor = nullptr;

    EditedScene()
    {
        CShow& s = *bench.show;
        CFixtureProfile* rgb = MakeBenchProfile({vxChannelRed, vxChannelGreen, vxChannelBlue}, {});
        for (int i = 0; i < 1024; i++)
            fixtures.append(Patch(rgb, i / 170, (i % 170) * 3, i + 1, nullptr));
        scene = MakeScene(s.curPage, fixtures, 200, 0, 40, 1);
        s.editScene = scene;
        editor = new CEditSceneWnd(nullptr);
        editor->SetScene(s.curPage, scene, false);
        scene->selectedSteps = scene->steps;
    }
    ~EditedScene() { delete editor; }
};

void BM_UndoPoint_200Steps_1024Fixtures(benchmark::State& state)
{
    EditedScene rig;
    // Steady state: the list is full, each point drops the oldest.
    for (int i = 0; i < CEditSceneWnd::MaxUndo; i++)
        rig.editor->AddUndoPoint(3, "New Step");
    const long long before = g_allocs.load();
    for (auto _ : state)
        rig.editor->AddUndoPoint(3, "New Step");
    state.counters["allocs_per_point"] = double(g_allocs.load() - before) / double(state.iterations());
}

// Each iteration starts a new point and moves the fader 100 times.
void BM_FaderMoves100_OneCopy(benchmark::State& state)
{
    EditedScene rig;
    CFixture* fixture = rig.fixtures[0];
    CVXChannel* red = fixture->profile->redChannels[0];
    struct Hooks : CMainHooks {
        CEditSceneWnd* editor;
        void AddUndoPoint(int type, QString const& name) override { editor->AddUndoPoint(type, name); }
    } hooks;
    hooks.editor = rig.editor;
    pMainWnd = &hooks;
    const long long before = g_allocs.load();
    for (auto _ : state) {
        rig.editor->ResetUndoType();
        for (int v = 0; v < 100; v++)
            rig.bench.show->UpdateCursorChannelLevel(fixture, red, (unsigned char)v);
    }
    state.counters["allocs_per_100_moves"] = double(g_allocs.load() - before) / double(state.iterations());
    ResetMainHooks();
}
}

BENCHMARK(BM_UndoPoint_200Steps_1024Fixtures)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FaderMoves100_OneCopy)->Unit(benchmark::kMillisecond);

TAVREX_BENCHMARK_MAIN(QApplication)
