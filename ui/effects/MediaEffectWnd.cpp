#include "MediaEffectWnd.h"
#include "TrichroPreviewWnd.h"
#include "base/IniFile.h"
#include "base/VXTranslate.h"
#include "base/widgets/SmallControls.h"
#include "base/widgets/VXFileDialog.h"
#include "base/widgets/VXMessageBox.h"
#include "base/widgets/VXTimeEdit.h"
#include "effects/EffectGenerator.h"
#include "effects/EffectKinds.h"
#include "show/Show.h"
#include "ui/timeline/TimeLineWnd.h"
#include <QAction>
#include <QFileInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMovie>
#include <QPainter>
#include <QScrollArea>
#include <QToolBar>
#include <QVBoxLayout>

namespace {
enum {
    TxOpen = 6, TxPlay = 50, TxWarning = 70, TxSpeed = 110, TxRecord = 133, TxStop = 134, TxPreview = 215,
    TxIntensity = 284, TxSaturation = 285, TxVideoRefused = 417
};

QString W(int line)
{
    return CVXTranslate::GetVXWord(line);
}

QIcon Icon(const char* name)
{
    return QIcon(QStringLiteral(":/Tavrex/Images/Icons/") + QLatin1String(name));
}

CSliderCtrl* NewSlider(QString const& label, int minimum, int maximum, int value, QWidget* parent)
{
    auto* ctrl = new CSliderCtrl(label, parent);
    ctrl->m_pSpinBox->setRange(minimum, maximum);
    ctrl->m_pSlider->setRange(minimum, maximum);
    ctrl->m_pSpinBox->setValue(value);
    return ctrl;
}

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
    m_picture = QPixmap(path);
    update();
}

QRect CPictureViewer::FitRect(QSize widget, QSize picture)
{
    const int W = widget.width(), H = widget.height();
    const int pw = picture.width(), ph = picture.height();
    if (float(pw) / float(ph) > float(W) / float(H)) {
        const int h = W * ph / pw;
        return QRect(0, (H - h) / 2, W, h);
    }
    const int w = H * pw / ph;
    return QRect((W - w) / 2, 0, w, H);
}

void CPictureViewer::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(100, 100, 100));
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

CMediaEffectWnd::CMediaEffectWnd(CMatrixMediaEffect* effect, CEffectGenerator* generator, CMatrix* matrix,
                                 CTimeWidget* timeWidget, bool isEffectScene, QWidget* parent)
    : CEffectWnd(parent), m_pMatrix(matrix)
{
    m_pGenerator = generator;
    m_pTimeWidget = timeWidget;
    m_bEffectScene = isEffectScene;
    // Recorded frames are too heavy for an effect scene: its video effect starts over as a new one.
    if (effect && !(isEffectScene && effect->mediaType == MediaVideo)) {
        m_pEffect = new CMatrixMediaEffect(effect);
        m_pEffect->SetMatrix(matrix);
    } else {
        m_pEffect = new CMatrixMediaEffect(matrix, 120);
    }
    pShow->UpdateSelectedEffectFixtures(m_pEffect, isEffectScene, false);
    m_pGenerator->SetEffect(m_pEffect);

    m_pPreviewBox = new QGroupBox(this);
    m_pPreviewArea = new QScrollArea(m_pPreviewBox);
    m_pPreviewArea->setWidgetResizable(true);
    m_pPreviewArea->setAlignment(Qt::AlignCenter);
    m_pPreview = new CMatrixPreviewWnd(m_pGenerator);
    m_pPreview->m_nStepTime = m_pEffect->stepTime;
    m_pPreviewArea->setWidget(m_pPreview);
    auto* previewLayout = new QVBoxLayout(m_pPreviewBox);
    previewLayout->setContentsMargins(4, 4, 4, 4);
    previewLayout->addWidget(m_pPreviewArea);

    CreateActions();
    CreateToolBar();

    m_pSpeedBox = new QGroupBox(this);
    m_pSpeedBox->setFixedHeight(140);
    m_pSpeed = NewSlider(W(TxSpeed), 1, 10, SpeedOf(m_pEffect->stepTime), m_pSpeedBox);
    m_pIntensity = NewSlider(QStringLiteral("Int."), 10, 100, m_pEffect->intensity, m_pSpeedBox);
    m_pSaturation = NewSlider(QStringLiteral("Sat."), 0, 100, m_pEffect->saturation, m_pSpeedBox);
    auto* levels = new QHBoxLayout(m_pSpeedBox);
    levels->setContentsMargins(4, 4, 4, 4);
    levels->setSpacing(2);
    levels->addWidget(m_pSpeed);
    levels->addWidget(m_pIntensity);
    levels->addWidget(m_pSaturation);
    connect(m_pSpeed, SIGNAL(valueChanged(int)), this, SLOT(OnSpeedValueChanged(int)));
    connect(m_pIntensity, SIGNAL(valueChanged(int)), this, SLOT(OnIntensityChanged(int)));
    connect(m_pSaturation, SIGNAL(valueChanged(int)), this, SLOT(OnSaturationChanged(int)));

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
    m_pEffect->modified = false;
}

