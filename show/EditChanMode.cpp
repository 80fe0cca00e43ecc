// Channel modes of the edited scene: switching channels off and on, the
// channels the edited effect drives, and what follows a new selection.
#include "Fixture.h"
#include "FixtureProfile.h"
#include "Group.h"
#include "MainHooks.h"
#include "Page.h"
#include "ProfileRoles.h"
#include "Scene.h"
#include "Show.h"
#include "VXTypes.h"
#include "effects/Effect.h"

namespace {
// The channels of a colour operation on one profile: 0 red, 1 green, 2 blue,
// 3 white (only with white), any other value all of them.
template <typename F> void ForEachColorChannel(CFixtureProfile const* profile, int colour, bool master, F f)
{
    ColorLists lists = GetColorLists(profile, master);
    const int groups = master ? profile->nbMasterColors : profile->nbColors;
    // Both bounds are needed: a list shorter than the profile's count ends at its own size, and a
    // longer one is cut to the count.
    auto walk = [&](QList<CVXChannel*> const& list) {
        for (int k = 0; k < groups && k < list.size(); k++)
            f(list[k]);
    };
    const bool all = colour < 0 || colour > 3;
    if (all || colour == 0)
        walk(lists.red);
    if (all || colour == 1)
        walk(lists.green);
    if (all || colour == 2)
        walk(lists.blue);
    // White is passed by on a profile without it, so colour 3 calls f for nothing there.
    if ((all || colour == 3) && profile->hasW)
        walk(lists.white);
}

// The pan (0) or tilt (1) channels of one profile, any other value both, as
// (coarse, fine or null) pairs; fine channels only on 16-bit profiles.
template <typename F> void ForEachPanTiltChannel(CFixtureProfile const* profile, int which, bool master, F f)
{
    PanTiltLists lists = GetPanTiltLists(profile, master);
    const int pairs = master ? profile->nbMasterPanTilts : profile->nbPanTilts;
    auto walk = [&](QList<CVXChannel*> const& coarse, QList<CVXChannel*> const& fine) {
        // On a 16-bit profile whose fine list is shorter than the coarse one, value(k) yields
        // null, so f must accept a null fine channel in either case.
        for (int k = 0; k < pairs && k < coarse.size(); k++)
            f(coarse[k], profile->is16BitPanTilt ? fine.value(k) : nullptr);
    };
    const bool both = which != 0 && which != 1;
    if (both || which == 0)
        walk(lists.pan, lists.panFine);
    if (both || which == 1)
        walk(lists.tilt, lists.tiltFine);
}
} // namespace

// Without an edited scene the levels are live. An ordinary scene refuses them while it plays here;
// an effect scene is judged by its effect and the selected fixtures instead, whether it plays or
// not.
int CShow::GetEditChanMode() const
{
    if (!editScene)
        return chanLive;
    if (!editScene->IsEffect())
        return IsEditScenePlayingHere() ? chanOff : chanOn;
    // An effect scene refuses levels as soon as the edited effect (other than
    // a curve or a preset effect) cannot be applied to a selected fixture.
    CEffect* effect = effectGenerator.effect;
    if (!effect || effect->kind == effectCurve || effect->kind == effectPreset || !curGroup)
        return chanOn;
    // CanApplyEffect is not callable on a const show, hence the cast. One selected fixture that
    // refuses the effect decides for the whole selection; an empty selection gives chanOn.
    auto* self = const_cast<CShow*>(this);
    for (CFixture* fixture : curGroup->selectedFixtures)
        if (!self->CanApplyEffect(effect, fixture->profile, fixture->matrixId >= 0, true, false))
            return chanOff;
    return chanOn;
}

bool CShow::EditChannelAddress(CFixture* fixture, int index, int& universe, int& channel) const
{
    // The index counts from 0 but GetChannelsInUniverse takes a number of channels: index 4 asks
    // about 5, and if only 4 of them fit the universe, 4 >= 4 refuses it.
    if (!fixture || index < 0 || index >= fixture->GetChannelsInUniverse(index + 1))
        return false;
    // The outputs are written before the last check, so they mean something only when the result
    // is true.
    universe = fixture->universe;
    channel = fixture->address + index;
    return IsValidAddress(universe, channel);
}

// ---------------------------------------------------------------- one channel

