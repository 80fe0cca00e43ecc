#pragma once
#include <QWidget>
#include <memory>

class CTimeBlock;
class CTimeLineCtrl;
class CTimeLineHeader;
class CTimeLineState;
class CTimeScaleCtrl;
class CTimeScaleHeader;
class CVXFullTimeEdit;
class QComboBox;
class QLabel;
class QToolBar;
class QToolButton;

// Whether a file suffix (lower case, without the dot) names a video.
bool IsVideo(QString const& suffix);

// The time-line tab: the tool bar, the ruler with its zoom header, the line
// headers and the block area, and the playback clock that the main tick
// drives. Its options, length, cursor, markers and lines are kept in the time
// line's state, which the show file reads and writes.
class CTimeLineWnd : public QWidget {
    Q_OBJECT
    // Before the state, which may be this one.
    std::unique_ptr<CTimeLineState> ownState;

public:
    // state null: the main window's, else one of the window's own.
    explicit CTimeLineWnd(QWidget* parent = nullptr, CTimeLineState* state = nullptr);
    ~CTimeLineWnd() override;

    void UpdateLanguage();
    void UpdateShow();
    void UpdateMarkers();
    void EnableBlock(bool enable);
    void EnableMarker(bool enable);
    void AddMusicLine(QString const& file, bool fit);
    void AddVideoLine(QString const& file, bool fit);
    void SetEditMode(bool edit);
    void SetPause(bool pause);
    void OnTimer(int ms);
    bool KeyPressedEvent(int key, bool ctrl);
    // Before a show is replaced: playback stops, markers and lines go.
    void Release();

    CTimeLineState& state;
    int playTime = 0;
    int endTime = 0;
    bool paused = false;
    bool savedPause = false;
    // A pause is counted exactly: the part of a tick played before it is
    // added at once, and the first tick after a resume counts from the resume.
    qint64 tickClock = 0;
    qint64 playedCarryNs = 0;
    bool resumed = false;
    bool fillingCombo = false;

    QToolButton *openBtn, *playBtn, *pauseBtn, *stopBtn, *prevPageBtn, *nextPageBtn;
    QToolButton *lenOptBtn, *loopOptBtn, *playFromOptBtn, *keepPlayingBtn;
    QLabel* lenLabel;
    CVXFullTimeEdit* lenEdit;
    QLabel* timeLabel;
    CVXFullTimeEdit* timeEdit;
    QToolButton *removeBlockBtn, *colorBlockBtn;
    QLabel *startLabel, *endLabel, *blockLenLabel;
    CVXFullTimeEdit *startEdit, *endEdit, *blockLenEdit;
    QToolButton *addMarkerBtn, *removeMarkerBtn, *prevMarkerBtn, *nextMarkerBtn, *moveMarkerBtn, *lockMarkerBtn;
    QLabel* markerTimeLabel;
    CVXFullTimeEdit* markerTimeEdit;
    QLabel* markerLabel;
    QComboBox* markerCombo;
    QToolBar* toolBar;

    CTimeScaleHeader* pHeader;
    CTimeScaleCtrl* pRuler;
    CTimeLineHeader* pLineHeader;
    CTimeLineCtrl* pCtrl;

public slots:
    void Open();
    void Play();
    void Pause();
    void Stop();
    void PrevPage();
    void NextPage();
    void RemoveBlock();
    void ColorBlock();
    void AddMarker();
    void RemoveMarker();
    void PrevMarker();
    void NextMarker();
    void OnTimeLineLenOpt();
    void OnTimeLineLoopOpt();
    void OnTimeLinePlayFromOpt();
    void OnTimeLineKeepPlaying();
    void OnTimeLineLockMarkerOpt();
    void OnTimeLineMoveMarkerOpt();
    void OnTimeLineLenChanged(int length);
    void OnTimeLineTimeChanged(int time);
    void OnBlockStartChanged(int time);
    void OnBlockStopChanged(int time);
    void OnBlockLenChanged(int time);
    void OnMarkerTimeChanged(int time);
    void OnComboMarkerChanged(int index);
    void OnZoomChanged(int zoom);
    void OnTimeChanged();
    void OnSelMarkerChanged(bool selected);
    void OnCurPosLock();
    void OnCurPosUnlock();
    void OnCurPosChanged();
    void OnMarkerChanged();
    void OnMarkerAdded();
    void OnMarkerOrder();
    void OnAddLine(int index);
    void OnRemoveLine(int index);
    void OnMusicSoundChanged();
    void OnMusicWaveChanged();
    void OnVideoSoundChanged();
    void OnVideoWaveChanged();
    void OnVideoVisibleChanged(bool resetGeometry);
    void OnSelBlockChanged(bool selected);
    void OnTimeBlockChanged();
    void OnHeaderChanged();
    void OnTimeLineLenMaxChanged(int length);

protected:
    void showEvent(QShowEvent*) override;

private:
    void AddPlayed(qint64 ns);
    void CreateToolBar();
    QToolButton* NewButton(QString const& icon, char const* signal, char const* slot, bool checkable = false);
    void ShowBlockTimes();
    // The selected block when its editors may change it, else null.
    CTimeBlock* EditedBlock() const;
    // After an edit through one of the block editors.
    void BlockEdited(CVXFullTimeEdit* edit);
    void SetTimeRanges();
    void EnablePlayControls(bool enable);
    void ReleaseScenes();
    void ShowCurTime(int time);
    void AddMediaLine(QString const& file, bool fit, bool video);

    CVXFullTimeEdit* editingBlock = nullptr; // the block editor whose change is under way
};
