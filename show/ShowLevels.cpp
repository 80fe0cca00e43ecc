// Level edits from the faders, presets, colour and position controls: into
// the edit buffers and the edited scene while a scene is edited, else into
// the live buffers.
#include "Show.h"
#include "Fixture.h"
#include "FixtureProfile.h"
#include "Group.h"
#include "MainHooks.h"
#include "Page.h"
#include "ProfileRoles.h"
#include "Scene.h"
#include "Step.h"
#include "base/IniFile.h"
#include <algorithm>

namespace {
// Static levels of an edited effect scene, by profile channel or by address.
void AddStatic(CScene* scene, CFixtureProfile* profile, int index, unsigned char level)
{
    // The cast is unchecked, so the scene must be an effect scene; callers get here after
    // IsEffect() has been tested, in GetEditFollowUp or directly in SetColor.
    static_cast<CEffectScene*>(scene)->AddStaticLevel(profile, index, level);
}

void AddStatic(CScene* scene, int universe, int channel, unsigned char level)
{
    static_cast<CEffectScene*>(scene)->AddStaticLevel(universe, channel, level);
}

// The static levels of a colour on the given groups of a profile: red, green,
// blue as they go out (CMY inverted) and white when the profile has it.
void AddStaticColor(CScene* scene, CFixtureProfile* profile, bool master, unsigned char r, unsigned char g,
                    unsigned char b, unsigned char w)
{
    // r, g and b are this call's own copies, so inverting them leaves the caller's colour intact
    // for the next fixture, whose profile may need no inversion.
    InvertCMY(profile, r, g, b);
    ColorLists lists = GetColorLists(profile, master);
    // The shortest list sets the number of groups, so k is valid in all three: 3 reds, 3 greens
    // and 2 blues give 2 groups. White is not counted, and a missing one is skipped on its own.
    int groups = std::min({lists.red.size(), lists.green.size(), lists.blue.size()});
    for (int k = 0; k < groups; k++) {
        AddStatic(scene, profile, lists.red[k]->index, r);
        AddStatic(scene, profile, lists.green[k]->index, g);
        AddStatic(scene, profile, lists.blue[k]->index, b);
        if (profile->hasW)
            if (CVXChannel* white = lists.white.value(k))
                AddStatic(scene, profile, white->index, w);
    }
}

void AddStaticPanTilt(CScene* scene, CFixtureProfile* profile, bool master, unsigned char pan, unsigned char tilt,
                      unsigned char panFine, unsigned char tiltFine)
{
    // Pan and tilt are recorded in pairs, so a pan channel without a matching tilt is left out.
    // The fine lists may be shorter, since value(k) gives null past their end.
    PanTiltLists lists = GetPanTiltLists(profile, master);
    for (int k = 0; k < lists.pan.size() && k < lists.tilt.size(); k++) {
        AddStatic(scene, profile, lists.pan[k]->index, pan);
        AddStatic(scene, profile, lists.tilt[k]->index, tilt);
        if (!profile->is16BitPanTilt)
            continue;
        if (CVXChannel* fine = lists.panFine.value(k))
            AddStatic(scene, profile, fine->index, panFine);
        if (CVXChannel* fine = lists.tiltFine.value(k))
            AddStatic(scene, profile, fine->index, tiltFine);
    }
}

// A master dimmer does not count, so it can still be moved while dimmerFxEdit blocks the plain
// ones.
bool IsPlainDimmer(CVXChannel const* channel)
{
    return channel->type == vxChannelDimmer && !channel->master;
}
}

// ---------------------------------------------------------------- helpers

bool CShow::IsEditScenePlayingHere() const
{
    // False for an effect scene even while it plays, and for a scene that plays on a page other
    // than the current one.
    return editScene && !editScene->IsEffect() && curPage && curPage->IsPlaying(editScene);
}

CShow::EditFollowUp CShow::GetEditFollowUp() const
{
    if (!editScene || IsEditScenePlayingHere())
        return EditFollowUp::None;
    // Decided before effectWndShown is looked at: an open effect window holds back changes to
    // steps, but not to static levels.
    if (editScene->IsEffect())
        return EditFollowUp::StaticLevels;
    if (effectWndShown)
        return EditFollowUp::None;
    // The selection can contain null entries. A list of nulls alone counts as no selection, so no
    // undo point is made for an edit that would reach no step.
    bool anyStep = std::any_of(editScene->selectedSteps.begin(), editScene->selectedSteps.end(),
                               [](CStep const* step) { return step != nullptr; });
    return anyStep ? EditFollowUp::Steps : EditFollowUp::None;
}

