/*
 * Keeps a fixture's state, namely its beam selection and the colour showing what plays on it, and
 * writes levels to it. Values go either into the show's edit or live buffers, through ShowWrite,
 * or into the fixture levels of a step. Both paths use the beam selection as a filter, and in
 * colour groups and pan/tilt pairs the red or pan channel decides for its companions. SetProfile
 * must be used to change the profile, because the beam flags and master colours are sized from it.
 */
#include "Fixture.h"
#include "FixtureProfile.h"
#include "MainHooks.h"
#include "ProfileRoles.h"
#include "Scene.h"
#include "Show.h"
#include "Step.h"
#include "UniverseBuffers.h"
#include <algorithm>
#include <initializer_list>
#include <utility>

namespace {
const QColor sceneColor(25, 255, 82);
const QColor effectColor(76, 120, 255);
const QColor bothColor(190, 128, 255);

// Whether one of the channel's beams is selected; a channel without beams
// belongs to every beam. Beam bytes from 128 up count as negative.
bool PassesBeams(CVXChannel const* channel, QList<bool> const& selected)
{
    if (!channel || channel->beams.isEmpty())
        return true;
    for (char raw : channel->beams) {
        // Plain char may be signed or not depending on the platform; the cast makes it signed
        // everywhere. A byte of 200 becomes -56 and fails the range test instead of indexing the
        // list.
        int beam = static_cast<signed char>(raw);
        if (beam >= 0 && beam < selected.size() && selected[beam])
            return true;
    }
    return false;
}

// Calls write(k) for every group or pair k whose leading channel is selected.
template <typename Write>
void ForSelected(CFixture const* fixture, QList<CVXChannel*> const& leads, Write write)
{
    // Lists that belong together share the index k, so testing the leading channel is enough to
    // select the whole group.
    for (int k = 0; k < leads.size(); k++)
        if (fixture->IsSelectedChannel(leads[k]))
            write(k);
}

// A channel and the value it takes in a show write.
using ChannelValue = std::pair<CVXChannel*, unsigned char>;
}

CFixture::CFixture(int fixtAddress, int fixtUniverse, int fixtId, int fixtMatrixId, QString const& fixtName,
                   CFixtureProfile* fixtProfile, bool pan, bool tilt, CFixtureItem* fixtItem)
    : CFixture(fixtAddress, fixtUniverse, fixtId, fixtMatrixId, fixtName, fixtProfile, pan, tilt, eFixtDrawSymbol)
{
    // A constructor that delegates to another cannot also initialise members in its list, so the
    // item is set in the body.
    item = fixtItem;
}

CFixture::CFixture(int fixtAddress, int fixtUniverse, int fixtId, int fixtMatrixId, QString const& fixtName,
                   CFixtureProfile* fixtProfile, bool pan, bool tilt, eFixtDrawType type)
    : id(fixtId), matrixId(fixtMatrixId), address(fixtAddress), universe(fixtUniverse), invertPan(pan),
      invertTilt(tilt), name(fixtName), drawType(type), profile(fixtProfile)
{
    // A fixture without a profile still gets one beam. The flags start cleared, so channels tied
    // to beams take no values until a beam is selected, while channels without beams do at once.
    int nbBeams = profile ? profile->GetNbBeams() : 1;
    for (int b = 0; b < nbBeams; b++)
        selectedBeams.append(false);
    InitMasterTrichroData();
}

CFixture::CFixture(int fixtAddress, int fixtUniverse)
    : address(fixtAddress), universe(fixtUniverse)
{
}

// Gives one black entry per master colour, plus a colour and a flag per colour group, in parallel
// lists. It only appends, so on a fixture already set up the three lists must be cleared first, as
// SetProfile does.
void CFixture::InitMasterTrichroData()
{
    if (!profile || !profile->hasMasterColor)
        return;
    for (int k = 0; k < profile->nbMasterColors; k++)
        masterColors.append(QColor(Qt::black));
    for (int k = 0; k < profile->nbColors; k++) {
        groupColors.append(QColor(Qt::black));
        groupFlags.append(false);
    }
}

// Resizes everything that depends on the profile. The beam selection and master colours are lost,
// even if the new profile has the same layout; the playing counts are left alone.
void CFixture::SetProfile(CFixtureProfile* newProfile)
{
    profile = newProfile;
    const int nbBeams = profile ? profile->GetNbBeams() : 1;
    selectedBeams.clear();
    for (int b = 0; b < nbBeams; b++)
        selectedBeams.append(false);
    masterColors.clear();
    groupColors.clear();
    groupFlags.clear();
    InitMasterTrichroData();
}

