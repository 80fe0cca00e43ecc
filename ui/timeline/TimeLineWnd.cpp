#include "TimeLineWnd.h"
#include "TimeDlg.h"
#include "TimeLineCtrl.h"
#include "TimeLineHeader.h"
#include "TimeScaleCtrl.h"
#include "VideoPlayer.h"
#include "base/VXTranslate.h"
#include "base/widgets/SmallControls.h"
#include "base/widgets/VXFileDialog.h"
#include "base/widgets/VXMessageBox.h"
#include "base/widgets/VXTimeEdit.h"
#include "show/MainHooks.h"
#include "show/Show.h"
#include "show/TimeLine.h"
#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QGuiApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
const int kMaxLength = 86400000;

CTimeLineState& PickState(CTimeLineState* given, std::unique_ptr<CTimeLineState>& own)
{
    if (!given)
        given = pMainWnd->GetTimeLineState();
    if (!given) {
        own = std::make_unique<CTimeLineState>();
        given = own.get();
    }
    return *given;
}

QWidget* RowArea(QWidget* left, QWidget* right)
{
    auto* row = new QWidget;
    auto* box = new QHBoxLayout(row);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(left);
    box->addWidget(right);
    return row;
}

// A tool-bar group: its grid centred vertically.
QWidget* Group(QLayout* grid)
{
    auto* group = new QWidget;
    auto* box = new QVBoxLayout(group);
    box->setContentsMargins(0, 0, 0, 0);
    box->addStretch();
    box->addLayout(grid);
    box->addStretch();
    return group;
}

QGridLayout* NewGrid()
{
    auto* grid = new QGridLayout;
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setSpacing(2);
    return grid;
}

QLabel* NewLabel()
{
    auto* label = new QLabel;
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}
}

bool IsVideo(QString const& suffix)
{
    static const char* const videos[] = {"avi", "m4v", "mov", "mp4", "mpg", "vob", "wmv", "dvx", "divx", "mkv", "mpeg", "xvid"};
    for (const char* video : videos)
        if (suffix == QLatin1String(video))
            return true;
    return false;
}

CTimeLineWnd::CTimeLineWnd(QWidget* parent, CTimeLineState* timeLineState)
    : QWidget(parent), state(PickState(timeLineState, ownState))
{
    state.playing = false;
    state.stopAtLastBlock = true;
    state.loop = true;
    state.playFromCursor = true;
    state.keepPlayingScenes = false;
    state.resume = false;
    setAutoFillBackground(true);

    pRuler = new CTimeScaleCtrl(state, this);
    pCtrl = new CTimeLineCtrl(state, this, pRuler);
    pHeader = new CTimeScaleHeader(pRuler, this);
    pLineHeader = new CTimeLineHeader(pCtrl, this);

    connect(pHeader, SIGNAL(zoomChanged(int)), this, SLOT(OnZoomChanged(int)));
    connect(pRuler, SIGNAL(timeChanged()), this, SLOT(OnTimeChanged()));
    connect(pRuler, SIGNAL(selChanged(bool)), this, SLOT(OnSelMarkerChanged(bool)));
    connect(pRuler, SIGNAL(posLock()), this, SLOT(OnCurPosLock()));
    connect(pRuler, SIGNAL(posUnlock()), this, SLOT(OnCurPosUnlock()));
    connect(pRuler, SIGNAL(posChanged()), this, SLOT(OnCurPosChanged()));
    connect(pRuler, SIGNAL(markerChanged()), this, SLOT(OnMarkerChanged()));
    connect(pRuler, SIGNAL(endMarkerChanged()), this, SLOT(OnMarkerOrder()));
    connect(pRuler, SIGNAL(timeChanged()), pCtrl, SLOT(OnTimeChanged()));
    connect(pLineHeader, SIGNAL(addLine(int)), this, SLOT(OnAddLine(int)));
    connect(pLineHeader, SIGNAL(removeLine(int)), this, SLOT(OnRemoveLine(int)));
    connect(pLineHeader, SIGNAL(musicSoundChanged()), this, SLOT(OnMusicSoundChanged()));
    connect(pLineHeader, SIGNAL(musicWaveChanged()), this, SLOT(OnMusicWaveChanged()));
    connect(pLineHeader, SIGNAL(videoSoundChanged()), this, SLOT(OnVideoSoundChanged()));
    connect(pLineHeader, SIGNAL(videoWaveChanged()), this, SLOT(OnVideoWaveChanged()));
    connect(pLineHeader, SIGNAL(videoVisibleChanged(bool)), this, SLOT(OnVideoVisibleChanged(bool)));
    connect(pCtrl, SIGNAL(selChanged(bool)), this, SLOT(OnSelBlockChanged(bool)));
    connect(pCtrl, SIGNAL(timeBlockChanged()), this, SLOT(OnTimeBlockChanged()));
    connect(pCtrl, SIGNAL(markerAdded()), this, SLOT(OnMarkerAdded()));
    connect(pCtrl, SIGNAL(headerChanged()), this, SLOT(OnHeaderChanged()));
    connect(pCtrl, SIGNAL(timeLineLenChanged(int)), this, SLOT(OnTimeLineLenMaxChanged(int)));

    CreateToolBar();

    auto* rulerArea = new QScrollArea;
    rulerArea->setWidgetResizable(true);
    rulerArea->setAlignment(Qt::AlignCenter);
    rulerArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rulerArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    rulerArea->setFixedHeight(41);
    rulerArea->setWidget(RowArea(pHeader, pRuler));

    auto* lineArea = new QScrollArea;
    lineArea->setWidgetResizable(true);
    lineArea->setAlignment(Qt::AlignCenter);
    lineArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    lineArea->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    lineArea->setWidget(RowArea(pLineHeader, pCtrl));

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(0);
    box->addWidget(toolBar, 0);
    box->addWidget(rulerArea, 0);
    box->addWidget(lineArea, 1);
}

