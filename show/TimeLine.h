#pragma once
#include <QList>
#include <QRect>
#include <QString>
#include <QVector>

class CPage;
class CScene;
// Fixed underlying type: a stored line type outside these keeps its value.
enum eLineType : int { sceneLine = 0, musicLine = 1, videoLine = 2 };

// A marker of the time ruler. Blocks link to markers by address, so a marker
// is never copied and is deleted only by the list that owns it.
class CTimeMarker {
public:
    int time;
    int x;          // -1 while outside the visible part of the ruler
    QRect iconRect; // null while not shown

    CTimeMarker(int markerTime, int markerX) : time(markerTime), x(markerX) {}
    // "1h 2m 3s 4": hours not limited to 24, no leading zeros.
    QString GetStrTime() const
    {
        return QString("%1h %2m %3s %4").arg(time / 3600000).arg(time / 60000 % 60).arg(time % 60000 / 1000).arg(time % 1000);
    }
    CTimeMarker(CTimeMarker const&) = delete;
    CTimeMarker& operator=(CTimeMarker const&) = delete;
};

// One block of a time line: a scene of a page placed at a time.
class CTimeBlock {
public:
    CPage* page = nullptr;   // not owned; null in a media block
    CScene* scene = nullptr; // not owned; null in a media block
    CTimeMarker* marker = nullptr;
    QRect rect;
    int start = 0;
    int stop = -1; // derived by the time line; -1 without an end
    int len = -1;  // 0 or less: the natural length of the scene or medium
    int color = -1;
    bool playing = false;
    QString title;

    CTimeBlock(CPage* page, CScene* scene);
    explicit CTimeBlock(CTimeBlock* src);
    virtual ~CTimeBlock() = default;
    CTimeBlock(CTimeBlock const&) = delete;
    CTimeBlock& operator=(CTimeBlock const&) = delete;

    virtual void UpdateTitle();
};

// A music or video block.
class CMediaTimeBlock : public CTimeBlock {
public:
    QString file;
    bool loop = true;
    bool resync = false; // run time only: the player is positioned again at the next step
    int mediaLen = -1;
    qint64 waveScaleL = 0;
    qint64 waveScaleR = 0;
    qint64 filterScaleL = 0;
    qint64 filterScaleR = 0;
    QVector<qint64> waveL, waveR;
    QVector<qint64> shownL, shownR;
    bool stereo = false;
    bool filter = false;
    int fc = 4000;
    int fz = 0;

    explicit CMediaTimeBlock(QString const& file);
    explicit CMediaTimeBlock(CMediaTimeBlock* src);

    void UpdateTitle() override;
    // Whether the file can be found, where recorded or else under the same
    // name in the Media folder of the current directory (then re-pointed).
    bool IsValidMedia();
};

// One line of the time line; owns its blocks.
class CTimeLine {
public:
    QString name;
    eLineType type;
    QRect rect;
    QList<CTimeBlock*> blocks;

    CTimeLine(QString const& lineName, eLineType lineType) : name(lineName), type(lineType) {}
    virtual ~CTimeLine() { Release(); }
    CTimeLine(CTimeLine const&) = delete;
    CTimeLine& operator=(CTimeLine const&) = delete;

    void Release()
    {
        qDeleteAll(blocks);
        blocks.clear();
    }
    void SortBlocks();
};

// The music line, the video line, or a stored media line of another type:
// display settings of the line and of its video window.
class CMediaTimeLine : public CTimeLine {
public:
    bool sound;
    bool wave;
    int display = 1; // 0 stretch, 1 adjust, 2 center
    bool visible = false;
    bool onTop = true;
    bool maximized = false;
    QRect rcVideo; // inclusive corners; empty until first stored

    // Only a music line starts with its sound and wave form on.
    CMediaTimeLine(QString const& lineName, eLineType lineType)
        : CTimeLine(lineName, lineType), sound(lineType == musicLine), wave(lineType == musicLine)
    {
    }
};

// What the show file keeps of the time line: the window's playing state and
// options, the ruler's length, cursor and markers, the block area's lines.
class CTimeLineState {
public:
    // Window
    bool playing = false;
    bool resume = false; // set by the show reader: resume playing on refresh
    bool stopAtLastBlock = false;
    bool loop = false;
    bool playFromCursor = false;
    bool keepPlayingScenes = false;
    // Ruler
    int length = 900000;
    int curTime = 0;
    int lastCurTime = -1; // cursor to restore, -1 when none
    bool lockMarkers = false;
    QList<CTimeMarker*> markers; // owned
    // Block area
    QList<CTimeLine*> lines; // owned, in display order
    CMediaTimeLine* musicLine = nullptr;
    CMediaTimeLine* videoLine = nullptr;
    bool moveBlocksWithMarkers = true;

    CTimeLineState() = default;
    ~CTimeLineState() { Release(); }
    CTimeLineState(CTimeLineState const&) = delete;
    CTimeLineState& operator=(CTimeLineState const&) = delete;

    // Stops and drops lines, blocks and markers; the length, the options,
    // the remembered cursor and the resume flag stay for the next show.
    void Release();
    // Blocks of a scene that is deleted go with it.
    void RemoveScene(CScene* scene);
    // Blocks follow a scene replaced by its edited copy.
    void UpdateScene(CScene* oldScene, CScene* newScene);
    // Where a block appended to the line starts: the latest stop of its
    // blocks (0 for an empty line); -1 when a block has no end or ends at or
    // after the time line's end.
    int LastBlockEnd(CTimeLine const* line) const;
};
