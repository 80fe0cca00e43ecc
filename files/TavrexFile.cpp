/*
 * Builds the element tree of a show for saving and finds its top-level sections again for loading.
 * Apart from InsertEffect, which builds under the cursor, the Insert methods append under a parent
 * node kept in a member and leave the cursor, curElement, on the new element, so the caller's next
 * AddParam calls land there. Containers store their node for the entries that follow: a container
 * must come before its entries, and an entry joins the container inserted last. CShow::WriteShow
 * drives the building section by section, while CShow::ReadShow calls InitShowNodes before any
 * section is read.
 */
#include "TavrexFile.h"

// A QDomElement is a handle that shares its node, so the returned copy still refers to this
// element after the cursor has moved on. That is why members filled from it can serve as parents
// much later.
QDomElement CTavrexFile::Append(QDomElement& parent, QString const& tag)
{
    AddNode(parent, tag);
    return curElement;
}

// The count is the caller's word and is not compared with the entries appended later. It has to be
// written before anything else is appended, because AddParam works on the cursor element.
QDomElement CTavrexFile::AppendCounted(QDomElement& parent, QString const& tag, int count)
{
    QDomElement node = Append(parent, tag);
    AddParam("VXNumber", count);
    return node;
}

QDomElement CTavrexFile::AppendNamed(QDomElement& parent, QString const& tag, QString const& name)
{
    QDomElement node = Append(parent, tag);
    AddParam("VXName", name);
    return node;
}

// Serves both scene lists of a fading button. The page and scene numbers are given out while the
// pages are written, so WriteShow writes the pages first.
void CTavrexFile::AppendScenePlace(QString const& tag, int page, int scene)
{
    Append(fadingScenesNode, tag);
    AddParam("VXFBScPage", page);
    AddParam("VXFBScScene", scene);
}

// The slice timer starts here, so the first slice runs from this call and not from the creation of
// the file object. CShow::ShowDocument sets the pause before it writes the first section.
void CTavrexFile::SetPause(std::function<void()> pauseNow, int ms)
{
    pause = std::move(pauseNow);
    sliceMs = ms;
    sliceTimer.start();
}

// A null node is refused and the cursor stays where it was, so a caller can try a section the
// document lacks without losing its place.
bool CTavrexFile::SeekNode(QDomElement const& node)
{
    if (node.isNull())
        return false;
    curElement = node;
    return true;
}

// ---------------------------------------------------------------- builders

void CTavrexFile::InsertParams()
{
    paramsNode = Append(root, "VXParams");
}

// WritePatch passes the number of fixtures, not of VXFixtures entries: ten fixtures sharing two
// profiles give a count of 10 above two entries. ReadPatch does not use the count and walks the
// entries until none is left.
void CTavrexFile::InsertPatch(int count)
{
    patchNode = AppendCounted(root, "VXPatch", count);
}

// Opens one patch entry. The cursor ends on VXLibrary, where WritePatch then adds the profile and
// matrix, while fixtures go beside the library under fixturesNode. WritePatch passes -1 as matrix
// id for plain fixtures, which is also what ReadPatch assumes when the attribute is missing.
void CTavrexFile::InsertLibrary(QString const& profilePath, int matrixId)
{
    fixturesNode = Append(patchNode, "VXFixtures");
    Append(fixturesNode, "VXLibrary");
    AddParam("VXName", profilePath);
    AddParam("VXMatrixId", matrixId);
}

void CTavrexFile::InsertFixture(QString const& name)
{
    AppendNamed(fixturesNode, "VXFixture", name);
}

void CTavrexFile::InsertGroups(int count)
{
    groupsNode = AppendCounted(root, "VXGroups", count);
}

// Shares groupNode with InsertGroup, so sub-groups and preset configurations go to whichever group
// of either kind was inserted last.
void CTavrexFile::InsertGlobalGroup(QString const& name)
{
    groupNode = AppendNamed(groupsNode, "VXGlobalGroup", name);
}

void CTavrexFile::InsertGroup(QString const& name)
{
    groupNode = AppendNamed(groupsNode, "VXGroup", name);
}

