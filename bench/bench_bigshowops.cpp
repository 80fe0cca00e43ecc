// Operations of an operator on the big show (BigShow.h: 5,400 fixtures, 100
// scenes playing) that the main loop waits for: releasing the scenes,
// starting 99 scenes as a fading button or a cross-fade does, and saving.
// Each reports the operation's own time and, for the scene operations, the
// slowest tick until the show has settled: the output's longest gap is the
// sum of the two.
#include "AllocCount.h"
#include "BigShow.h"
#include "GuiPass.h"
#include "effects/EffectRandom.h"
#include "files/VXFile.h"
#include "show/MainHooks.h"
#include "show/Page.h"
#include "show/PlayScene.h"
#include "ImportFile.h"
#include <QApplication>
#include <QTemporaryDir>
#include "BenchMain.h"
#include <benchmark/benchmark.h>
#include <algorithm>
#include <chrono>
#include <ctime>
#include <functional>
#include <future>
#include <map>
#include <string>
#include <vector>

namespace {
using Clock = std::chrono::steady_clock;

double Since(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The thread's CPU time (s): on a loaded machine a tick's wall-clock time
// holds the time other work took the core.
double CpuNow()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) + double(t.tv_nsec) * 1e-9;
}

// One tick of the main loop's engine part; its wall-clock time, and its CPU
// time in cpu when given.
double Tick(double* cpu = nullptr)
{
    const double cpuStart = cpu ? CpuNow() : 0;
    const auto start = Clock::now();
    pShow->OnTimer(25);
    pShow->WriteDmxLevels();
    benchmark::DoNotOptimize(pShow->finalLevels[0][0]);
    const double wall = Since(start);
    if (cpu)
        *cpu = CpuNow() - cpuStart;
    return wall;
}

void Warm()
{
    for (int t = 0; t < 80; t++)
        Tick();
}

// The slowest of the next ticks (two steps' worth), as they follow an
// operation; at, when given, takes its place (1: the first tick).
double SlowestTick(int ticks = 80, int* at = nullptr)
{
    double slowest = 0;
    for (int t = 0; t < ticks; t++) {
        const double tick = Tick();
        if (tick > slowest && at)
            *at = t + 1;
        slowest = std::max(slowest, tick);
    }
    return slowest;
}

QList<CScene*> Scenes(int count)
{
    return pShow->firstPage->scenes.mid(0, count);
}

// Figures of each iteration, given as their mean over the iterations.
struct Means {
    std::map<std::string, double> sums;
    void Add(std::string const& name, double value) { sums[name] += value; }
    void Report(benchmark::State& state) const
    {
        for (auto const& [name, sum] : sums)
            state.counters[name] = sum / double(state.iterations());
    }
};

// "Release Scenes" with the 100 scenes playing: the call, then the ticks
// that stop them. The iteration time is the call and the slowest tick.
void BM_BigShow_ReleaseScenes(benchmark::State& state)
{
    EffectRandom::UseSequence({193, 1 << 20, 77777, 1 << 30, 5});
    BigShowBench big;
    CPage* page = pShow->firstPage;
    double calls = 0, ticks = 0;
    for (auto _ : state) {
        Warm();
        const auto start = Clock::now();
        pShow->ReleasePlayingScenes();
        const double call = Since(start);
        const double tick = SlowestTick(4);
        for (CPlayScene* record : page->playScenes)
            if (!record->scene->IsEffect())
                state.SkipWithError("scenes still playing");
        state.SetIterationTime(call + tick);
        calls += call;
        ticks += tick;
        for (CScene* scene : Scenes(BigShow::Scenes))
            page->StartPlaying(scene, -1, -1, false, false);
    }
    state.counters["call_ms"] = 1000 * calls / double(state.iterations());
    state.counters["slowest_tick_ms"] = 1000 * ticks / double(state.iterations());
}