CTimeLineWnd::~CTimeLineWnd() = default;

QToolButton* CTimeLineWnd::NewButton(QString const& icon, char const* signal, char const* slot, bool checkable)
{
    auto* button = new QToolButton;
    button->setIcon(QIcon(":/Tavrex/Images/TimeLine/" + icon));
    button->setFixedSize(32, 32);
    button->setIconSize(QSize(24, 24));
    auto* style = new CTBToolButtonStyle;
    style->setParent(button);
    button->setStyle(style);
    button->setCheckable(checkable);
    connect(button, signal, this, slot);
    return button;
}

void CTimeLineWnd::CreateToolBar()
{
    openBtn = NewButton("Open.png", SIGNAL(released()), SLOT(Open()));
    playBtn = NewButton("Play.png", SIGNAL(pressed()), SLOT(Play()));
    pauseBtn = NewButton("Pause.png", SIGNAL(pressed()), SLOT(Pause()), true);
    pauseBtn->setEnabled(false);
    stopBtn = NewButton("Stop.png", SIGNAL(pressed()), SLOT(Stop()));
    stopBtn->setEnabled(false);
    prevPageBtn = NewButton("Previous.png", SIGNAL(pressed()), SLOT(PrevPage()));
    nextPageBtn = NewButton("Next.png", SIGNAL(pressed()), SLOT(NextPage()));
    lenOptBtn = NewButton("PlayLen.png", SIGNAL(pressed()), SLOT(OnTimeLineLenOpt()), true);
    lenOptBtn->setChecked(state.stopAtLastBlock);
    loopOptBtn = NewButton("LoopLine.png", SIGNAL(pressed()), SLOT(OnTimeLineLoopOpt()), true);
    loopOptBtn->setChecked(state.loop);
    playFromOptBtn = NewButton("PlayFrom.png", SIGNAL(pressed()), SLOT(OnTimeLinePlayFromOpt()), true);
    playFromOptBtn->setChecked(state.playFromCursor);
    keepPlayingBtn = NewButton("KeepPlaying.png", SIGNAL(pressed()), SLOT(OnTimeLineKeepPlaying()), true);
    keepPlayingBtn->setChecked(state.keepPlayingScenes);
    removeBlockBtn = NewButton("Remove.png", SIGNAL(released()), SLOT(RemoveBlock()));
    colorBlockBtn = NewButton("Color.png", SIGNAL(released()), SLOT(ColorBlock()));
    addMarkerBtn = NewButton("Add.png", SIGNAL(released()), SLOT(AddMarker()));
    removeMarkerBtn = NewButton("Remove.png", SIGNAL(released()), SLOT(RemoveMarker()));
    prevMarkerBtn = NewButton("Previous.png", SIGNAL(pressed()), SLOT(PrevMarker()));
    nextMarkerBtn = NewButton("Next.png", SIGNAL(pressed()), SLOT(NextMarker()));
    lockMarkerBtn = NewButton("LockMarker.png", SIGNAL(pressed()), SLOT(OnTimeLineLockMarkerOpt()), true);
    lockMarkerBtn->setChecked(state.lockMarkers);
    moveMarkerBtn = NewButton("MoveMarker.png", SIGNAL(pressed()), SLOT(OnTimeLineMoveMarkerOpt()), true);
    moveMarkerBtn->setChecked(state.moveBlocksWithMarkers);

    lenLabel = NewLabel();
    timeLabel = NewLabel();
    startLabel = NewLabel();
    endLabel = NewLabel();
    blockLenLabel = NewLabel();
    markerTimeLabel = NewLabel();
    markerLabel = NewLabel();

    auto editor = [this](int max, int value, char const* slot) {
        auto* edit = new CVXFullTimeEdit(nullptr);
        if (max >= 0)
            edit->setRange(0, max);
        edit->setTime(value);
        connect(edit, SIGNAL(timeChanged(int)), this, slot);
        return edit;
    };
    lenEdit = editor(kMaxLength, state.length, SLOT(OnTimeLineLenChanged(int)));
    timeEdit = editor(state.length, 0, SLOT(OnTimeLineTimeChanged(int)));
    startEdit = editor(-1, 0, SLOT(OnBlockStartChanged(int)));
    endEdit = editor(-1, 0, SLOT(OnBlockStopChanged(int)));
    blockLenEdit = editor(-1, 0, SLOT(OnBlockLenChanged(int)));
    markerTimeEdit = editor(state.length, 0, SLOT(OnMarkerTimeChanged(int)));
    markerCombo = new QComboBox;
    markerCombo->setCurrentIndex(-1);
    connect(markerCombo, SIGNAL(currentIndexChanged(int)), this, SLOT(OnComboMarkerChanged(int)));

    toolBar = new QToolBar(this);
    toolBar->setStyleSheet("QToolBar { border: 1px solid gray; background-image: url(\":/Tavrex/Images/Icons/TimeLineBar.png\") }");
    toolBar->setFixedHeight(70);

    QGridLayout* transport = NewGrid();
    int column = 0;
    for (QWidget* w : {static_cast<QWidget*>(playBtn), static_cast<QWidget*>(pauseBtn), static_cast<QWidget*>(stopBtn),
                       static_cast<QWidget*>(prevPageBtn), static_cast<QWidget*>(nextPageBtn),
                       static_cast<QWidget*>(lenLabel), static_cast<QWidget*>(lenEdit)})
        transport->addWidget(w, 0, column++);
    column = 0;
    for (QWidget* w : {static_cast<QWidget*>(openBtn), static_cast<QWidget*>(loopOptBtn), static_cast<QWidget*>(lenOptBtn),
                       static_cast<QWidget*>(playFromOptBtn), static_cast<QWidget*>(keepPlayingBtn),
                       static_cast<QWidget*>(timeLabel), static_cast<QWidget*>(timeEdit)})
        transport->addWidget(w, 1, column++);

    auto* blockBox = new QVBoxLayout;
    blockBox->setContentsMargins(0, 0, 0, 0);
    blockBox->setSpacing(2);
    blockBox->addWidget(removeBlockBtn);
    blockBox->addWidget(colorBlockBtn);
    auto* blockButtons = new QWidget;
    blockButtons->setLayout(blockBox);
    QGridLayout* blockGrid = NewGrid();
    blockGrid->addWidget(startLabel, 0, 0);
    blockGrid->addWidget(startEdit, 0, 1);
    blockGrid->addWidget(endLabel, 1, 0);
    blockGrid->addWidget(endEdit, 1, 1);
    blockGrid->addWidget(blockLenLabel, 2, 0);
    blockGrid->addWidget(blockLenEdit, 2, 1);
    auto* blocks = new QHBoxLayout;
    blocks->setContentsMargins(0, 0, 0, 0);
    blocks->setSpacing(2);
    blocks->addWidget(blockButtons);
    blocks->addLayout(blockGrid);

    QGridLayout* markers = NewGrid();
    column = 0;
    for (QWidget* w : {static_cast<QWidget*>(lockMarkerBtn), static_cast<QWidget*>(addMarkerBtn),
                       static_cast<QWidget*>(removeMarkerBtn), static_cast<QWidget*>(markerTimeLabel),
                       static_cast<QWidget*>(markerTimeEdit)})
        markers->addWidget(w, 0, column++);
    column = 0;
    for (QWidget* w : {static_cast<QWidget*>(moveMarkerBtn), static_cast<QWidget*>(prevMarkerBtn),
                       static_cast<QWidget*>(nextMarkerBtn), static_cast<QWidget*>(markerLabel),
                       static_cast<QWidget*>(markerCombo)})
        markers->addWidget(w, 1, column++);

    auto spacer = [] {
        auto* w = new QWidget;
        w->setFixedHeight(32);
        w->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        return w;
    };
    toolBar->addWidget(Group(transport));
    toolBar->addSeparator();
    toolBar->addWidget(spacer());
    toolBar->addSeparator();
    toolBar->addWidget(Group(blocks));
    toolBar->addSeparator();
    toolBar->addWidget(spacer());
    toolBar->addSeparator();
    toolBar->addWidget(Group(markers));

    EnableBlock(false);
    removeMarkerBtn->setEnabled(false);
    markerTimeEdit->setEnabled(false);
    markerTimeEdit->setTime(0);
    markerCombo->setCurrentIndex(-1);
}

