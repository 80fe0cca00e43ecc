// Times one frame display of the video player (decode, scale to RGB, image to pixmap) on a
// 1280 x 720, 25 fps mpeg4 clip made in the set-up.
#include "Clip720.h"
#include "MediaFixtures.h"
#include "ui/timeline/VideoPlayer.h"
#include <QApplication>
#include <QTemporaryDir>
#include "BenchMain.h"
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {
QString g_clip;
constexpr int frames = 250;

void BM_DisplayCurrentFrame_720p(benchmark::State& state)
{
    CVideoPlayer player;
    player.resize(1280, 720);
    if (!player.open(g_clip, false)) {
        state.SkipWithError("the clip does not open");
        return;
    }
    for (auto _ : state) {
        // One tick of playback: the next picture is due.
        player.position += player.framePeriod;
        if (player.position >= frames * player.framePeriod) {
            state.PauseTiming();
            player.seek(0);
            state.ResumeTiming();
        }
        player.DisplayCurrentFrame();
    }
    state.counters["frame"] = player.frameCounter;
}
}

BENCHMARK(BM_DisplayCurrentFrame_720p)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    UseOffscreenPlatform();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    g_clip = dir.filePath(QStringLiteral("clip.mkv"));
    const QString error = WriteClip720(g_clip, frames, false);
    if (!error.isEmpty())
        std::fprintf(stderr, "clip: %s\n", qPrintable(error));
    return RunBenchmarks(argc, argv);
}