// 99 scenes started together with the 100th playing, on the largest rig
// (BigShow.h) with every scene in both fading lists and in phase, as a
// fading button or the fading window's Play starts its fade-in list (custom,
// 2 s), or as plain starts: the starts, then the slowest tick through the
// fade-in (fade_tick_ms) and of the ticks after it, where all 100 change
// step together (step_tick_ms).
void BM_BigShow_Start99Scenes(benchmark::State& state)
{
    const bool custom = state.range(0) != 0;
    EffectRandom::UseSequence({193, 1 << 20, 77777, 1 << 30, 5});
    BigShowBench big{BigShowBench::LargestRig{}};
    CPage* page = pShow->firstPage;
    const QList<CScene*> scenes = Scenes(BigShow::Scenes);
    Means means;
    for (auto _ : state) {
        for (CScene* scene : scenes.mid(1))
            page->StopPlaying(scene, false, false, false, false);
        Warm();
        const auto start = Clock::now();
        for (CScene* scene : scenes.mid(1))
            page->StartPlaying(scene, -1, -1, custom, false);
        const double call = Since(start);
        double slowest = 0, fade = 0, step = 0, fadeCpu = 0, stepCpu = 0;
        int at = 0;
        for (int t = 0; t < BigShow::CustomFade / 25 + 80; t++) {
            const bool fading = std::any_of(scenes.begin() + 1, scenes.end(), [](CScene* s) { return s->fadingIn; });
            double cpu = 0;
            const double tick = Tick(&cpu);
            (fading ? fade : step) = std::max(fading ? fade : step, tick);
            (fading ? fadeCpu : stepCpu) = std::max(fading ? fadeCpu : stepCpu, cpu);
            if (tick > slowest) {
                slowest = tick;
                at = t + 1;
            }
        }
        for (CScene* scene : scenes.mid(1))
            if (scene->fadingIn)
                state.SkipWithError("a fade-in still runs");
        state.SetIterationTime(call + slowest);
        means.Add("call_ms", 1000 * call);
        means.Add("slowest_tick_ms", 1000 * slowest);
        means.Add("slowest_tick_at", at);
        means.Add("fade_tick_ms", 1000 * fade);
        means.Add("step_tick_ms", 1000 * step);
        means.Add("fade_tick_cpu_ms", 1000 * fadeCpu);
        means.Add("step_tick_cpu_ms", 1000 * stepCpu);
    }
    means.Report(state);
}

// The same on the screen: the page of scene buttons, the fading window and
// the fixture view shown (GuiPass.h), each tick with the windows' part of the
// main loop and the paint after it. Arg 0: the 100 scenes in phase changing
// step, nothing done; 1: the fading window's button starting 99 scenes with
// their 2 s custom fade, the 100th playing; 2: the same without custom fade.
// click_ms: the button's call with the paint after it; slowest_tick_ms: the
// slowest tick with its paint through the fade and two step changes after
// it (step_tick_ms: of those where no fade-in runs), CPU time beside each;
// the iteration time is the click and the slowest tick. longest_stretch_cpu_ms:
// the longest of the button's call, a tick's call and a paint, each of which
// holds the GUI thread whole.
void BM_BigShow_Start99Windows(benchmark::State& state)
{
    const int mode = int(state.range(0));
    EffectRandom::UseSequence({193, 1 << 20, 77777, 1 << 30, 5});
    GuiPassBench gui;
    CPage* page = pShow->firstPage;
    const QList<CScene*> scenes = Scenes(BigShow::Scenes);
    if (mode == 2)
        for (CScene* scene : scenes)
            scene->customFadeInTime = 0;
    Means means;
    for (auto _ : state) {
        if (mode) {
            gui.fading->Stop();
            for (CScene* scene : scenes.mid(1))
                page->StopPlaying(scene, false, false, false, false);
        }
        for (int t = 0; t < 80; t++)
            gui.Tick();
        double click = 0, clickCpu = 0, callCpu = 0, stretchCpu = 0;
        if (mode) {
            const auto start = Clock::now();
            const double cpu = CpuMs();
            gui.fading->OnFadingButtonSel(0, true);
            const double called = CpuMs();
            QCoreApplication::processEvents();
            clickCpu = CpuMs() - cpu;
            click = Since(start);
            // The call and the paint that follows are each one stretch the
            // event loop cannot break: a due tick waits for the longer.
            callCpu = called - cpu;
            stretchCpu = std::max(callCpu, clickCpu - callCpu);
            if (std::any_of(scenes.begin() + 1, scenes.end(), [&](CScene* s) { return !page->IsPlaying(s); }))
                state.SkipWithError("the button started no 99 scenes");
        }
        double slowest = 0, step = 0, slowestCpu = 0, stepCpu = 0;
        const long long before = g_allocs.load();
        const int ticks = (mode == 1 ? BigShow::CustomFade / 25 : 0) + 80;
        for (int t = 0; t < ticks; t++) {
            const bool fading = std::any_of(scenes.begin() + 1, scenes.end(), [](CScene* s) { return s->fadingIn; });
            const GuiPassBench::Pass pass = gui.Tick();
            const double cpu = pass.tickCpu + pass.paintCpu;
            slowest = std::max(slowest, pass.wall / 1000);
            slowestCpu = std::max(slowestCpu, cpu);
            stretchCpu = std::max({stretchCpu, pass.tickCpu, pass.paintCpu});
            if (!fading) {
                step = std::max(step, pass.wall / 1000);
                stepCpu = std::max(stepCpu, cpu);
            }
        }
        state.SetIterationTime(click + slowest);
        means.Add("click_ms", 1000 * click);
        means.Add("click_cpu_ms", clickCpu);
        means.Add("click_call_cpu_ms", callCpu);
        means.Add("longest_stretch_cpu_ms", stretchCpu);
        means.Add("slowest_tick_ms", 1000 * slowest);
        means.Add("slowest_tick_cpu_ms", slowestCpu);
        means.Add("step_tick_ms", 1000 * step);
        means.Add("step_tick_cpu_ms", stepCpu);
        means.Add("allocs_per_tick", double(g_allocs.load() - before) / ticks);
    }
    means.Report(state);
}

