// Plays a WAV made here on the time line's music line through the real 25 ms
// main loop and samples, every second, (play time - block start) - the
// player's position. Prints each sample, the largest |drift| and the first.
//   musicdrift [seconds=300]
#include "MediaFixtures.h"
#include "bench/TimeLineRig.h"
#include "show/TimeLine.h"
#include "ui/timeline/MusicPlayer.h"
#include "ui/timeline/TimeLineCtrl.h"
#include "ui/timeline/TimeLineWnd.h"
#include <QApplication>
#include <QTimer>
#include <algorithm>
#include <cmath>
#include <cstdio>

// Generates a track of the requested length, puts it on the music line and lets the event loop
// play it while a one-second timer compares the two clocks. Ticks at which the player is not
// playing are skipped, so a count of zero means it was never caught playing. Only a failed WAV
// write gives exit code 1; large drift is just printed.
int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Text that is not a number reads as 0 and is raised to 5.
    const int seconds = argc > 1 ? std::max(5, atoi(argv[1])) : 300;

    MediaFixture::Audio audio;
    audio.rate = 44100;
    // The LL factor makes the product 64-bit.
    audio.samples = 44100LL * seconds;
    audio.packetSamples = 4096;
    // About 440 Hz for channel 0 and twice that for channel 1.
    audio.value = [](int ch, long long i) { return 8000.0 * std::sin(i * (ch + 1) * 0.0627); };
    TimeLineRig tl;
    const QString path = tl.WriteMedia("track.wav", "wav", nullptr, &audio);
    if (path.isEmpty())
        return 1;
    CTimeLineWnd& wnd = tl.wnd;
    CTimeLineState& state = tl.state;
    wnd.pCtrl->AddMusicLine(path, true);
    auto* player = static_cast<CQtMusicPlayer*>(wnd.pCtrl->musicPlayer);
    CMediaTimeBlock* block = static_cast<CMediaTimeBlock*>(state.musicLine->blocks.first());

    double worst = 0;
    int samples = 0;
    double first = NAN;
    QTimer sample;
    QObject::connect(&sample, &QTimer::timeout, [&] {
        if (!wnd.pCtrl->musicLoaded || player->player.state() != QMediaPlayer::PlayingState)
            return;
        // Positive when the time line is ahead: 10000 ms played from a block at 0, with the player
        // at 9980, gives +20.
        const double drift = double(wnd.playTime - block->start) - double(player->Position());
        if (samples++ == 0)
            first = drift;
        worst = std::max(worst, std::fabs(drift));
        std::printf("%4d s: drift %+.0f ms\n", wnd.playTime / 1000, drift);
        std::fflush(stdout);
    });
    // Quits half a second before the track's end, keeping samples clear of it.
    QTimer::singleShot(seconds * 1000 - 500, &app, &QCoreApplication::quit);
    tl.Play();
    sample.start(1000);
    app.exec();
    wnd.Stop();

    std::printf("sink: %s; player error: %s\n", qgetenv("GST_AUDIO_SINK").isEmpty() ? "GStreamer default" : qgetenv("GST_AUDIO_SINK").constData(),
                qPrintable(player->player.errorString()));
    // Without samples, first is still NAN, so the summary is skipped.
    if (samples == 0) {
        std::printf("the player never played (no backend or no sound device): the time line ran on its clock\n");
        return 0;
    }
    std::printf("%d samples: largest |drift| %.0f ms (goal 40), first %+.0f ms (goal within 100)\n", samples, worst,
                first);
    return 0;
}
