/*
 * Lets the user choose a picture, an animated GIF or a video, shows it beside the matrix preview
 * and feeds it to the effect. Update() is the hub: it takes down the media on show through
 * Release(), then builds widgets for the new file by its suffix and sets the effect's media type.
 * A video is driven by Play(), Record() and Stop(), which share the playing, paused and recording
 * flags. OnTimer() follows the player's position and, while recording, lets CaptureFrame() add
 * frames to the effect until Stop() closes the recording. The player must still exist when Stop()
 * runs, so Release() stops it before deleting it.
 */
#include "MediaEffectWnd.h"
#include "TrichroPreviewWnd.h"
#include "base/UserFile.h"
#include "base/VXTranslate.h"
#include "base/widgets/SmallControls.h"
#include "base/widgets/VXFileDialog.h"
#include "base/widgets/VXMessageBox.h"
#include "base/widgets/VXTimeEdit.h"
#include "effects/EffectGenerator.h"
#include "effects/EffectKinds.h"
#include "ui/timeline/TimeLineWnd.h"
#include <QAction>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
enum {
    TxOpen = 6, TxPlay = 50, TxWarning = 70, TxRecord = 133, TxStop = 134, TxPreview = 215, TxVideoRefused = 417
};

QString W(int line)
{
    return CVXTranslate::GetVXWord(line);
}

QIcon Icon(const char* name)
{
    return QIcon(QStringLiteral(":/Tavrex/Images/Icons/") + QLatin1String(name));
}

// Lower case lets "CLIP.GIF" match the "gif" that Update() compares with; a path without a dot
// gives an empty suffix.
QString Suffix(QString const& file)
{
    return QFileInfo(file).suffix().toLower();
}
}

// ---------------------------------------------------------------- picture viewer

CPictureViewer::CPictureViewer(QWidget* parent)
    : QWidget(parent)
{
}

void CPictureViewer::SetPicture(QString const& path)
{
    m_strPath = path;
    // Decoded whole before it is drawn scaled: a picture past the size the
    // effect takes is not decoded, nor a file that is no plain file.
    m_picture = QPixmap::fromImage(UserFile::ReadPicture(path, CMatrixMediaEffect::MaxPicturePixels));
    update();
}

// The picture fills one side of the widget and is centred along the other. Neither size may have a
// zero side, because the sides are divisors here; paintEvent() checks them before calling.
QRect CPictureViewer::FitRect(QSize widget, QSize picture)
{
    const int W = widget.width(), H = widget.height();
    const int pw = picture.width(), ph = picture.height();
    if (float(pw) / float(ph) > float(W) / float(H)) {
        // Picture relatively wider than the widget: 800 x 400 in 400 x 400 gives h = 400 * 400 /
        // 800 = 200, drawn from y = 100. Multiplying first matters, as 400 / 800 in integers would
        // be 0.
        const int h = W * ph / pw;
        return QRect(0, (H - h) / 2, W, h);
    }
    // Picture relatively taller, or of equal ratio: 200 x 400 in 400 x 300 gives w = 300 * 200 /
    // 400 = 150, drawn from x = 125.
    const int w = H * pw / ph;
    return QRect((W - w) / 2, 0, w, H);
}

void CPictureViewer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(100, 100, 100));
    // A picture that could not be read has zero size, so just the grey ground and the outline are
    // drawn.
    if (!m_strPath.isEmpty() && m_picture.width() > 0 && m_picture.height() > 0 && width() > 0 && height() > 0)
        p.drawPixmap(FitRect(size(), m_picture.size()), m_picture);
    p.setPen(QColor(115, 115, 110));
    p.setBrush(Qt::NoBrush);
    // The outline's right and bottom lines fall on W - 2 and H - 2.
    p.drawRect(QRect(0, 0, width() - 2, height() - 2));
}

// ---------------------------------------------------------------- editor

