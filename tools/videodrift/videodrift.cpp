// Plays a clip made here, whose frames show their number, on the time line's
// video line through the real 25 ms main loop, in a shown video window, and
// measures the shown picture against the play time in two ways:
//  - raw lag, sampled four times a second at random moments: (play time at the
//    last time-line tick - block start) - (shown frame x 40 ms). A picture is
//    shown for its whole 40 ms and the tick's play time is up to 25 ms old, so a
//    player without fault reads anywhere in -25..+40 here;
//  - at each display (every paint of the picture): the play time at that very
//    moment (the last tick's play time plus the clock since it) against the
//    shown picture: its lateness (play time - frame x 40 ms; 0..39 is the right
//    picture, about 0 when it is shown at its own time) and the frames it is
//    behind the picture the play clock asks for (0 = the right one).
// The run has three parts: plain play, then pause and resume pairs as quick
// Space presses, then ruler clicks into the playing clip (back and forth).
// Samples within 300 ms of a press or click are left out of the part's
// figures; prints a line a minute and each part's figures.
//   videodrift [seconds=600] [h264|mpeg4 = h264] [pauses=40] [seeks=10]
// h264 is encoded with two B-frames, as filmed clips are.
//   videodrift line [seconds per block=20] [raw [play from ms]]
// plays a line of clips back to back from 0, each block entered by playing
// through (23.976 to 60 fps, H.264 with B-frames, MPEG-2 in program streams,
// MPEG-4; each of its own size), and reports per block at each display: the
// share of pictures more than one frame off the play time, and the lateness
// (play time - shown picture's time; 0 up to a frame period is the right one).
// With raw, the line is raw H.264 and MPEG-2 streams at 1080p and 720p, each beside an
// ordinary clip of its size, with detail in every block; play from ms starts inside the line.
// VIDEODRIFT_LATE_OPEN=ms holds the player's thread that long as each block is entered.
#include "MediaFixtures.h"
#include "bench/TimeLineRig.h"
#include "show/TimeLine.h"
#include "ui/timeline/TimeLineCtrl.h"
#include "ui/timeline/TimeLineWnd.h"
#include "ui/timeline/TimeScaleCtrl.h"
#include "ui/timeline/VideoDlg.h"
#include "ui/timeline/VideoPlayer.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFile>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <functional>
#include <atomic>
#include <QThread>
#include <numeric>
#include <vector>

namespace {
struct Part {
    explicit Part(const char* name)
        : name(name)
    {
    }
    const char* name;
    std::vector<int> lags;
    // At each display: lateness in ms and frames behind.
    std::vector<int> late, behind;
    // Displays within 300 ms of a press or click: lateness in ms.
    std::vector<int> eventLate;
    int last = 0;
    static int Rank(std::vector<int>& v, double share)
    {
        if (v.empty())
            return 0;
        std::sort(v.begin(), v.end());
        return v[std::min(v.size() - 1, size_t(share * double(v.size())))];
    }
    int Rank(double share) { return Rank(lags, share); }
    // Per cent of the displays that many frames behind; ahead: below zero.
    double Share(int frames, bool ahead = false) const
    {
        if (behind.empty())
            return 0.0;
        const auto n = ahead ? std::count_if(behind.begin(), behind.end(), [](int f) { return f < 0; })
                             : std::count(behind.begin(), behind.end(), frames);
        return 100.0 * double(n) / double(behind.size());
    }
};

// Calls back at every paint of the watched widget.
struct PaintWatch : QObject {
    std::function<void()> onPaint;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            onPaint();
        return false;
    }
};

struct LineClip {
    const char* name;
    const char* container;
    AVCodecID codec;
    int bFrames;
    int fps, fpsBase;
    int width, height;
    int gop;
};

// The time line's play time now, between its ticks.
int PlayNow(CTimeLineWnd const& wnd)
{
    return wnd.playTime + int((CVideoPlayer::ClockNow() - wnd.tickClock) / 1000000);
}

