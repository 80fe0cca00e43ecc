/*
 * Encodes generated pictures and sound into a media file with FFmpeg, and reads frame numbers back
 * from decoded pictures. Write sets up the muxer and up to two encoders, then feeds whichever
 * track lags in time through Drain, which moves finished packets into the file. After the last
 * frame it flushes both encoders and writes the trailer. Errors travel as text, with an empty
 * string for success. PaintNumber and ReadNumber share one 4 by 4 grid layout and must be changed
 * together.
 */
#include "MediaFixtures.h"
#include <cmath>
#include <memory>

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
}

namespace MediaFixture {
namespace {

// Owns the encoder and the frame, but not the stream, which belongs to the muxer context. The free
// calls accept null, so a track that was never set up can be destroyed too.
struct Track {
    AVCodecContext* enc = nullptr;
    AVStream* stream = nullptr;
    AVFrame* frame = nullptr;
    long long next = 0; // frames or samples written
    ~Track()
    {
        av_frame_free(&frame);
        avcodec_free_context(&enc);
    }
};

// With ret 0 the result is just the text and a trailing space. It is never empty, which matters
// because callers take an empty string as success.
QString Fail(const char* what, int ret = 0)
{
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    if (ret)
        av_strerror(ret, text, sizeof text);
    return QString::fromLatin1(what) + QStringLiteral(" ") + QString::fromLatin1(text);
}

// Takes a sample on the 16-bit scale, whatever format the encoder wants, and converts it on
// writing.
void SetSample(AVFrame* f, int ch, int i, double v16)
{
    const AVSampleFormat fmt = AVSampleFormat(f->format);
    const int channels = f->ch_layout.nb_channels;
    const bool planar = av_sample_fmt_is_planar(fmt);
    // Planar audio has one plane per channel; packed audio interleaves them in plane 0. In packed
    // stereo, sample 3 of channel 1 lands at index 3 * 2 + 1 = 7.
    const int index = planar ? i : i * channels + ch;
    uint8_t* plane = f->extended_data[planar ? ch : 0];
    const double v = std::max(-32768.0, std::min(32767.0, v16));
    switch (av_get_packed_sample_fmt(fmt)) {
    case AV_SAMPLE_FMT_U8:
        plane[index] = uint8_t(std::lround(v / 256.0) + 128);
        break;
    case AV_SAMPLE_FMT_S16:
        reinterpret_cast<int16_t*>(plane)[index] = int16_t(std::lround(v));
        break;
    case AV_SAMPLE_FMT_S32:
        // Scales 16 bits up to 32. The clamp above keeps this in range: -32768 * 65536 is exactly
        // the lowest int32_t.
        reinterpret_cast<int32_t*>(plane)[index] = int32_t(std::lround(v)) * 65536;
        break;
    case AV_SAMPLE_FMT_FLT:
        reinterpret_cast<float*>(plane)[index] = float(v / 32768.0);
        break;
    case AV_SAMPLE_FMT_DBL:
        reinterpret_cast<double*>(plane)[index] = v / 32768.0;
        break;
    default:
        break;
    }
}

void PaintSolid(AVFrame* f, QColor const& c)
{
    const double r = c.red(), g = c.green(), b = c.blue();
    // Limited-range BT.601: black gives luma 16 and white 235, and both give 128 for the two
    // chroma values.
    const int y = int(std::lround(16 + 0.257 * r + 0.504 * g + 0.098 * b));
    const int u = int(std::lround(128 - 0.148 * r - 0.291 * g + 0.439 * b));
    const int v = int(std::lround(128 + 0.439 * r - 0.368 * g - 0.071 * b));
    // Rows are filled one by one because linesize may be larger than the width.
    for (int row = 0; row < f->height; row++)
        memset(f->data[0] + row * f->linesize[0], y, size_t(f->width));
    for (int row = 0; row < f->height / 2; row++) {
        memset(f->data[1] + row * f->linesize[1], u, size_t(f->width / 2));
        memset(f->data[2] + row * f->linesize[2], v, size_t(f->width / 2));
    }
}

// Sends one frame and writes every packet the encoder has ready, which may be none or several. A
// null frame starts the flush, after which the encoder takes no more frames.
QString Drain(AVFormatContext* oc, Track& t, AVFrame* frame)
{
    int ret = avcodec_send_frame(t.enc, frame);
    if (ret < 0)
        return Fail("encode", ret);
    AVPacket* pkt = av_packet_alloc();
    while ((ret = avcodec_receive_packet(t.enc, pkt)) >= 0) {
        // The encoder counts in its own time base, while the muxer may have chosen another for the
        // stream when the header was written.
        av_packet_rescale_ts(pkt, t.enc->time_base, t.stream->time_base);
        pkt->stream_index = t.stream->index;
        // The muxer takes over the packet's data and leaves pkt blank, so the same packet can be
        // used for the next receive.
        if ((ret = av_interleaved_write_frame(oc, pkt)) < 0) {
            av_packet_free(&pkt);
            return Fail("write", ret);
        }
    }
    av_packet_free(&pkt);
    // EAGAIN means that the encoder wants more input and EOF that the flush is complete; both are
    // normal ends of the loop.
    return ret == AVERROR(EAGAIN) || ret == AVERROR_EOF ? QString() : Fail("receive", ret);
}

} // namespace

void PaintNumber(int frame, AVFrame* yuv)
{
    for (int y = 0; y < yuv->height; y++)
        for (int x = 0; x < yuv->width; x++) {
            // Cells are numbered row by row from the top left. At 160x120, pixel (100, 70) is in
            // column 2 of row 2, so it shows bit 10. Sixteen cells hold numbers up to 65535;
            // higher bits are not painted.
            const int bit = y * 4 / yuv->height * 4 + x * 4 / yuv->width;
            yuv->data[0][y * yuv->linesize[0] + x] = (frame >> bit) & 1 ? 235 : 16;
        }
    for (int plane = 1; plane < 3; plane++)
        for (int y = 0; y < yuv->height / 2; y++)
            memset(yuv->data[plane] + y * yuv->linesize[plane], 128, size_t(yuv->width / 2));
}

int ReadNumber(QImage const& image)
{
    if (image.isNull())
        return -1;
    int number = 0;
    for (int bit = 0; bit < 16; bit++) {
        // Samples the centre of each cell, away from edges blurred by compression or scaling. Bit
        // 10 at 160x120 is read at (100, 75). The position follows the image size, so a scaled
        // picture can be read too.
        const int x = (2 * (bit % 4) + 1) * image.width() / 8, y = (2 * (bit / 4) + 1) * image.height() / 8;
        if (qGray(image.pixel(x, y)) > 128)
            number |= 1 << bit;
    }
    return number;
}

QString Write(QString const& path, const char* container, Video const* video, Audio const* audio)
{
    AVFormatContext* oc = nullptr;
    const QByteArray file = path.toUtf8();
    int ret = avformat_alloc_output_context2(&oc, nullptr, container, file.constData());
    if (ret < 0)
        return Fail("muxer", ret);
    // Closes and frees the muxer on every return. The tracks are declared later and so are
    // destroyed before it. Closing is harmless while pb is still null, as on an error before
    // avio_open.
    std::unique_ptr<AVFormatContext, void (*)(AVFormatContext*)> guard(oc, [](AVFormatContext* c) {
        if (!(c->oformat->flags & AVFMT_NOFILE))
            avio_closep(&c->pb);
        avformat_free_context(c);
    });
    Track vt, at;
    // Finishes a track whose encoder is already configured. The global header flag must be set
    // before the encoder opens, and the parameters are copied afterwards, when they include the
    // header data made on opening.
    auto open = [&](Track& t, const AVCodec* codec) -> QString {
        if (oc->oformat->flags & AVFMT_GLOBALHEADER)
            t.enc->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
        if ((ret = avcodec_open2(t.enc, codec, nullptr)) < 0)
            return Fail("open encoder", ret);
        t.stream = avformat_new_stream(oc, nullptr);
        t.stream->time_base = t.enc->time_base;
        avcodec_parameters_from_context(t.stream->codecpar, t.enc);
        t.frame = av_frame_alloc();
        return QString();
    };
    if (video) {
        const AVCodec* codec = avcodec_find_encoder(video->codec);
        if (!codec)
            return Fail("no video encoder");
        vt.enc = avcodec_alloc_context3(codec);
        vt.enc->width = video->width;
        vt.enc->height = video->height;
        // One tick lasts one frame, so the frame number serves directly as the pts.
        vt.enc->time_base = AVRational{video->fpsBase, video->fps};
        vt.enc->framerate = AVRational{video->fps, video->fpsBase};
        vt.enc->gop_size = video->gop;
        vt.enc->max_b_frames = video->bFrames;
        if (video->codec == AV_CODEC_ID_H264)
            av_opt_set(vt.enc->priv_data, "preset", "veryfast", 0);
        vt.enc->pix_fmt = AV_PIX_FMT_YUV420P;
        // The default grows with the picture area: 320x240 gives 76800 / 19200 + 1 = 5, so 2000000
        // bits per second.
        vt.enc->bit_rate = video->bitRate ? video->bitRate : 400000LL * (video->width * video->height / 19200 + 1);
        const QString error = open(vt, codec);
        if (!error.isEmpty())
            return error;
        vt.stream->avg_frame_rate = vt.stream->r_frame_rate = vt.enc->framerate;
        vt.frame->format = vt.enc->pix_fmt;
        vt.frame->width = video->width;
        vt.frame->height = video->height;
        av_frame_get_buffer(vt.frame, 0);
    }
    if (audio) {
        const AVCodec* codec = avcodec_find_encoder(audio->codec);
        if (!codec)
            return Fail("no audio encoder");
        at.enc = avcodec_alloc_context3(codec);
        at.enc->sample_rate = audio->rate;
        // Takes the first format the codec lists, and SetSample adapts to it.
        at.enc->sample_fmt = codec->sample_fmts ? codec->sample_fmts[0] : AV_SAMPLE_FMT_S16;
        av_channel_layout_default(&at.enc->ch_layout, audio->channels);
        at.enc->time_base = AVRational{1, audio->rate};
        at.enc->bit_rate = 128000;
        const QString error = open(at, codec);
        if (!error.isEmpty())
            return error;
        // Known only once the encoder is open. Zero means that it accepts any frame length, as PCM
        // encoders do, so the caller's packet size is used.
        const int perFrame = at.enc->frame_size > 0 ? at.enc->frame_size : audio->packetSamples;
        at.frame->format = at.enc->sample_fmt;
        at.frame->nb_samples = perFrame;
        av_channel_layout_copy(&at.frame->ch_layout, &at.enc->ch_layout);
        at.frame->sample_rate = audio->rate;
        av_frame_get_buffer(at.frame, 0);
    }
    if (!(oc->oformat->flags & AVFMT_NOFILE) && (ret = avio_open(&oc->pb, file.constData(), AVIO_FLAG_WRITE)) < 0)
        return Fail("create", ret);
    if ((ret = avformat_write_header(oc, nullptr)) < 0)
        return Fail("header", ret);

    // A missing track counts as length 0, which also keeps the comparison below from reading
    // through its null pointer.
    const long long videoFrames = video ? video->frames : 0;
    const long long audioSamples = audio ? audio->samples : 0;
    for (;;) {
        // Times are compared by cross-multiplying, without rounding. At 25 fps and 48000 Hz, after
        // one picture, 1024 samples give 25600 < 48000 and audio goes next; 2048 give 51200 and
        // video does. A tie goes to video.
        const bool videoLeft = vt.next < videoFrames;
        const bool audioLeft = at.next < audioSamples;
        if (!videoLeft && !audioLeft)
            break;
        // The track that lags in time goes next, so the file is interleaved.
        const bool takeVideo = videoLeft
            && (!audioLeft || vt.next * video->fpsBase * audio->rate <= at.next * video->fps);
        QString error;
        if (takeVideo) {
            // The encoder may still hold the previous picture's buffer; this gives the frame its
            // own copy, so that painting does not alter a picture waiting to be encoded.
            av_frame_make_writable(vt.frame);
            const int n = int(vt.next);
            if (video->paint)
                video->paint(n, vt.frame);
            else
                PaintSolid(vt.frame, video->colour ? video->colour(n) : QColor(Qt::black));
            vt.frame->pts = vt.next++;
            error = Drain(oc, vt, vt.frame);
        } else {
            av_frame_make_writable(at.frame);
            const int count = int(std::min<long long>(at.frame->nb_samples, audioSamples - at.next));
            // A fixed-size encoder gets a full last frame padded with silence, others a shorter
            // one. With 1500 samples in frames of 1024, the second frame has 476 real samples and,
            // if fixed, 548 of silence.
            const bool fixedSize = at.enc->frame_size > 0;
            const int samples = fixedSize ? at.frame->nb_samples : count;
            at.frame->nb_samples = samples;
            for (int i = 0; i < samples; i++)
                for (int ch = 0; ch < audio->channels; ch++)
                    SetSample(at.frame, ch, i, i < count && audio->value ? audio->value(ch, at.next + i) : 0.0);
            at.frame->pts = at.next;
            at.next += count;
            error = Drain(oc, at, at.frame);
        }
        if (!error.isEmpty())
            return error;
    }
    // Encoders hold frames back, for B-frames for example, so both must be flushed before the
    // trailer or the end of the track would be lost.
    for (Track* t : {&vt, &at})
        if (t->enc) {
            const QString error = Drain(oc, *t, nullptr);
            if (!error.isEmpty())
                return error;
        }
    if ((ret = av_write_trailer(oc)) < 0)
        return Fail("trailer", ret);
    return QString();
}

} // namespace MediaFixture
