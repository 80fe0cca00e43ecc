#include "VideoPlayer.h"
#include <QAudioDeviceInfo>
#include <QAudioOutput>
#include <QMouseEvent>
#include <QPainter>
#include <chrono>
#include <cmath>
#include <cstring>

extern "C" {
#include <libavutil/imgutils.h>
}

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
    frameTimer = new QTimer(this);
    frameTimer->setTimerType(Qt::PreciseTimer);
    connect(frameTimer, SIGNAL(timeout()), this, SLOT(OnTimer()));
    pcm.open(QIODevice::ReadWrite | QIODevice::Unbuffered);
}

CVideoPlayer::~CVideoPlayer()
{
    close();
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
    close();
    fileName = path;
    if (Media::OpenInput(path, &m_fmt) != Media::Opened) {
        Release();
        return false;
    }
    m_videoStream = Media::FirstStream(m_fmt, AVMEDIA_TYPE_VIDEO);
    const int audioStream = Media::FirstStream(m_fmt, AVMEDIA_TYPE_AUDIO);
    if (m_videoStream < 0 || !(m_dec = Media::OpenDecoder(m_fmt->streams[m_videoStream]))) {
        Release();
        return false;
    }
    width = m_dec->width;
    height = m_dec->height;
    AVStream* video = m_fmt->streams[m_videoStream];
    duration = DurationSeconds(m_fmt->duration);
    const double rate = FrameRate(video->r_frame_rate);
    framePeriod = FramePeriod(rate);
    frameCount = int(duration * rate);
    if (width > 0 && height > 0 && m_dec->pix_fmt != AV_PIX_FMT_NONE)
        m_sws = sws_getCachedContext(nullptr, width, height, m_dec->pix_fmt, width, height, AV_PIX_FMT_RGB24,
                                     SWS_BICUBIC, nullptr, nullptr, nullptr);
    m_frame = av_frame_alloc();
    m_due = av_frame_alloc();
    m_rgbFrame = av_frame_alloc();
    m_packet = av_packet_alloc();
    if (!m_sws || !m_frame || !m_due || !m_rgbFrame || !m_packet) {
        Release();
        return false;
    }
    // Alignment 1: the image copies lines of 3 x width bytes.
    const int size = av_image_get_buffer_size(AV_PIX_FMT_RGB24, width, height, 1);
    m_rgbBuffer = size > 0 ? static_cast<uint8_t*>(av_malloc(size_t(size))) : nullptr;
    if (!m_rgbBuffer
        || av_image_fill_arrays(m_rgbFrame->data, m_rgbFrame->linesize, m_rgbBuffer, AV_PIX_FMT_RGB24, width, height, 1)
            < 0
        || !Rewind()) {
        Release();
        return false;
    }
    position = soundAnchor = targetFrame = 0;
    frameCounter = -1;
    if (sound && audioStream >= 0 && avcodec_find_decoder(m_fmt->streams[audioStream]->codecpar->codec_id))
        SetUpSound(path, audioStream);
    soundActive = soundEnabled && audioReady;
    m_bOpen = true;
    return true;
}

