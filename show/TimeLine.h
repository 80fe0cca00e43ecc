#pragma once
#include <QList>
#include <QRect>
#include <QString>
#include <QVector>

class CPage;
class CScene;
class CTimeMarker;

enum eLineType { sceneLine = 0, musicLine = 1, videoLine = 2 };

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
    bool mediaPlaying = false;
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
