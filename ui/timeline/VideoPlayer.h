#pragma once
#include "VideoDecoder.h"
#include "VideoSound.h"
#include <QImage>
#include <QThread>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <memory>

// Shows the video frames of a media file on a frame timer and plays its sound, decoded ahead
// by a CSoundThread. The file is opened, positioned and decoded on the player's own thread, and
// its sound set up and played on the sound's: a call here never waits for either, and the
// picture shown stays until the next one is ready. GUI thread only.
class CVideoPlayer : public QWidget {
    Q_OBJECT
public:
    enum { Stretch, Adjust, Center };

    explicit CVideoPlayer(QWidget* parent = nullptr);
    ~CVideoPlayer() override;

    // False when the file cannot be opened at all; an open that fails later closes the player.
    bool open(QString const& path, bool sound);
    void play();
    // Plays on as if play() had been called at the clock reading `at`, so the time spent since
    // then (opening, positioning) is not lost to the picture.
    void play(qint64 at);
    void pause();
    void stop();
    void seek(int ms);
    // ms is the play time at the clock reading `at`: playing, the clock counts from there.
    void seek(int ms, qint64 at);
    void setSound(bool on);
    void setVolume(int volume);
    void setDisplayMode(int mode);
    void enableSelection(bool on);
    QImage screenShot() const;
    bool isSeekable() const { return m_bOpen; }
    int GetCurrentFrame() const { return TargetFrame(frameCount, duration, position); }
    // Shows the latest picture ready whose time is at or before the position; a picture still
    // to come waits for the clock.
    void DisplayCurrentFrame();
    // Waits until the player's thread (and with sound, the sound's set-up) has done all it can
    // and shows what it made: for tests and tools, never on the tick.
    void Settle(bool sound = true);
    void close();
    void Release();

    void StartSoundThread();
    void RestartSoundThread();
    void StopSoundThread();

    // Frame rate of a stream: 25 when the stream gives none or one above 1000 per second.
    static double FrameRate(AVRational rate);
    static int FramePeriod(double rate) { return std::max(1, int(1000.0 / rate)); }
    // Whole seconds; an unknown container duration counts as 0.
    static int DurationSeconds(int64_t durationUs);
    // Frame shown at a position; 0 for a clip shorter than a second.
    static int TargetFrame(int frameCount, int duration, int positionMs);
    static int ResyncInterval(int channels) { return channels >= 3 ? 60000 : 300000; }
    // Nanoseconds of a steady clock; tests drive it (empty: the system's steady clock).
    static std::function<qint64()> clock;
    // That clock's reading, which the time line shares so both count pauses alike.
    static qint64 ClockNow();

    QString fileName;
    int duration = 0;
    int frameCount = 0;
    int framePeriod = 0;
    int resyncInterval = 0;
    int position = 0;
    int soundAnchor = 0;
    int targetFrame = 0;
    // Number of the picture shown last, from its time stamp; -1 before the first.
    int frameCounter = -1;
    int width = 0;
    int height = 0;
    int volume = 100;
    int displayMode = Adjust;
    bool soundEnabled = true;
    bool audioReady = false;
    bool soundActive = false;
    bool audioStartPending = false;
    bool playing = false;
    bool paused = false;
    QRect selection;
    QTimer* frameTimer = nullptr;
    // The open file's sound, once asked for; it lives on m_soundHost.
    CVideoSound* audio = nullptr;
    CSoundThread* soundThread = nullptr;

signals:
    // The file opened: its size and length are known.
    void opened();
    void finished();

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private slots:
    void OnSoundReady();
    void OnSoundFinished();
    void OnTimer();
    void OnDecoded();
    void OnSoundSetUp();

private:
    void SetUpSound(CVideoDecoder::Info const& info);
    // Posts to the sound's thread.
    void PostOutput(void (CVideoSound::*call)());
    // Back to nothing open; keepPicture leaves the picture up for the next file's first.
    void Forget(bool keepPicture);
    QRect DrawnRect() const;

    void StartClock(qint64 at);
    int ClockPosition() const;
    // Sets the frame timer to tick when the picture decoded ahead is due.
    void ScheduleTick();

    // The position follows one clock started at play: position = base + elapsed, so no
    // rounding of a tick piles up over a long clip.
    qint64 m_clockStart = 0;
    int m_clockBase = 0;
    // Nanoseconds past the position that a pause held: a resume counts on from them.
    qint64 m_heldNs = 0;
    QImage m_image;
    std::unique_ptr<CVideoDecoder> m_decoder;
    QThread m_soundHost;
    // Counts the sounds set up, so that a notice of one dropped since is known.
    int m_soundGeneration = 0;
    // The output was asked to start and not to stop since.
    bool m_outputStarted = false;
    double m_rate = 25.0;
    bool m_wantSound = false;
    bool m_bOpen = false;
    // Nothing shown since the file was positioned: the next picture is shown even before its time.
    bool m_bShowNext = true;
    bool m_bWaitingForSound = false;
    bool m_bSelection = false;
    bool m_bDragging = false;
    QPoint m_dragAnchor;
};