std::function<CMediaVideo*(QWidget*)> CMediaEffectWnd::createVideo = [](QWidget* parent) -> CMediaVideo* {
    return new CMediaVideoPlayer(parent);
};

QString CMediaEffectWnd::FileFilter()
{
    return QStringLiteral("Media files (*.jpg *.jpeg *.bmp *.png *.gif *.tif *.tiff *.avi *.m4v *.mov *.mp4 *.mpg "
                          "*.vob *.wmv *.dvx *.divx *.mkv *.mpeg *.xvid)");
}

// Edits go to an effect built here, not to the one passed in. The actions must exist before the
// tool bar takes them, and the media layout before Update() adds widgets to it.
CMediaEffectWnd::CMediaEffectWnd(CMatrixMediaEffect* effect, CEffectGenerator* generator, CMatrix* matrix,
                                 CTimeWidget* timeWidget, bool isEffectScene, QWidget* parent)
    : CMatrixEffectEditor(SpeedTop, generator, nullptr, timeWidget, isEffectScene, parent)
{
    // Recorded frames are too heavy for an effect scene: its video effect starts over as a new one.
    const bool keep = effect && !(isEffectScene && effect->mediaType == MediaVideo);
    m_pEffect = keep ? new CMatrixMediaEffect(effect) : new CMatrixMediaEffect(matrix, 120);
    Adopt(m_pEffect, matrix);
    MakePreview();

    CreateActions();
    CreateToolBar();

    m_pSpeedBox = MakeLevelsBox();

    m_pMediaLayout = new QVBoxLayout;
    m_pMediaLayout->setContentsMargins(0, 0, 0, 0);
    m_pMediaLayout->setSpacing(0);
    m_pMediaLayout->addWidget(m_pToolBar);
    auto* right = new QVBoxLayout;
    right->setContentsMargins(0, 0, 0, 0);
    right->setSpacing(4);
    right->addWidget(m_pPreviewBox, 1);
    right->addWidget(m_pSpeedBox, 0);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(4, 4, 4, 4);
    row->setSpacing(6);
    row->addLayout(m_pMediaLayout, 0);
    row->addLayout(right, 1);

    UpdateLanguage();
    Update();
    // Cleared last, so that filling the editor does not count as a change by the user.
    m_pEffect->modified = false;
}

// Stop() may still have a recording to close, and that uses the player, the effect and the
// preview, so this has to run before the base class takes its own parts down.
CMediaEffectWnd::~CMediaEffectWnd()
{
    Release();
}

void CMediaEffectWnd::CreateActions()
{
    m_pOpenAct = new QAction(Icon("Open.png"), W(TxOpen), this);
    m_pPlayAct = new QAction(Icon("Play.png"), W(TxPlay), this);
    // Play, Record and Stop stay hidden until Update() shows a video.
    m_pPlayAct->setVisible(false);
    m_pRecordAct = new QAction(Icon("Record.png"), W(TxRecord), this);
    // Checked means a recording is running. Record() and Stop() set the check themselves;
    // setChecked() does not emit triggered(), so this does not call Record() again.
    m_pRecordAct->setCheckable(true);
    m_pRecordAct->setVisible(false);
    m_pStopAct = new QAction(Icon("Stop.png"), W(TxStop), this);
    m_pStopAct->setVisible(false);
    connect(m_pOpenAct, SIGNAL(triggered()), this, SLOT(Open()));
    connect(m_pPlayAct, SIGNAL(triggered()), this, SLOT(Play()));
    connect(m_pRecordAct, SIGNAL(triggered()), this, SLOT(Record()));
    connect(m_pStopAct, SIGNAL(triggered()), this, SLOT(Stop()));
}

