// Effect scenes: static levels and the channels a playing copy drives.
#include "Fixture.h"
#include "FixtureProfile.h"
#include "Group.h"
#include "Scene.h"
#include "Show.h"
#include "Step.h"
#include "effects/Effect.h"
#include <QSet>
#include <algorithm>
#include <cstring>

// Holds an effect's fixed channel levels, kept by profile and mode or by universe address, and the
// lists of channels and fixtures its playing copy drives. Starting takes the first effect, settles
// its matrix and fixtures, rebuilds the steps from it and only then lets the base class play them.
// The methods that add play channels turn selected fixture channels into addresses and end in
// AddPlayChan. When another effect takes fixtures over, RemoveEffectFixtures compares both scenes'
// play lists and drops the contested records; it relies on UpdateDeletedFixtures having filled the
// other scene's list first.
CEffectScene::CEffectScene(CEffectScene const& src, bool copyPlayData, bool copyLive, bool copyTrigger,
                           bool copySteps)
    : CScene(src, copyLive, copyTrigger, copySteps), profileLevels(src.profileLevels),
      staticLevels(src.staticLevels)
{
    if (copyPlayData) {
        playFixtures = src.playFixtures;
        playChannels = src.playChannels;
    }
}

// ---------------------------------------------------------------- static levels

CEffectLevels* CEffectScene::GetEffectLevels(CVXProfile* profile)
{
    if (!profile)
        return nullptr;
    // The mode is part of the key, so one profile used in two modes has two entries. The result
    // points into profileLevels and must not be kept across an append to that list.
    for (CEffectLevels& levels : profileLevels)
        if (levels.profilePath == profile->path && levels.mode == profile->curMode)
            return &levels;
    return nullptr;
}

// Gives the position in the list, not the level itself. A null list gives -1 like a missing
// channel, so the result of GetEffectLevels can be passed in untested.
int CEffectScene::GetChannelLevel(CEffectLevels* levels, int channel) const
{
    if (!levels)
        return -1;
    for (int i = 0; i < levels->levels.size(); i++)
        if (levels->levels[i].channel == channel)
            return i;
    return -1;
}

int CEffectScene::GetChannelLevel(int universe, int channel) const
{
    for (int i = 0; i < staticLevels.size(); i++)
        if (staticLevels[i].universe == universe && staticLevels[i].channel == channel)
            return i;
    return -1;
}

void CEffectScene::AddStaticLevel(CFixtureProfile* profile, int channel, unsigned char level)
{
    if (!profile)
        return;
    CEffectLevels* levels = GetEffectLevels(profile);
    if (!levels) {
        // The append stores a copy, so the pointer has to be taken from the list afterwards, not
        // from the temporary.
        profileLevels.append(CEffectLevels(profile->path, profile->curMode));
        levels = &profileLevels.last();
    }
    const int i = GetChannelLevel(levels, channel);
    // Setting a channel again overwrites its record instead of adding a second one. New records
    // carry universe -1 because these levels belong to a profile, not to an address.
    if (i >= 0)
        levels->levels[i].level = level;
    else
        levels->levels.append({-1, channel, level});
    staticLevelsChanged = true;
}

void CEffectScene::AddStaticLevel(int universe, int channel, unsigned char level)
{
    const int i = GetChannelLevel(universe, channel);
    if (i >= 0)
        staticLevels[i].level = level;
    else
        staticLevels.append({universe, channel, level});
    staticLevelsChanged = true;
}

void CEffectScene::RemoveStaticLevel(CFixtureProfile* profile, int channel)
{
    CEffectLevels* levels = GetEffectLevels(profile);
    const int i = GetChannelLevel(levels, channel);
    // Removing the last level leaves an empty entry in profileLevels, so a non-empty profileLevels
    // does not prove that there are levels; HasStaticLevels has to look inside the entries.
    if (i >= 0)
        levels->levels.removeAt(i);
}

void CEffectScene::RemoveStaticLevel(int universe, int channel)
{
    const int i = GetChannelLevel(universe, channel);
    if (i >= 0)
        staticLevels.removeAt(i);
}

bool CEffectScene::IsActivChannel(CVXProfile* profile, int channel)
{
    return GetChannelLevel(GetEffectLevels(profile), channel) >= 0;
}

bool CEffectScene::HasStaticLevels() const
{
    if (!staticLevels.isEmpty())
        return true;
    for (CEffectLevels const& levels : profileLevels)
        if (!levels.levels.isEmpty())
            return true;
    return false;
}

// ---------------------------------------------------------------- play channels

