#pragma once
#include "VXFile.h"
#include <QByteArray>
#include <QDomElement>
#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <functional>

// The show file: a document that knows the element tree of a show.
// Writers call one builder per element; each builder appends its element
// under the cursor its parent's builder left, so no writer searches the tree.
// Readers locate the sections once (InitShowNodes) and jump to them by Seek.
class CTavrexFile : public CVXFile {
public:
    CTavrexFile() = default;
    ~CTavrexFile() = default;
    CTavrexFile(CTavrexFile const&) = delete;
    CTavrexFile& operator=(CTavrexFile const&) = delete;

    // Builders: each creates its element, which is then the current element.
    void InsertParams();
    void InsertPatch(int count);
    void InsertLibrary(QString const& profilePath, int matrixId);
    void InsertFixture(QString const& name);
    void InsertGroups(int count);
    void InsertGlobalGroup(QString const& name);
    void InsertGroup(QString const& name);
    void InsertSubGroups(int count);
    void InsertSubGroup(QString const& beams);
    void InsertPresetConfigs();
    void InsertProfileConfig(QString const& profilePath);
    void InsertPresetConfig(int channelType, int typeIndex);
    void InsertPages(int count);
    void InsertPage(QString const& name);
    void InsertScenes(int count);
    void InsertScene(QString const& name);
    void InsertEffectScenes(int count);
    void InsertEffectScene(QString const& name);
    void InsertActivUniverses(int count);
    void InsertActivUniverse(int universe, QString const& flags);
    void InsertSteps(int count);
    void InsertStep();
    void InsertStep(int fade, int wait);
    void InsertStepData(QByteArray& levels);
    void InsertStepData(QVector<int> const& ids, QByteArray& levels);
    void InsertStepFixts(int count);
    void InsertStepFixt(int id, QByteArray& levels);
    void InsertEffect(int kind);
    void InsertEffectParams(int count, QString const& tag);
    void InsertEffectParam(QString const& tag);
    void InsertEffectMatrix(int matrixId, bool virtualMatrix);
    void InsertEffectFixts(int count);
    void InsertEffectBeamFixts(int count);
    void InsertEffectFixt(int id, bool selected);
    void InsertEffectBeamFixt(int id, int beamIndex, bool selected);
    void InsertPlayingEffects();
    void InsertPlayingEffect();
    void InsertStaticEffectLevels(int count);
    void InsertStaticEffectLevel(QString const& profilePath, int mode);
    void InsertStaticEffectChannels(int count);
    void InsertStaticEffectChannel(int channel, unsigned char level);
    void InsertStaticEffectChannel(int universe, int channel, unsigned char level);
    void InsertFadingButtons(int count);
    void InsertFadingButton(QString const& name, int slot);
    void InsertFadingScenesOut(int count);
    void InsertFadingScenesIn(int count);
    void InsertFadingSceneOut(int page, int scene);
    void InsertFadingSceneIn(int page, int scene);
    void InsertTimeLines(int length, int count);
    void InsertTimeLine(QString const& name, int type);
    void InsertTimeLineBlocks(int count);
    void InsertTimeLineBlock(int page, int scene);
    void InsertTimeMarkers(int count);
    void InsertTimeMarker(int time, bool pause);
    void InsertMasks(int count);
    void InsertMask(QString const& name);
    void InsertMaskLevel(int universe, int channel, unsigned char level);

    // A long write gives way: once ms of work have passed since the last
    // pause, Breathe runs the pause (a save lets the tick run there). The
    // writers breathe only between elements, where nothing they hold can
    // change meanwhile.
    void SetPause(std::function<void()> pause, int ms);
    void Breathe()
    {
        if (pause && sliceTimer.elapsed() >= sliceMs) {
            pause();
            sliceTimer.start();
        }
    }

    // Reading: locate the sections under the root, then jump to one of them.
    // A Seek of a missing section returns false and leaves the cursor.
    void InitShowNodes();
    bool SeekParams() { return SeekNode(paramsNode); }
    bool SeekPatch() { return SeekNode(patchNode); }
    bool SeekFixtures() { return SeekNode(fixturesNode); }
    bool SeekGroups() { return SeekNode(groupsNode); }
    bool SeekPages() { return SeekNode(pagesNode); }
    bool SeekEffects() { return SeekNode(effectScenesNode); }
    bool SeekFadingButtons() { return SeekNode(fadingButtonsNode); }
    bool SeekTimeLines() { return SeekNode(timeLinesNode); }
    bool SeekMasks() { return SeekNode(masksNode); }

private:
    std::function<void()> pause;
    QElapsedTimer sliceTimer;
    int sliceMs = 0;

    bool SeekNode(QDomElement const& node);
    // Appends an element under parent and returns it; it is then current.
    QDomElement Append(QDomElement& parent, QString const& tag);
    // The same with the element's count or name written.
    QDomElement AppendCounted(QDomElement& parent, QString const& tag, int count);
    QDomElement AppendNamed(QDomElement& parent, QString const& tag, QString const& name);
    void AppendScenePlace(QString const& tag, int page, int scene);

    QDomElement paramsNode;
    QDomElement patchNode;
    QDomElement fixturesNode;
    QDomElement groupsNode;
    QDomElement groupNode;
    QDomElement subGroupsNode;
    QDomElement presetConfigsNode;
    QDomElement profileConfigNode;
    QDomElement pagesNode;
    QDomElement pageNode;
    QDomElement scenesNode;
    QDomElement sceneNode;
    QDomElement effectScenesNode;
    QDomElement fadingButtonsNode;
    QDomElement fadingButtonNode;
    QDomElement fadingScenesNode;
    QDomElement timeLinesNode;
    QDomElement timeLineNode;
    QDomElement timeBlocksNode;
    QDomElement timeMarkersNode;
    QDomElement activUniversesNode;
    QDomElement stepsNode;
    QDomElement stepNode;
    QDomElement fixtListNode;
    QDomElement effectNode;
    QDomElement playingEffectsNode;
    QDomElement effectParamsNode;
    QDomElement staticLevelsNode;
    QDomElement staticLevelNode;
    QDomElement staticChannelsNode;
    QDomElement masksNode;
    QDomElement maskNode;
};
