// Cadence of the real 25 ms main timer over a playing show while the time
// line plays a 1280 x 720, 25 fps clip with sound in its video window; prints
// the ticks counted and the p99 and largest |interval - 25 ms|.
//   videocadence [seconds=60]
#include "Clip720.h"
#include "TimeLineRig.h"
#include "ui/timeline/TimeLineCtrl.h"
#include "ui/timeline/VideoDlg.h"
#include "ui/timeline/VideoPlayer.h"
#include <QApplication>
#include <algorithm>
#include <cmath>

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(1, atoi(argv[1])) : 60;

    TimeLineRig t;
    const QString clip = t.media.filePath("clip.mkv");
    const QString error = WriteClip720(clip, 250, true);
    if (!error.isEmpty()) {
        std::fprintf(stderr, "clip: %s\n", qPrintable(error));
        return 1;
    }

    t.stamps.reserve(size_t(seconds) * 41 + 16);
    t.rig.loop->artNetMode = CMainLoop::ArtNetOnly;
    CTimeLineWnd& wnd = t.wnd;
    wnd.pCtrl->AddVideoLine(clip, true);
    // A block as long as the run: the clip loops in it.
    t.state.videoLine->blocks.first()->len = seconds * 1000;
    wnd.OnTimeLineLenMaxChanged(seconds * 1000 + 1000);
    wnd.pCtrl->UpdateLineBlocks(t.state.videoLine, true);
    wnd.pCtrl->SetVideoSound(true);
    wnd.pCtrl->SetVideoVisible(true, false);
    wnd.pCtrl->videoDlg->resize(1280, 760);

    QTimer::singleShot(seconds * 1000, &app, &QCoreApplication::quit);
    t.Play();
    const qint64 start = t.clock.nsecsElapsed();
    app.exec();
    const double runMs = (t.clock.nsecsElapsed() - start) / 1e6;
    CVideoPlayer const& player = *wnd.pCtrl->videoDlg->player;
    const int shown = player.frameCounter;
    const bool sound = player.soundActive;
    wnd.Stop();

    std::vector<qint64> const& stamps = t.stamps;
    std::vector<double> deviations;
    for (size_t i = 1; i < stamps.size(); ++i) {
        deviations.push_back(std::fabs((stamps[i] - stamps[i - 1]) / 1e6 - CMainLoop::TickMs));
        if (qEnvironmentVariableIsSet("VIDEOCADENCE_LOG") && deviations.back() > 5)
            std::printf("tick %zu: %+.1f ms\n", i, (stamps[i] - stamps[i - 1]) / 1e6 - CMainLoop::TickMs);
    }
    std::sort(deviations.begin(), deviations.end());
    const double p99 = deviations.empty()
        ? 0
        : deviations[std::min(deviations.size() - 1, size_t(std::ceil(0.99 * deviations.size())) - 1)];
    std::printf("%d s run (%.1f ms measured): %zu ticks (goal %d +- 1); video frame %d, sound %s\n", seconds, runMs,
                stamps.size(), seconds * 1000 / CMainLoop::TickMs, shown, sound ? "on" : "off (no device)");
    std::printf("|interval - 25 ms|: p99 %.3f ms, max %.3f ms (goal p99 < 5 ms)\n", p99,
                deviations.empty() ? 0 : deviations.back());
    return 0;
}
