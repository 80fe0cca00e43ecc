// Plays a clip made here, whose frames show their number, on the time line's
// video line through the real 25 ms main loop, in a shown video window, and
// samples every second (play time - block start) - (shown frame x 40 ms): how
// late the picture is. Prints a line a minute and the lag at the end, with
// the time line's own drift against the wall clock.
//   videodrift [seconds=600]
#include "MediaFixtures.h"
#include "bench/TimeLineRig.h"
#include "show/TimeLine.h"
#include "ui/timeline/TimeLineCtrl.h"
#include "ui/timeline/TimeLineWnd.h"
#include "ui/timeline/VideoDlg.h"
#include "ui/timeline/VideoPlayer.h"
#include <QApplication>
#include <QElapsedTimer>
#include <QTimer>
#include <algorithm>
#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    const int seconds = argc > 1 ? std::max(5, atoi(argv[1])) : 600;

    MediaFixture::Video video;
    video.width = 128;
    video.height = 96;
    video.frames = (seconds + 10) * 25;
    video.gop = 250;
    video.paint = MediaFixture::PaintNumber;
    TimeLineRig tl;
    const QString clip = tl.WriteMedia("numbered.mkv", "matroska", &video, nullptr);
    if (clip.isEmpty())
        return 1;
    CTimeLineWnd& wnd = tl.wnd;
    CTimeLineState& state = tl.state;
    wnd.pCtrl->AddVideoLine(clip, true);
    wnd.pCtrl->SetVideoVisible(true, false);
    CVideoPlayer const& player = *wnd.pCtrl->videoDlg->player;
    CTimeBlock const* block = state.videoLine->blocks.first();

    QElapsedTimer wall;
    int lag = 0, worst = 0, samples = 0;
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout, [&] {
        const int shown = MediaFixture::ReadNumber(player.screenShot());
        if (shown < 0)
            return;
        const int playMs = wnd.playTime - block->start;
        lag = playMs - shown * 40;
        worst = std::max(worst, std::abs(lag));
        if (++samples % 60 == 0) {
            std::printf("%4d s: picture %+d ms behind the play time; play time %+lld ms against the wall clock\n",
                        playMs / 1000, lag, playMs - wall.elapsed());
            std::fflush(stdout);
        }
    });
    QTimer::singleShot(seconds * 1000 + 200, &app, &QCoreApplication::quit);
    tl.Play();
    sample.start(1000);
    wall.start();
    app.exec();
    const int playMs = wnd.playTime - block->start;
    wnd.Stop();
    std::printf("after %d s of play (%d samples): the picture is %+d ms behind the play time, largest |lag| %d ms "
                "(one frame: 40 ms)\n",
                playMs / 1000, samples, lag, worst);
    return 0;
}