// The fading window's cross-fade: 99 playing scenes stop with their custom
// fade-out while the 100th starts with its fade-in; the slowest tick through
// the fades, their end and the next two steps.
void BM_BigShow_CrossFade99Scenes(benchmark::State& state)
{
    EffectRandom::UseSequence({193, 1 << 20, 77777, 1 << 30, 5});
    BigShowBench big;
    CPage* page = pShow->firstPage;
    const QList<CScene*> scenes = Scenes(BigShow::Scenes);
    constexpr int fade = 1000;
    for (CScene* scene : scenes) {
        scene->customFadeInTime = fade;
        scene->customFadeOutTime = fade;
    }
    double calls = 0, ticks = 0, places = 0;
    for (auto _ : state) {
        page->StopPlaying(scenes[0], false, false, false, false);
        Warm();
        const auto start = Clock::now();
        for (CScene* scene : scenes.mid(1))
            page->StopPlaying(scene, false, true, true, true);
        page->StartPlaying(scenes[0], -1, -1, true, false);
        const double call = Since(start);
        int at = 0;
        const double tick = SlowestTick(fade / 25 + 80, &at);
        if (scenes[0]->fadingIn
            || std::any_of(scenes.begin() + 1, scenes.end(), [&](CScene* s) { return page->IsPlaying(s); }))
            state.SkipWithError("the cross-fade has not ended");
        state.SetIterationTime(call + tick);
        calls += call;
        ticks += tick;
        places += at;
        for (CScene* scene : scenes.mid(1))
            page->StartPlaying(scene, -1, -1, false, false);
    }
    state.counters["call_ms"] = 1000 * calls / double(state.iterations());
    state.counters["slowest_tick_ms"] = 1000 * ticks / double(state.iterations());
    state.counters["slowest_tick_at"] = places / double(state.iterations());
}

// The playing scenes whose step has no image that holds.
int StaleImages(CPage* page)
{
    int stale = 0;
    for (CPlayScene* record : page->playScenes) {
        CScene* scene = record->scene;
        stale += !scene->IsEffect() && scene->curStep && !scene->curStep->ReadyImage(scene);
    }
    return stale;
}

// File > Import of an older show's 3 scenes (4 steps each on the file's own
// RGB fixtures, 170 of them on one universe or 1,020 on six, on the
// addresses of the rig's first ones) into the largest rig, playing, from the
// file's name: the file's read (before_dialog_ms, the output ticking beside
// the parse; before_dialog_held_ms its longest stretch without a frame), the
// scene chooser (answered at once) and after it (after_dialog_ms) the merge
// of the imported levels into the rig's fixtures. Then the playing scenes
// whose step image the import made stale (stale_images, beside those stale
// before it) and the slowest of the next 10 ticks (next_tick_ms): the output
// stops for after_dialog_ms and that tick. The imported scenes are removed
// after each iteration. With `playing` given, all but the rig's first
// `playing` scenes are stopped: the merge then goes over them (none holds
// levels by address).
void ImportThreeScenes(benchmark::State& state, int playing)
{
    EffectRandom::UseSequence({193, 1 << 20, 77777, 1 << 30, 5});
    BigShowBench big{BigShowBench::LargestRig{}};
    if (playing >= 0)
        for (CScene* scene : pShow->firstPage->scenes.mid(playing))
            pShow->firstPage->StopPlaying(scene, false, false, false, false);
    const int fileFixtures = int(state.range(0));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("three.kv2"));
    WriteThreeScenesToImport(path, fileFixtures);
    // The read of the file goes beside the output as the program runs it,
    // ticking meanwhile; held: the longest stretch from the file name to the
    // chooser without a frame.
    struct Hooks : CMainHooks {
        Clock::time_point answered;
        Clock::time_point lastFrame;
        double held = 0;
        void Frame(Clock::time_point at)
        {
            held = std::max(held, std::chrono::duration<double>(at - lastFrame).count());
            lastFrame = at;
        }
        void RunBesideOutput(std::function<void()> const& work) override
        {
            auto done = std::async(std::launch::async, work);
            while (done.wait_for(std::chrono::milliseconds(25)) != std::future_status::ready) {
                Tick();
                Frame(Clock::now());
            }
        }
        bool RunImportDialog(QList<bool>&, bool&) override
        {
            answered = Clock::now();
            Frame(answered);
            return true;
        }
    } hooks;
    pMainWnd = &hooks;
    CPage* page = pShow->firstPage;
    const int before = page->scenes.size();
    Means means;
    for (auto _ : state) {
        Warm();
        const int staleBefore = StaleImages(page);
        const auto start = Clock::now();
        hooks.lastFrame = start;
        hooks.held = 0;
        pShow->Import(path);
        const auto end = Clock::now();
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        means.Add("before_dialog_ms", 1000 * std::chrono::duration<double>(hooks.answered - start).count());
        means.Add("before_dialog_held_ms", 1000 * hooks.held);
        means.Add("after_dialog_ms", 1000 * std::chrono::duration<double>(end - hooks.answered).count());
        if (page->scenes.size() != before + 3)
            state.SkipWithError("the import added no 3 scenes");
        means.Add("stale_images", StaleImages(page) - staleBefore);
        means.Add("next_tick_ms", 1000 * SlowestTick(10));
        while (page->scenes.size() > before)
            page->RemoveScene(page->scenes.last());
    }
    ResetMainHooks();
    means.Report(state);
}