void CMediaEffectWnd::CreateToolBar()
{
    m_pToolBar = new QToolBar(this);
    m_pToolBar->setStyleSheet(
        QStringLiteral("QToolBar { border: 1px solid gray; background-image: url(\":/Tavrex/Images/Icons/HorzToolBar.png\") }"));
    m_pToolBar->setIconSize(QSize(16, 16));
    m_pToolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    m_pToolBar->setFixedWidth(kMediaWidth);
    m_pToolBar->addAction(m_pOpenAct);
    m_pToolBar->addAction(m_pPlayAct);
    m_pToolBar->addAction(m_pRecordAct);
    m_pToolBar->addAction(m_pStopAct);
}

void CMediaEffectWnd::UpdateLanguage()
{
    m_pOpenAct->setToolTip(W(TxOpen));
    m_pPlayAct->setToolTip(W(TxPlay));
    m_pRecordAct->setToolTip(W(TxRecord));
    m_pStopAct->setToolTip(W(TxStop));
    m_pPreviewBox->setTitle(W(TxPreview));
    ShowLevelsTexts(m_pSpeedBox);
}

// ---------------------------------------------------------------- media

bool CMediaEffectWnd::Refused(QString const& file)
{
    // The suffix decides, without opening the file. Outside an effect scene nothing is refused.
    if (!m_bEffectScene || !IsVideo(Suffix(file)))
        return false;
    VXInformation(this, W(TxWarning), W(TxVideoRefused));
    return true;
}

void CMediaEffectWnd::ShowVideoActions(bool shown)
{
    m_pPlayAct->setVisible(shown);
    m_pRecordAct->setVisible(shown);
    m_pStopAct->setVisible(shown);
}

// Rebuilds the media side from the effect's file name, so callers store the name first. A suffix
// that is neither a video's nor "gif" ends in the picture viewer.
void CMediaEffectWnd::Update()
{
    if (Refused(m_pEffect->file)) {
        m_pEffect->file.clear();
        // Only an effect read from a file gets here, before any media is shown:
        // it opens on an empty picture.
        if (m_pViewer || m_pGifLabel || m_pVideo)
            return;
    }
    // Release() tells what to delete by which pointers are set, so it must run before new widgets
    // are stored in them.
    Release();
    const QString file = m_pEffect->file;
    const QString suffix = Suffix(file);
    if (IsVideo(suffix)) {
        m_pEffect->mediaType = MediaVideo;
        m_pVideo = createVideo(this);
        QWidget* video = m_pVideo->Widget();
        video->setFixedWidth(kMediaWidth);
        m_pMediaLayout->addWidget(video, 1);
        // CMediaVideo has no signals of its own: the widget behind it has to declare opened() and
        // finished(), which are found by name at run time. Connecting before Open() means no early
        // report is lost.
        connect(video, SIGNAL(opened()), this, SLOT(OnVideoOpened()));
        connect(video, SIGNAL(finished()), this, SLOT(Stop()));
        m_pVideoSlider = new CVXSlider(Qt::Horizontal);
        m_pVideoSlider->setEnabled(false);
        // Not valueChanged: the setValue() in OnTimer() would raise that too and turn position
        // updates into seeks.
        connect(m_pVideoSlider, SIGNAL(sliderMoved(int)), this, SLOT(OnVideoSliderMoved(int)));
        m_pVideoTime = new CTimeWidget(0, nullptr);
        m_pVideoTime->setMinimumSize(100, 16);
        m_pSliderAct = m_pToolBar->addWidget(m_pVideoSlider);
        m_pVideoTimeAct = m_pToolBar->addWidget(m_pVideoTime);
        ShowVideoActions(true);
        m_pStopAct->setEnabled(false);
        if (!file.isEmpty()) {
            Recompute(true);
            m_pVideo->Open(file);
        }
    } else if (suffix == QLatin1String("gif")) {
        m_pEffect->mediaType = MediaGif;
        m_pGifLabel = new QLabel(this);
        m_pGifLabel->setFixedWidth(kMediaWidth);
        m_pGifLabel->setAlignment(Qt::AlignCenter);
        UserFile::Animation gif;
        // A GIF that Open() turns down still gets its label and movie, but it is neither computed
        // into the effect nor started.
        const bool fits = gif.Open(file, CMatrixMediaEffect::GifLimits);
        m_pMovie = gif.NewMovie(this);
        m_pGifLabel->setMovie(m_pMovie);
        m_pMediaLayout->addWidget(m_pGifLabel, 1);
        ShowVideoActions(false);
        if (fits) {
            Recompute(true);
            m_pMovie->start();
        }
    } else {
        m_pEffect->mediaType = MediaPicture;
        m_pViewer = new CPictureViewer(this);
        m_pViewer->setFixedWidth(kMediaWidth);
        m_pMediaLayout->addWidget(m_pViewer, 1);
        ShowVideoActions(false);
        if (!file.isEmpty()) {
            Recompute(true);
            m_pViewer->SetPicture(file);
        }
    }
}

