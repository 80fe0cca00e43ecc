#include "VideoPlayer.h"
#include "base/UserFile.h"
#include <QAudioDeviceInfo>
#include <QAudioOutput>
#include <QMouseEvent>
#include <QPainter>
#include <chrono>
#include <cmath>
#include <cstring>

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

std::function<qint64()> CVideoPlayer::clock;

namespace {
qint64 Now()
{
    if (CVideoPlayer::clock)
        return CVideoPlayer::clock();
    return std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}
}

qint64 CVideoPlayer::ClockNow()
{
    return Now();
}

CVideoPlayer::CVideoPlayer(QWidget* parent)
    : QWidget(parent)
{
    m_decoder = std::make_unique<CVideoDecoder>(
        [this] { QMetaObject::invokeMethod(this, &CVideoPlayer::OnDecoded, Qt::QueuedConnection); });
    frameTimer = new QTimer(this);
    frameTimer->setTimerType(Qt::PreciseTimer);
    connect(frameTimer, SIGNAL(timeout()), this, SLOT(OnTimer()));
    pcm.open(QIODevice::ReadWrite | QIODevice::Unbuffered);
}

CVideoPlayer::~CVideoPlayer()
{
    close();
    // Joined here, while the slot its notices go to still exists.
    m_decoder.reset();
}

double CVideoPlayer::FrameRate(AVRational rate)
{
    if (rate.num <= 0 || rate.den <= 0)
        return 25.0;
    const double fps = double(rate.num) / rate.den;
    return fps > 1000.0 ? 25.0 : fps;
}

int CVideoPlayer::DurationSeconds(int64_t durationUs)
{
    if (durationUs == AV_NOPTS_VALUE || durationUs <= 0)
        return 0;
    return int(std::min<int64_t>(durationUs / 1000000, 86400));
}

int CVideoPlayer::TargetFrame(int frameCount, int duration, int positionMs)
{
    if (duration <= 0)
        return 0;
    return int(frameCount / (duration * 1000.0) * positionMs);
}

bool CVideoPlayer::open(QString const& path, bool sound)
{
    if (m_bOpen && path == fileName)
        return true;
    // A named pipe or a missing file is told at once; what the file holds, by the thread.
    if (UserFile::Check(path) != UserFile::Fits) {
        close();
        return false;
    }
    frameTimer->stop();
    if (audioOutput)
        audioOutput->stop();
    StopSoundThread();
    // The picture of the file before stays up until the first of this one is ready.
    Forget(true);
    fileName = path;
    m_wantSound = sound;
    m_bOpen = true;
    m_decoder->Open(path);
    return true;
}

void CVideoPlayer::OnDecoded()
{
    CVideoDecoder::Info info;
    if (m_decoder->TakeInfo(info)) {
        if (!info.opened) {
            close();
            return;
        }
        width = info.width;
        height = info.height;
        m_rate = info.rate;
        duration = DurationSeconds(info.durationUs);
        framePeriod = FramePeriod(m_rate);
        frameCount = int(duration * m_rate);
        targetFrame = TargetFrame(frameCount, duration, position);
        if (m_wantSound && info.sound)
            SetUpSound(fileName, info);
        soundActive = soundEnabled && audioReady;
        // The picture started alone: the sound joins it.
        if (soundActive && playing && !paused)
            RestartSoundThread();
    }
    // Stopped, nothing is shown until a play or a pause asks for it.
    if (!m_bOpen)
        return;
    if (playing && !paused && frameTimer->isActive())
        OnTimer();
    else if (paused)
        DisplayCurrentFrame();
}

void CVideoPlayer::Settle()
{
    m_decoder->WaitIdle();
    OnDecoded();
    if (playing && !paused)
        DisplayCurrentFrame();
}