CMediaEffectWnd::~CMediaEffectWnd()
{
    Release();
}

void CMediaEffectWnd::CreateActions()
{
    m_pOpenAct = new QAction(Icon("Open.png"), W(TxOpen), this);
    m_pPlayAct = new QAction(Icon("Play.png"), W(TxPlay), this);
    m_pPlayAct->setVisible(false);
    m_pRecordAct = new QAction(Icon("Record.png"), W(TxRecord), this);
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
    if (m_pSpeed->m_pLabel)
        m_pSpeed->m_pLabel->setText(W(TxSpeed));
    m_pPreviewBox->setTitle(W(TxPreview));
    m_pSpeedBox->setTitle(W(TxSpeed) + " / " + W(TxIntensity) + " / " + W(TxSaturation));
}

void CMediaEffectWnd::ShowLength()
{
    if (m_pTimeWidget)
        m_pTimeWidget->UpdateTime(m_pEffect->length);
}

void CMediaEffectWnd::UpdateEffect(bool restart)
{
    m_pPreview->StopPlaying();
    m_pGenerator->ComputeEffect();
    m_pPreview->StartPlaying(restart);
    m_pEffect->modified = true;
    ShowLength();
}

// ---------------------------------------------------------------- media

bool CMediaEffectWnd::Refused(QString const& file)
{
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

void CMediaEffectWnd::Update()
{
    if (Refused(m_pEffect->file)) {
        m_pEffect->file.clear();
        // Only an effect read from a file gets here, before any media is shown:
        // it opens on an empty picture.
        if (m_pViewer || m_pGifLabel || m_pVideo)
            return;
    }
    Release();
    const QString file = m_pEffect->file;
    const QString suffix = Suffix(file);
    if (IsVideo(suffix)) {
        m_pEffect->mediaType = MediaVideo;
        m_pVideo = createVideo(this);
        QWidget* video = m_pVideo->Widget();
        video->setFixedWidth(kMediaWidth);
        m_pMediaLayout->addWidget(video, 1);
        connect(video, SIGNAL(finished()), this, SLOT(Stop()));
        m_pVideoSlider = new CVXSlider(Qt::Horizontal);
        m_pVideoSlider->setEnabled(false);
        connect(m_pVideoSlider, SIGNAL(sliderMoved(int)), this, SLOT(OnVideoSliderMoved(int)));
        m_pVideoTime = new CTimeWidget(0, nullptr);
        m_pVideoTime->setMinimumSize(100, 16);
        m_pSliderAct = m_pToolBar->addWidget(m_pVideoSlider);
        m_pVideoTimeAct = m_pToolBar->addWidget(m_pVideoTime);
        ShowVideoActions(true);
        m_pStopAct->setEnabled(false);
        if (!file.isEmpty()) {
            UpdateEffect(true);
            m_pVideo->Open(file);
            m_pVideoSlider->setRange(0, m_pVideo->Duration() * 1000);
        }
    } else if (suffix == QLatin1String("gif")) {
        m_pEffect->mediaType = MediaGif;
        m_pGifLabel = new QLabel(this);
        m_pGifLabel->setFixedWidth(kMediaWidth);
        m_pGifLabel->setAlignment(Qt::AlignCenter);
        m_pMovie = new QMovie(this);
        m_pGifLabel->setMovie(m_pMovie);
        m_pMediaLayout->addWidget(m_pGifLabel, 1);
        ShowVideoActions(false);
        if (!file.isEmpty()) {
            UpdateEffect(true);
            m_pMovie->setFileName(file);
            m_pMovie->start();
        }
    } else {
        m_pEffect->mediaType = MediaPicture;
        m_pViewer = new CPictureViewer(this);
        m_pViewer->setFixedWidth(kMediaWidth);
        m_pMediaLayout->addWidget(m_pViewer, 1);
        ShowVideoActions(false);
        if (!file.isEmpty()) {
            UpdateEffect(true);
            m_pViewer->SetPicture(file);
        }
    }
}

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

void CMediaEffectWnd::Stop()
{
    if (!m_bPlaying)
        return;
    m_bPlaying = m_bPaused = false;
    m_pVideo->Stop();
    m_pVideoTime->UpdateTime(0);
    if (m_bRecording) {
        m_bRecording = false;
        m_pEffect->stepTime = kCapturePeriod;
        m_pPreview->m_nStepTime = kCapturePeriod;
        m_bCtrlUpdate = true;
        m_pSpeed->m_pSpinBox->setValue(SpeedOf(kCapturePeriod));
        m_bCtrlUpdate = false;
        UpdateEffect(true);
    }
    m_pPlayAct->setIcon(Icon("Play.png"));
    m_pRecordAct->setChecked(false);
    m_pStopAct->setEnabled(false);
    m_pVideoSlider->setEnabled(false);
}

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
    m_pEffect->InitVideo(size.width(), size.height());
    if (!m_bPlaying)
        Play();
    m_pRecordAct->setChecked(true);
    m_bRecording = true;
    m_nCaptureFrom = m_pVideo->Position();
}