void CTimeLineWnd::UpdateLanguage()
{
    const std::pair<QToolButton*, int> tips[] = {
        {openBtn, 6}, {playBtn, 50}, {pauseBtn, 371}, {stopBtn, 134}, {prevPageBtn, 364}, {nextPageBtn, 2},
        {lenOptBtn, 411}, {loopOptBtn, 412}, {playFromOptBtn, 413}, {keepPlayingBtn, 443}, {removeBlockBtn, 42},
        {colorBlockBtn, 31}, {addMarkerBtn, 38}, {removeMarkerBtn, 42}, {prevMarkerBtn, 364}, {nextMarkerBtn, 2},
        {lockMarkerBtn, 436}, {moveMarkerBtn, 414},
    };
    for (auto const& tip : tips)
        tip.first->setToolTip(CVXTranslate::GetVXWord(tip.second));
    const std::pair<QLabel*, int> labels[] = {
        {lenLabel, 37}, {timeLabel, 12}, {startLabel, 352}, {endLabel, 353},
        {blockLenLabel, 37}, {markerTimeLabel, 12}, {markerLabel, 349},
    };
    for (auto const& label : labels)
        label.first->setText("  " + CVXTranslate::GetVXWord(label.second) + " :");
    // The media notes in the status bar, in the new language.
    pCtrl->CheckMedia();
}

