#pragma once
#include "MatrixEffectEditor.h"
#include "effects/EffectKinds.h"
#include "ui/timeline/VideoPlayer.h"
#include <QImage>
#include <QPixmap>
#include <functional>

class CMatrixMediaEffect;
class CVXSlider;
class QAction;
class QLabel;
class QMovie;
class QToolBar;
class QVBoxLayout;

// Shows a picture whole, fitted into the widget with its aspect ratio kept.
class CPictureViewer : public QWidget {
    Q_OBJECT
public:
    explicit CPictureViewer(QWidget* parent = nullptr);

    // Loads the picture; an unreadable file leaves it null.
    void SetPicture(QString const& path);
    // Where a picture of that size is drawn in a widget of that size.
    static QRect FitRect(QSize widget, QSize picture);

    QString m_strPath;
    QPixmap m_picture;

protected:
    void paintEvent(QPaintEvent*) override;
};

// What the media editor drives of a video player: it decodes nothing itself.
// Widget() is what the editor shows; it emits opened() once the size and length are
// known and finished() at the end of the media.
class CMediaVideo {
public:
    virtual ~CMediaVideo() = default;
    virtual QWidget* Widget() = 0;
    // Without sound; false when the file cannot be opened at all. What the file holds is
    // read on the player's thread: a file that then fails to open keeps the size 0 x 0.
    virtual bool Open(QString const& path) = 0;
    virtual void Play() = 0;
    virtual void Pause() = 0;
    // Back to the start.
    virtual void Stop() = 0;
    virtual void Seek(int ms) = 0;
    virtual QImage ScreenShot() const = 0;
    // 0 x 0 until opened.
    virtual QSize VideoSize() const = 0;
    // Whole seconds.
    virtual int Duration() const = 0;
    // Milliseconds of video played.
    virtual int Position() const = 0;
};

// The time line's player as the media editor uses it.
class CMediaVideoPlayer : public CVideoPlayer, public CMediaVideo {
public:
    using CVideoPlayer::CVideoPlayer;

    QWidget* Widget() override { return this; }
    bool Open(QString const& path) override { return open(path, false); }
    void Play() override { play(); }
    void Pause() override { pause(); }
    void Stop() override { stop(); }
    void Seek(int ms) override { seek(ms); }
    QImage ScreenShot() const override { return screenShot(); }
    QSize VideoSize() const override { return QSize(width, height); }
    int Duration() const override { return duration; }
    int Position() const override { return position; }
};

// Editor of a matrix media effect: a picture, an animated GIF or frames
// recorded from a video, shown over the matrix's cells.
class CMediaEffectWnd : public CMatrixEffectEditor {
    Q_OBJECT
public:
    enum { MediaPicture = 0, MediaGif = 1, MediaVideo = 2 };
    enum { SpeedTop = 10 };
    // A recorded frame stands for this much video.
    static constexpr int kCapturePeriod = 40;
    static constexpr int kMaxVideoFrames = CMatrixMediaEffect::MaxVideoFrames;
    static constexpr int kMediaWidth = 398;

    CMediaEffectWnd(CMatrixMediaEffect* effect, CEffectGenerator* generator, CMatrix* matrix,
                    CTimeWidget* timeWidget, bool isEffectScene, QWidget* parent = nullptr);
    ~CMediaEffectWnd() override;

    // Makes the video player of a video; tests install a fake.
    static std::function<CMediaVideo*(QWidget* parent)> createVideo;
    static QString FileFilter();

    CMatrixMediaEffect* m_pEffect; // owned by the generator
    QAction* m_pOpenAct;
    QAction* m_pPlayAct;
    QAction* m_pRecordAct;
    QAction* m_pStopAct;
    QToolBar* m_pToolBar = nullptr;
    QVBoxLayout* m_pMediaLayout;
    CPictureViewer* m_pViewer = nullptr;
    QLabel* m_pGifLabel = nullptr;
    QMovie* m_pMovie = nullptr;
    CMediaVideo* m_pVideo = nullptr;
    CVXSlider* m_pVideoSlider = nullptr;
    CTimeWidget* m_pVideoTime = nullptr;
    QGroupBox* m_pSpeedBox;
    bool m_bPlaying = false;
    bool m_bPaused = false;
    bool m_bRecording = false;
    // Video position (ms) the next frame is counted from; set when a recording starts.
    int m_nCaptureFrom = 0;

    void UpdateLanguage() override;
    void OnTimer(int ms) override;

    void Update();
    void Release();

public slots:
    void Open();
    void Play();
    void Record();
    void Stop();
    void OnVideoSliderMoved(int ms);
    void OnVideoOpened();

private:
    QAction* m_pSliderAct = nullptr;
    QAction* m_pVideoTimeAct = nullptr;

    void CreateActions();
    void CreateToolBar();
    // Warns when a video is chosen for an effect scene.
    bool Refused(QString const& file);
    void ShowVideoActions(bool shown);
    void CaptureFrame();
};