void CMediaEffectWnd::CaptureFrame()
{
    // A seek back starts counting again from there.
    const int position = m_pVideo->Position();
    if (position < m_nCaptureFrom)
        m_nCaptureFrom = position;
    if (position - m_nCaptureFrom < kCapturePeriod)
        return;
    // Each frame stands for 40 ms of video: what the player ran past that is
    // taken on the next ticks.
    m_nCaptureFrom += kCapturePeriod;
    const QImage shot = m_pVideo->ScreenShot();
    if (!shot.isNull())
        m_pEffect->AddVideoFrame(shot);
    if (m_pEffect->videoFrames.size() >= kMaxVideoFrames)
        Stop();
}

void CMediaEffectWnd::OnTimer(int ms)
{
    if (m_pEffect->mediaType == MediaVideo && m_pVideo) {
        const int position = m_pVideo->Position();
        m_pVideoSlider->setValue(position);
        m_pVideoTime->UpdateTime(position);
        if (m_bRecording)
            CaptureFrame();
    } else if (m_pEffect->mediaType == MediaGif && m_pGifLabel) {
        m_pGifLabel->update();
    }
    m_pPreview->OnTimer(pIniFile && pIniFile->sendEditDmx, ms);
}

// ---------------------------------------------------------------- levels

void CMediaEffectWnd::OnSpeedValueChanged(int value)
{
    if (m_bCtrlUpdate)
        return;
    m_pEffect->stepTime = FrameTimeOf(value);
    m_pPreview->m_nStepTime = m_pEffect->stepTime;
    m_pEffect->modified = true;
    // The steps keep their count: the length follows the frame time.
    m_pEffect->length = m_pGenerator->nbSteps * m_pEffect->stepTime;
    ShowLength();
}

void CMediaEffectWnd::SetLevel(int& field, int value)
{
    m_pPreview->StopPlaying();
    field = value;
    m_pGenerator->UpdateEffectIntensity();
    m_pPreview->StartPlaying(false);
    m_pEffect->modified = true;
}

void CMediaEffectWnd::OnIntensityChanged(int value)
{
    SetLevel(m_pEffect->intensity, value);
}

void CMediaEffectWnd::OnSaturationChanged(int value)
{
    SetLevel(m_pEffect->saturation, value);
}

// ---------------------------------------------------------------- selection and clock

void CMediaEffectWnd::UpdateSelection(CMatrix* matrix)
{
    if (!matrix)
        return;
    m_pPreview->StopPlaying();
    if (matrix != m_pEffect->matrix || m_pEffect->applyToSelection) {
        m_pMatrix = matrix;
        m_pEffect->SetMatrix(matrix);
        pShow->UpdateSelectedEffectFixtures(m_pEffect, m_bEffectScene, false);
        m_pGenerator->SetEffect(nullptr);
        m_pGenerator->ComputeEffect();
        m_pPreview->UpdateBackground();
        m_pPreview->StartPlaying(false);
        ShowLength();
    } else {
        pShow->UpdateSelectedEffectFixtures(m_pEffect, m_bEffectScene, false);
        m_pPreview->StartPlaying(false);
    }
}

void CMediaEffectWnd::SetCurStep(int step, int ms)
{
    m_pPreview->SetCurStep(step, ms);
}

int CMediaEffectWnd::GetCurStep()
{
    return m_pPreview->GetCurStep();
}

int CMediaEffectWnd::GetCurStepTime()
{
    return m_pPreview->GetCurStepTime();
}
