#include "VideoSound.h"
#include <QAudioDeviceInfo>
#include <QAudioOutput>

std::function<void()> CVideoSound::hook;
bool CVideoSound::withoutDevice = false;

namespace {
QAudioFormat ToQt(PcmFormat const& pcm)
{
    QAudioFormat f;
    f.setSampleRate(pcm.rate);
    f.setChannelCount(pcm.channels);
    f.setSampleSize(av_get_bytes_per_sample(pcm.format) * 8);
    f.setCodec(QStringLiteral("audio/pcm"));
    f.setByteOrder(QAudioFormat::LittleEndian);
    f.setSampleType(pcm.format == AV_SAMPLE_FMT_U8 ? QAudioFormat::UnSignedInt : QAudioFormat::SignedInt);
    return f;
}

// The device's own format as swr names it; no format when swr has none for it.
PcmFormat FromQt(QAudioFormat const& f)
{
    PcmFormat pcm{f.channelCount(), f.sampleRate(), AV_SAMPLE_FMT_NONE};
    if (f.codec() != QLatin1String("audio/pcm") || f.byteOrder() != QAudioFormat::LittleEndian || pcm.channels < 1
        || pcm.rate < 1)
        return pcm;
    if (f.sampleType() == QAudioFormat::UnSignedInt && f.sampleSize() == 8)
        pcm.format = AV_SAMPLE_FMT_U8;
    else if (f.sampleType() == QAudioFormat::SignedInt && f.sampleSize() == 16)
        pcm.format = AV_SAMPLE_FMT_S16;
    else if (f.sampleType() == QAudioFormat::SignedInt && f.sampleSize() == 32)
        pcm.format = AV_SAMPLE_FMT_S32;
    else if (f.sampleType() == QAudioFormat::Float && f.sampleSize() == 32)
        pcm.format = AV_SAMPLE_FMT_FLT;
    return pcm;
}
}

CVideoSound::CVideoSound()
{
    pcm.setParent(this);
    decoding.setParent(this);
    pcm.open(QIODevice::ReadWrite | QIODevice::Unbuffered);
}

CVideoSound::~CVideoSound()
{
    delete m_output;
    // Joined before the PCM it writes to goes.
    decoding.End();
}

void CVideoSound::SetUp(Source const& source)
{
    if (hook)
        hook();
    const bool ok = Prepare(source);
    m_ready = ok;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_done = true;
    }
    m_doneChanged.notify_all();
    emit setUp();
}

// Sound never fails the opening: without a device, a format the device and swr share or a
// file whose sound can be decoded, the picture plays alone.
bool CVideoSound::Prepare(Source const& source)
{
    if (source.channels < 1 || source.sampleRate < 1)
        return false;
    PcmFormat out = CSoundThread::DefaultOutput(source.channels, source.sampleRate, source.sampleFormat);
    if (withoutDevice)
        return decoding.Init(source.path, source.framesPerSecond, source.interval, &pcm, out);
    const QAudioDeviceInfo device = QAudioDeviceInfo::defaultOutputDevice();
    if (device.isNull())
        return false;
    QAudioFormat format = ToQt(out);
    if (!device.isFormatSupported(format)) {
        // The thread converts to what the device takes, so the sound keeps its speed and layout.
        format = device.nearestFormat(format);
        out = FromQt(format);
        if (out.format == AV_SAMPLE_FMT_NONE)
            return false;
    }
    if (!decoding.Init(source.path, source.framesPerSecond, source.interval, &pcm, out))
        return false;
    m_output = new QAudioOutput(device, format, this);
    m_output->setVolume(source.volume / 100.0);
    return true;
}

void CVideoSound::StartOutput()
{
    if (m_output)
        m_output->start(&pcm);
}

void CVideoSound::StopOutput()
{
    if (m_output)
        m_output->stop();
}

void CVideoSound::SetVolume(int volume)
{
    if (m_output)
        m_output->setVolume(volume / 100.0);
}

void CVideoSound::WaitSetUp()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    m_doneChanged.wait(lock, [this] { return m_done; });
}