int CFixture::GetChannelsInUniverse(int count) const
{
    // Without a show the answer is 0, which makes the address computations that rely on it refuse
    // every channel from index 0 up.
    return pShow ? ChannelsInUniverse(universe, address, count, pShow->nbUniverses) : 0;
}

int CFixture::GetNbChannels() const
{
    // A fixture without a profile counts as a single channel.
    return profile ? profile->nbChannels : 1;
}

// Playing state

void CFixture::AddPlayingScene(CScene* scene)
{
    // A fading button starts every scene on every fixture: the colour
    // changes only with the first scene or effect.
    AddPlaying(scene->IsEffect());
}

void CFixture::RemovePlayingScene(CScene* scene)
{
    RemovePlaying(scene->IsEffect());
}

void CFixture::RemovePlaying(bool effect)
{
    // Scenes and effects are counted apart because the colour depends on which kinds are playing.
    // The count stops at zero, so an extra removal cannot push it negative and spoil later
    // additions.
    int& count = effect ? playingEffects : playingScenes;
    if (count > 0)
        count--;
    // Black is set here because UpdatePlayingColor leaves the colour unchanged when both counts
    // are zero. With one scene and one effect playing, removing the effect goes through the other
    // branch and returns to the scene colour.
    if (playingScenes == 0 && playingEffects == 0)
        playingColor = Qt::black;
    else
        UpdatePlayingColor();
}

void CFixture::UpdatePlayingColor()
{
    // The case with both kinds has to be tested first, or one of the single-kind cases would catch
    // it.
    if (playingScenes > 0 && playingEffects > 0)
        playingColor = bothColor;
    else if (playingEffects > 0)
        playingColor = effectColor;
    else if (playingScenes > 0)
        playingColor = sceneColor;
}

// Beam selection and channel queries

bool CFixture::SelectBeam(int beam, bool toggle, bool exclusive)
{
    // Returns the beam's state afterwards, so false means either that it was toggled off or that
    // there is no such beam.
    if (beam < 0 || beam >= selectedBeams.size())
        return false;
    if (toggle) {
        selectedBeams[beam] = !selectedBeams[beam];
    } else {
        // The others are cleared only if this beam was not selected yet. With beams 0 and 1
        // selected, choosing 1 keeps both, while choosing 2 leaves 2 alone. Toggling ignores
        // exclusive.
        if (!selectedBeams[beam] && exclusive)
            std::fill(selectedBeams.begin(), selectedBeams.end(), false);
        selectedBeams[beam] = true;
    }
    return selectedBeams[beam];
}

bool CFixture::IsSelectedChannel(CVXChannel* channel) const
{
    // A null channel gives true, so callers that go on to use the channel must test it themselves.
    return PassesBeams(channel, selectedBeams);
}

namespace {
// Gives the index of the first channel that passes the beam selection. 0 is also the answer when
// none passes or the list is empty, so it does not prove that channel 0 exists or is selected.
int FirstSelected(CFixture const* fixture, QList<CVXChannel*> const& channels)
{
    if (channels.size() < 2)
        return 0;
    for (int k = 0; k < channels.size(); k++)
        if (fixture->IsSelectedChannel(channels[k]))
            return k;
    return 0;
}
}

int CFixture::GetFirstSelectedTrichroChannel(bool master) const
{
    if (!profile)
        return 0;
    return FirstSelected(this, master ? profile->masterRedChannels : profile->redChannels);
}

int CFixture::GetFirstSelectedPanTiltChannel(bool master) const
{
    if (!profile)
        return 0;
    return FirstSelected(this, master ? profile->masterPanChannels : profile->panChannels);
}

int CFixture::GetFirstSelectedDimmerChannel(bool master) const
{
    if (!profile)
        return 0;
    return FirstSelected(this, master ? profile->masterDimmerChannels : profile->dimmerChannels);
}

QString CFixture::GetBaseName() const
{
    // Cuts at the last dot only: "Bar.Left.3" gives "Bar.Left", and a name without a dot comes
    // back whole.
    int dot = name.lastIndexOf('.');
    return dot < 0 ? name : name.left(dot);
}

// Show setters