void CTimeLineWnd::SetTimeRanges()
{
    timeEdit->setRange(0, state.length);
    markerTimeEdit->setRange(0, state.length);
    // An open-ended block ends with the time line, and its bounds follow the length.
    OnTimeBlockChanged();
}

void CTimeLineWnd::ShowCurTime(int time)
{
    // A hidden tab shows the time when it comes up again.
    if (isVisible())
        timeEdit->setTime(time);
}

void CTimeLineWnd::showEvent(QShowEvent*)
{
    timeEdit->setTime(state.playing ? playTime / 40 * 40 : pRuler->GetCurTime());
}

void CTimeLineWnd::UpdateShow()
{
    lenOptBtn->setChecked(state.stopAtLastBlock);
    loopOptBtn->setChecked(state.loop);
    playFromOptBtn->setChecked(state.playFromCursor);
    keepPlayingBtn->setChecked(state.keepPlayingScenes);
    lockMarkerBtn->setChecked(state.lockMarkers);
    moveMarkerBtn->setChecked(state.moveBlocksWithMarkers);
    pRuler->UpdateShow();
    pCtrl->UpdateShow();
    pLineHeader->UpdateRects();
    EnableBlock(false);
    removeMarkerBtn->setEnabled(false);
    markerTimeEdit->setEnabled(false);
    markerTimeEdit->setTime(0);
    markerCombo->setCurrentIndex(-1);
    UpdateMarkers();
    lenEdit->setTime(state.length);
    timeEdit->setTime(pRuler->GetCurTime());
    SetTimeRanges();
    if (state.resume) {
        pRuler->SetLastCurTime();
        Play();
        state.resume = false;
    }
}