// Sound never fails the opening: without a device, a format the device and swr share or a
// thread that opens the file, the picture plays alone.
void CVideoPlayer::SetUpSound(QString const& path, int audioStream)
{
    AVCodecParameters const* par = m_fmt->streams[audioStream]->codecpar;
    resyncInterval = ResyncInterval(par->ch_layout.nb_channels);
    const QAudioDeviceInfo device = QAudioDeviceInfo::defaultOutputDevice();
    if (device.isNull() || par->ch_layout.nb_channels < 1 || par->sample_rate < 1)
        return;
    PcmFormat out = CSoundThread::DefaultOutput(par->ch_layout.nb_channels, par->sample_rate,
                                                AVSampleFormat(par->format));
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

bool CVideoPlayer::Rewind()
{
    DropPictures();
    // A stream without time stamps (a raw elementary stream) goes back by bytes.
    if (avformat_seek_file(m_fmt, m_videoStream, INT64_MIN, 0, 0, 0) < 0
        && avformat_seek_file(m_fmt, m_videoStream, 0, 0, INT64_MAX, AVSEEK_FLAG_ANY) < 0
        && avformat_seek_file(m_fmt, -1, 0, 0, 0, AVSEEK_FLAG_BYTE) < 0)
        return false;
    avcodec_flush_buffers(m_dec);
    return true;
}

void CVideoPlayer::DropPictures()
{
    av_frame_unref(m_frame);
    av_frame_unref(m_due);
    m_bPicturePending = false;
    m_bShowNext = true;
    m_lastMs = AV_NOPTS_VALUE;
    m_stampShift = 0;
}

bool CVideoPlayer::SeekBefore(int ms)
{
    AVStream* video = m_fmt->streams[m_videoStream];
    const int64_t start = video->start_time != AV_NOPTS_VALUE ? video->start_time : 0;
    // MPEG program and transport streams have no index: the seek lands on a packet near the
    // time, not on a key frame, and the decoder gives nothing until the next key frame, which
    // may be after ms. Each such landing is tried again twice as far back.
    for (int64_t back = 0;; back = back ? back * 2 : 500) {
        if (ms - back <= 0)
            return Rewind();
        DropPictures();
        const int64_t ts = start + av_rescale_q(ms - back, AVRational{1, 1000}, video->time_base);
        if (avformat_seek_file(m_fmt, m_videoStream, INT64_MIN, ts, ts, 0) < 0)
            return back ? Rewind() : false;
        avcodec_flush_buffers(m_dec);
        if (NextPicture()) {
            m_bPicturePending = true;
            m_frameMs = TimeOf(m_frame);
            if (m_frameMs <= ms)
                return true;
        }
    }
}

bool CVideoPlayer::NextPicture()
{
    for (;;) {
        const int ret = avcodec_receive_frame(m_dec, m_frame);
        if (ret >= 0)
            return true;
        if (ret == AVERROR_EOF)
            return false;
        if (av_read_frame(m_fmt, m_packet) < 0) {
            // The end of the file: the decoder hands out the pictures it still holds back.
            if (avcodec_send_packet(m_dec, nullptr) < 0)
                return false;
            continue;
        }
        // A packet the decoder refuses is passed over: the pictures that decode are shown.
        if (m_packet->stream_index == m_videoStream)
            avcodec_send_packet(m_dec, m_packet);
        av_packet_unref(m_packet);
    }
}

int64_t CVideoPlayer::PictureMs(int64_t ts) const
{
    if (ts == AV_NOPTS_VALUE)
        return AV_NOPTS_VALUE;
    AVStream const* video = m_fmt->streams[m_videoStream];
    if (video->start_time != AV_NOPTS_VALUE)
        ts -= video->start_time;
    return av_rescale_q(ts, video->time_base, AVRational{1, 1000});
}

// A picture without a time stamp, or whose stamp goes back (a file joined from two), comes one
// frame period after the one before: it is shown and the next waits its period, where taking it
// as due would decode on to the end of the file in one display. The stamps after a jump back move
// on with it.
int64_t CVideoPlayer::TimeOf(AVFrame const* frame)
{
    const int64_t stamp = PictureMs(frame->best_effort_timestamp);
    int64_t at = stamp == AV_NOPTS_VALUE ? AV_NOPTS_VALUE : stamp + m_stampShift;
    if (m_lastMs != AV_NOPTS_VALUE && (at == AV_NOPTS_VALUE || at < m_lastMs)) {
        const int64_t next = m_lastMs + framePeriod;
        if (at != AV_NOPTS_VALUE)
            m_stampShift += next - at;
        at = next;
    } else if (at == AV_NOPTS_VALUE) {
        // The first picture since the file was positioned: the one of the position.
        at = position;
    }
    m_lastMs = at;
    return at;
}

void CVideoPlayer::DisplayCurrentFrame()
{
    if (!m_bOpen || m_bBusy)
        return;
    m_bBusy = true;
    // Pictures come out of the decoder in display order but, with B-frames, packets after
    // their own: each is chosen by its time, not by the packets read.
    bool due = false, end = false;
    for (;;) {
        if (!m_bPicturePending) {
            if (!NextPicture()) {
                end = true;
                break;
            }
            m_bPicturePending = true;
            m_frameMs = TimeOf(m_frame);
        }
        if (m_frameMs > position)
            break;
        av_frame_unref(m_due);
        av_frame_move_ref(m_due, m_frame);
        m_dueMs = m_frameMs;
        m_bPicturePending = false;
        due = true;
    }
    AVFrame* shown = nullptr;
    int64_t at = m_dueMs;
    if (due) {
        shown = m_due;
    } else if (m_bShowNext && m_bPicturePending) {
        // Only the first picture of the file can be later than a position it was placed at.
        shown = m_frame;
        at = m_frameMs;
        m_bPicturePending = false;
    }
    if (shown) {
        frameCounter = int(std::lround(at * FrameRate(m_fmt->streams[m_videoStream]->r_frame_rate) / 1000.0));
        ShowFrame(shown);
        av_frame_unref(shown);
        m_bShowNext = false;
    }
    m_bBusy = false;
    // The end is told by a display that finds no picture left, so the last one is shown its time.
    if (shown)
        repaint();
    else if (end)
        emit finished();
}

void CVideoPlayer::ShowFrame(AVFrame* frame)
{
    m_sws = sws_getCachedContext(m_sws, frame->width, frame->height, AVPixelFormat(frame->format), width, height,
                                 AV_PIX_FMT_RGB24, SWS_BICUBIC, nullptr, nullptr, nullptr);
    if (!m_sws)
        return;
    sws_scale(m_sws, frame->data, frame->linesize, 0, frame->height, m_rgbFrame->data, m_rgbFrame->linesize);
    // The image owns its pixels: a screen shot stays valid after the buffer is freed.
    if (m_image.width() != width || m_image.height() != height)
        m_image = QImage(width, height, QImage::Format_RGB888);
    const size_t line = size_t(width) * 3;
    for (int y = 0; y < height; y++)
        std::memcpy(m_image.scanLine(y), m_rgbFrame->data[0] + size_t(y) * size_t(m_rgbFrame->linesize[0]), line);
    m_pixmap = QPixmap::fromImage(m_image);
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
    int wait = framePeriod;
    if (m_bPicturePending)
        wait = int(std::clamp<int64_t>(m_frameMs - ClockPosition(), 0, framePeriod));
    frameTimer->start(wait);
}

void CVideoPlayer::seek(int ms)
{
    // The time line runs on while the file is positioned: the play clock counts from here.
    seek(ms, Now());
}

void CVideoPlayer::seek(int ms, qint64 at)
{
    if (!m_bOpen || m_bBusy)
        return;
    m_bBusy = true;
    m_heldNs = 0;
    if (playing && !paused)
        frameTimer->stop();
    ms = std::max(ms, 0);
    position = soundAnchor = ms;
    targetFrame = TargetFrame(frameCount, duration, ms);
    // The display decodes on from the picture found to the one of the play time.
    const bool placed = ms == 0 ? Rewind() : SeekBefore(ms);
    m_bBusy = false;
    if (!placed)
        return;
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
    if (!m_bOpen || !Rewind())
        return;
    m_image = QImage();
    m_pixmap = QPixmap();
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
    Release();
}

void CVideoPlayer::Release()
{
    fileName.clear();
    m_videoStream = -1;
    position = soundAnchor = targetFrame = width = height = duration = frameCount = framePeriod = resyncInterval = 0;
    m_heldNs = 0;
    frameCounter = -1;
    m_bOpen = audioReady = soundActive = audioStartPending = playing = paused = false;
    m_bPicturePending = m_bWaitingForSound = m_bBusy = false;
    m_bShowNext = true;
    av_freep(&m_rgbBuffer);
    av_frame_free(&m_frame);
    av_frame_free(&m_due);
    av_frame_free(&m_rgbFrame);
    av_packet_free(&m_packet);
    avcodec_free_context(&m_dec);
    sws_freeContext(m_sws);
    m_sws = nullptr;
    avformat_close_input(&m_fmt);
    delete audioOutput;
    audioOutput = nullptr;
    delete soundThread;
    soundThread = nullptr;
    pcm.Clear();
    // The picture goes with the file: a file that then fails to open leaves black, not the
    // last frame of the one before.
    m_image = QImage();
    m_pixmap = QPixmap();
    update();
}

QRect CVideoPlayer::DrawnRect() const
{
    const int w = QWidget::width(), h = QWidget::height();
    const int pw = m_pixmap.width(), ph = m_pixmap.height();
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
    if (m_bOpen && !m_bBusy && !m_pixmap.isNull())
        p.drawPixmap(DrawnRect(), m_pixmap);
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
    if (!m_bSelection || !valid || m_image.isNull())
        return m_image.copy();
    switch (displayMode) {
    case Stretch:
        return m_image.scaled(size(), Qt::IgnoreAspectRatio, Qt::FastTransformation).copy(selection);
    case Adjust: {
        const QRect drawn = DrawnRect();
        return m_image.scaled(drawn.size(), Qt::IgnoreAspectRatio, Qt::FastTransformation)
            .copy(selection.translated(-drawn.topLeft()));
    }
    default:
        return m_image.copy(selection.translated(-DrawnRect().topLeft()));
    }
}
