#pragma once
// Writes small media files with libavformat and libavcodec for the media tests and benchmarks.
#include <QColor>
#include <QImage>
#include <QSemaphore>
#include <QString>
#include <atomic>
#include <functional>

extern "C" {
#include <libavcodec/avcodec.h>
}

namespace MediaFixture {

struct Audio {
    int channels = 2;
    int rate = 44100;
    AVCodecID codec = AV_CODEC_ID_PCM_S16LE;
    long long samples = 44100;
    // Samples per packet for codecs without a frame size of their own.
    int packetSamples = 1024;
    // Sample value of a channel in 16-bit units (-32768..32767).
    std::function<double(int channel, long long index)> value;
};

struct Video {
    int width = 160;
    int height = 120;
    int fps = 25;
    // Frames per fpsBase seconds: 24000 / 1001 is 23.976 per second.
    int fpsBase = 1;
    int frames = 50;
    int gop = 25;
    long long bitRate = 0; // 0: by picture size
    // AV_CODEC_ID_H264 with bFrames 2 gives what most filmed clips are: pictures decoded out of
    // display order, handed out by the decoder two packets late.
    AVCodecID codec = AV_CODEC_ID_MPEG4;
    int bFrames = 0;
    // Solid colour of a frame; ignored when paint is set.
    std::function<QColor(int frame)> colour;
    // Paints a yuv420p frame itself.
    std::function<void(int frame, AVFrame* yuv)> paint;
};

// container: a libavformat muxer name ("wav", "matroska", "mp3"). Returns an empty string on
// success, else what failed.
QString Write(QString const& path, const char* container, Video const* video, Audio const* audio);

// Square wave of the given amplitude: its mean absolute value is the amplitude itself.
inline std::function<double(int, long long)> Square(std::function<double(int channel, long long index)> amplitude)
{
    return [amplitude](int ch, long long i) { return (i % 2 ? -1 : 1) * amplitude(ch, i); };
}

// Frames that carry their number (16 bits) for paint: a 4 x 4 grid of squares, white for a set bit
// and black for a clear one, over the whole picture.
void PaintNumber(int frame, AVFrame* yuv);
// The number of a frame painted so, read from the picture as shown (any size); -1 for a null image.
int ReadNumber(QImage const& image);

// Holds a thread in a hook while blocking is set, until released. After 3 s it lets go and
// says so: a test whose own thread was held fails instead of hanging.
struct Gate {
    QSemaphore entered, release;
    std::atomic<bool> blocking{false}, timedOut{false};
    std::function<void()> Hook()
    {
        return [this] {
            if (!blocking)
                return;
            entered.release();
            if (!release.tryAcquire(1, 3000)) {
                timedOut = true;
                blocking = false;
            }
        };
    }
};

} // namespace MediaFixture
