#include "MediaFile.h"
#include "base/UserFile.h"
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

extern "C" {
#include <libavutil/avstring.h>
}

namespace Media {

namespace {
int Descriptor(void* opaque)
{
    return int(reinterpret_cast<intptr_t>(opaque));
}

int ReadFile(void* opaque, uint8_t* buffer, int size)
{
    for (;;) {
        const ssize_t n = ::read(Descriptor(opaque), buffer, size_t(size));
        if (n > 0)
            return int(n);
        if (n == 0)
            return AVERROR_EOF;
        if (errno != EINTR)
            return AVERROR(errno);
    }
}

int64_t SeekFile(void* opaque, int64_t offset, int whence)
{
    struct stat info;
    if (whence & AVSEEK_SIZE)
        return ::fstat(Descriptor(opaque), &info) == 0 ? int64_t(info.st_size) : AVERROR(errno);
    const off_t at = ::lseek(Descriptor(opaque), off_t(offset), whence & ~AVSEEK_FORCE);
    return at < 0 ? AVERROR(errno) : int64_t(at);
}

// The file opened once through UserFile, as FFmpeg reads it; null when refused.
AVIOContext* OpenFile(QString const& path)
{
    const int fd = UserFile::Open(path);
    if (fd < 0)
        return nullptr;
    constexpr int kBufferBytes = 32768;
    auto* buffer = static_cast<uint8_t*>(av_malloc(kBufferBytes));
    AVIOContext* io = buffer ? avio_alloc_context(buffer, kBufferBytes, 0, reinterpret_cast<void*>(intptr_t(fd)),
                                                  ReadFile, nullptr, SeekFile)
                             : nullptr;
    if (!io) {
        av_free(buffer);
        ::close(fd);
    }
    return io;
}

void CloseFile(AVIOContext** io)
{
    if (!*io)
        return;
    ::close(Descriptor((*io)->opaque));
    av_freep(&(*io)->buffer);
    avio_context_free(io);
}

// Files a container names (a playlist's entries, a reference to another
// file) open as the file itself does; only local files, for reading.
int OpenNamed(AVFormatContext*, AVIOContext** pb, const char* url, int flags, AVDictionary**)
{
    *pb = nullptr;
    const char* path = url;
    // As FFmpeg tells a protocol: scheme characters up to a colon.
    const size_t scheme = strspn(url, "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789+-.");
    if (url[scheme] == ':' && !av_strstart(url, "file:", &path))
        return AVERROR(EPERM);
    if (flags & AVIO_FLAG_WRITE)
        return AVERROR(EPERM);
    *pb = OpenFile(QString::fromUtf8(path));
    return *pb ? 0 : AVERROR(EACCES);
}

int CloseNamed(AVFormatContext*, AVIOContext* pb)
{
    CloseFile(&pb);
    return 0;
}
} // namespace

OpenResult OpenInput(QString const& path, AVFormatContext** ctx, AVInputFormat const* format)
{
    *ctx = nullptr;
    // Opened once, never waiting (a named pipe would block the open for
    // ever), and read by FFmpeg through that open only: the name is no
    // longer looked at, whatever it points to by then.
    AVIOContext* io = OpenFile(path);
    if (!io)
        return OpenFailed;
    AVFormatContext* fmt = avformat_alloc_context();
    if (!fmt) {
        CloseFile(&io);
        return OpenFailed;
    }
    fmt->pb = io;
    fmt->opaque = io;
    fmt->io_open = OpenNamed;
    fmt->io_close2 = CloseNamed;
    // The name still guides the format's guess by its suffix. "file:" before the absolute
    // path keeps a name with a colon from naming a protocol.
    const QByteArray url = "file:" + QFileInfo(path).absoluteFilePath().toUtf8();
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    const int ret = avformat_open_input(&fmt, url.constData(), format, &options);
    av_dict_free(&options);
    if (ret < 0) {
        // FFmpeg freed the context, but never a reader it was given.
        CloseFile(&io);
        return OpenFailed;
    }
    *ctx = fmt;
    return Opened;
}

void CloseInput(AVFormatContext** ctx)
{
    if (!*ctx)
        return;
    auto* io = static_cast<AVIOContext*>((*ctx)->opaque);
    avformat_close_input(ctx);
    CloseFile(&io);
}

OpenResult OpenInput(QString const& path, AVFormatContext** ctx)
{
    if (OpenInput(path, ctx, nullptr) != Opened)
        return OpenFailed;
    if (avformat_find_stream_info(*ctx, nullptr) < 0) {
        CloseInput(ctx);
        return NoStreamInfo;
    }
    return Opened;
}

namespace {
// A raw picture stream has no length: it counts as one when a picture of it decodes.
bool PictureDecodes(AVFormatContext* fmt, int stream, AVCodecContext* dec)
{
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    bool decoded = false;
    for (int n = 0; packet && frame && !decoded && n < 1000; n++) {
        const bool end = av_read_frame(fmt, packet) < 0;
        if (end || packet->stream_index == stream)
            Decode(dec, end ? nullptr : packet, frame, [&](AVFrame*) {
                decoded = true;
                return false;
            });
        av_packet_unref(packet);
        if (end)
            break;
    }
    av_frame_free(&frame);
    av_packet_free(&packet);
    return decoded;
}
}

Content Probe(QString const& path)
{
    AVFormatContext* fmt = nullptr;
    if (OpenInput(path, &fmt) != Opened)
        return Unreadable;
    Content content = Unreadable;
    // Noise can pass for a stream: a sound without channels, or a file whose length is not
    // known and whose first picture does not decode, holds nothing to play.
    const bool length = LengthMs(fmt->duration) >= 0;
    for (AVMediaType type : {AVMEDIA_TYPE_VIDEO, AVMEDIA_TYPE_AUDIO}) {
        const int stream = length || type == AVMEDIA_TYPE_VIDEO ? FirstStream(fmt, type) : -1;
        if (stream >= 0 && type == AVMEDIA_TYPE_AUDIO && fmt->streams[stream]->codecpar->ch_layout.nb_channels < 1)
            continue;
        AVCodecContext* dec = stream < 0 ? nullptr : OpenDecoder(fmt->streams[stream]);
        const bool plays = dec && (length || PictureDecodes(fmt, stream, dec));
        avcodec_free_context(&dec);
        if (plays) {
            content = type == AVMEDIA_TYPE_VIDEO ? Picture : SoundOnly;
            break;
        }
    }
    CloseInput(&fmt);
    return content;
}

int64_t LengthMs(int64_t durationUs)
{
    if (durationUs == AV_NOPTS_VALUE || durationUs < 0)
        return -1;
    return durationUs / 1000;
}

int FirstStream(AVFormatContext* fmt, AVMediaType type)
{
    for (unsigned i = 0; i < fmt->nb_streams; i++)
        if (fmt->streams[i]->codecpar->codec_type == type)
            return int(i);
    return -1;
}

AVCodecContext* OpenDecoder(AVStream* stream, int threads)
{
    const AVCodec* codec = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!codec)
        return nullptr;
    AVCodecContext* dec = avcodec_alloc_context3(codec);
    if (!dec)
        return nullptr;
    dec->thread_count = threads;
    if (avcodec_parameters_to_context(dec, stream->codecpar) < 0 || avcodec_open2(dec, codec, nullptr) < 0) {
        avcodec_free_context(&dec);
        return nullptr;
    }
    return dec;
}

