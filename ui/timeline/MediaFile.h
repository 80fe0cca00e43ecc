#pragma once
// FFmpeg access shared by the audio decoder, the video player and its sound thread.
#include <QString>
#include <cstdint>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswresample/swresample.h>
}

namespace Media {

enum OpenResult { Opened, OpenFailed, NoStreamInfo };

// Opens a local file and reads its stream information. Media paths come from show files, so
// only plain local files are read: a path like "http:" or "concat:" never reaches the
// network or other files, and a pipe or a device is refused. On failure *ctx is null.
OpenResult OpenInput(QString const& path, AVFormatContext** ctx);
// The same open in a format known already, without reading the stream information (a second
// reader of a file open).
OpenResult OpenInput(QString const& path, AVFormatContext** ctx, AVInputFormat const* format);
// Closes what OpenInput opened, and sets *ctx to null; a null one is left.
void CloseInput(AVFormatContext** ctx);

enum Content { Unreadable, SoundOnly, Picture };

// What a file holds that can be played: nothing (it does not open, its length is not known, or
// no stream of it has a decoder that opens; sound without channels counts as none), sound
// alone, or a picture.
Content Probe(QString const& path);

// Container duration in milliseconds, truncated; -1 when the container does not know it.
int64_t LengthMs(int64_t durationUs);

// Index of the first stream of a type, or -1.
int FirstStream(AVFormatContext* fmt, AVMediaType type);

// Decoder context for a stream, opened; null when there is no decoder or it does not open.
// threads: the decoder's own threads, 0 for as many as the machine has cores.
AVCodecContext* OpenDecoder(AVStream* stream, int threads = 1);

// Float and double sound is converted; integer formats are read as decoded.
bool IsFloatFormat(AVSampleFormat fmt);

// Sends one packet (null: drain) and calls take(frame) for every frame the decoder yields.
// take returns false to stop taking. Returns false when the decoder failed.
template <typename Take>
bool Decode(AVCodecContext* dec, AVPacket const* packet, AVFrame* frame, Take take)
{
    int ret = avcodec_send_packet(dec, packet);
    if (ret < 0 && ret != AVERROR_EOF)
        return ret == AVERROR(EAGAIN);
    for (;;) {
        ret = avcodec_receive_frame(dec, frame);
        if (ret == AVERROR(EAGAIN) || ret == AVERROR_EOF)
            return true;
        if (ret < 0)
            return false;
        const bool more = take(frame);
        av_frame_unref(frame);
        if (!more)
            return true;
    }
}

// Sound conversion through swr into buffers sized from each frame's sample count (a fixed
// size overflows on long frames). Planar output has one buffer per channel, packed one.
class CSoundConverter {
public:
    CSoundConverter() = default;
    CSoundConverter(CSoundConverter const&) = delete;
    CSoundConverter& operator=(CSoundConverter const&) = delete;
    ~CSoundConverter() { Release(); }

    // False when swr does not take the formats; the converter then hands on silence.
    bool Init(int inChannels, AVSampleFormat inFormat, int inRate, int outChannels, AVSampleFormat outFormat,
              int outRate);
    void Release();
    // Converts a frame; returns the bytes per plane. A conversion that yields nothing gives
    // silence of the frame's length.
    int Convert(AVFrame const* frame);
    uint8_t* const* Planes() { return m_planes.data(); }
    bool Planar() const { return av_sample_fmt_is_planar(m_outFormat); }
    // Capacity in samples per plane; grows only.
    int Capacity() const { return m_capacity; }

private:
    void Reserve(int samples);

    SwrContext* m_swr = nullptr;
    AVSampleFormat m_outFormat = AV_SAMPLE_FMT_S16P;
    int m_outChannels = 0;
    int m_inRate = 0;
    int m_outRate = 0;
    int m_capacity = 0;
    std::vector<std::vector<uint8_t>> m_buffers;
    std::vector<uint8_t*> m_planes;
};

} // namespace Media