void CTimeLineWnd::Release()
{
    Stop();
    pRuler->Release();
    pCtrl->Release();
}

void CTimeLineWnd::SetEditMode(bool edit)
{
    playBtn->setEnabled(!edit);
    pCtrl->SetEditMode(edit);
}

// ---------------------------------------------------------------- playback

void CTimeLineWnd::EnablePlayControls(bool enable)
{
    for (QWidget* w : {static_cast<QWidget*>(openBtn), static_cast<QWidget*>(playBtn),
                       static_cast<QWidget*>(prevPageBtn), static_cast<QWidget*>(nextPageBtn),
                       static_cast<QWidget*>(lenOptBtn), static_cast<QWidget*>(loopOptBtn),
                       static_cast<QWidget*>(playFromOptBtn), static_cast<QWidget*>(keepPlayingBtn),
                       static_cast<QWidget*>(lockMarkerBtn), static_cast<QWidget*>(moveMarkerBtn),
                       static_cast<QWidget*>(lenEdit), static_cast<QWidget*>(timeEdit),
                       static_cast<QWidget*>(addMarkerBtn)})
        w->setEnabled(enable);
    pauseBtn->setEnabled(!enable);
    stopBtn->setEnabled(!enable);
    pRuler->EnableMarkers(enable);
}

void CTimeLineWnd::ReleaseScenes()
{
    if (pShow)
        pShow->ReleasePlayingScenes();
    pMainWnd->UpdateReleaseScenes(false);
}

void CTimeLineWnd::Play()
{
    if (state.playing)
        return;
    playTime = state.playFromCursor ? pRuler->GetCurTime() : 0;
    endTime = state.stopAtLastBlock ? pCtrl->GetAllBlocksMaxTime() : state.length;
    if (endTime <= 0)
        return;
    EnablePlayControls(false);
    EnableBlock(false);
    removeMarkerBtn->setEnabled(false);
    markerTimeEdit->setEnabled(false);
    markerTimeEdit->setTime(0);
    fillingCombo = true;
    markerCombo->setCurrentIndex(-1);
    fillingCombo = false;
    pCtrl->StartPlaying(playTime);
    tickClock = CVideoPlayer::ClockNow();
    playedCarryNs = 0;
    resumed = false;
    ReleaseScenes();
    state.playing = true;
    pMainWnd->showModified = true;
}

void CTimeLineWnd::Pause()
{
    if (!state.playing)
        return;
    SetPause(!paused);
}

void CTimeLineWnd::SetPause(bool pause)
{
    if (pause == paused)
        return;
    const qint64 now = CVideoPlayer::ClockNow();
    if (pause && state.playing)
        AddPlayed(now - tickClock);
    resumed = !pause;
    tickClock = now;
    paused = pause;
    pCtrl->SetMediaPause(paused);
}

void CTimeLineWnd::AddPlayed(qint64 ns)
{
    ns += playedCarryNs;
    playTime += int(ns / 1000000);
    playedCarryNs = ns % 1000000;
}

void CTimeLineWnd::Stop()
{
    if (!state.playing)
        return;
    EnablePlayControls(true);
    EnableBlock(pCtrl->curBlock != nullptr);
    EnableMarker(pRuler->selMarker != nullptr);
    pCtrl->StopPlaying();
    if (!state.keepPlayingScenes)
        ReleaseScenes();
    if (paused) {
        paused = false;
        pauseBtn->setChecked(false);
    }
    state.playing = false;
    pMainWnd->showModified = true;
}

void CTimeLineWnd::OnTimer(int ms)
{
    if (!state.playing || paused)
        return;
    const qint64 now = CVideoPlayer::ClockNow();
    if (resumed)
        AddPlayed(now - tickClock);
    else
        playTime += ms;
    resumed = false;
    tickClock = now;
    if (playTime >= endTime) {
        if (!state.loop) {
            pRuler->SetCurTime(0);
            timeEdit->setTime(0);
            Stop();
            return;
        }
        playTime = 0;
        pCtrl->Restart(false);
    }
    pRuler->SetCurTime(playTime);
    pCtrl->OnPlayTime(playTime, false, tickClock);
    ShowCurTime(playTime / 40 * 40);
}