template <typename F> void CShow::ResetAddress(int universe, int channel, F removeStatic)
{
    // The arrays are indexed unchecked here: callers validate the address first. With no edited
    // scene, or one playing here, only the live level and flag are cleared and the scene keeps its
    // own.
    if (!editScene || IsEditScenePlayingHere()) {
        liveLevels[universe][channel] = 0;
        liveFlags[universe][channel] = 0;
        return;
    }
    if (editScene->IsEffect()) {
        // A channel the edited effect drives stays on.
        if (fxFlags[universe][channel])
            return;
        // Reached only after the fxFlags test, so a driven channel keeps its static level too. The
        // cast relies on IsEffect having been true.
        removeStatic(static_cast<CEffectScene*>(editScene));
    }
    editLevels[universe][channel] = 0;
    editFlags[universe][channel] = 0;
    showLevels[universe][channel] = 0;
    // The scene may have fewer universes than the show; its channel flags are touched only within
    // its own count.
    if (universe < editScene->nbUniverses)
        editScene->activChannels[universe][channel] = 0;
}

void CShow::ResetChannelMode(int universe, int channel)
{
    if (!IsValidAddress(universe, channel))
        return;
    // Only an address is known here, so the static level is removed by universe and channel.
    ResetAddress(universe, channel,
                 [&](CEffectScene* scene) { scene->RemoveStaticLevel(universe, channel); });
}

void CShow::ResetChannelMode(CFixture* fixture, int index)
{
    int universe = 0;
    int channel = 0;
    if (!EditChannelAddress(fixture, index, universe, channel))
        return;
    // The static level goes by profile and index, the same key RestoreChannelMode adds it under.
    ResetAddress(universe, channel,
                 [&](CEffectScene* scene) { scene->RemoveStaticLevel(fixture->profile, index); });
}

// The counterpart of ResetAddress: it takes the same choice between live and edit arrays, but sets
// the flags and writes the level. It does not consult fxFlags, so a channel the effect drives
// takes the level as well.
void CShow::RestoreChannelMode(CFixture* fixture, int index, unsigned char level)
{
    int universe = 0;
    int channel = 0;
    if (!EditChannelAddress(fixture, index, universe, channel))
        return;
    if (!editScene || IsEditScenePlayingHere()) {
        liveLevels[universe][channel] = level;
        liveFlags[universe][channel] = 1;
        return;
    }
    editFlags[universe][channel] = 1;
    editLevels[universe][channel] = level;
    if (universe < editScene->nbUniverses)
        editScene->activChannels[universe][channel] = 1;
    showLevels[universe][channel] = level;
    // An effect scene also stores the level under the profile and index. A fixture without a
    // profile gets only the edit arrays and the scene's flag.
    if (editScene->IsEffect() && fixture->profile)
        static_cast<CEffectScene*>(editScene)->AddStaticLevel(fixture->profile, index, level);
}

// ---------------------------------------------------------------- groups of channels

void CShow::ResetChannelActivMode(CFixture* fixture, int index)
{
    CVXMode* mode = fixture && fixture->profile ? fixture->profile->GetCurMode() : nullptr;
    CVXChannel* channel = mode ? mode->GetChannel(index) : nullptr;
    // The index is resolved in the fixture's current mode; a missing profile, mode or channel, or
    // a channel not selected on this fixture, changes nothing.
    if (!channel || !fixture->IsSelectedChannel(channel))
        return;
    ResetChannelMode(fixture, index);
    // The 16-bit partner follows its channel without a selection test of its own, so the pair goes
    // off together. A negative index means there is no partner.
    if (channel->index16Bits >= 0)
        ResetChannelMode(fixture, channel->index16Bits);
}

void CShow::RefreshAfterChannelModes()
{
    pMainWnd->liveChanged = true;
    UpdateFixtViewLevels();
}

void CShow::ResetSelectedChannelsActivMode(CVXChannel* channel)
{
    if (!channel || !curGroup)
        return;
    // Only the index is taken from the channel: each fixture looks it up in its own mode, so index
    // 5 may be a different kind of channel on another profile.
    for (CFixture* fixture : curGroup->selectedFixtures)
        ResetChannelActivMode(fixture, channel->index);
    RefreshAfterChannelModes();
}

void CShow::ResetCommonSelectedChannelsActivMode(CVXChannel* channel, bool allowBeam)
{
    if (!channel || !curGroup)
        return;
    for (CFixture* fixture : curGroup->selectedFixtures) {
        CFixtureProfile* profile = fixture->profile;
        if (!profile)
            continue;
        // Matching is done per profile, and the matching channel's own index is used, so fixtures
        // of different profiles can be reset at different indexes.
        const int nbBeams = profile->GetNbBeams();
        for (CVXChannel* other : profile->otherChannels)
            if (other->IsCommonChannel(channel, allowBeam, nbBeams))
                ResetChannelActivMode(fixture, other->index);
    }
    RefreshAfterChannelModes();
}

