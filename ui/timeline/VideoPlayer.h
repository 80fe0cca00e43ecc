#pragma once
#include "SoundThread.h"
#include <QImage>
#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <functional>

extern "C" {
#include <libswscale/swscale.h>
}

class QAudioOutput;

// Shows the video frames of a media file on a frame timer and plays its sound, decoded ahead
// by a CSoundThread. GUI thread only.
class CVideoPlayer : public QWidget {
    Q_OBJECT
public:
    enum { Stretch, Adjust, Center };

    explicit CVideoPlayer(QWidget* parent = nullptr);
    ~CVideoPlayer() override;

    bool open(QString const& path, bool sound);
    void play();
    void pause();
    void stop();
    void seek(int ms);
    void setSound(bool on);
    void setVolume(int volume);
    void setDisplayMode(int mode);
    void enableSelection(bool on);
    QImage screenShot() const;
    bool isSeekable() const { return m_bOpen; }
    int GetCurrentFrame() const { return TargetFrame(frameCount, duration, position); }
    void DisplayCurrentFrame();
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

    QString fileName;
    int duration = 0;
    int frameCount = 0;
    int framePeriod = 0;
    int resyncInterval = 0;
    int position = 0;
    int soundAnchor = 0;
    int targetFrame = 0;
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
    CSoundThread* soundThread = nullptr;
    QAudioOutput* audioOutput = nullptr;
    CPcmDevice pcm;

signals:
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

private:
    bool Rewind();
    void SetUpSound(QString const& path, int audioStream);
    void ShowFrame(AVFrame* frame);
    QRect DrawnRect() const;

    void StartClock();

    // The position follows one clock started at play: position = base + elapsed, so no
    // rounding of a tick piles up over a long clip.
    qint64 m_clockStart = 0;
    int m_clockBase = 0;
    QImage m_image;
    QPixmap m_pixmap;
    AVFormatContext* m_fmt = nullptr;
    AVCodecContext* m_dec = nullptr;
    SwsContext* m_sws = nullptr;
    AVPacket* m_packet = nullptr;
    AVFrame* m_frame = nullptr;
    AVFrame* m_rgbFrame = nullptr;
    uint8_t* m_rgbBuffer = nullptr;
    int m_videoStream = -1;
    bool m_bOpen = false;
    bool m_bBusy = false;
    bool m_bPacketPending = false;
    bool m_bWaitingForSound = false;
    bool m_bSelection = false;
    bool m_bDragging = false;
    QPoint m_dragAnchor;
};