void CShow::SetBufferLevel(int universe, int channel, unsigned char level)
{
    // Both arguments index the arrays directly, so callers check the address first. While a scene
    // is edited the live buffers stay untouched.
    if (editScene) {
        editLevels[universe][channel] = level;
        editFlags[universe][channel] = 1;
        return;
    }
    liveLevels[universe][channel] = level;
    // liveChanged is raised when a channel is first flagged; later moves of that channel just
    // replace its level.
    if (!liveFlags[universe][channel]) {
        liveFlags[universe][channel] = 1;
        pMainWnd->liveChanged = true;
    }
}

template <typename F> void CShow::ForEachSelectedStep(F f)
{
    // Records are looked up per fixture and step: index them for the edit.
    CStepIndexScope index(editScene);
    // The index object has to outlive this loop, as the lookups made by f rely on it. f must not
    // add or remove selected steps, because the list is being iterated.
    for (CStep* step : editScene->selectedSteps)
        if (step)
            f(step);
}

void CShow::UpdateFixtViewLevels()
{
    // Levels are written before the view is refreshed, so that the view shows the edit. While the
    // show plays, this write is left out.
    if (!playing)
        WriteDmxLevels();
    pMainWnd->UpdateFixtViewDmxLevels();
}

template <typename S, typename F>
void CShow::EndLevelEdit(S addStatic, F setStep, int undoKind, char const* undoText)
{
    // Common end of the setters that record their edit. They set busy, fill the buffers and then
    // call this, which runs at most one of the two callbacks. A setter that returned after setting
    // busy without coming here would block later edits, unless it cleared the flag itself.
    switch (GetEditFollowUp()) {
    case EditFollowUp::StaticLevels:
        addStatic();
        break;
    case EditFollowUp::Steps:
        // Recorded first: the point left behind must hold the scene as it
        // was before this change; a merged run's newest point is refreshed
        // by the editor when it is next needed.
        pMainWnd->AddUndoPoint(undoKind, undoText);
        ForEachSelectedStep(setStep);
        break;
    case EditFollowUp::None:
        break;
    }
    // Reached with None as well, so an edit of the live buffers also refreshes the view and marks
    // the show modified.
    UpdateFixtViewLevels();
    pMainWnd->showModified = true;
    busy = false;
}

// ---------------------------------------------------------------- setters

void CShow::UpdateCursorChannelLevel(int universe, int channel, unsigned char level)
{
    // busy guards against re-entry: a setter called while another one is still at work returns
    // without effect.
    if (busy || !IsValidAddress(universe, channel))
        return;
    busy = true;
    // IsSameChannelsPlaying skips universes that lack this mark, so it has to be set for the
    // edited channel to be compared there.
    usedUniverses[universe] = 1;
    SetBufferLevel(universe, channel, level);
    // The step setter is not given the level, so the buffer must be written before this call. The
    // undo kind follows the channel: channel 0 gives 7 and channel 3 gives 10, which keeps moves
    // of two different channels apart.
    EndLevelEdit([&] { AddStatic(editScene, universe, channel, level); },
                 [&](CStep* step) { step->ReadFixtureDmxLevels(editScene, GetVirtualFixture(universe, channel)); },
                 channel + 7, "DMX Level");
}

void CShow::UpdateCursorChannelLevel(CFixture* fixture, CVXChannel* channel, unsigned char level)
{
    if (busy || !fixture || !channel)
        return;
    // While one of these effect edits is on, the channels it covers refuse manual levels. The test
    // comes before busy is set, so returning here leaves nothing to undo.
    if ((colorFxEdit && channel->IsColorChannel()) || (dimmerFxEdit && IsPlainDimmer(channel))
        || (panTiltFxEdit && channel->IsPanTiltChannel()))
        return;
    busy = true;
    // Written straight to the address, whatever beams are selected.
    if (channel->index >= 0 && channel->index < fixture->GetChannelsInUniverse(channel->index + 1))
        SetBufferLevel(fixture->universe, fixture->address + channel->index, level);
    // An effect scene stores the level under the fixture's profile, so it is not tied to this one
    // fixture, whereas a step is given the fixture itself.
    EndLevelEdit([&] { AddStatic(editScene, fixture->profile, channel->index, level); },
                 [&](CStep* step) { step->SetCursorDmxLevel(editScene, fixture, channel, level, false); },
                 channel->index + 7, "DMX Level");
}