// Works whatever is shown, even nothing. Each pointer returns to null, which is how the slots and
// OnTimer() know that the media is gone.
void CMediaEffectWnd::Release()
{
    if (m_pViewer) {
        m_pMediaLayout->removeWidget(m_pViewer);
        delete m_pViewer;
        m_pViewer = nullptr;
    }
    if (m_pMovie) {
        m_pMovie->stop();
        m_pMediaLayout->removeWidget(m_pGifLabel);
        delete m_pGifLabel;
        delete m_pMovie;
        m_pGifLabel = nullptr;
        m_pMovie = nullptr;
    }
    if (m_pVideo) {
        // First of all, since Stop() calls the player and also touches the slider and the time
        // display deleted below.
        Stop();
        QWidget* video = m_pVideo->Widget();
        m_pMediaLayout->removeWidget(video);
        delete m_pVideo;
        m_pVideo = nullptr;
        // The tool bar's actions own the slider and the position display.
        delete m_pSliderAct;
        delete m_pVideoTimeAct;
        m_pSliderAct = m_pVideoTimeAct = nullptr;
        m_pVideoSlider = nullptr;
        m_pVideoTime = nullptr;
    }
}

void CMediaEffectWnd::Open()
{
    const QString file = VXGetOpenFileName(this, QStringLiteral("Open media"), QStringLiteral("Media"), FileFilter());
    // A refused video leaves the effect and what is shown as they were.
    if (file.isEmpty() || Refused(file))
        return;
    m_pEffect->file = file;
    Update();
}

// ---------------------------------------------------------------- video

void CMediaEffectWnd::Play()
{
    if (m_pEffect->mediaType != MediaVideo || m_pEffect->file.isEmpty() || !m_pVideo)
        return;
    // One button walks through stopped, playing, paused and playing again. m_bPlaying stays true
    // during a pause, so Stop() still works on a paused video.
    if (!m_bPlaying) {
        m_pVideo->Play();
        m_pPlayAct->setIcon(Icon("Pause.png"));
        m_pStopAct->setEnabled(true);
        m_pVideoSlider->setEnabled(true);
        m_bPlaying = true;
        m_bPaused = false;
    } else if (!m_bPaused) {
        m_pVideo->Pause();
        m_pPlayAct->setIcon(Icon("Play.png"));
        m_bPaused = true;
    } else {
        m_pVideo->Play();
        m_pPlayAct->setIcon(Icon("Pause.png"));
        m_bPaused = false;
    }
}

void CMediaEffectWnd::OnVideoSliderMoved(int ms)
{
    if (!m_pVideo)
        return;
    m_pVideo->Seek(ms);
    // A recording goes on from there: the skipped video gives no frames.
    m_nCaptureFrom = ms;
}

void CMediaEffectWnd::OnVideoOpened()
{
    // Duration() is in seconds while the slider and Position() are in milliseconds: a 12 s video
    // gives the range 0 to 12000.
    if (m_pVideoSlider)
        m_pVideoSlider->setRange(0, m_pVideo->Duration() * 1000);
}

