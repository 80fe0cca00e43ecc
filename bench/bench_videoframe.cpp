// Times one frame display of the video player (decode, scale to RGB, image to pixmap) on a
// 1280 x 720, 25 fps mpeg4 clip made in the set-up, and a jump deep into a group of pictures,
// paused, until its picture and those after it are ready, in files with and without an index.
#include "Clip720.h"
#include "MediaFixtures.h"
#include "ui/timeline/VideoPlayer.h"
#include <QApplication>
#include <QFileInfo>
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

struct JumpClip {
    const char* name;
    const char* container;
    AVCodecID codec;
    int gop;
};
const JumpClip kJumpClips[] = {
    {"h264.mkv", "matroska", AV_CODEC_ID_H264, 250},
    {"h264.mp4", "mp4", AV_CODEC_ID_H264, 250},
    {"h264.m2ts", "mpegts", AV_CODEC_ID_H264, 250},
    {"mpeg2.m2ts", "mpegts", AV_CODEC_ID_MPEG2VIDEO, 12},
    {"mpeg2.mpg", "mpeg", AV_CODEC_ID_MPEG2VIDEO, 12},
};
QTemporaryDir* g_dir = nullptr;

// 9.5 s into the clip: 237 pictures past a key picture with groups of 250.
void BM_JumpPaused_720p(benchmark::State& state)
{
    JumpClip const& clip = kJumpClips[state.range(0)];
    state.SetLabel(clip.name);
    const QString path = g_dir->filePath(QLatin1String(clip.name));
    if (!QFileInfo::exists(path)) {
        MediaFixture::Video v;
        v.width = 1280;
        v.height = 720;
        v.frames = 300;
        v.gop = clip.gop;
        v.codec = clip.codec;
        v.bFrames = 2;
        v.bitRate = 4000000;
        v.paint = Paint720;
        const QString error = MediaFixture::Write(path, clip.container, &v, nullptr);
        if (!error.isEmpty()) {
            state.SkipWithError(qPrintable(error));
            return;
        }
    }
    CVideoPlayer player;
    if (!player.open(path, false)) {
        state.SkipWithError("the clip does not open");
        return;
    }
    player.pause();
    player.Settle();
    for (auto _ : state) {
        player.seek(9500);
        player.Settle();
    }
    state.counters["frame"] = player.frameCounter;
}
}

BENCHMARK(BM_DisplayCurrentFrame_720p)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JumpPaused_720p)->DenseRange(0, 4)->Unit(benchmark::kMillisecond)->Iterations(5);

int main(int argc, char** argv)
{
    UseOffscreenPlatform();
    QApplication app(argc, argv);
    QTemporaryDir dir;
    g_dir = &dir;
    g_clip = dir.filePath(QStringLiteral("clip.mkv"));
    const QString error = WriteClip720(g_clip, frames, false);
    if (!error.isEmpty())
        std::fprintf(stderr, "clip: %s\n", qPrintable(error));
    return RunBenchmarks(argc, argv);
}
