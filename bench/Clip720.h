#pragma once
// The 1280 x 720, 25 fps mpeg4 clip of the video benchmarks, written by libavformat.
#include "MediaFixtures.h"
#include <cmath>

// Moving ramps and a moving block with fine stripes: every frame differs and every macro
// block carries detail, as in a filmed clip.
inline void Paint720(int frame, AVFrame* f)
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

// Matroska; with sound, a stereo 44.1 kHz tone as long as the picture.
inline QString WriteClip720(QString const& path, int frames, bool sound)
{
    MediaFixture::Video v;
    v.width = 1280;
    v.height = 720;
    v.frames = frames;
    v.paint = Paint720;
    v.bitRate = 4000000;
    MediaFixture::Audio a;
    a.samples = 44100LL * frames / 25;
    a.value = [](int ch, long long i) { return 6000.0 * std::sin(i * (ch + 1) * 0.0627); };
    return MediaFixture::Write(path, "matroska", &v, sound ? &a : nullptr);
}
