#pragma once
// A time-line window played by the real 25 ms main loop over the loop rig's
// show; shared by the tools that measure media against the time line's clock.
#include "LoopRig.h"
#include "show/TimeLine.h"
#include "ui/timeline/TimeLineWnd.h"
#include <QTimer>

struct TimeLineRig : CMainLoopHost {
    LoopRig rig{*this};
    CTimeLineState state;
    CTimeLineWnd wnd{nullptr, &state};
    QTimer tick;

    TimeLineRig()
    {
        tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&tick, &QTimer::timeout, [this] { rig.loop->OnTimer(); });
    }
    void TimeLineTick(int ms) override { wnd.OnTimer(ms); }
    void Play()
    {
        wnd.Play();
        tick.start(CMainLoop::TickMs);
        rig.loop->StartClock();
    }
};