void CShow::UpdatePresetLevels(CFixtureProfile* profile, CVXChannel* channel, unsigned char level)
{
    if (busy || !channel || (dimmerFxEdit && IsPlainDimmer(channel)))
        return;
    busy = true;
    const bool live = !editScene;
    for (CFixture* fixture : curGroup->selectedFixtures)
        fixture->SetShowChannelLevel(channel, level, live);
    // One static entry serves the whole selection, since it is kept by profile and channel index
    // and not by fixture.
    EndLevelEdit([&] { AddStatic(editScene, profile, channel->index, level); },
                 [&](CStep* step) { step->SetChannelDmxLevel(editScene, channel, level, true); },
                 channel->index + 6, "Preset");
}

void CShow::UpdateCommonPresetLevels(CVXChannel* channel, CVXPreset* preset, unsigned char level, bool allowBeam,
                                     bool fine)
{
    if (busy || !channel || (dimmerFxEdit && IsPlainDimmer(channel)))
        return;
    busy = true;
    const bool live = !editScene;
    // Asked before the loop because the static levels are recorded inside it. That is why the
    // static callback passed to EndLevelEdit below is empty.
    const bool recordStatic = GetEditFollowUp() == EditFollowUp::StaticLevels;
    for (CFixture* fixture : curGroup->selectedFixtures) {
        CFixtureProfile* profile = fixture->profile;
        if (!profile)
            continue;
        const int nbBeams = profile->GetNbBeams();
        CVXMode* mode = profile->GetCurMode();
        for (CVXChannel* other : profile->otherChannels) {
            if (!other->IsCommonChannel(channel, allowBeam, nbBeams))
                continue;
            CVXChannel* target = other;
            // Kept as int because GetSamePresetLevel can answer with a negative number, which an
            // unsigned char could not hold.
            int value = level;
            if (fine) {
                // fine wins over preset: the level goes unconverted to the channel that
                // index16Bits names in the current mode. Without a mode, or with a negative index,
                // the channel is skipped.
                target = mode && other->index16Bits >= 0 ? mode->GetChannel(other->index16Bits) : nullptr;
                if (!target)
                    continue;
            } else if (preset) {
                // The same preset may need another level on this channel, so the level is
                // converted for each match. A negative answer leaves the channel as it is.
                value = other->GetSamePresetLevel(preset, level);
                if (value < 0)
                    continue;
            }
            // Buffers and static levels take the same channel and value, in one pass.
            fixture->SetShowChannelLevel(target, (unsigned char)value, live);
            if (recordStatic)
                AddStatic(editScene, profile, target->index, (unsigned char)value);
        }
    }
    // The step setter takes the fine flag and the beam flag by their meaning.
    EndLevelEdit([] {},
                 [&](CStep* step) {
                     step->SetCommonChannelDmxLevel(editScene, channel, preset, level, fine, allowBeam);
                 },
                 channel->index + 6, "Common Preset");
}

void CShow::SetColor(CFixture* fixture, int group, unsigned char r, unsigned char g, unsigned char b,
                     unsigned char w)
{
    // Sets one fixture and does not go through EndLevelEdit: it adds no undo point, refreshes no
    // view and leaves showModified alone, so those are up to the caller.
    if (busy || colorFxEdit || !fixture || !fixture->profile)
        return;
    busy = true;
    fixture->SetShowColor(group, r, g, b, w, !editScene);
    // The same choice as in GetEditFollowUp, without its test for selected steps, because the loop
    // over steps does nothing when there are none.
    if (editScene && !IsEditScenePlayingHere()) {
        if (editScene->IsEffect()) {
            // The group number plays no part here: the colour is recorded for all the groups
            // AddStaticColor finds with master off.
            AddStaticColor(editScene, fixture->profile, false, r, g, b, w);
        } else if (!effectWndShown) {
            ForEachSelectedStep([&](CStep* step) { step->SetColor(editScene, fixture, group, r, g, b, w); });
        }
    }
    busy = false;
}

