#include "VideoPlayer.h"
#include "base/UserFile.h"
#include <QMouseEvent>
#include <QPainter>
#include <chrono>
#include <cmath>
#include <cstring>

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
}

CVideoPlayer::~CVideoPlayer()
{
    close();
    // Joined here, while the slot its notices go to still exists.
    m_decoder.reset();
    // The sound dropped by close() is deleted as its thread ends.
    m_soundHost.quit();
    m_soundHost.wait();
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
            SetUpSound(info);
        emit opened();
    }
    // Stopped, nothing is shown until a play or a pause asks for it.
    if (!m_bOpen)
        return;
    if (playing && !paused && frameTimer->isActive())
        OnTimer();
    else if (paused)
        DisplayCurrentFrame();
}

void CVideoPlayer::Settle(bool sound)
{
    m_decoder->WaitIdle();
    OnDecoded();
    if (sound && audio) {
        audio->WaitSetUp();
        OnSoundSetUp();
    }
    if (playing && !paused)
        DisplayCurrentFrame();
}

// The player goes on without waiting: the sound joins the picture once it is set up.
void CVideoPlayer::SetUpSound(CVideoDecoder::Info const& info)
{
    resyncInterval = ResyncInterval(info.channels);
    if (!m_soundHost.isRunning())
        m_soundHost.start();
    audio = new CVideoSound;
    audio->moveToThread(&m_soundHost);
    // A notice of a sound dropped since is left alone.
    const int generation = ++m_soundGeneration;
    connect(audio, &CVideoSound::setUp, this, &CVideoPlayer::OnSoundSetUp, Qt::QueuedConnection);
    connect(&audio->decoding, &CSoundThread::ready, this, [this, generation] {
        if (generation == m_soundGeneration)
            OnSoundReady();
    }, Qt::QueuedConnection);
    connect(&audio->decoding, &QThread::finished, this, [this, generation] {
        if (generation == m_soundGeneration)
            OnSoundFinished();
    }, Qt::QueuedConnection);
    CVideoSound::Source source;
    source.path = fileName;
    source.framesPerSecond = 1000 / framePeriod;
    source.interval = resyncInterval;
    source.channels = info.channels;
    source.sampleRate = info.sampleRate;
    source.sampleFormat = info.sampleFormat;
    source.volume = volume;
    CVideoSound* target = audio;
    QMetaObject::invokeMethod(audio, [target, source] { target->SetUp(source); }, Qt::QueuedConnection);
}

void CVideoPlayer::OnSoundSetUp()
{
    // Asked again by Settle, or sent by a sound dropped since: only the open file's, once.
    if (!audio || soundThread || !audio->Ready())
        return;
    soundThread = &audio->decoding;
    audioReady = true;
    soundActive = soundEnabled;
    // The picture started alone: the sound joins it.
    if (soundActive && playing && !paused)
        RestartSoundThread();
}

void CVideoPlayer::PostOutput(void (CVideoSound::*call)())
{
    // Ready is read before the output: the set-up's writes are seen.
    if (!audioReady || !audio->HasOutput())
        return;
    m_outputStarted = call == &CVideoSound::StartOutput;
    QMetaObject::invokeMethod(audio, call, Qt::QueuedConnection);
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
    if (!soundActive || !audio || audio->pcm.Size() == 0)
        return;
    audio->pcm.Rewind();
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
    } else if (audio->HasOutput() && !m_outputStarted) {
        audioStartPending = true;
    }
}

void CVideoPlayer::OnSoundFinished()
{
    if (!soundThread)
        return;
    // A re-seek asked just as the thread ended would be lost: start it again.
    if (soundThread->TakeSeekRequest() && soundActive && (playing || m_bWaitingForSound)) {
        audio->pcm.Clear();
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
    if (!soundActive || !playing || !audio->HasOutput())
        return;
    if (audioStartPending) {
        PostOutput(&CVideoSound::StartOutput);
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
            PostOutput(&CVideoSound::StopOutput);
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
        if (soundActive)
            PostOutput(&CVideoSound::StopOutput);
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
        PostOutput(&CVideoSound::StopOutput);
        audioStartPending = false;
        StopSoundThread();
    }
}

void CVideoPlayer::setVolume(int v)
{
    volume = std::clamp(v, 0, 100);
    if (!audio)
        return;
    CVideoSound* target = audio;
    const int level = volume;
    QMetaObject::invokeMethod(audio, [target, level] { target->SetVolume(level); }, Qt::QueuedConnection);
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
        audio->pcm.Clear();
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
    m_bWaitingForSound = m_outputStarted = false;
    m_bShowNext = true;
    if (audio) {
        // Its thread stops and its output closes where it lives; the set-up may still be running.
        audio->decoding.AskEnd();
        audio->deleteLater();
        audio = nullptr;
        soundThread = nullptr;
        ++m_soundGeneration;
    }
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