void BM_BigShow_Import3Scenes(benchmark::State& state)
{
    ImportThreeScenes(state, -1);
}

void BM_BigShow_Import3ScenesInStoppedShow(benchmark::State& state)
{
    ImportThreeScenes(state, 4);
}

// Ctrl+S on the big show, playing.
void BM_BigShow_Save(benchmark::State& state)
{
    EffectRandom::UseSequence({193, 1 << 20, 77777, 1 << 30, 5});
    BigShowBench big;
    Warm();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("big.kv3"));
    for (auto _ : state)
        if (!pShow->Save(path))
            state.SkipWithError("save failed");
    state.counters["bytes"] = double(QFileInfo(path).size());
}

// The part of Ctrl+S left in the GUI thread: the document tree of the big
// show (1: its mixed rig), which the file writer then serialises, packs,
// checks, encodes and writes (2: that part, for comparison). With slices (3),
// the tree is built as the save builds it, giving way to the event loop
// every few milliseconds: the GUI thread's longest stretch is then the
// longest slice. Each iteration is one save; the counters give the median
// and the largest stretch of the saves with the allocations of a save and
// of its longest stretch.
void BM_BigShow_SaveDocument(benchmark::State& state)
{
    EffectRandom::UseSequence({193, 1 << 20, 77777, 1 << 30, 5});
    BigShowBench big(false, state.range(0) != 0);
    const bool sliced = state.range(2) != 0;
    Warm();
    QByteArray xml;
    QString error;
    std::vector<double> stretches;
    long long allocs = 0, largestAllocs = 0;
    for (auto _ : state) {
        double longest = 0;
        long long longestAllocs = 0;
        auto sliceStart = Clock::now();
        const long long before = g_allocs.load();
        long long sliceAllocs = before;
        auto endSlice = [&] {
            const double slice = Since(sliceStart);
            if (slice > longest) {
                longest = slice;
                longestAllocs = g_allocs.load() - sliceAllocs;
            }
        };
        std::function<void()> pause;
        if (sliced)
            pause = [&] {
                endSlice();
                sliceStart = Clock::now();
                sliceAllocs = g_allocs.load();
            };
        CVXDocument document = pShow->ShowDocument(pause, CShow::saveSliceMs);
        if (state.range(1) && !CVXFile::DocumentBytes(document, xml, error))
            state.SkipWithError("document refused");
        endSlice();
        allocs += g_allocs.load() - before;
        largestAllocs = std::max(largestAllocs, longestAllocs);
        state.SetIterationTime(longest);
        stretches.push_back(longest);
        document = CVXDocument(); // the writer thread frees the tree
    }
    std::sort(stretches.begin(), stretches.end());
    state.counters["median_ms"] = 1000 * stretches[stretches.size() / 2];
    state.counters["largest_ms"] = 1000 * stretches.back();
    state.counters["allocs"] = double(allocs) / double(state.iterations());
    state.counters["allocs_longest"] = double(largestAllocs);
    state.counters["xml_bytes"] = double(xml.size());
}
}

BENCHMARK(BM_BigShow_ReleaseScenes)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BigShow_Start99Scenes)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BigShow_Start99Windows)->Arg(0)->Arg(1)->Arg(2)->Iterations(3)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BigShow_CrossFade99Scenes)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BigShow_Import3Scenes)->Arg(170)->Arg(1020)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BigShow_Import3ScenesInStoppedShow)->Arg(1020)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BigShow_Save)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BigShow_SaveDocument)
    ->Args({0, 0, 0})->Args({1, 0, 0})->Args({0, 1, 0})->Args({1, 1, 0})->Args({0, 0, 1})->Args({1, 0, 1})
    ->Iterations(20)->UseManualTime()->Unit(benchmark::kMillisecond);

TAVREX_BENCHMARK_MAIN(QApplication)