bool CTimeLineWnd::KeyPressedEvent(int key, bool)
{
    if (key == Qt::Key_Space) {
        if (!state.playing) {
            Play();
        } else {
            SetPause(!paused);
            pauseBtn->setChecked(paused);
        }
        return true;
    }
    if (key == Qt::Key_Return) {
        if (!state.playing)
            return pCtrl->AddMarker();
        pCtrl->AddMarker(playTime / 40 * 40);
        return true;
    }
    return false;
}

// ---------------------------------------------------------------- options and times

void CTimeLineWnd::Open()
{
    if (state.playing)
        return;
    const QString file = VXGetOpenFileName(this, CVXTranslate::GetVXWord(368), QStringLiteral("Media"),
                                           tr("Media files (") + MediaFilePatterns(true, true) + ")");
    if (file.isEmpty())
        return;
    bool fit = state.markers.isEmpty();
    for (CTimeLine* line : state.lines)
        fit = fit && line->blocks.isEmpty();
    if (IsVideo(QFileInfo(file).suffix().toLower()))
        AddVideoLine(file, fit);
    else
        AddMusicLine(file, fit);
}

void CTimeLineWnd::AddMusicLine(QString const& file, bool fit)
{
    AddMediaLine(file, fit, false);
}

void CTimeLineWnd::AddVideoLine(QString const& file, bool fit)
{
    AddMediaLine(file, fit, true);
}

void CTimeLineWnd::AddMediaLine(QString const& file, bool fit, bool video)
{
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    QCoreApplication::processEvents();
    const bool added = video ? pCtrl->AddVideoLine(file, fit) : pCtrl->AddMusicLine(file, fit);
    QGuiApplication::restoreOverrideCursor();
    if (!added)
        VXWarning(this, CVXTranslate::GetVXWord(70), CVXTranslate::GetVXWord(363));
    else
        pLineHeader->UpdateRects();
}

void CTimeLineWnd::OnMusicSoundChanged()
{
    if (state.musicLine)
        pCtrl->SetMusicSound(!state.musicLine->sound);
}

void CTimeLineWnd::OnMusicWaveChanged()
{
    if (state.musicLine)
        pCtrl->SetMusicWave(!state.musicLine->wave);
}

void CTimeLineWnd::OnVideoSoundChanged()
{
    if (state.videoLine)
        pCtrl->SetVideoSound(!state.videoLine->sound);
}

void CTimeLineWnd::OnVideoVisibleChanged(bool resetGeometry)
{
    if (state.videoLine)
        pCtrl->SetVideoVisible(!state.videoLine->visible, resetGeometry);
}

void CTimeLineWnd::OnVideoWaveChanged()
{
    if (state.videoLine)
        pCtrl->SetVideoWave(!state.videoLine->wave);
}

void CTimeLineWnd::OnTimeLineLenOpt()
{
    state.stopAtLastBlock = !state.stopAtLastBlock;
    pMainWnd->showModified = true;
}

void CTimeLineWnd::OnTimeLineLoopOpt()
{
    state.loop = !state.loop;
    pMainWnd->showModified = true;
}

void CTimeLineWnd::OnTimeLinePlayFromOpt()
{
    state.playFromCursor = !state.playFromCursor;
    pMainWnd->showModified = true;
}

void CTimeLineWnd::OnTimeLineKeepPlaying()
{
    state.keepPlayingScenes = !state.keepPlayingScenes;
    pMainWnd->showModified = true;
}

void CTimeLineWnd::OnTimeLineLockMarkerOpt()
{
    pRuler->LockMarkers();
    pMainWnd->showModified = true;
}

void CTimeLineWnd::OnTimeLineMoveMarkerOpt()
{
    state.moveBlocksWithMarkers = !state.moveBlocksWithMarkers;
    pMainWnd->showModified = true;
}

void CTimeLineWnd::OnTimeLineLenChanged(int length)
{
    if (state.playing)
        return;
    pRuler->SetTimeMax(length, 100);
    timeEdit->setTime(pRuler->GetCurTime());
    SetTimeRanges();
}

void CTimeLineWnd::OnTimeLineLenMaxChanged(int length)
{
    const int value = std::min(length, kMaxLength);
    lenEdit->setTime(value);
    pRuler->SetTimeMax(value, 100);
    timeEdit->setTime(pRuler->GetCurTime());
    SetTimeRanges();
}