namespace {
// Writes the values into the fixture's edit or live buffers, clipped to its
// universe. Live: the first channel's clear live flag decides whether the
// live flags of all of them are set, and then raises the live-changed flag
// when raise is true. Null channels are skipped.
void ShowWrite(CFixture const* fixture, std::initializer_list<ChannelValue> values, bool live, bool raise)
{
    int inUniverse = fixture->GetChannelsInUniverse(512);
    // Gives the buffer address, or -1 for a null channel or one beyond the end of the universe;
    // the writes below skip -1.
    auto dmx = [&](CVXChannel const* channel) {
        return channel && channel->index < inUniverse ? fixture->address + channel->index : -1;
    };
    int u = fixture->universe;
    if (!live) {
        for (auto const& [channel, value] : values) {
            int a = dmx(channel);
            if (a >= 0) {
                pShow->editLevels[u][a] = value;
                pShow->editFlags[u][a] = 1;
            }
        }
        return;
    }
    int lead = dmx(values.begin()->first);
    // Read before the loop, because the loop sets this same flag; testing it inside would stop the
    // flags after the first channel.
    bool wasClear = lead >= 0 && !pShow->liveFlags[u][lead];
    for (auto const& [channel, value] : values) {
        int a = dmx(channel);
        if (a < 0)
            continue;
        // The level is written even when the lead's flag was already set; only the flags depend on
        // wasClear.
        pShow->liveLevels[u][a] = value;
        if (wasClear)
            pShow->liveFlags[u][a] = 1;
    }
    if (wasClear && raise)
        pMainWnd->liveChanged = true;
}

// One colour group of the lists, values already inverted for CMY.
void ShowWriteColorGroup(CFixture const* fixture, ColorLists const& lists, int group, unsigned char r,
                         unsigned char g, unsigned char b, unsigned char w, bool live)
{
    // A group is written only if red, green and blue all have it, since the lists may differ in
    // length. White is fetched with value() below, so a missing one becomes a null channel and is
    // skipped.
    if (group < 0 || group >= lists.red.size() || group >= lists.green.size() || group >= lists.blue.size())
        return;
    ShowWrite(fixture, {{lists.red[group], r}, {lists.green[group], g}, {lists.blue[group], b}}, live, true);
    // White goes in a call of its own, so its own live flag decides whether it is set, not that of
    // red. Raising the live-changed flag is left to the colour write.
    if (fixture->profile->hasW)
        ShowWrite(fixture, {{lists.white.value(group), w}}, live, false);
}
}

void CFixture::SetShowColor(int group, unsigned char r, unsigned char g, unsigned char b, unsigned char w, bool live)
{
    // Works on the by-value parameters, so the caller's colour is untouched. The group is named by
    // the caller and written whatever the beam selection.
    InvertCMY(profile, r, g, b);
    ShowWriteColorGroup(this, GetColorLists(profile, false), group, r, g, b, w, live);
}

void CFixture::SetShowColorLevels(unsigned char r, unsigned char g, unsigned char b, unsigned char w, bool master,
                                  bool live)
{
    InvertCMY(profile, r, g, b);
    ColorLists lists = GetColorLists(profile, master);
    // The conversion is done once before this loop; repeating it per group would invert the values
    // back on every second one.
    ForSelected(this, lists.red, [&](int k) { ShowWriteColorGroup(this, lists, k, r, g, b, w, live); });
}

void CFixture::SetShowPanTiltLevels(unsigned char pan, unsigned char tilt, unsigned char panFine,
                                    unsigned char tiltFine, bool master, bool live)
{
    PanTiltLists lists = GetPanTiltLists(profile, master);
    // Stops at the shorter list, so a pan channel without a matching tilt is not written.
    for (int k = 0; k < lists.pan.size() && k < lists.tilt.size(); k++) {
        if (!IsSelectedChannel(lists.pan[k]))
            continue;
        ShowWrite(this, {{lists.pan[k], pan}, {lists.tilt[k], tilt}}, live, true);
        // The fine pair is a separate write with its own lead, panFine, so its live flags are
        // decided apart from the coarse ones. value(k) gives null where a fine list is shorter.
        if (profile->is16BitPanTilt)
            ShowWrite(this, {{lists.panFine.value(k), panFine}, {lists.tiltFine.value(k), tiltFine}}, live, false);
    }
}

void CFixture::SetShowChannelLevel(CVXChannel* channel, unsigned char value, bool live)
{
    // A null channel passes this test but is skipped inside ShowWrite.
    if (IsSelectedChannel(channel))
        ShowWrite(this, {{channel, value}}, live, true);
}

// Step setters

