// Times one frame display of the video player (decode, scale to RGB, image to pixmap) on a
// 1280 x 720, 25 fps mpeg4 clip made in the set-up.
#include "MediaFixtures.h"
#include "ui/timeline/VideoPlayer.h"
#include <QApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>

namespace {
QString g_clip;
constexpr int frames = 250;

// Moving ramps and a moving block with fine stripes: every frame differs and every macro
// block carries detail, as in a filmed clip.
void Paint(int frame, AVFrame* f)
{
    const int bx = (frame * 9) % (f->width - 320), by = (frame * 5) % (f->height - 240);
    for (int y = 0; y < f->height; y++) {
        uint8_t* row = f->data[0] + y * f->linesize[0];
        for (int x = 0; x < f->width; x++) {
            const bool block = x >= bx && x < bx + 320 && y >= by && y < by + 240;
            row[x] = block ? uint8_t(40 + ((x + y) % 7) * 20) : uint8_t((x / 5 + y / 3 + frame * 3) & 255);
        }
    }
    for (int y = 0; y < f->height / 2; y++)
        for (int x = 0; x < f->width / 2; x++) {
            f->data[1][y * f->linesize[1] + x] = uint8_t((x + frame) & 255);
            f->data[2][y * f->linesize[2] + x] = uint8_t((y * 2 + frame) & 255);
        }
}

void BM_DisplayCurrentFrame_720p(benchmark::State& state)
{
    CVideoPlayer player;
    player.resize(1280, 720);
    if (!player.open(g_clip, false)) {
        state.SkipWithError("the clip does not open");
        return;
    }
    for (auto _ : state) {
        if (player.frameCounter >= frames - 1) {
            state.PauseTiming();
            player.seek(0);
            state.ResumeTiming();
        }
        // One tick of playback: the next frame is due.
        player.targetFrame = player.frameCounter + 1;
        player.DisplayCurrentFrame();
    }
    state.counters["frame"] = player.frameCounter;
}
}

BENCHMARK(BM_DisplayCurrentFrame_720p)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    g_clip = dir.filePath(QStringLiteral("clip.mkv"));
    MediaFixture::Video v;
    v.width = 1280;
    v.height = 720;
    v.frames = frames;
    v.paint = Paint;
    v.bitRate = 4000000;
    const QString error = MediaFixture::Write(g_clip, "matroska", &v, nullptr);
    if (!error.isEmpty())
        std::fprintf(stderr, "clip: %s\n", qPrintable(error));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