void CTimeLineWnd::OnTimeLineTimeChanged(int time)
{
    if (state.playing)
        return;
    pRuler->SetCurTime(time);
    pCtrl->update();
}

void CTimeLineWnd::OnCurPosLock()
{
    if (!state.playing)
        return;
    savedPause = paused;
    SetPause(true);
}

void CTimeLineWnd::OnCurPosUnlock()
{
    if (!state.playing || savedPause || !paused)
        return;
    SetPause(false);
}

void CTimeLineWnd::OnCurPosChanged()
{
    if (!state.playing) {
        timeEdit->setTime(pRuler->GetCurTime());
        pCtrl->OnCurPosChanged(pRuler->GetCurTime());
        pMainWnd->showModified = true;
        return;
    }
    if (!paused)
        return;
    playTime = pRuler->GetCurTime();
    pRuler->SetCurTime(playTime);
    pCtrl->OnPlayTime(playTime, true);
    timeEdit->setTime(playTime / 40 * 40);
}

// ---------------------------------------------------------------- blocks

// The block editors follow every change of the selected block's times, with
// the bounds they imply; the editor whose own change is under way keeps what
// is being typed and its range.
void CTimeLineWnd::ShowBlockTimes()
{
    CTimeBlock* block = pCtrl->curBlock;
    const int stop = block->stop >= 1 ? block->stop : state.length;
    const struct {
        CVXFullTimeEdit* edit;
        int time, min, max;
    } editors[] = {
        {startEdit, block->start, pCtrl->GetBlockStartTimeMin(), pCtrl->GetBlockStartTimeMax()},
        {endEdit, stop, pCtrl->GetBlockStopTimeMin(), pCtrl->GetBlockStopTimeMax()},
        {blockLenEdit, stop - block->start, pCtrl->GetBlockLenMin(), pCtrl->GetBlockLenMax()},
    };
    for (auto const& e : editors)
        if (e.edit != editingBlock) {
            e.edit->setTime(e.time);
            e.edit->setRange(e.min, e.max);
        }
}

void CTimeLineWnd::EnableBlock(bool enable)
{
    for (QWidget* w : {static_cast<QWidget*>(removeBlockBtn), static_cast<QWidget*>(startEdit),
                       static_cast<QWidget*>(endEdit), static_cast<QWidget*>(blockLenEdit)})
        w->setEnabled(enable);
    if (enable && pCtrl->curBlock) {
        colorBlockBtn->setEnabled(pCtrl->curLine && pCtrl->curLine->type == sceneLine);
        ShowBlockTimes();
        return;
    }
    colorBlockBtn->setEnabled(false);
    startEdit->setTime(0);
    endEdit->setTime(0);
    blockLenEdit->setTime(0);
}

void CTimeLineWnd::OnSelBlockChanged(bool selected)
{
    if (!state.playing)
        EnableBlock(selected);
}

CTimeBlock* CTimeLineWnd::EditedBlock() const
{
    return state.playing ? nullptr : pCtrl->curBlock;
}

void CTimeLineWnd::BlockEdited(CVXFullTimeEdit* edit)
{
    // The relayout reports the new times (timeBlockChanged) to the other editors.
    editingBlock = edit;
    pCtrl->UpdateLineBlocks(pCtrl->curLine, true);
    editingBlock = nullptr;
    pMainWnd->showModified = true;
}

void CTimeLineWnd::OnBlockStartChanged(int time)
{
    if (CTimeBlock* block = EditedBlock()) {
        block->start = time;
        BlockEdited(startEdit);
    }
}

void CTimeLineWnd::OnBlockStopChanged(int time)
{
    if (CTimeBlock* block = EditedBlock()) {
        block->len = time - block->start;
        BlockEdited(endEdit);
    }
}

void CTimeLineWnd::OnBlockLenChanged(int time)
{
    if (CTimeBlock* block = EditedBlock()) {
        block->len = time;
        BlockEdited(blockLenEdit);
    }
}

void CTimeLineWnd::OnTimeBlockChanged()
{
    if (!state.playing && pCtrl->curBlock)
        ShowBlockTimes();
}

void CTimeLineWnd::RemoveBlock()
{
    if (!state.playing)
        pCtrl->RemoveSelected();
}