void CShow::UpdateColorPresetLevels(unsigned char r, unsigned char g, unsigned char b, unsigned char w, bool master)
{
    if (busy || colorFxEdit)
        return;
    busy = true;
    const bool live = !editScene;
    QList<CFixture*> const& selected = curGroup->selectedFixtures;
    for (CFixture* fixture : selected)
        if (fixture->profile)
            fixture->SetShowColorLevels(r, g, b, w, master, live);
    // The colour is passed on as given, since AddStaticColor inverts it by profile; a selection
    // can therefore mix RGB and CMY fixtures.
    EndLevelEdit(
        [&] {
            for (CFixture* fixture : selected)
                if (fixture->profile)
                    AddStaticColor(editScene, fixture->profile, master, r, g, b, w);
        },
        [&](CStep* step) { step->SetColorDmxLevels(editScene, r, g, b, w, master); }, 4, "Color");
}

void CShow::UpdatePanTiltPresetLevels(unsigned char pan, unsigned char tilt, unsigned char panFine,
                                      unsigned char tiltFine, unsigned char panSpread, unsigned char tiltSpread,
                                      bool master)
{
    if (busy || panTiltFxEdit)
        return;
    busy = true;
    const bool live = !editScene;
    QList<CFixture*> const& selected = curGroup->selectedFixtures;
    const int n = selected.size();
    // Fanned out around the given position: fixture i of n gets
    // start + i * spread, the middle one (or the middle pair) centred.
    const bool spread = panSpread != 0 || tiltSpread != 0;
    // With pan 100 and spread 10, five fixtures start at 100 - 2 * 10 = 80 and get 80, 90, 100,
    // 110, 120. Four start at 80 + 5 = 85 and get 85, 95, 105, 115, evenly around 100.
    int p = pan - (n / 2) * panSpread;
    int t = tilt - (n / 2) * tiltSpread;
    if (n % 2 == 0) {
        p += panSpread / 2;
        t += tiltSpread / 2;
    }
    // Computed as int and clamped before the cast. Pan 10 with spread 20 on five fixtures starts
    // at -30, which becomes 0; a bare cast would turn it into 226. If tilt alone is spread, p
    // equals pan and the pan levels stay equal.
    auto panOf = [&](int i) { return (unsigned char)std::clamp(spread ? p + i * panSpread : int(pan), 0, 255); };
    auto tiltOf = [&](int i) { return (unsigned char)std::clamp(spread ? t + i * tiltSpread : int(tilt), 0, 255); };

    // A fixture without a profile is skipped but still takes its place in the fan, as n and i
    // count it too.
    for (int i = 0; i < n; i++)
        if (selected[i]->profile)
            selected[i]->SetShowPanTiltLevels(panOf(i), tiltOf(i), panFine, tiltFine, master, live);
    EndLevelEdit(
        [&] {
            // Fixtures of one profile share its static levels: the last one wins.
            for (int i = 0; i < n; i++)
                if (selected[i]->profile)
                    AddStaticPanTilt(editScene, selected[i]->profile, master, panOf(i), tiltOf(i), panFine,
                                     tiltFine);
        },
        [&](CStep* step) {
            // Without a spread the values are equal, so one call per step is enough. A fan needs a
            // call for each fixture.
            if (!spread) {
                step->SetPanTiltDmxLevels(editScene, pan, tilt, panFine, tiltFine, master);
                return;
            }
            for (int i = 0; i < n; i++)
                step->SetPanTiltDmxLevel(editScene, selected[i], panOf(i), tiltOf(i), panFine, tiltFine, master);
        },
        5, "Pan Tilt");
}

void CShow::UpdatePanTiltEffectLevels(unsigned char pan, unsigned char tilt, unsigned char panFine,
                                      unsigned char tiltFine)
{
    // Does not test panTiltFxEdit, so it works while UpdatePanTiltPresetLevels is blocked. With
    // sendEditDmx off it does nothing.
    if (busy || !pIniFile->sendEditDmx)
        return;
    busy = true;
    // The last argument is false, so the levels go to the edit buffers even when no scene is
    // edited. Steps, static levels, undo points and showModified are left alone, which is why
    // EndLevelEdit is not used.
    for (CFixture* fixture : curGroup->selectedFixtures)
        if (fixture->profile)
            fixture->SetShowPanTiltLevels(pan, tilt, panFine, tiltFine, false, false);
    UpdateFixtViewLevels();
    busy = false;
}