void CTavrexFile::InsertSubGroups(int count)
{
    subGroupsNode = AppendCounted(groupNode, "VXSubGroups", count);
}

void CTavrexFile::InsertSubGroup(QString const& beams)
{
    Append(subGroupsNode, "VXSubGroup");
    AddParam("VXBeams", beams);
}

void CTavrexFile::InsertPresetConfigs()
{
    presetConfigsNode = Append(groupNode, "VXPresetConfigs");
}

void CTavrexFile::InsertProfileConfig(QString const& profilePath)
{
    profileConfigNode = Append(presetConfigsNode, "VXProfileConfig");
    AddParam("VXFixtPath", profilePath);
}

void CTavrexFile::InsertPresetConfig(int channelType, int typeIndex)
{
    Append(profileConfigNode, "VXPresetConfig");
    AddParam("VXChannel", channelType);
    AddParam("VXChanIndType", typeIndex);
}

void CTavrexFile::InsertPages(int count)
{
    pagesNode = AppendCounted(root, "VXPages", count);
}

void CTavrexFile::InsertPage(QString const& name)
{
    pageNode = AppendNamed(pagesNode, "VXPage", name);
}

void CTavrexFile::InsertScenes(int count)
{
    scenesNode = AppendCounted(pageNode, "VXScenes", count);
}

void CTavrexFile::InsertScene(QString const& name)
{
    sceneNode = AppendNamed(scenesNode, "VXScene", name);
}

void CTavrexFile::InsertEffectScenes(int count)
{
    effectScenesNode = AppendCounted(root, "VXEffScenes", count);
}

// Sets the same sceneNode as InsertScene, which lets steps, active universes and playing effects
// be written by the same methods for both kinds of scene. A scene must therefore be finished
// before the next one of either kind begins.
void CTavrexFile::InsertEffectScene(QString const& name)
{
    sceneNode = AppendNamed(effectScenesNode, "VXEffScene", name);
}

void CTavrexFile::InsertActivUniverses(int count)
{
    activUniversesNode = AppendCounted(sceneNode, "VXActivUniverses", count);
}

void CTavrexFile::InsertActivUniverse(int universe, QString const& flags)
{
    Append(activUniversesNode, "VXActivUniverse");
    AddParam("VXUniverse", universe);
    AddParam("VXActivBuffer", flags);
}

void CTavrexFile::InsertSteps(int count)
{
    stepsNode = AppendCounted(sceneNode, "VXSteps", count);
}

void CTavrexFile::InsertStep()
{
    stepNode = Append(stepsNode, "VXStep");
}

void CTavrexFile::InsertStep(int fade, int wait)
{
    stepNode = Append(stepsNode, "VXStep");
    AddParam("VXFade", fade);
    AddParam("VXWait", wait);
}

// Writes levels alone; the element itself does not say which fixtures they belong to. The overload
// below stores the fixture ids next to them as SIds.
void CTavrexFile::InsertStepData(QByteArray& levels)
{
    Append(stepNode, "SData");
    AddPackedBuffer(QStringLiteral("SLvl"), levels);
}

void CTavrexFile::InsertStepData(QVector<int> const& ids, QByteArray& levels)
{
    Append(stepNode, "SData");
    QString text;
    WriteIntBuffer(ids, text);
    AddParam("SIds", text);
    AddPackedBuffer(QStringLiteral("SLvl"), levels);
}

void CTavrexFile::InsertStepFixts(int count)
{
    fixtListNode = AppendCounted(stepNode, "VXStepFixts", count);
}

void CTavrexFile::InsertStepFixt(int id, QByteArray& levels)
{
    Append(fixtListNode, "VXStepFixt");
    AddParam("VXId", id);
    QString text;
    WriteDmxBuffer(levels, text);
    AddParam("VXDmxBuffer", text);
}