void CTimeLineWnd::ColorBlock()
{
    if (!state.playing)
        pCtrl->ColorSelected();
}

// ---------------------------------------------------------------- markers

void CTimeLineWnd::UpdateMarkers()
{
    fillingCombo = true;
    markerCombo->clear();
    for (CTimeMarker* marker : state.markers)
        markerCombo->addItem(marker->GetStrTime());
    markerCombo->setCurrentIndex(pRuler->selMarker ? state.markers.indexOf(pRuler->selMarker) : -1);
    fillingCombo = false;
}

void CTimeLineWnd::EnableMarker(bool enable)
{
    removeMarkerBtn->setEnabled(enable);
    markerTimeEdit->setEnabled(enable);
    fillingCombo = true;
    if (enable && pRuler->selMarker) {
        markerTimeEdit->setTime(pRuler->selMarker->time);
        markerCombo->setCurrentIndex(state.markers.indexOf(pRuler->selMarker));
    } else {
        markerTimeEdit->setTime(0);
        markerCombo->setCurrentIndex(-1);
    }
    fillingCombo = false;
}

void CTimeLineWnd::OnSelMarkerChanged(bool selected)
{
    if (!selected)
        UpdateMarkers();
    if (!state.playing) {
        EnableMarker(selected);
    } else if (CTimeMarker* marker = pRuler->selMarker) {
        savedPause = paused;
        paused = true;
        playTime = marker->time;
        pCtrl->OnPlayTime(playTime, true);
        paused = savedPause;
        markerTimeEdit->setTime(marker->time);
        fillingCombo = true;
        markerCombo->setCurrentIndex(state.markers.indexOf(marker));
        fillingCombo = false;
    }
    // The marker lines live in the block area's picture.
    pCtrl->UpdateBackground();
}

void CTimeLineWnd::OnComboMarkerChanged(int index)
{
    if (!fillingCombo)
        pRuler->SetSelMarker(index);
}

void CTimeLineWnd::OnMarkerChanged()
{
    if (state.playing)
        return;
    if (CTimeMarker* marker = pRuler->selMarker) {
        markerTimeEdit->setTime(marker->time);
        if (markerCombo->currentIndex() >= 0)
            markerCombo->setItemText(markerCombo->currentIndex(), marker->GetStrTime());
    }
    pCtrl->OnMarkerChanged();
}

void CTimeLineWnd::OnMarkerTimeChanged(int time)
{
    if (state.playing || !pRuler->selMarker)
        return;
    pRuler->SetSelMarkerTime(time);
    pMainWnd->showModified = true;
}

void CTimeLineWnd::OnMarkerAdded()
{
    UpdateMarkers();
}

void CTimeLineWnd::OnMarkerOrder()
{
    UpdateMarkers();
}

void CTimeLineWnd::AddMarker()
{
    LockOnTopWnds();
    CTimeDlg dialog(pRuler->GetCurTime(), 0, state.length, this);
    const bool accepted = dialog.Run() == QDialog::Accepted;
    RestoreOnTopWnds();
    if (accepted)
        pCtrl->AddMarker(dialog.timeEdit->time());
}

void CTimeLineWnd::RemoveMarker()
{
    if (!state.playing)
        pRuler->RemoveSelected();
}

void CTimeLineWnd::PrevMarker()
{
    pRuler->PrevMarker();
}

void CTimeLineWnd::NextMarker()
{
    pRuler->NextMarker();
}

// ---------------------------------------------------------------- pages, zoom, lines

void CTimeLineWnd::PrevPage()
{
    pRuler->PrevPage();
}

void CTimeLineWnd::NextPage()
{
    pRuler->NextPage();
}

void CTimeLineWnd::OnZoomChanged(int zoom)
{
    pRuler->SetZoom(zoom);
}

void CTimeLineWnd::OnTimeChanged()
{
    pHeader->SetZoom(pRuler->Z);
}

void CTimeLineWnd::OnAddLine(int index)
{
    pCtrl->AddLine(index);
    pLineHeader->UpdateRects();
}

void CTimeLineWnd::OnRemoveLine(int index)
{
    if (!state.playing && pCtrl->RemoveLine(index))
        pLineHeader->UpdateRects();
}

void CTimeLineWnd::OnHeaderChanged()
{
    pLineHeader->update();
}