void CEffectScene::AddPlayChan(int universe, int channel)
{
    // The outer list grows up to the universe: only the show's universes and
    // real channels may make it grow.
    if (!pShow || !pShow->IsValidAddress(universe, channel))
        return;
    // The universe is the index of the outer list, so the universes before it need lists too: with
    // one list present, a channel in universe 3 appends three, making indexes 0 to 3 usable.
    while (playChannels.size() <= universe)
        playChannels.append(QList<int>());
    playChannels[universe].append(channel);
}

// Turns a channel's index within the fixture into its address in the universe, or -1 when there is
// none. A fixture that runs past the end of its universe keeps only the channels that fit: at
// address 510, indexes 0 and 1 give 510 and 511, and index 2 gives -1.
int CEffectScene::ChannelAddress(CFixture* fixture, CVXChannel* channel)
{
    if (!fixture || !channel || channel->index < 0 || channel->index >= fixture->GetChannelsInUniverse(512))
        return -1;
    return fixture->address + channel->index;
}

void CEffectScene::AddPlayChannel(CFixture* fixture, CVXChannel* channel)
{
    // A null channel passes the selection test, since it has no beams to fail on; ChannelAddress
    // then turns it into -1 and nothing is added.
    if (!fixture || !fixture->IsSelectedChannel(channel))
        return;
    const int a = ChannelAddress(fixture, channel);
    if (a >= 0)
        AddPlayChan(fixture->universe, a);
}

void CEffectScene::AddDimmerPlayChannels(CFixture* fixture)
{
    if (!fixture || !fixture->profile)
        return;
    for (int k = 0; k < fixture->profile->dimmerChannels.size(); k++)
        AddDimmerPlayChannel(fixture, k);
}

void CEffectScene::AddDimmerPlayChannel(CFixture* fixture, int index)
{
    // QList::value gives null for an index outside the list, which AddPlayChannel ignores, so the
    // index needs no range test here.
    if (fixture && fixture->profile)
        AddPlayChannel(fixture, fixture->profile->dimmerChannels.value(index));
}

void CEffectScene::AddColorPlayChan(int universe, int r, int g, int b, int w)
{
    AddPlayChan(universe, r);
    AddPlayChan(universe, g);
    AddPlayChan(universe, b);
    // White is optional and -1 means the group has none. The three colours are passed on untested
    // because AddPlayChan drops addresses the show does not accept.
    if (w >= 0)
        AddPlayChan(universe, w);
}

void CEffectScene::AddColorPlayChannels(CFixture* fixture)
{
    if (!fixture || !fixture->profile)
        return;
    for (int k = 0; k < fixture->profile->redChannels.size(); k++)
        AddColorPlayChannel(fixture, k);
}

void CEffectScene::AddColorPlayChannel(CFixture* fixture, int index)
{
    CFixtureProfile* profile = fixture ? fixture->profile : nullptr;
    // The red channel's beams decide for the whole group: green, blue and white follow it without
    // a selection test of their own. Shorter green, blue or white lists give null channels, hence
    // address -1.
    if (!profile || index < 0 || index >= profile->redChannels.size()
        || !fixture->IsSelectedChannel(profile->redChannels[index]))
        return;
    const int r = ChannelAddress(fixture, profile->redChannels[index]);
    const int g = ChannelAddress(fixture, profile->greenChannels.value(index));
    const int b = ChannelAddress(fixture, profile->blueChannels.value(index));
    const int w = profile->hasW ? ChannelAddress(fixture, profile->whiteChannels.value(index)) : -1;
    AddColorPlayChan(fixture->universe, r, g, b, w);
}

void CEffectScene::AddPanTiltPlayChan(int universe, int pan, int tilt, int panFine, int tiltFine)
{
    AddPlayChan(universe, pan);
    AddPlayChan(universe, tilt);
    if (panFine >= 0)
        AddPlayChan(universe, panFine);
    if (tiltFine >= 0)
        AddPlayChan(universe, tiltFine);
}

void CEffectScene::AddPanTiltPlayChannels(CFixture* fixture)
{
    if (!fixture || !fixture->profile)
        return;
    for (int k = 0; k < fixture->profile->panChannels.size(); k++)
        AddPanTiltPlayChannel(fixture, k);
}

void CEffectScene::AddPanTiltPlayChannel(CFixture* fixture, int index)
{
    CFixtureProfile* profile = fixture ? fixture->profile : nullptr;
    // As with red in a colour group, the pan channel's beams decide for the tilt and fine channels
    // of the pair.
    if (!profile || index < 0 || index >= profile->panChannels.size()
        || !fixture->IsSelectedChannel(profile->panChannels[index]))
        return;
    // Without 16-bit movement the fine addresses stay -1 and AddPanTiltPlayChan leaves them out.
    const bool fine = profile->is16BitPanTilt;
    AddPanTiltPlayChan(fixture->universe, ChannelAddress(fixture, profile->panChannels[index]),
                       ChannelAddress(fixture, profile->tiltChannels.value(index)),
                       fine ? ChannelAddress(fixture, profile->panFineChannels.value(index)) : -1,
                       fine ? ChannelAddress(fixture, profile->tiltFineChannels.value(index)) : -1);
}

