#pragma once
// A time-line window played by the real 25 ms main loop over the loop rig's
// show; shared by the tools that measure media against the time line's clock.
#include "LoopRig.h"
#include "MediaFixtures.h"
#include "show/TimeLine.h"
#include "ui/timeline/TimeLineWnd.h"
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <vector>

struct TimeLineRig : CMainLoopHost {
    LoopRig rig{*this};
    CTimeLineState state;
    CTimeLineWnd wnd{nullptr, &state};
    QTimer tick;
    QTemporaryDir media;
    // Steady-clock nanoseconds of each tick, once the tool has reserved room for them.
    QElapsedTimer clock;
    std::vector<qint64> stamps;

    TimeLineRig()
    {
        clock.start();
        tick.setTimerType(Qt::PreciseTimer);
        QObject::connect(&tick, &QTimer::timeout, [this] { rig.loop->OnTimer(); });
    }
    // The file the tool plays, written in a folder of its own; empty, and
    // the reason on stderr, when it could not be.
    QString WriteMedia(QString const& name, const char* container, MediaFixture::Video const* video,
                       MediaFixture::Audio const* audio)
    {
        const QString path = media.filePath(name);
        const QString error = MediaFixture::Write(path, container, video, audio);
        if (error.isEmpty())
            return path;
        std::fprintf(stderr, "%s\n", qPrintable(error));
        return QString();
    }
    void TimeLineTick(int ms) override
    {
        if (stamps.size() < stamps.capacity())
            stamps.push_back(clock.nsecsElapsed());
        wnd.OnTimer(ms);
    }
    void Play()
    {
        wnd.Play();
        tick.start(CMainLoop::TickMs);
        rig.loop->StartClock();
    }
};