// Sound never fails the opening: without a device, a format the device and swr share or a
// thread that opens the file, the picture plays alone.
void CVideoPlayer::SetUpSound(QString const& path, CVideoDecoder::Info const& info)
{
    resyncInterval = ResyncInterval(info.channels);
    const QAudioDeviceInfo device = QAudioDeviceInfo::defaultOutputDevice();
    if (device.isNull() || info.channels < 1 || info.sampleRate < 1)
        return;
    PcmFormat out = CSoundThread::DefaultOutput(info.channels, info.sampleRate, info.sampleFormat);
    QAudioFormat format = ToQt(out);
    if (!device.isFormatSupported(format)) {
        // The thread converts to what the device takes, so the sound keeps its speed and layout.
        format = device.nearestFormat(format);
        out = FromQt(format);
        if (out.format == AV_SAMPLE_FMT_NONE)
            return;
    }
    if (!soundThread) {
        soundThread = new CSoundThread(this);
        connect(soundThread, SIGNAL(ready()), this, SLOT(OnSoundReady()), Qt::QueuedConnection);
        connect(soundThread, SIGNAL(finished()), this, SLOT(OnSoundFinished()), Qt::QueuedConnection);
    }
    pcm.Clear();
    if (!soundThread->Init(path, 1000 / framePeriod, resyncInterval, &pcm, out))
        return;
    audioOutput = new QAudioOutput(device, format, this);
    audioOutput->setVolume(volume / 100.0);
    audioReady = true;
}

void CVideoPlayer::DisplayCurrentFrame()
{
    if (!m_bOpen)
        return;
    m_decoder->SetTarget(position);
    int64_t at = 0;
    bool end = false;
    if (m_decoder->Take(position, m_bShowNext, m_image, at, end)) {
        frameCounter = int(std::lround(at * m_rate / 1000.0));
        m_bShowNext = false;
        update();
    } else if (end) {
        // The end is told by a display that finds no picture left, so the last one is shown its time.
        emit finished();
    }
}

void CVideoPlayer::play()
{
    play(Now());
}

void CVideoPlayer::play(qint64 at)
{
    if (!m_bOpen)
        return;
    StartClock(at);
    if (soundActive && soundThread) {
        m_bWaitingForSound = !frameTimer->isActive();
        StartSoundThread();
        return;
    }
    // The first tick comes at once: the picture of the play time is shown now, and the ticks
    // after it follow the pictures' own times.
    frameTimer->start(0);
    playing = true;
    paused = false;
}

void CVideoPlayer::OnSoundReady()
{
    // A ready() of an earlier run may arrive after the buffer was cleared for a new one.
    if (!soundActive || pcm.Size() == 0)
        return;
    pcm.Rewind();
    if (!frameTimer->isActive()) {
        // Only a play waiting for its sound starts here; a pause or stop since then holds.
        if (!m_bWaitingForSound)
            return;
        m_bWaitingForSound = false;
        // The picture starts with the sound, not at the play that waited for it.
        StartClock(Now());
        frameTimer->start(0);
        playing = true;
        paused = false;
        audioStartPending = true;
    } else if (audioOutput && audioOutput->state() == QAudio::StoppedState) {
        audioStartPending = true;
    }
}

void CVideoPlayer::OnSoundFinished()
{
    if (!soundThread)
        return;
    // A re-seek asked just as the thread ended would be lost: start it again.
    if (soundThread->TakeSeekRequest() && soundActive && (playing || m_bWaitingForSound)) {
        pcm.Clear();
        soundThread->start(QThread::InheritPriority);
        return;
    }
    // The thread handed on nothing: the picture starts without sound.
    if (m_bWaitingForSound && !frameTimer->isActive()) {
        m_bWaitingForSound = false;
        StartClock(Now());
        frameTimer->start(0);
        playing = true;
        paused = false;
    }
}

void CVideoPlayer::StartClock(qint64 at)
{
    m_clockBase = position;
    m_clockStart = at - m_heldNs;
    m_heldNs = 0;
}

int CVideoPlayer::ClockPosition() const
{
    return m_clockBase + int((Now() - m_clockStart) / 1000000);
}