// The place of the effect depends on the cursor, so call this while the cursor is still on the
// step or scene that owns it. After inserting a child of that owner, the effect would end up
// inside the child.
void CTavrexFile::InsertEffect(int kind)
{
    // Under the current element: a step of an effect run or an effect scene.
    QDomElement parent = curElement; // a copy: AddNode moves the cursor
    effectNode = Append(parent, "VXEffect");
    AddParam("VXEType", kind);
}

void CTavrexFile::InsertEffectParams(int count, QString const& tag)
{
    effectParamsNode = Append(effectNode, tag);
    AddParam("VXENumber", count);
}

void CTavrexFile::InsertEffectParam(QString const& tag)
{
    Append(effectParamsNode, tag);
}

void CTavrexFile::InsertEffectMatrix(int matrixId, bool virtualMatrix)
{
    Append(effectNode, "VXEMatrix");
    AddParam("VXMatrixId", matrixId);
    AddParam("VXVirtualMatrix", virtualMatrix);
}

// fixtListNode is shared with the beam fixture list and the step fixture list, so all entries of
// one list must be written before another is started.
void CTavrexFile::InsertEffectFixts(int count)
{
    fixtListNode = AppendCounted(effectNode, "VXEFixts", count);
}

void CTavrexFile::InsertEffectBeamFixts(int count)
{
    fixtListNode = AppendCounted(effectNode, "VXEBeamFixts", count);
}

void CTavrexFile::InsertEffectFixt(int id, bool selected)
{
    Append(fixtListNode, "VXEFixt");
    AddParam("VXId", id);
    AddParam("VXESel", selected);
}

void CTavrexFile::InsertEffectBeamFixt(int id, int beamIndex, bool selected)
{
    Append(fixtListNode, "VXEBeamFixt");
    AddParam("VXId", id);
    AddParam("VXBeamIndex", beamIndex);
    AddParam("VXESel", selected);
}

void CTavrexFile::InsertPlayingEffects()
{
    playingEffectsNode = Append(sceneNode, "VXPlayingEffects");
}

void CTavrexFile::InsertPlayingEffect()
{
    effectNode = Append(playingEffectsNode, "VXPlayingEffect");
}

void CTavrexFile::InsertStaticEffectLevels(int count)
{
    staticLevelsNode = Append(effectNode, "VXStaticELevels");
    AddParam("VXENumber", count);
    // Channels inserted before the first profile level are the levels by
    // universe and channel, which belong to the container itself.
    staticLevelNode = QDomElement();
}

void CTavrexFile::InsertStaticEffectLevel(QString const& profilePath, int mode)
{
    staticLevelNode = Append(staticLevelsNode, "VXStaticELevel");
    AddParam("VXProfile", profilePath);
    AddParam("VXMode", mode);
}

// The parent follows from the call order. Called straight after InsertStaticEffectLevels, the list
// goes into VXStaticELevels itself; called after InsertStaticEffectLevel, it goes into that
// profile level. Once a profile level exists, the container can be reached again only through a
// new InsertStaticEffectLevels.
void CTavrexFile::InsertStaticEffectChannels(int count)
{
    staticChannelsNode = Append(staticLevelNode.isNull() ? staticLevelsNode : staticLevelNode, "VXStaticEChannels");
    AddParam("VXENumber", count);
}

void CTavrexFile::InsertStaticEffectChannel(int channel, unsigned char level)
{
    Append(staticChannelsNode, "VXStaticEChan");
    AddParam("VXChannel", channel);
    AddParam("VXLevel", level);
}

// Both overloads append to the list opened last, whichever parent it has, so the caller must pick
// this one for the list that names its levels by universe.
void CTavrexFile::InsertStaticEffectChannel(int universe, int channel, unsigned char level)
{
    Append(staticChannelsNode, "VXStaticEChan");
    AddParam("VXUniverse", universe);
    AddParam("VXChannel", channel);
    AddParam("VXLevel", level);
}

void CTavrexFile::InsertFadingButtons(int count)
{
    fadingButtonsNode = AppendCounted(root, "VXFadingButs", count);
}

void CTavrexFile::InsertFadingButton(QString const& name, int slot)
{
    fadingButtonNode = AppendNamed(fadingButtonsNode, "VXFadingBut", name);
    AddParam("VXFBPos", slot);
}