// ---------------------------------------------------------------- playing

bool CEffectScene::StartPlaying(int startStep, int startTime, bool notPlaying, bool custom, bool fromTimeLine)
{
    // Every refusal in this method comes before RebuildSteps, so a false result from these tests
    // leaves the existing steps in place.
    CGroup* group = pShow ? pShow->curGroup : nullptr;
    if (effects.isEmpty() || !group || group->selectedFixtures.isEmpty())
        return false;
    CEffect* e = effects.first();
    // A matrix counts only when colour is selected and the group has exactly one selected; with
    // two there is no telling which to use, so the effect gets none.
    CMatrix* matrix = pShow->selection.hasColor && group->selectedMatrices.size() == 1
                          ? group->selectedMatrices.first()
                          : nullptr;
    // A matrix effect cannot play without a matrix, while another effect goes on with a null one.
    // The old matrix is released before its pointer is overwritten, and only when the matrix
    // really changes.
    if (e->IsMatrixEffect()) {
        if (!matrix)
            return false;
        static_cast<CMatrixColorEffect*>(e)->SetMatrix(matrix);
    } else if (e->matrix != matrix) {
        e->ReleaseMatrix();
        e->matrix = matrix;
    }
    // Must run before beamFixtures is tested and fixtures is read, or both would still describe
    // the previous selection.
    pShow->UpdateSelectedEffectFixtures(e, true, false);
    if (e->beamFixtures.isEmpty())
        return false;
    // The set only answers membership; the order comes from the group's selection. With A, B, C
    // selected and C, A in the effect, playFixtures becomes A, C.
    const QSet<CFixture*> driven(e->fixtures.cbegin(), e->fixtures.cend());
    playFixtures.clear();
    for (CFixture* fixture : group->selectedFixtures)
        if (driven.contains(fixture))
            playFixtures.append(fixture);
    RebuildSteps();
    return CScene::StartPlaying(startStep, startTime, notPlaying, custom, fromTimeLine);
}

bool CEffectScene::UpdatePlaying(int startStep, int startTime)
{
    // Unlike StartPlaying, this does not look at the group's selection again: the matrix and
    // fixtures already in the effect are reused, and only the steps are built anew before playing
    // restarts.
    if (effects.isEmpty() || !pShow)
        return false;
    CEffect* e = effects.first();
    if ((e->IsMatrixEffect() && !e->matrix) || e->beamFixtures.isEmpty())
        return false;
    RebuildSteps();
    return CScene::StartPlaying(startStep, startTime, false, false, false);
}

void CEffectScene::RebuildSteps()
{
    // The effect itself goes to the generator; the build adds its copy back.
    CEffect* e = effects.takeFirst();
    // The effect taken out above escapes this deletion. qDeleteAll frees the objects but leaves
    // their pointers in the list, so a clear has to follow.
    qDeleteAll(effects);
    effects.clear();
    qDeleteAll(steps);
    steps.clear();
    // These would otherwise still point to the steps just deleted.
    selectedSteps.clear();
    curStep = nullptr;
    for (int u = 0; u < nbUniverses; u++)
        memset(activChannels[u], 0, 512);
    pShow->BuildEffectAndAddToScene(e, this, 0);
    // The length depends on the steps, so it is updated after the build has added them.
    UpdateLen();
}

void CEffectScene::UpdateDeletedFixtures(CGroup* group)
{
    // Keeps a copy of the selection as it is now. With no group the list is emptied, which makes
    // RemoveEffectFixtures return at once for this scene.
    if (group)
        deletedFixtures = group->selectedFixtures;
    else
        deletedFixtures.clear();
}