void CVideoPlayer::OnTimer()
{
    position = ClockPosition();
    targetFrame = TargetFrame(frameCount, duration, position);
    DisplayCurrentFrame();
    // finished() may have stopped or closed the player.
    if (frameTimer->isActive() && m_bOpen)
        ScheduleTick();
    if (!soundActive || !playing || !audioOutput)
        return;
    if (audioStartPending) {
        audioOutput->start(&pcm);
        audioStartPending = false;
    } else if (position - soundAnchor >= resyncInterval) {
        RestartSoundThread();
    }
}

void CVideoPlayer::ScheduleTick()
{
    // A fixed period from whenever play started would show every picture up to a period late.
    // Before the file is open its period is not known: a frame of 25 per second.
    const int period = framePeriod > 0 ? framePeriod : 40;
    int wait = period;
    const int64_t next = m_decoder->NextReady();
    if (next != AV_NOPTS_VALUE)
        wait = int(std::clamp<int64_t>(next - ClockPosition(), 0, period));
    frameTimer->start(wait);
}

void CVideoPlayer::seek(int ms)
{
    // The time line runs on while the file is positioned: the play clock counts from here.
    seek(ms, Now());
}

void CVideoPlayer::seek(int ms, qint64 at)
{
    if (!m_bOpen)
        return;
    m_heldNs = 0;
    if (playing && !paused)
        frameTimer->stop();
    ms = std::max(ms, 0);
    position = soundAnchor = ms;
    targetFrame = TargetFrame(frameCount, duration, ms);
    // The thread decodes on from the picture found to the one of the play time; the picture
    // shown stays until then.
    m_decoder->Place(ms);
    m_bShowNext = true;
    if (paused)
        DisplayCurrentFrame();
    else if (playing)
        play(at);
}

void CVideoPlayer::stop()
{
    if (playing || m_bWaitingForSound) {
        frameTimer->stop();
        if (soundActive) {
            if (audioOutput)
                audioOutput->stop();
            StopSoundThread();
        }
    }
    m_bWaitingForSound = false;
    audioStartPending = false;
    playing = paused = false;
    position = targetFrame = 0;
    m_heldNs = 0;
    frameCounter = -1;
    if (!m_bOpen)
        return;
    m_decoder->Place(0);
    m_bShowNext = true;
    m_image = QImage();
    update();
}

void CVideoPlayer::pause()
{
    // The position is where the clock is now, not at the last frame tick: the time line counts
    // the part of a frame period before the pause, and a resume plays on from it.
    if (playing && !paused) {
        const qint64 ns = Now() - m_clockStart;
        position = m_clockBase + int(ns / 1000000);
        // The part of a millisecond is kept too: dropped at each pause, it would pile up.
        m_heldNs = ns % 1000000;
        targetFrame = TargetFrame(frameCount, duration, position);
    }
    if (playing) {
        frameTimer->stop();
        if (soundActive && audioOutput)
            audioOutput->stop();
    }
    m_bWaitingForSound = false;
    paused = true;
}

void CVideoPlayer::setSound(bool on)
{
    soundEnabled = on;
    if (!audioReady)
        return;
    soundActive = on;
    if (!playing)
        return;
    if (on) {
        RestartSoundThread();
    } else {
        if (audioOutput)
            audioOutput->stop();
        audioStartPending = false;
        StopSoundThread();
    }
}

void CVideoPlayer::setVolume(int v)
{
    volume = std::clamp(v, 0, 100);
    if (audioOutput)
        audioOutput->setVolume(volume / 100.0);
}

void CVideoPlayer::setDisplayMode(int mode)
{
    displayMode = mode;
    if (!playing)
        update();
}

void CVideoPlayer::enableSelection(bool on)
{
    m_bSelection = on;
    update();
}

void CVideoPlayer::StartSoundThread()
{
    if (!soundThread)
        return;
    soundThread->Seek(position);
    if (soundThread->isRunning()) {
        soundThread->RequestSeek();
    } else {
        soundThread->TakeSeekRequest();
        pcm.Clear();
        soundThread->start(QThread::InheritPriority);
    }
}