// The outgoing and incoming lists share fadingScenesNode. Write the entries of one list before
// opening the other, or they land in the wrong one under their own tag.
void CTavrexFile::InsertFadingScenesOut(int count)
{
    fadingScenesNode = AppendCounted(fadingButtonNode, "VXFBScenesOut", count);
}

void CTavrexFile::InsertFadingScenesIn(int count)
{
    fadingScenesNode = AppendCounted(fadingButtonNode, "VXFBScenesIn", count);
}

void CTavrexFile::InsertFadingSceneOut(int page, int scene)
{
    AppendScenePlace("VXFBSceneOut", page, scene);
}

void CTavrexFile::InsertFadingSceneIn(int page, int scene)
{
    AppendScenePlace("VXFBSceneIn", page, scene);
}

void CTavrexFile::InsertTimeLines(int length, int count)
{
    timeLinesNode = Append(root, "VXTimeLines");
    AddParam("VXTLen", length);
    AddParam("VXNumber", count);
}

void CTavrexFile::InsertTimeLine(QString const& name, int type)
{
    timeLineNode = AppendNamed(timeLinesNode, "VXTimeLine", name);
    AddParam("Type", type);
}

void CTavrexFile::InsertTimeLineBlocks(int count)
{
    timeBlocksNode = AppendCounted(timeLineNode, "VXTimeBlocks", count);
}

void CTavrexFile::InsertTimeLineBlock(int page, int scene)
{
    Append(timeBlocksNode, "VXTimeBlock");
    AddParam("VXTBPage", page);
    AddParam("VXTBScene", scene);
}

// Markers hang under timeLinesNode, not under a single time line, so they belong to the whole set
// and may follow the last line's blocks.
void CTavrexFile::InsertTimeMarkers(int count)
{
    timeMarkersNode = AppendCounted(timeLinesNode, "VXTimeMarkers", count);
}

void CTavrexFile::InsertTimeMarker(int time, bool pause)
{
    Append(timeMarkersNode, "VXTimeMarker");
    AddParam("VXTMTime", time);
    AddParam("VXTMPause", pause);
}

void CTavrexFile::InsertMasks(int count)
{
    masksNode = AppendCounted(root, "VXMasks", count);
}

void CTavrexFile::InsertMask(QString const& name)
{
    maskNode = AppendNamed(masksNode, "VXMask", name);
}

// Levels sit directly under their mask, with no counted container between, so a reader has to walk
// them to learn how many there are.
void CTavrexFile::InsertMaskLevel(int universe, int channel, unsigned char level)
{
    Append(maskNode, "VXMaskLevel");
    AddParam("VXUniverse", universe);
    AddParam("VXChannel", channel);
    AddParam("VXLevel", level);
}

// ---------------------------------------------------------------- reading

void CTavrexFile::InitShowNodes()
{
    // Sections may stand in any order; the first of each tag counts.
    struct Section {
        char const* tag;
        // Points at the member itself, so that the loop below can assign to it.
        QDomElement* node;
    };
    Section const sections[] = {
        {"VXParams", &paramsNode},
        {"VXPatch", &patchNode},
        {"VXGroups", &groupsNode},
        {"VXPages", &pagesNode},
        {"VXEffScenes", &effectScenesNode},
        {"VXFadingButs", &fadingButtonsNode},
        {"VXTimeLines", &timeLinesNode},
        {"VXMasks", &masksNode},
    };
    // Each member is cleared before its search, so a section absent from this document ends up
    // null, and SeekNode refuses it, instead of keeping a node from an earlier use.
    for (Section const& s : sections) {
        *s.node = QDomElement();
        // The search starts at the cursor, which must stand on the root when this method is
        // called.
        if (Seek(s.tag, -1)) {
            *s.node = curElement;
            // Goes back to the root only after a hit, since a miss has not entered a child.
            // Without this step the next tag would be looked for inside the section just found.
            Seek("..", -1);
        }
    }
}