void CShow::ResetSelectedColorActivMode(int colour, bool master)
{
    if (!curGroup)
        return;
    for (CFixture* fixture : curGroup->selectedFixtures)
        if (fixture->profile)
            ForEachColorChannel(fixture->profile, colour, master, [&](CVXChannel* channel) {
                // Selection is tested channel by channel, so one colour group of a fixture can be
                // reset while another stays on.
                if (fixture->IsSelectedChannel(channel))
                    ResetChannelMode(fixture, channel->index);
            });
    RefreshAfterChannelModes();
}

void CShow::RestoreSelectedColorActivMode(int colour, unsigned char level, bool master)
{
    if (!curGroup)
        return;
    // ForEachColorChannel takes a colour outside 0 to 3 as all of them, which would write this one
    // level to every colour. Such a value restores nothing here; the refresh still follows.
    if (colour >= 0 && colour <= 3)
        for (CFixture* fixture : curGroup->selectedFixtures)
            if (fixture->profile)
                ForEachColorChannel(fixture->profile, colour, master, [&](CVXChannel* channel) {
                    if (fixture->IsSelectedChannel(channel))
                        RestoreChannelMode(fixture, channel->index, level);
                });
    RefreshAfterChannelModes();
}

void CShow::ResetSelectedPanTiltActivMode(int which, bool master)
{
    if (!curGroup)
        return;
    for (CFixture* fixture : curGroup->selectedFixtures)
        if (fixture->profile)
            ForEachPanTiltChannel(fixture->profile, which, master, [&](CVXChannel* coarse, CVXChannel* fine) {
                // The coarse channel's selection decides for the pair; the fine one is not tested.
                if (!fixture->IsSelectedChannel(coarse))
                    return;
                ResetChannelMode(fixture, coarse->index);
                if (fine)
                    ResetChannelMode(fixture, fine->index);
            });
    // The next tick sends the result.
    pMainWnd->liveChanged = true;
}

void CShow::RestoreSelectedPanTiltActivMode(int which, unsigned char level, unsigned char fineLevel, bool master)
{
    // The two levels belong to a single axis, so a value meaning both axes is refused here,
    // although the reset accepts it.
    if (!curGroup || (which != 0 && which != 1))
        return;
    for (CFixture* fixture : curGroup->selectedFixtures)
        if (fixture->profile)
            ForEachPanTiltChannel(fixture->profile, which, master, [&](CVXChannel* coarse, CVXChannel* fine) {
                if (!fixture->IsSelectedChannel(coarse))
                    return;
                RestoreChannelMode(fixture, coarse->index, level);
                // On a profile without 16-bit pan and tilt, fine is null and fineLevel goes
                // unused.
                if (fine)
                    RestoreChannelMode(fixture, fine->index, fineLevel);
            });
    pMainWnd->liveChanged = true;
}

// ---------------------------------------------------------------- channels the edited effect drives

void CShow::MarkEditChannel(CFixture* fixture, CVXChannel* channel, bool effectDriven)
{
    int universe = 0;
    int address = 0;
    // A null channel is accepted and ignored, which lets callers pass a missing fine channel. Only
    // flags are set: the level in editLevels stays as it was.
    if (!channel || !EditChannelAddress(fixture, channel->index, universe, address))
        return;
    editFlags[universe][address] = 1;
    // This flag is what makes ResetAddress leave the channel on.
    if (effectDriven)
        fxFlags[universe][address] = 1;
}

void CShow::UpdateFxChannels(vxChannelType kind)
{
    if (!curGroup || curGroup->selectedFixtures.isEmpty())
        return;
    for (CFixture* fixture : curGroup->selectedFixtures) {
        CVXMode* mode = fixture->profile ? fixture->profile->GetCurMode() : nullptr;
        if (!mode)
            continue;
        // Every channel of this type in the current mode is marked as driven, whether or not it is
        // selected on the fixture. The dimmer, colour and pan/tilt versions below mark the edit
        // flag only.
        for (CVXChannel* channel : mode->channels)
            if (channel->type == kind)
                MarkEditChannel(fixture, channel, true);
    }
    pMainWnd->SetChannelEffectMode(kind);
}

void CShow::UpdateDimmerEditChannels()
{
    // With nothing selected the window's effect mode is not touched either.
    if (!curGroup || curGroup->selectedFixtures.isEmpty())
        return;
    for (CFixture* fixture : curGroup->selectedFixtures)
        if (fixture->profile && fixture->profile->hasDimmer)
            for (CVXChannel* channel : fixture->profile->dimmerChannels)
                MarkEditChannel(fixture, channel, false);
    pMainWnd->SetDimmerEffectMode();
}