void CFixture::SetStepColorLevels(CFixtureLevels* levels, unsigned char r, unsigned char g, unsigned char b,
                                  unsigned char w, bool master, bool flag)
{
    // The master and normal setters take the same arguments, so a member pointer picks one and a
    // single loop serves both. The profile must be set, as the channel lists are read from it
    // directly.
    auto set = master ? &CFixtureLevels::SetMasterColorLevels : &CFixtureLevels::SetColorLevels;
    ForSelected(this, master ? profile->masterRedChannels : profile->redChannels,
                [&](int k) { (levels->*set)(k, r, g, b, w, flag); });
}

bool CFixture::SetStepColorLevel(CFixtureLevels* levels, int group, unsigned char r, unsigned char g,
                                 unsigned char b, unsigned char w)
{
    // False means nothing was written, because the group does not exist or its red channel's beams
    // are not selected; the caller can tell this from a real write.
    if (group < 0 || group >= profile->redChannels.size() || !IsSelectedChannel(profile->redChannels[group]))
        return false;
    levels->SetColorLevels(group, r, g, b, w, true);
    return true;
}

void CFixture::SetStepPanTiltLevels(CFixtureLevels* levels, unsigned char pan, unsigned char tilt,
                                    unsigned char panFine, unsigned char tiltFine, bool master, bool flag)
{
    // Same scheme as SetStepColorLevels, with the pan channels leading; the fine values are handed
    // over whatever the profile's resolution.
    auto set = master ? &CFixtureLevels::SetMasterPanTiltLevels : &CFixtureLevels::SetPanTiltLevels;
    ForSelected(this, master ? profile->masterPanChannels : profile->panChannels,
                [&](int k) { (levels->*set)(k, pan, tilt, panFine, tiltFine, flag); });
}

bool CFixture::SetStepPanTiltLevel(CFixtureLevels* levels, int pair, unsigned char pan, unsigned char tilt,
                                   unsigned char panFine, unsigned char tiltFine)
{
    // The single-pair counterpart of SetStepColorLevel: false means the pair does not exist or its
    // pan channel is not selected.
    if (pair < 0 || pair >= profile->panChannels.size() || !IsSelectedChannel(profile->panChannels[pair]))
        return false;
    levels->SetPanTiltLevels(pair, pan, tilt, panFine, tiltFine, true);
    return true;
}

void CFixture::SetStepChannelLevel(CFixtureLevels* levels, CVXChannel* channel, unsigned char value, bool flag)
{
    // The null test is needed here because IsSelectedChannel accepts null and the next line reads
    // the index.
    if (channel && IsSelectedChannel(channel))
        levels->SetLevel(channel->index, value, true, flag);
}

void CFixture::SetStepDimmerLevels(CFixtureLevels* levels, unsigned char value)
{
    // Each dimmer is tested on its own, so unselected ones are skipped without stopping the rest.
    for (int k = 0; k < profile->dimmerChannels.size(); k++)
        SetStepDimmerLevel(levels, k, value);
}

bool CFixture::SetStepDimmerLevel(CFixtureLevels* levels, int dimmer, unsigned char value)
{
    // Dimmer channels and their presets are parallel lists; an index missing from either is
    // refused.
    if (dimmer < 0 || dimmer >= profile->dimmerChannels.size() || dimmer >= profile->dimmerPresets.size())
        return false;
    CVXChannel* channel = profile->dimmerChannels[dimmer];
    if (!IsSelectedChannel(channel))
        return false;
    // The intensity is mapped onto the dimmer preset's range; a value outside
    // the range gives the nearest end.
    CVXPreset const* preset = profile->dimmerPresets[dimmer];
    int min = preset->dmxStart;
    int max = preset->dmxEnd;
    // Equal ends would divide by zero, so such a preset gives 255. The product is formed before
    // the integer division to keep precision, and the result can leave 0 to 255: with ends 10 and
    // 210, a value of 5 gives -6, which the clamp below turns into 0 before the cast could wrap
    // it.
    int level = min == max ? 255 : (int(value) - min) * 255 / (max - min);
    levels->SetLevel(channel->index, (unsigned char)std::clamp(level, 0, 255), true, true);
    return true;
}

void CFixture::SetStepPresetLevels(CFixtureLevels* levels, int channel, unsigned char value, bool flag)
{
    // The channel is an index looked up in the profile's current mode; without a mode, or without
    // that channel in it, nothing is written.
    CVXMode* mode = profile->GetCurMode();
    CVXChannel* modeChannel = mode ? mode->GetChannel(channel) : nullptr;
    if (modeChannel && IsSelectedChannel(modeChannel))
        levels->SetLevel(channel, value, flag, true);
}