bool CEffectScene::RemoveEffectFixtures(CEffectScene* other)
{
    if (!other || steps.isEmpty() || other->deletedFixtures.isEmpty() || !pShow || !pShow->effectChanMarks)
        return false;
    // A record goes when both copies drive one of its fixture's channels:
    // the two channel lists are marked once, each taken fixture is tested
    // once and noted at its address, and each step's records are walked once.
    const int nbU = pShow->nbUniverses;
    // Both tables belong to the show and are shared scratch space: they must be all zero here, and
    // the loop at the end restores that. The early return above comes before any mark is set.
    unsigned char** marks = pShow->effectChanMarks;
    CFixture*** taken = pShow->effectFixtMarks;
    auto mark = [&](QList<QList<int>> const& lists, unsigned char bit) {
        for (int u = 0; u < lists.size() && u < nbU; u++)
            for (int c : lists[u])
                if (c >= 0 && c < 512)
                    marks[u][c] |= bit;
    };
    // Bit 1 stands for the other scene and bit 2 for this one, so 3 means both drive the channel.
    // If the other drives 10 and this one 10 and 11, the marks are 3 and 2; a fixture with four
    // channels from address 8 is taken because of channel 10.
    mark(other->playChannels, 1);
    mark(playChannels, 2);
    // A fixture outside the address table (or two taken fixtures at one
    // address) is found in the list instead.
    bool listed = false;
    int nbTaken = 0;
    for (CFixture* f : other->deletedFixtures) {
        const int u = f->universe;
        if (u < 0 || u >= nbU)
            continue;
        CVXMode* mode = f->profile ? f->profile->GetCurMode() : nullptr;
        const int n = mode ? mode->channels.size() : 0;
        bool goes = false;
        for (int k = 0; k < n && !goes; k++) {
            const int c = f->address + k;
            goes = c >= 0 && c < 512 && marks[u][c] == 3;
        }
        if (!goes)
            continue;
        nbTaken++;
        // The slot keeps the first taken fixture at an address. A second one there cannot be
        // noted, so the flag sends the lookup below to the slower list search.
        if (f->address < 0 || f->address >= 512 || (taken[u][f->address] && taken[u][f->address] != f))
            listed = true;
        else
            taken[u][f->address] = f;
    }
    auto goes = [&](CFixture* f) {
        const int u = f->universe;
        if (u < 0 || u >= nbU)
            return false;
        if (f->address >= 0 && f->address < 512 && taken[u][f->address] == f)
            return true;
        if (!listed || !other->deletedFixtures.contains(f))
            return false;
        // Tested again: the rare fixture that shares its address.
        CVXMode* mode = f->profile ? f->profile->GetCurMode() : nullptr;
        const int n = mode ? mode->channels.size() : 0;
        for (int k = 0; k < n; k++) {
            const int c = f->address + k;
            if (c >= 0 && c < 512 && marks[u][c] == 3)
                return true;
        }
        return false;
    };
    if (nbTaken > 0) {
        for (int s = 0; s < steps.size(); s++) {
            QList<CFixtureLevels*>& records = steps[s]->fixtureLevels;
            // Kept records move down over the removed ones in a single pass, preserving their
            // order. With records A, B, C and B taken, C lands in position 1 and kept ends at 2.
            int kept = 0;
            for (int r = 0; r < records.size(); r++) {
                CFixtureLevels* rec = records[r];
                if (!rec->fixture || !goes(rec->fixture)) {
                    records[kept++] = rec;
                    continue;
                }
                // A fixture can have a record in several steps, but it was counted as playing once
                // for the scene. Doing this for the first step only keeps the fixture's count from
                // dropping once per step.
                if (s == 0) {
                    rec->fixture->RemovePlayingScene(this);
                    playFixtures.removeOne(rec->fixture);
                    auto counted = std::find(countedFixtures.begin(), countedFixtures.end(), rec->fixture);
                    if (counted != countedFixtures.end())
                        countedFixtures.erase(counted);
                }
                delete rec;
            }
            // The positions from kept on hold pointers that were moved down or deleted, so they
            // must leave the list.
            records.erase(records.begin() + kept, records.end());
        }
    }
    for (int u = 0; u < nbU; u++) {
        memset(marks[u], 0, 512);
        std::fill(taken[u], taken[u] + 512, nullptr);
    }
    // True tells the caller that the first step has no fixture records left.
    return steps.first()->fixtureLevels.isEmpty();
}

void CEffectScene::UpdateActivChannels(QList<int>& oldU, QList<int>& oldA, QList<int>& newU, QList<int>& newA,
                                       QList<int>& counts)
{
    // The five lists run in parallel; the shortest one sets how many moves are handled.
    const int n = qMin(qMin(oldU.size(), oldA.size()), qMin(qMin(newU.size(), newA.size()), counts.size()));
    for (int k = 0; k < n; k++) {
        if (oldU[k] < 0 || oldU[k] >= playChannels.size())
            continue;
        for (int c = 0; c < counts[k]; c++) {
            // The reference is taken again for each channel because AddPlayChan can grow the outer
            // list, after which an earlier reference may no longer be valid.
            QList<int>& list = playChannels[oldU[k]];
            // Only channels this scene drives are moved, and each keeps its offset in the block:
            // moving 3 channels from 10 to 100 turns a driven 12 into 102 and skips 11 if it is
            // not in the list.
            const int i = list.indexOf(oldA[k] + c);
            if (i < 0)
                continue;
            list.removeAt(i);
            AddPlayChan(newU[k], newA[k] + c);
        }
    }
    CScene::UpdateActivChannels(oldU, oldA, newU, newA, counts);
}