// Called by the button, by the end of the video, by Release() and by a full recording. The early
// return makes a second call do nothing.
void CMediaEffectWnd::Stop()
{
    if (!m_bPlaying)
        return;
    // The flags drop before the player is stopped, so a finished() raised from inside its Stop()
    // would return at the test above.
    m_bPlaying = m_bPaused = false;
    m_pVideo->Stop();
    m_pVideoTime->UpdateTime(0);
    if (m_bRecording) {
        m_bRecording = false;
        // The effect and the preview each hold a step time, and both must match the capture rate:
        // 40 ms a frame plays 25 frames a second.
        m_pEffect->stepTime = kCapturePeriod;
        m_pPreview->m_nStepTime = kCapturePeriod;
        {
            // The frame time is set above: the slider only shows it.
            const QSignalBlocker quiet(m_pSpeed);
            m_pSpeed->m_pSpinBox->setValue(SpeedOf(kCapturePeriod, SpeedTop));
        }
        Recompute(true);
    }
    m_pPlayAct->setIcon(Icon("Play.png"));
    m_pRecordAct->setChecked(false);
    m_pStopAct->setEnabled(false);
    m_pVideoSlider->setEnabled(false);
}

// The click has already toggled the checkable action when this runs, so each way out sets the
// check to the true state.
void CMediaEffectWnd::Record()
{
    if (m_bRecording) {
        // Record is checkable: a second press must not uncheck a running recording.
        m_pRecordAct->setChecked(true);
        return;
    }
    const QSize size = m_pVideo ? m_pVideo->VideoSize() : QSize();
    // A video that did not open has no size to scale frames from.
    if (m_pEffect->file.isEmpty() || m_pEffect->mediaType != MediaVideo || size.width() <= 0
        || size.height() <= 0) {
        m_pRecordAct->setChecked(false);
        return;
    }
    // Prepares the effect for the video's frame size before CaptureFrame() adds the first frame.
    m_pEffect->InitVideo(size.width(), size.height());
    // Play() is a toggle: called on a running video it would pause it.
    if (!m_bPlaying)
        Play();
    m_pRecordAct->setChecked(true);
    m_bRecording = true;
    // Started at 10000 ms, the recording takes its first frame on the first tick at or past 10040
    // ms.
    m_nCaptureFrom = m_pVideo->Position();
}

void CMediaEffectWnd::CaptureFrame()
{
    // A seek back starts counting again from there.
    const int position = m_pVideo->Position();
    if (position < m_nCaptureFrom)
        m_nCaptureFrom = position;
    // Counting from 1000, a tick at 1030 takes nothing; one at 1055 takes a frame and moves the
    // count to 1040, so the next is due at 1080, not 1095.
    if (position - m_nCaptureFrom < kCapturePeriod)
        return;
    // Each frame stands for 40 ms of video: what the player ran past that is
    // taken on the next ticks.
    m_nCaptureFrom += kCapturePeriod;
    // A null screenshot adds no frame, though its 40 ms have already been counted.
    const QImage shot = m_pVideo->ScreenShot();
    if (!shot.isNull())
        m_pEffect->AddVideoFrame(shot);
    // A full effect ends the playback as well as the recording.
    if (m_pEffect->videoFrames.size() >= kMaxVideoFrames)
        Stop();
}

void CMediaEffectWnd::OnTimer(int ms)
{
    if (m_pEffect->mediaType == MediaVideo && m_pVideo) {
        // Read once, so that the slider and the time display agree within a tick.
        const int position = m_pVideo->Position();
        m_pVideoSlider->setValue(position);
        m_pVideoTime->UpdateTime(position);
        if (m_bRecording)
            CaptureFrame();
    } else if (m_pEffect->mediaType == MediaGif && m_pGifLabel) {
        m_pGifLabel->update();
    }
    // Runs for all media types, whether or not there was anything to refresh above.
    CMatrixEffectEditor::OnTimer(ms);
}

// ---------------------------------------------------------------- levels
