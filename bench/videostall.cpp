// Longest stall of the real 25 ms main timer while the time line enters a block of a
// 1920 x 1080 H.264 clip with 250-picture groups (by playing through) and jumps, while playing,
// to three markers deep inside its groups; prints the largest tick interval around each.
// With "sound", a clip written has 6 channels of AC-3 and the video line plays its sound; with
// no sound device, the sound is set up and decoded all the same, with no output.
//   videostall [clip path: written there when missing, in a transport stream for .m2ts and .ts,
//               MP4 for .mp4, else Matroska; "" or none: a temporary one] [sound]
#include "Clip720.h"
#include "TimeLineRig.h"
#include "ui/timeline/TimeLineCtrl.h"
#include "ui/timeline/TimeScaleCtrl.h"
#include "ui/timeline/VideoDlg.h"
#include "ui/timeline/VideoPlayer.h"
#include <QApplication>
#include <QAudioDeviceInfo>
#include <QFileInfo>
#include <algorithm>
#include <cstring>

namespace {
constexpr int kBlockStart = 3000;
// Clip times of the markers: 9.5 s and 19.5 s are 237 pictures past a key frame, 14.3 s 107.
constexpr int kJumps[] = {9500, 14300, 19500};
}

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const bool sound = argc > 2 && std::strcmp(argv[2], "sound") == 0;
    TimeLineRig t;
    const QString clip = argc > 1 && argv[1][0] ? QString::fromLocal8Bit(argv[1]) : t.media.filePath("clip1080.mkv");
    if (!QFileInfo::exists(clip)) {
        MediaFixture::Video v;
        v.width = 1920;
        v.height = 1080;
        v.frames = 500;
        v.gop = 250;
        v.bFrames = 3;
        v.codec = AV_CODEC_ID_H264;
        v.bitRate = 8000000;
        v.paint = Paint720;
        MediaFixture::Audio a;
        a.channels = 6;
        a.rate = 48000;
        a.samples = 48000LL * 20;
        a.codec = AV_CODEC_ID_AC3;
        a.value = [](int ch, long long i) { return 6000.0 * std::sin(i * (ch + 1) * 0.0627); };
        // The container by the name: .m2ts and .ts a transport stream, .mp4, else Matroska.
        const QString suffix = QFileInfo(clip).suffix().toLower();
        const char* container = suffix == QLatin1String("m2ts") || suffix == QLatin1String("ts") ? "mpegts"
            : suffix == QLatin1String("mp4")                                                      ? "mp4"
                                                                                                  : "matroska";
        const QString error = MediaFixture::Write(clip, container, &v, sound ? &a : nullptr);
        if (!error.isEmpty()) {
            std::fprintf(stderr, "clip: %s\n", qPrintable(error));
            return 1;
        }
    }

    t.stamps.reserve(4096);
    t.rig.loop->artNetMode = CMainLoop::ArtNetOnly;
    CTimeLineWnd& wnd = t.wnd;
    wnd.pCtrl->AddVideoLine(clip, true);
    t.state.videoLine->blocks.first()->start = kBlockStart;
    wnd.OnTimeLineLenMaxChanged(kBlockStart + 25000);
    wnd.pCtrl->UpdateLineBlocks(t.state.videoLine, true);
    wnd.pCtrl->SetVideoSound(sound);
    if (sound && QAudioDeviceInfo::defaultOutputDevice().isNull()) {
        std::printf("no sound device: the sound is set up without an output\n");
        CVideoSound::withoutDevice = true;
    }
    wnd.pCtrl->SetVideoVisible(true, false);
    wnd.pCtrl->videoDlg->resize(960, 580);
    for (int at : kJumps)
        wnd.pRuler->AddMarker(kBlockStart + at);

    // Wall times (ms from play) of the events measured.
    std::vector<std::pair<const char*, qint64>> events;
    // The picture shown 1.4 s after each: the clip's frame number, -1 before any.
    std::vector<int> shown;
    QElapsedTimer const& clock = t.clock;
    std::vector<qint64> const& stamps = t.stamps;
    qint64 start = 0;
    auto now = [&] { return (clock.nsecsElapsed() - start) / 1000000; };
    auto lookLater = [&] {
        QTimer::singleShot(1400, [&] { shown.push_back(wnd.pCtrl->videoDlg->player->frameCounter); });
    };
    QTimer::singleShot(kBlockStart, [&] {
        events.emplace_back("block entered", now());
        lookLater();
    });
    for (int i = 0; i < 3; i++)
        QTimer::singleShot(5000 + 2000 * i, [&, i] {
            events.emplace_back(i == 0 ? "jump 1 (9.5 s)" : i == 1 ? "jump 2 (14.3 s)" : "jump 3 (19.5 s)", now());
            wnd.NextMarker();
            lookLater();
        });
    QTimer::singleShot(11000, &app, &QCoreApplication::quit);
    start = clock.nsecsElapsed();
    t.Play();
    app.exec();
    wnd.Stop();

    std::vector<double> gaps;
    for (size_t i = 1; i < stamps.size(); ++i)
        gaps.push_back((stamps[i] - stamps[i - 1]) / 1e6);
    auto largestIn = [&](qint64 fromMs, qint64 toMs) {
        double largest = 0;
        for (size_t i = 1; i < stamps.size(); ++i) {
            const qint64 at = (stamps[i] - start) / 1000000;
            if (at >= fromMs && at <= toMs)
                largest = std::max(largest, gaps[i - 1]);
        }
        return largest;
    };
    std::printf("%zu ticks in %.1f s\n", stamps.size(), (clock.nsecsElapsed() - start) / 1e9);
    std::printf("largest tick interval before the block (0.5-2.5 s): %.1f ms\n", largestIn(500, 2500));
    for (size_t i = 0; i < events.size(); i++)
        std::printf("%s at %lld ms: largest tick interval in the 1.5 s after it: %.1f ms; frame %d 1.4 s after\n",
                    events[i].first, (long long)events[i].second, largestIn(events[i].second, events[i].second + 1500),
                    i < shown.size() ? shown[i] : -1);
    return 0;
}
