#pragma once
// The GUI thread between two ticks of the largest rig (BigShow.h), its
// scenes in phase: the engine's tick, the fixtures and pages windows' part of
// the main loop, then the paint the event loop runs before the next tick, in
// one 1920 x 1080 window shown offscreen: the fixtures window (960 x 640, the
// whole rig drawn live) beside the page of 100 scene buttons, the fading
// window under both. The show's calls into the main window reach these
// windows as the program routes them.
#include "AllocCount.h"
#include "BigShow.h"
#include "show/MainHooks.h"
#include "tests/live/PageViewHooks.h"
#include "ui/fixtures/FixturesWnd.h"
#include "ui/live/FadingWnd.h"
#include "ui/live/PageWnd.h"
#include "ui/live/PagesWnd.h"
#include <QCoreApplication>
#include <QWidget>
#include <chrono>
#include <ctime>
#include <memory>

// The thread's CPU time (ms): on a loaded machine wall time holds what other
// work took the core.
inline double CpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

struct GuiPassBench {
    BigShowBench big{BigShowBench::LargestRig{}};
    std::unique_ptr<QWidget> top{new QWidget};
    CFixturesWnd* fixtures = nullptr;
    CPagesWnd* pages = nullptr;
    CFadingWnd* fading = nullptr;

    struct Hooks : PageViewHooks {
        GuiPassBench* gui = nullptr;
        void RedrawPageView() override
        {
            if (CPageWnd* view = View())
                view->MarksChanged();
        }
        void UpdatePlayingScene(CScene* scene, bool playing) override
        {
            gui->fading->UpdatePlayingScene(scene, playing);
        }
        void UpdateFadingTime(CScene* scene) override { gui->fading->UpdateFadingTime(scene); }
        void StopFading(CScene* scene) override { gui->fading->StopFading(scene); }
    } hooks;

    GuiPassBench()
    {
        top->resize(1920, 1080);
        pages = new CPagesWnd(top.get());
        pages->setGeometry(0, 60, 960, 640);
        fixtures = new CFixturesWnd(top.get());
        fixtures->setGeometry(960, 60, 960, 640);
        fading = new CFadingWnd(top.get());
        fading->setGeometry(0, 700, 1920, 380);
        top->show();
        pages->SetCurPage(0);
        fixtures->UpdateShow();
        fading->UpdateShow();
        hooks.gui = this;
        hooks.pages = pages;
        pMainWnd = &hooks;
        QCoreApplication::processEvents();
    }
    ~GuiPassBench()
    {
        ResetMainHooks();
        top.reset();
    }

    struct Pass {
        double tickCpu = 0, paintCpu = 0, wall = 0;
        long long paintAllocs = 0;
    };
    Pass Tick()
    {
        Pass pass;
        const auto start = std::chrono::steady_clock::now();
        const double cpu = CpuMs();
        pShow->OnTimer(25);
        pages->OnTimer(25);
        pShow->WriteDmxLevels();
        if (pShow->playing)
            fixtures->OnTimer(25);
        const double ticked = CpuMs();
        const long long allocs = g_allocs.load();
        QCoreApplication::processEvents();
        pass.paintAllocs = g_allocs.load() - allocs;
        pass.tickCpu = ticked - cpu;
        pass.paintCpu = CpuMs() - ticked;
        pass.wall = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        return pass;
    }
};
