#pragma once
#include "AudioDecoder.h"
#include "base/widgets/ControlPaint.h"
#include "base/widgets/VXMessageBox.h"
#include "show/TimeLine.h"
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMediaPlayer>
#include <QRect>
#include <QWidget>
#include <functional>
#include <memory>

class QMenu;
class QPixmap;
class CMusicPlayer;
class CPage;
class CScene;
class CTimeScaleCtrl;
class CVideoDlg;

// The file patterns of the media dialogs: audio, video or both.
QString MediaFilePatterns(bool audio, bool video);

// The block area of the time-line window: the lines and their blocks (kept in
// the time line's state), their layout on the ruler's x axis, mouse editing,
// the two context menus, copy and paste, the picture of lines and blocks, the
// steps of playback (scenes, music and video) and the reactions to scenes
// changed elsewhere.
class CTimeLineCtrl : public QWidget, public COnTopWnds {
    Q_OBJECT
public:
    enum { kSceneLineHeight = 32, kMediaLineHeight = 47 };

    CTimeLineCtrl(CTimeLineState& state, QWidget* parent, CTimeScaleCtrl* ruler);

    void Init();
    void UpdateShow();
    void Release();

    void StartPlaying(int time);
    void Restart(bool resetScenes);
    void SetMediaPause(bool pause);
    void StopPlaying();
    // at: the clock reading (CVideoPlayer::ClockNow) at which the play time was t; below 0: now.
    void OnPlayTime(int t, bool scrub, qint64 at = -1);
    void OnMusicPlayTime(int t, bool scrub);
    void OnVideoPlayTime(int t, bool scrub, qint64 at = -1);
    bool SceneRestart(CTimeBlock* block, int t) const;
    void OnCurPosChanged(int t);
    void SetVolume(int volume);
    void SetMusicSound(bool on);
    void SetVideoSound(bool on);
    void SetVideoVisible(bool show, bool resetGeometry);
    void CreateVideoDlg();
    void LockVideoDlg() override;
    void RestoreVideoDlg() override;
    // Before the show is written: the video window's place into its line.
    void SaveVideoPos();

    // Media lines: a file appended to its line (false: no room left), the
    // length of a block measured, its wave form computed.
    bool AddMusicLine(QString const& file, bool fit);
    bool AddVideoLine(QString const& file, bool fit);
    void SetMediaBlockLen(CMediaTimeLine* line, CMediaTimeBlock* block, bool fit);
    void UpdateMusicLine(int index, bool fit);
    void UpdateVideoLine(int index, bool fit);
    void UpdateWaveForm(CMediaTimeBlock* block, eLineType type);
    void UpdateFilter(CMediaTimeBlock* block, eLineType type);
    void SetMusicWave(bool on);
    void SetVideoWave(bool on);
    // Whether a block's file can be found (a file found under Media/
    // instead is taken and its label redrawn).
    bool FindMedia(CMediaTimeBlock* block);
    // Tells the main window's status bar which media files cannot be found
    // and whether no sound output is there to hear them; nothing to tell
    // takes an earlier message of this kind away. A box would hold a show
    // that is starting.
    void CheckMedia();
    // Whether the computer has a sound output; tests answer for it (empty:
    // the system's default output device).
    static std::function<bool()> soundOutput;
    // Finds what a media file holds; tests count the probes (empty: Media::Probe).
    static std::function<Media::Content(QString const&)> probe;
    // The music player; tests put a fake in (the control takes it).
    void SetMusicPlayer(CMusicPlayer* player);
    CMusicPlayer* musicPlayer = nullptr;
    CMediaTimeBlock* curMusicBlock = nullptr;
    bool musicLoaded = false;
    CVideoDlg* videoDlg = nullptr;
    CMediaTimeBlock* curVideoBlock = nullptr;
    bool videoOpen = false;
    CAudioDecoder decoder;

    int GetAllBlocksMaxTime() const;
    void UpdateLineBlocks(CTimeLine* line, bool relayout);
    void UpdateLines();
    void UpdateBlocks(CTimeLine* line);

    // Bounds of a block; null arguments: the current line and block.
    int GetBlockStartTimeMin(CTimeLine* line = nullptr, CTimeBlock* block = nullptr) const;
    int GetBlockStartTimeMax(CTimeLine* line = nullptr, CTimeBlock* block = nullptr) const;
    int GetBlockStopTimeMin(CTimeLine* line = nullptr, CTimeBlock* block = nullptr) const;
    int GetBlockStopTimeMax(CTimeLine* line = nullptr, CTimeBlock* block = nullptr) const;
    int GetBlockLenMin(CTimeLine* line = nullptr, CTimeBlock* block = nullptr) const;
    int GetBlockLenMax(CTimeLine* line = nullptr, CTimeBlock* block = nullptr) const;

    void RemoveSelected();
    void ColorSelected();
    void AddLine(int index);
    bool RemoveLine(int index);
    void DropLine(int from, int to);
    void DropScene(CPage* page, CScene* scene, CTimeLine* line, int x);
    // A scene block placed at a time, not a pixel: the scene menu appends
    // blocks at exact ends.
    void DropSceneAt(CPage* page, CScene* scene, CTimeLine* line, int time);
    QRect TargetSquare(QPoint const& point) const;
    int GetLastBlockEndPos(CTimeLine* line) const;
    void PasteBlock(int time, int index, CTimeLine* line);
    void ReleaseCopy();

