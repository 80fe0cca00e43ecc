// Times one frame display of the video player (decode, scale to RGB, image to pixmap) on a
// 1280 x 720, 25 fps mpeg4 clip made in the set-up, and a jump deep into a group of pictures,
// paused, until its picture and those after it are ready, in files with and without an index,
// at 720p and 1080p.
#include "Clip720.h"
#include "MediaFixtures.h"
#include "ui/timeline/VideoPlayer.h"
#include <QApplication>
#include <QElapsedTimer>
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
    // Seeks by time only, without the key pictures gathered.
    bool byTime = false;
};
const JumpClip kJumpClips[] = {
    {"h264.mkv", "matroska", AV_CODEC_ID_H264, 250},
    {"h264.mp4", "mp4", AV_CODEC_ID_H264, 250},
    {"h264.m2ts", "mpegts", AV_CODEC_ID_H264, 250},
    {"mpeg2.m2ts", "mpegts", AV_CODEC_ID_MPEG2VIDEO, 12},
    {"mpeg2.mpg", "mpeg", AV_CODEC_ID_MPEG2VIDEO, 12},
    {"h264.m2ts", "mpegts", AV_CODEC_ID_H264, 250, true},
};
QTemporaryDir* g_dir = nullptr;

// 9.5 s into the clip: 237 pictures past a key picture with groups of 250 (at 1080p also 5 s,
// the middle of a group, where a seek by time without an index reads the most). "open" is the open
// until the decoder is idle: in a file without an index that includes gathering its key
// pictures, on the decoder's thread.
void JumpPaused(benchmark::State& state, int height, int ms)
{
    JumpClip const& clip = kJumpClips[state.range(0)];
    state.SetLabel(std::string(clip.name) + (clip.byTime ? " by time" : ""));
    const QString path = g_dir->filePath(QStringLiteral("%1-%2").arg(height).arg(QLatin1String(clip.name)));
    if (!QFileInfo::exists(path)) {
        MediaFixture::Video v;
        v.width = height * 16 / 9;
        v.height = height;
        v.frames = 300;
        v.gop = clip.gop;
        v.codec = clip.codec;
        v.bFrames = 2;
        v.bitRate = 4000000LL * height / 720;
        v.paint = Paint720;
        const QString error = MediaFixture::Write(path, clip.container, &v, nullptr);
        if (!error.isEmpty()) {
            state.SkipWithError(qPrintable(error));
            return;
        }
    }
    CVideoDecoder::indexKeys = !clip.byTime;
    CVideoPlayer player;
    QElapsedTimer opening;
    opening.start();
    if (!player.open(path, false)) {
        state.SkipWithError("the clip does not open");
        return;
    }
    player.pause();
    player.Settle();
    state.counters["open_ms"] = opening.nsecsElapsed() / 1e6;
    const int64_t sent = CVideoDecoder::packetsSent;
    for (auto _ : state) {
        player.seek(ms);
        player.Settle();
    }
    state.counters["frame"] = player.frameCounter;
    // Video packets handed to the decoder per jump.
    state.counters["packets"] = double(CVideoDecoder::packetsSent - sent) / double(state.iterations());
    CVideoDecoder::indexKeys = true;
}

void BM_JumpPaused_720p(benchmark::State& state)
{
    JumpPaused(state, 720, 9500);
}

void BM_JumpPaused_1080p(benchmark::State& state)
{
    JumpPaused(state, 1080, int(state.range(1)));
}
}

BENCHMARK(BM_DisplayCurrentFrame_720p)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_JumpPaused_720p)->DenseRange(0, 5)->Unit(benchmark::kMillisecond)->Iterations(5);
BENCHMARK(BM_JumpPaused_1080p)
    ->ArgsProduct({{0, 1, 2, 5}, {9500, 5000}})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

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