bool IsFloatFormat(AVSampleFormat fmt)
{
    return fmt == AV_SAMPLE_FMT_FLT || fmt == AV_SAMPLE_FMT_DBL || fmt == AV_SAMPLE_FMT_FLTP
        || fmt == AV_SAMPLE_FMT_DBLP;
}

bool CSoundConverter::Init(int inChannels, AVSampleFormat inFormat, int inRate, int outChannels,
                           AVSampleFormat outFormat, int outRate)
{
    Release();
    m_outFormat = outFormat;
    m_outChannels = outChannels;
    m_inRate = inRate;
    m_outRate = outRate;
    const int planes = av_sample_fmt_is_planar(outFormat) ? outChannels : 1;
    m_buffers.resize(size_t(planes));
    m_planes.assign(size_t(planes), nullptr);
    AVChannelLayout inLayout, outLayout;
    av_channel_layout_default(&inLayout, inChannels);
    av_channel_layout_default(&outLayout, outChannels);
    const bool made = swr_alloc_set_opts2(&m_swr, &outLayout, outFormat, outRate, &inLayout, inFormat, inRate, 0,
                                          nullptr)
        >= 0;
    av_channel_layout_uninit(&inLayout);
    av_channel_layout_uninit(&outLayout);
    if (!made || swr_init(m_swr) < 0)
        swr_free(&m_swr);
    return m_swr != nullptr;
}

void CSoundConverter::Release()
{
    swr_free(&m_swr);
    m_buffers.clear();
    m_planes.clear();
    m_capacity = 0;
}

void CSoundConverter::Reserve(int samples)
{
    if (samples <= m_capacity)
        return;
    const int perSample = av_get_bytes_per_sample(m_outFormat) * (Planar() ? 1 : m_outChannels);
    for (size_t p = 0; p < m_buffers.size(); p++) {
        m_buffers[p].resize(size_t(samples) * size_t(perSample));
        m_planes[p] = m_buffers[p].data();
    }
    m_capacity = samples;
}

int CSoundConverter::Convert(AVFrame const* frame)
{
    const int perSample = av_get_bytes_per_sample(m_outFormat) * (Planar() ? 1 : m_outChannels);
    // Without rate conversion the output matches the input count; with it, swr says how many.
    int wanted = frame->nb_samples;
    if (m_swr && m_inRate != m_outRate)
        wanted = swr_get_out_samples(m_swr, frame->nb_samples);
    Reserve(wanted);
    int done = 0;
    if (m_swr)
        done = swr_convert(m_swr, m_planes.data(), m_capacity, const_cast<const uint8_t**>(frame->extended_data),
                           frame->nb_samples);
    // A resampler may hold a few samples back; only a same-rate conversion owes the whole frame.
    if (done > 0 || (done == 0 && m_swr && m_inRate != m_outRate))
        return done * perSample;
    for (auto& b : m_buffers)
        std::memset(b.data(), 0, size_t(wanted) * size_t(perSample));
    return wanted * perSample;
}

} // namespace Media
