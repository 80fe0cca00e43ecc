/*
 * Decodes the sound of a file on a thread of its own and appends it as packed PCM to a device that
 * is read elsewhere. Init opens the file and picks the output format, run seeks to the asked
 * position and decodes until the frame limit, the file's end or a request to end, and HandOn
 * passes a frame on, converted if need be. Init and Release replace what run works with, so the
 * thread must have ended before either is called.
 */
#include "SoundThread.h"
#include <QMutexLocker>
#include <cstring>

CPcmDevice::CPcmDevice(QObject* parent)
    : QIODevice(parent)
{
}

void CPcmDevice::Append(const char* data, qint64 length)
{
    {
        QMutexLocker lock(&m_mutex);
        m_data.append(data, int(length));
    }
}

void CPcmDevice::Clear()
{
    QMutexLocker lock(&m_mutex);
    m_data.clear();
    m_readPos = 0;
}

void CPcmDevice::Rewind()
{
    QMutexLocker lock(&m_mutex);
    m_readPos = 0;
}

qint64 CPcmDevice::Size() const
{
    QMutexLocker lock(&m_mutex);
    return m_data.size();
}

// Makes a deep copy under the lock, so the result shares no buffer with the one that goes on
// growing.
QByteArray CPcmDevice::Data() const
{
    QMutexLocker lock(&m_mutex);
    return QByteArray(m_data.constData(), m_data.size());
}

qint64 CPcmDevice::bytesAvailable() const
{
    QMutexLocker lock(&m_mutex);
    return m_data.size() - m_readPos + QIODevice::bytesAvailable();
}

// Gives 0 instead of an error when nothing is left, since more may still be appended.
qint64 CPcmDevice::readData(char* data, qint64 maxSize)
{
    QMutexLocker lock(&m_mutex);
    const qint64 n = std::min<qint64>(maxSize, m_data.size() - m_readPos);
    if (n <= 0)
        return 0;
    std::memcpy(data, m_data.constData() + m_readPos, size_t(n));
    m_readPos += n;
    return n;
}

qint64 CPcmDevice::writeData(const char* data, qint64 length)
{
    Append(data, length);
    return length;
}

CSoundThread::CSoundThread(QObject* parent)
    : QThread(parent)
{
}

CSoundThread::~CSoundThread()
{
    End();
    Release();
}

// S32P gives packed S32 and U8P packed U8, while FLTP and the other formats become S16.
PcmFormat CSoundThread::DefaultOutput(int channels, int rate, AVSampleFormat source)
{
    PcmFormat out{channels, rate, AV_SAMPLE_FMT_S16};
    if (!Media::IsFloatFormat(source)) {
        const AVSampleFormat packed = av_get_packed_sample_fmt(source);
        if (packed == AV_SAMPLE_FMT_U8 || packed == AV_SAMPLE_FMT_S32)
            out.format = packed;
    }
    return out;
}

// Whole seconds times channels times frames per second: 10000 ms, 2 channels and 25 give 500
// decoded frames.
int CSoundThread::FrameLimit() const
{
    return (interval / 1000) * channels * framesPerSecond;
}

// On failure what was opened stays until the next Release; initialised is still false, so run
// returns at once.
bool CSoundThread::Init(QString const& path, int fps, int intervalMs, CPcmDevice* target, PcmFormat out)
{
    Release();
    framesPerSecond = fps;
    interval = intervalMs;
    m_target = target;
    if (Media::OpenInput(path, &m_fmt) != Media::Opened)
        return false;
    audioStream = Media::FirstStream(m_fmt, AVMEDIA_TYPE_AUDIO);
    if (audioStream < 0)
        return false;
    m_dec = Media::OpenDecoder(m_fmt->streams[audioStream]);
    if (!m_dec)
        return false;
    channels = m_dec->ch_layout.nb_channels;
    sampleRate = m_dec->sample_rate;
    sourceFormat = m_dec->sample_fmt;
    if (channels < 1 || sampleRate < 1)
        return false;
    m_out = out.format == AV_SAMPLE_FMT_NONE ? DefaultOutput(channels, sampleRate, sourceFormat) : out;
    // Packed data already in the played format is appended as it is; everything else (planar,
    // float, another channel count or rate) goes through swr into the played format.
    m_convert = !(m_out == PcmFormat{channels, sampleRate, sourceFormat});
    if (m_convert)
        m_converter.Init(channels, sourceFormat, sampleRate, m_out.channels, m_out.format, m_out.rate);
    m_frame = av_frame_alloc();
    m_packet = av_packet_alloc();
    if (!m_frame || !m_packet)
        return false;
    initialised = true;
    return true;
}