    void ShowBlockMenu(QPoint const& pos, bool media);
    void ShowDefaultMenu(QPoint const& pos);
    // Runs a context menu at a global position; tests pick an entry instead.
    static std::function<void(QMenu&, QPoint const&)> execMenu;

    // The picture of lines, blocks, markers and the current block's mark,
    // rebuilt after every change; a repaint copies it and adds the drop
    // target, the play cursor and the rubber band.
    void UpdateBackground();
    void DrawPicture(QPainter& painter);
    void DrawOverlay(QPainter& painter);
    void DrawBlock(QPainter* painter, CTimeBlock* block);
    void DrawMusicBlock(QPainter* painter, QRect const& rect, QColor const& color);
    void DrawVideoBlock(QPainter* painter, QRect const& rect, QColor const& color);
    void DrawWaveFormBlock(QPainter* painter, QRect const& rect, CMediaTimeLine* line, CMediaTimeBlock* block,
                           int channel, QColor const& color);
    // The picture of the shown part only.
    CShownPicture background;

    bool AddMarker();
    void AddMarker(int time);
    void OnMarkerChanged();
    void UpdateMarkers();
    void ResetSelected(CTimeBlock* block);

    void RemoveScene(CScene* scene);
    void UpdateSceneName(CScene* scene);
    void UpdateScenePage(CScene* scene, CPage* page);
    void UpdateScene(CScene* oldScene, CScene* newScene);
    void SetEditMode(bool edit);

    // The page view's current page and scene, which a scene drag carries.
    // The pages window installs it; without it a drop adds nothing.
    static std::function<void(CPage*&, CScene*&)> dragSource;

    CTimeLineState& state;
    CTimeScaleCtrl* ruler;
    QList<CTimeBlock*> selBlocks;
    QList<CTimeLine*> selLines;
    QList<int> grabOffsets;
    CTimeBlock* curBlock = nullptr;
    CTimeLine* curLine = nullptr;
    QList<CTimeBlock*> copyBlocks; // owned
    QList<CTimeLine*> copyLines;
    bool mediaPaused = false;
    bool pressed = false;
    bool banding = false;
    bool resizeCursor = false;
    bool resizingStart = false;
    bool resizingEnd = false;
    bool dragOver = false;
    QRect bandRect;
    QPoint bandAnchor;
    QRect dropRect;

    ~CTimeLineCtrl() override;

public slots:
    void OnTimeChanged();
    void OnTimeStart();
    void OnTimeStop();
    void OnRemoveSelected() { RemoveSelected(); }
    void OnCopy();
    void OnPaste();
    void OnColorSelected() { ColorSelected(); }
    void OnMediaDefaultSize();
    void OnMediaLoop();
    void OnMediaStereo();
    void OnMediaFilter();
    void OnUpdateMedia();
    void OnAddMarker() { AddMarker(); }
    void RestartMusic(QMediaPlayer::State state);
    void RestartVideo();
    void OnVideoClosed();
    void OnSoundChanged();

signals:
    void selChanged(bool selected);
    void timeBlockChanged();
    void markerAdded();
    void headerChanged();
    void timeLineLenChanged(int length);

protected:
    void paintEvent(QPaintEvent*) override;
    void resizeEvent(QResizeEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void mouseReleaseEvent(QMouseEvent*) override;
    void dragEnterEvent(QDragEnterEvent*) override;
    void dragMoveEvent(QDragMoveEvent*) override;
    void dragLeaveEvent(QDragLeaveEvent*) override;
    void dropEvent(QDropEvent*) override;

private:
    CTimeLine* LineAt(QPoint const& point) const;
    CTimeLine* LineOf(CTimeBlock* block) const;
    int SceneBlockCount() const;
    bool InLeftZone(CTimeBlock* block, QPoint const& point) const;
    bool InRightZone(CTimeBlock* block, QPoint const& point) const;
    void ClearSelection();
    void SetGrabOffsets(int x);
    void MoveSelected(int x);
    void MoveCurrent(int x, QPoint const& point);
    CTimeBlock* CopyOf(CTimeLine* line, CTimeBlock* block) const;
    bool AddMediaLine(QString const& file, bool fit, eLineType type);
    void UpdateMediaLine(CMediaTimeLine* line, int index, bool fit);
    void SetLineWave(CMediaTimeLine* line, bool on);
    void DrawMediaBlock(QPainter& painter, CTimeLine* line, CTimeBlock* block, QColor const& color);
    void StopMusic();
    void StopVideo();
    void CloseVideo();
    void ForgetMediaBlock(CTimeBlock* block);
    Media::Content ProbeMedia(QString const& path);

    // What each file held when last probed, by absolute path, with its size and modification
    // time then: the media check probes a file again only once it has changed, so a command
    // over many blocks of few files probes each file once.
    struct ProbedFile {
        qint64 size;
        QDateTime modified;
        Media::Content content;
    };
    QHash<QString, ProbedFile> probed;
};