void CShow::UpdateTrichroEditChannels()
{
    if (!curGroup || curGroup->selectedFixtures.isEmpty())
        return;
    for (CFixture* fixture : curGroup->selectedFixtures)
        if (fixture->profile && fixture->profile->hasColor)
            ForEachColorChannel(fixture->profile, -1, false,
                                [&](CVXChannel* channel) { MarkEditChannel(fixture, channel, false); });
    pMainWnd->SetTrichroEffectMode();
}

void CShow::UpdatePanTiltEditChannels()
{
    if (!curGroup || curGroup->selectedFixtures.isEmpty())
        return;
    for (CFixture* fixture : curGroup->selectedFixtures)
        if (fixture->profile && fixture->profile->hasPanTilt)
            ForEachPanTiltChannel(fixture->profile, -1, false, [&](CVXChannel* coarse, CVXChannel* fine) {
                MarkEditChannel(fixture, coarse, false);
                MarkEditChannel(fixture, fine, false);
            });
    pMainWnd->SetPanTiltEffectMode();
}

void CShow::ResetNoSelectedEditChannels()
{
    if (!editScene || !curGroup)
        return;
    // Walks the whole group, not just the selection: fixtures with a selected beam regain the
    // scene's channels, and the rest are emptied.
    for (CFixture* fixture : curGroup->fixtures) {
        const int u = fixture->universe;
        if (u < 0 || u >= nbUniverses)
            continue;
        // The count is cut to the channels inside the universe, so the loop and the clearing below
        // do not run into the next one.
        const int count = fixture->GetChannelsInUniverse(fixture->GetNbChannels());
        unsigned char* flags = editFlags[u] + fixture->address;
        if (fixture->selectedBeams.contains(true)) {
            unsigned char const* active =
                u < editScene->nbUniverses ? editScene->activChannels[u] + fixture->address : nullptr;
            // A flag already set is kept; an unset one takes the scene's own. Where the scene
            // lacks this universe, active is null and the flag stays 0.
            for (int k = 0; k < count; k++)
                if (!flags[k])
                    flags[k] = active ? active[k] : 0;
        } else if (count > 0) {
            // The test for a positive count matters: a negative one cast to size_t would become a
            // huge length.
            memset(editLevels[u] + fixture->address, 0, size_t(count));
            memset(flags, 0, size_t(count));
        }
    }
}

void CShow::ReleaseEditChannels()
{
    // The generator is released first, so anything that writes to the edit arrays is cleared by
    // the next call.
    effectGenerator.Release(true);
    ResetEditChannels();
}

void CShow::ResetEditChannels()
{
    // Only the edit levels and flags are cleared; fxFlags, showLevels and the scene's channel
    // flags are left alone.
    ClearUsedUniverses(editLevels);
    ClearUsedUniverses(editFlags);
}

// ---------------------------------------------------------------- edit scene and selection

bool CShow::CanEditLevels() const
{
    // An effect scene stays editable while it plays; an ordinary one does not while it plays here.
    return editScene && (editScene->IsEffect() || !IsEditScenePlayingHere());
}

bool CShow::EnableEditDmx()
{
    if (!editScene)
        return false;
    // While the show is not playing, having an edited scene is enough; the tests below matter only
    // during playback.
    if (!playing)
        return true;
    if (!editScene->CanPlay())
        return false;
    // An ordinary scene passes if it is itself playing, or if no playing scene is reported on the
    // same channels.
    if (!editScene->IsEffect())
        return IsPlaying(editScene) || !IsSameChannelsPlaying(editScene);
    // For an effect scene the order of tests decides: a playing selection refuses at once, a scene
    // not playing is accepted, and a playing one is accepted only if an effect of the selection is
    // found playing.
    auto* scene = static_cast<CEffectScene*>(editScene);
    if (IsSelectionPlaying(scene))
        return false;
    if (!IsPlaying(scene))
        return true;
    return IsSelectionEffectPlaying(scene) != nullptr;
}

void CShow::UpdateSelection()
{
    UpdateFixturesSelection();
    // The fixtures' selection is updated first. For an effect scene the edit arrays are then
    // emptied before its static levels are put back, so levels of the former selection do not
    // linger; an ordinary scene keeps its edit arrays.
    if (editScene && editScene->IsEffect()) {
        ResetEditChannels();
        UpdateStaticEffectLevels();
    }
    // The windows' refresh must not re-enter the level setters.
    const bool wasBusy = busy;
    // The former value is put back afterwards, not false, so a call made while already busy does
    // not end the caller's busy state.
    busy = true;
    pMainWnd->UpdateSelection();
    busy = wasBusy;
}