void CVideoPlayer::RestartSoundThread()
{
    soundAnchor = position;
    StartSoundThread();
}

void CVideoPlayer::StopSoundThread()
{
    if (!soundThread)
        return;
    soundThread->End();
    soundThread->TakeSeekRequest();
}

void CVideoPlayer::close()
{
    frameTimer->stop();
    if (audioOutput)
        audioOutput->stop();
    StopSoundThread();
    if (m_bOpen)
        m_decoder->Close();
    Release();
}

void CVideoPlayer::Release()
{
    Forget(false);
}

void CVideoPlayer::Forget(bool keepPicture)
{
    fileName.clear();
    position = soundAnchor = targetFrame = width = height = duration = frameCount = framePeriod = resyncInterval = 0;
    m_rate = 25.0;
    m_heldNs = 0;
    frameCounter = -1;
    m_bOpen = audioReady = soundActive = audioStartPending = playing = paused = false;
    m_bWaitingForSound = false;
    m_bShowNext = true;
    delete audioOutput;
    audioOutput = nullptr;
    delete soundThread;
    soundThread = nullptr;
    pcm.Clear();
    if (keepPicture)
        return;
    // The picture goes with the file: a file that then fails to open leaves black, not the
    // last frame of the one before.
    m_image = QImage();
    update();
}

QRect CVideoPlayer::DrawnRect() const
{
    const int w = QWidget::width(), h = QWidget::height();
    const int pw = m_image.width(), ph = m_image.height();
    switch (displayMode) {
    case Stretch:
        return QRect(0, 0, w, h);
    case Adjust: {
        const float sx = float(w) / float(pw), sy = float(h) / float(ph);
        if (sx >= sy) {
            const int dw = int(sy * float(pw));
            return QRect((w - dw) / 2, 0, dw, h);
        }
        const int dh = int(sx * float(ph));
        return QRect(0, (h - dh) / 2, w, dh);
    }
    default:
        return QRect((w - pw) / 2, (h - ph) / 2, pw, ph);
    }
}

void CVideoPlayer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (m_bOpen && !m_image.isNull())
        p.drawImage(DrawnRect(), m_image);
    if (m_bSelection && selection.left() <= selection.right() && selection.top() <= selection.bottom()
        && !selection.isNull()) {
        QPen pen(QColor(229, 121, 72, 255));
        pen.setCosmetic(true);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        p.drawRect(selection);
    }
}

void CVideoPlayer::mousePressEvent(QMouseEvent* event)
{
    if (!m_bSelection)
        return;
    m_dragAnchor = event->pos();
    m_bDragging = true;
}

void CVideoPlayer::mouseMoveEvent(QMouseEvent* event)
{
    if (!m_bSelection || !m_bDragging)
        return;
    const QPoint at = event->pos();
    selection = QRect(std::min(at.x(), m_dragAnchor.x()), std::min(at.y(), m_dragAnchor.y()),
                      std::abs(at.x() - m_dragAnchor.x()), std::abs(at.y() - m_dragAnchor.y()));
    if (!playing)
        update();
}

void CVideoPlayer::mouseReleaseEvent(QMouseEvent*)
{
    if (m_bSelection)
        m_bDragging = false;
}

QImage CVideoPlayer::screenShot() const
{
    const bool valid = selection.left() <= selection.right() && selection.top() <= selection.bottom()
        && !selection.isNull();
    // In the format shots always had, whatever the thread converts to.
    const QImage image = m_image.convertToFormat(QImage::Format_RGB888);
    if (!m_bSelection || !valid || image.isNull())
        return image;
    switch (displayMode) {
    case Stretch:
        return image.scaled(size(), Qt::IgnoreAspectRatio, Qt::FastTransformation).copy(selection);
    case Adjust: {
        const QRect drawn = DrawnRect();
        return image.scaled(drawn.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation)
            .copy(selection.translated(-drawn.topLeft()));
    }
    default:
        return image.copy(selection.translated(-DrawnRect().topLeft()));
    }
}