void CSoundThread::Release()
{
    initialised = false;
    audioStream = -1;
    m_position = 0;
    m_seekRequested = false;
    channels = sampleRate = 0;
    sourceFormat = AV_SAMPLE_FMT_NONE;
    m_convert = false;
    m_converter.Release();
    av_packet_free(&m_packet);
    av_frame_free(&m_frame);
    avcodec_free_context(&m_dec);
    Media::CloseInput(&m_fmt);
}

void CSoundThread::End()
{
    if (!isRunning())
        return;
    m_endRequested = true;
    wait();
    // Cleared only after the wait, so that the thread sees it and the next start is not ended at
    // once.
    m_endRequested = false;
}

// Converts ms to the stream's time base: 1500 ms at 1/48000 is 72000. With the target also as the
// upper bound, the seek lands at or before it, and the flush drops sound decoded for the old
// position.
bool CSoundThread::SeekTo(int ms)
{
    const int64_t ts = ms > 0 ? av_rescale_q(ms, AVRational{1, 1000}, m_fmt->streams[audioStream]->time_base) : 0;
    if (avformat_seek_file(m_fmt, audioStream, 0, ts, ts, AVSEEK_FLAG_ANY) < 0)
        return false;
    avcodec_flush_buffers(m_dec);
    return true;
}

void CSoundThread::HandOn(AVFrame* frame)
{
    if (m_convert) {
        const int bytes = m_converter.Convert(frame);
        m_target->Append(reinterpret_cast<const char*>(m_converter.Planes()[0]), bytes);
    } else {
        // Packed sound lies wholly in plane 0: 1024 samples of 2 channels in 16-bit are 4096
        // bytes.
        const int bytes = frame->nb_samples * channels * av_get_bytes_per_sample(sourceFormat);
        m_target->Append(reinterpret_cast<const char*>(frame->data[0]), bytes);
    }
}

void CSoundThread::run()
{
    if (!initialised || !m_target)
        return;
    if (!SeekTo(m_position))
        return;
    const int limit = FrameLimit();
    int frames = 0;
    bool first = true;
    bool failed = false;
    while (!failed && !m_endRequested && frames < limit && av_read_frame(m_fmt, m_packet) >= 0) {
        if (m_seekRequested.exchange(false)) {
            // This packet was read at the old position. After the seek the PCM and the count start
            // afresh, and ready is emitted again with the first new frame.
            av_packet_unref(m_packet);
            if (!SeekTo(m_position))
                break;
            m_target->Clear();
            frames = 0;
            first = true;
            continue;
        }
        if (m_packet->stream_index == audioStream) {
            failed = !Media::Decode(m_dec, m_packet, m_frame, [&](AVFrame* f) {
                if (!f->data[0]) {
                    // Returning false only stops the taking and Decode still reports success, so
                    // the failure is carried out through the captured flag.
                    failed = true;
                    return false;
                }
                HandOn(f);
                if (first) {
                    first = false;
                    emit ready();
                }
                frames++;
                return true;
            }) || failed;
        }
        av_packet_unref(m_packet);
    }
    // Drains the frames still held and throws them away; the flush then makes the decoder usable
    // for another run.
    Media::Decode(m_dec, nullptr, m_frame, [](AVFrame*) { return true; });
    avcodec_flush_buffers(m_dec);
}