QString LoadAverage()
{
    QFile file(QStringLiteral("/proc/loadavg"));
    return file.open(QIODevice::ReadOnly) ? QString::fromLatin1(file.readAll()).section(' ', 0, 2) : QString("?");
}

int PlayLine(QApplication& app, int seconds, bool raw, int fromMs)
{
    // Raw elementary streams, each beside an ordinary clip of its size.
    static const LineClip rawClips[] = {
        {"1080.mp4", "mp4", AV_CODEC_ID_H264, 2, 25, 1, 1920, 1080, 250},
        {"1080.h264", "h264", AV_CODEC_ID_H264, 2, 25, 1, 1920, 1080, 250},
        {"1080.m2v", "mpeg2video", AV_CODEC_ID_MPEG2VIDEO, 2, 25, 1, 1920, 1080, 12},
        {"720.mp4", "mp4", AV_CODEC_ID_H264, 2, 25, 1, 1280, 720, 250},
        {"720.h264", "h264", AV_CODEC_ID_H264, 2, 25, 1, 1280, 720, 250},
        {"720.m2v", "mpeg2video", AV_CODEC_ID_MPEG2VIDEO, 2, 25, 1, 1280, 720, 12},
    };
    static const LineClip lineClips[] = {
        {"23.976.mkv", "matroska", AV_CODEC_ID_H264, 2, 24000, 1001, 1920, 1080, 48},
        {"25.mpg", "mpeg", AV_CODEC_ID_MPEG2VIDEO, 2, 25, 1, 720, 576, 12},
        {"29.97.mp4", "mp4", AV_CODEC_ID_H264, 2, 30000, 1001, 1280, 720, 60},
        {"30.mkv", "matroska", AV_CODEC_ID_MPEG4, 0, 30, 1, 640, 480, 30},
        {"50.mpg", "mpeg", AV_CODEC_ID_MPEG2VIDEO, 2, 50, 1, 1280, 720, 24},
        {"60.mkv", "matroska", AV_CODEC_ID_H264, 2, 60, 1, 1920, 1080, 120},
        {"59.94.vob", "vob", AV_CODEC_ID_MPEG2VIDEO, 2, 60000, 1001, 720, 480, 12},
    };
    LineClip const* clips = raw ? rawClips : lineClips;
    const int count = raw ? int(sizeof rawClips / sizeof rawClips[0]) : int(sizeof lineClips / sizeof lineClips[0]);
    TimeLineRig tl;
    CTimeLineWnd& wnd = tl.wnd;
    for (LineClip const& c : std::vector<LineClip>(clips, clips + count)) {
        MediaFixture::Video video;
        video.codec = c.codec;
        video.bFrames = c.bFrames;
        video.fps = c.fps;
        video.fpsBase = c.fpsBase;
        video.width = c.width;
        video.height = c.height;
        video.gop = c.gop;
        video.frames = int(std::llround(double(seconds) * c.fps / c.fpsBase));
        video.paint = MediaFixture::PaintNumber;
        if (raw) {
            // Detail in every block, as filmed: the decoder works as for a real clip.
            video.bitRate = c.height >= 1080 ? 8000000 : 4000000;
            video.paint = [](int frame, AVFrame* f) {
                MediaFixture::PaintNumber(frame, f);
                for (int y = 0; y < f->height; y++) {
                    uint8_t* row = f->data[0] + y * f->linesize[0];
                    for (int x = 0; x < f->width; x++)
                        row[x] = uint8_t(std::clamp(
                            row[x] + int((unsigned(x * 7919 + y * 104729 + frame * 31337) * 2654435761u) >> 26) - 32, 0,
                            255));
                }
            };
        }
        const QString path = tl.WriteMedia(c.name, c.container, &video, nullptr);
        if (path.isEmpty() || !wnd.pCtrl->AddVideoLine(path, false))
            return 1;
    }
    CTimeLineState& state = tl.state;
    state.stopAtLastBlock = true;
    state.loop = false;
    wnd.pCtrl->SetVideoVisible(true, false);
    CVideoPlayer& player = *wnd.pCtrl->videoDlg->player;
    QList<CTimeBlock*> const& blocks = state.videoLine->blocks;
    std::printf("a line of %d clips of %d s, played through from 0; load average %s\n", count, seconds,
                qPrintable(LoadAverage()));
    for (int i = 0; i < count; i++)
        std::printf("  %-12s block %d-%d ms\n", clips[i].name, blocks[i]->start, blocks[i]->stop);

    // Per block at each display: lateness in ms and frames off (behind: above zero).
    std::vector<Part> parts;
    for (int i = 0; i < count; i++)
        parts.emplace_back(clips[i].name);
    std::vector<int> entry(size_t(count), INT_MIN);
    PaintWatch watch;
    watch.onPaint = [&] {
        const int shown = MediaFixture::ReadNumber(player.screenShot());
        if (!state.playing || shown < 0)
            return;
        const QString file = QFileInfo(player.fileName).fileName();
        int i = 0;
        while (i < count && file != QLatin1String(clips[i].name))
            i++;
        if (i == count)
            return;
        const LineClip& c = clips[i];
        const double play = PlayNow(wnd) - blocks[i]->start;
        const double frameMs = 1000.0 * c.fpsBase / c.fps;
        const int late = int(std::lround(play - shown * frameMs));
        parts[size_t(i)].late.push_back(late);
        parts[size_t(i)].behind.push_back(int(std::floor(play / frameMs)) - shown);
        if (entry[size_t(i)] == INT_MIN)
            entry[size_t(i)] = late;
    };
    player.installEventFilter(&watch);
    QTimer done;
    QObject::connect(&done, &QTimer::timeout, [&] {
        if (!state.playing)
            app.quit();
    });
    done.start(100);
    // VIDEODRIFT_LATE_OPEN=ms: the player's thread is held that long as each block is entered,
    // as on a loaded machine.
    const int lateOpenMs = qEnvironmentVariableIntValue("VIDEODRIFT_LATE_OPEN");
    static std::atomic<int> holdMs{0};
    int nextBlock = 0;
    QTimer entering;
    if (lateOpenMs > 0) {
        CVideoDecoder::hook = [] {
            if (const int ms = holdMs.exchange(0))
                QThread::msleep(ulong(ms));
        };
        QObject::connect(&entering, &QTimer::timeout, [&] {
            if (nextBlock < count && PlayNow(wnd) >= blocks[nextBlock]->start - 30) {
                holdMs = lateOpenMs;
                nextBlock++;
            }
        });
        entering.start(5);
    }
    if (fromMs > 0) {
        state.playFromCursor = true;
        wnd.pRuler->SetCurTime(fromMs);
    }
    tl.Play();
    app.exec();
    std::printf("load average at the end %s\n", qPrintable(LoadAverage()));
    std::printf("block            displays  more than a frame off  lateness median  p99  max (ms)  first display  frames behind (mean)\n");
    for (int i = 0; i < count; i++) {
        Part& part = parts[size_t(i)];
        const auto off = std::count_if(part.behind.begin(), part.behind.end(), [](int f) { return std::abs(f) > 1; });
        const double mean = part.behind.empty() ? 0.0
            : double(std::accumulate(part.behind.begin(), part.behind.end(), 0LL)) / double(part.behind.size());
        std::printf("%-14s %10zu  %20.2f%%  %15d  %3d  %4d       %+6d ms  %+.1f\n", part.name, part.late.size(),
                    part.late.empty() ? 0.0 : 100.0 * double(off) / double(part.late.size()),
                    Part::Rank(part.late, 0.5), Part::Rank(part.late, 0.99), Part::Rank(part.late, 1),
                    entry[size_t(i)] == INT_MIN ? 0 : entry[size_t(i)], mean);
    }
    return 0;
}
}

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc > 1 && std::strcmp(argv[1], "line") == 0)
        return PlayLine(app, argc > 2 ? std::max(2, atoi(argv[2])) : 20, argc > 3 && std::strcmp(argv[3], "raw") == 0,
                        argc > 4 ? atoi(argv[4]) : 0);
    const int seconds = argc > 1 ? std::max(15, atoi(argv[1])) : 600;
    const bool h264 = argc <= 2 || std::strcmp(argv[2], "mpeg4") != 0;
    const int pauses = argc > 3 ? std::max(0, atoi(argv[3])) : 40;
    const int seeks = argc > 4 ? std::max(0, atoi(argv[4])) : 10;

    MediaFixture::Video video;
    video.width = 128;
    video.height = 96;
    // Jumps go back further than forward: the play time stays below the run's length plus one.
    video.frames = (seconds + 30) * 25;
    video.gop = 250;
    video.paint = MediaFixture::PaintNumber;
    if (h264) {
        video.codec = AV_CODEC_ID_H264;
        video.bFrames = 2;
    }
    TimeLineRig tl;
    const QString clip = tl.WriteMedia("numbered.mkv", "matroska", &video, nullptr);
    if (clip.isEmpty())
        return 1;
    CTimeLineWnd& wnd = tl.wnd;
    CTimeLineState& state = tl.state;
    wnd.pCtrl->AddVideoLine(clip, true);
    wnd.pCtrl->SetVideoVisible(true, false);
    CVideoPlayer& player = *wnd.pCtrl->videoDlg->player;
    CTimeBlock const* block = state.videoLine->blocks.first();
    std::printf("%s clip, %d s: plain play, then %d pause/resume pairs, then %d ruler clicks\n",
                h264 ? "h264 (2 B-frames)" : "mpeg4", seconds, pauses, seeks);

    Part parts[3] = {Part("plain play"), Part("pause/resume"), Part("ruler clicks")};
    const qint64 partMs = seconds * 1000LL / 3;
    QElapsedTimer wall;
    qint64 lastEvent = -1000;
    int lag = 0, samples = 0;
    auto playNow = [&] { return PlayNow(wnd) - block->start; };
    PaintWatch watch;
    watch.onPaint = [&] {
        if (!state.playing || wnd.paused || !wall.isValid())
            return;
        const int shown = MediaFixture::ReadNumber(player.screenShot());
        const qint64 at = wall.elapsed();
        if (shown < 0)
            return;
        const int play = playNow();
        Part& part = parts[std::min<qint64>(2, at / partMs)];
        if (at - lastEvent < 300) {
            part.eventLate.push_back(play - shown * 40);
            return;
        }
        part.late.push_back(play - shown * 40);
        part.behind.push_back(play / 40 - shown);
        if (qEnvironmentVariableIsSet("VIDEODRIFT_LOG"))
            std::printf("%7lld ms: shown frame %d at play %d: %+d ms\n", at, shown, play, play - shown * 40);
    };
    player.installEventFilter(&watch);
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout, [&] {
        const int shown = MediaFixture::ReadNumber(player.screenShot());
        if (shown < 0 || wnd.paused)
            return;
        const int playMs = wnd.playTime - block->start;
        lag = playMs - shown * 40;
        const qint64 at = wall.elapsed();
        Part& part = parts[std::min<qint64>(2, at / partMs)];
        if (qEnvironmentVariableIsSet("VIDEODRIFT_LOG"))
            std::printf("%7lld ms: lag %+d, play %d, frame %d%s\n", at, lag, playMs, shown,
                        at - lastEvent < 300 ? " (after an event)" : "");
        if (at - lastEvent >= 300)
            part.lags.push_back(lag);
        part.last = lag;
        if (++samples % 240 == 0) {
            std::printf("%4lld s: picture %+d ms behind the play time (%d s)\n", at / 1000, lag, playMs / 1000);
            std::fflush(stdout);
        }
    });

    // Quick Space presses: a pause of 60 to 400 ms, spread over the second part.
    for (int i = 0; i < pauses; i++) {
        const int at = int(partMs + (partMs - 2000) * i / std::max(1, pauses));
        const int hold = 60 + (i * 97) % 340;
        QTimer::singleShot(at, &app, [&] {
            wnd.Pause();
            lastEvent = wall.elapsed();
        });
        QTimer::singleShot(at + hold, &app, [&] {
            wnd.Pause();
            lastEvent = wall.elapsed();
        });
    }
    // Ruler clicks in the third part: 17.3 s back, then 11.7 s on from the play time.
    for (int i = 0; i < seeks; i++) {
        const int at = int(2 * partMs + (partMs - 2000) * i / std::max(1, seeks));
        // Pressed: the time line holds and the cursor moves; released 120 ms later: it plays on.
        QTimer::singleShot(at, &app, [&, i] {
            const int to = std::max(500, wnd.playTime + (i % 2 ? 11700 : -17300));
            wnd.OnCurPosLock();
            wnd.pRuler->SetCurTime(to);
            wnd.OnCurPosChanged();
            lastEvent = wall.elapsed();
        });
        QTimer::singleShot(at + 120, &app, [&] {
            wnd.OnCurPosUnlock();
            lastEvent = wall.elapsed();
        });
    }
    QTimer::singleShot(seconds * 1000 + 200, &app, &QCoreApplication::quit);
    tl.Play();
    sample.start(247);
    wall.start();
    app.exec();
    const int playMs = wnd.playTime - block->start;
    wnd.Stop();
    // A sample falls anywhere in the 40 ms a picture is shown, against a play time up to a tick old.
    Part all("whole run");
    for (Part const& part : parts) {
        all.lags.insert(all.lags.end(), part.lags.begin(), part.lags.end());
        all.late.insert(all.late.end(), part.late.begin(), part.late.end());
        all.behind.insert(all.behind.end(), part.behind.begin(), part.behind.end());
        all.eventLate.insert(all.eventLate.end(), part.eventLate.begin(), part.eventLate.end());
    }
    all.last = parts[2].last;
    std::printf("raw lag at random moments (tick play time - frame x 40; -25..+40 is a picture on time):\n");
    for (Part& part : {std::ref(parts[0]), std::ref(parts[1]), std::ref(parts[2]), std::ref(all)})
        std::printf("  %-13s %5zu samples: min %+d, median %+d, p99 %+d, max %+d ms; last %+d ms\n", part.name,
                    part.lags.size(), part.Rank(0), part.Rank(0.5), part.Rank(0.99), part.Rank(1), part.last);
    std::printf("at each display (play time now - frame x 40; 0..39 is the right picture):\n");
    for (Part& part : {std::ref(parts[0]), std::ref(parts[1]), std::ref(parts[2]), std::ref(all)}) {
        const size_t n = part.late.size();
        std::printf("  %-13s %5zu displays: lateness min %+d, median %+d, p99 %+d, max %+d ms; frames behind "
                    "median %d, p99 %d, max %d (right picture %.2f%%, one behind %.2f%%, ahead %.2f%%)\n",
                    part.name, n, Part::Rank(part.late, 0), Part::Rank(part.late, 0.5), Part::Rank(part.late, 0.99),
                    Part::Rank(part.late, 1), Part::Rank(part.behind, 0.5), Part::Rank(part.behind, 0.99),
                    Part::Rank(part.behind, 1), part.Share(0), part.Share(1), part.Share(0, true));
        if (!part.eventLate.empty())
            std::printf("  %-13s %5zu displays within 300 ms of an event: lateness median %+d, p99 %+d, max %+d ms\n",
                        "", part.eventLate.size(), Part::Rank(part.eventLate, 0.5), Part::Rank(part.eventLate, 0.99),
                        Part::Rank(part.eventLate, 1));
    }
    std::printf("after %d s of play: the picture is %+d ms behind the play time\n", playMs / 1000, lag);
    return 0;
}
