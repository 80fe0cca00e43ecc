// Effect scenes: static levels and the channels a playing copy drives.
#include "Fixture.h"
#include "FixtureProfile.h"
#include "Scene.h"
#include "Show.h"
#include <algorithm>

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
    for (CEffectLevels& levels : profileLevels)
        if (levels.profilePath == profile->path && levels.mode == profile->curMode)
            return &levels;
    return nullptr;
}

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
        profileLevels.append(CEffectLevels(profile->path, profile->curMode));
        levels = &profileLevels.last();
    }
    const int i = GetChannelLevel(levels, channel);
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
    while (playChannels.size() <= universe)
        playChannels.append(QList<int>());
    playChannels[universe].append(channel);
}

int CEffectScene::ChannelAddress(CFixture* fixture, CVXChannel* channel)
{
    if (!fixture || !channel || channel->index < 0 || channel->index >= fixture->GetChannelsInUniverse(512))
        return -1;
    return fixture->address + channel->index;
}

void CEffectScene::AddPlayChannel(CFixture* fixture, CVXChannel* channel)
{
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
    if (fixture && fixture->profile)
        AddPlayChannel(fixture, fixture->profile->dimmerChannels.value(index));
}

void CEffectScene::AddColorPlayChan(int universe, int r, int g, int b, int w)
{
    AddPlayChan(universe, r);
    AddPlayChan(universe, g);
    AddPlayChan(universe, b);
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
    if (!profile || index < 0 || index >= profile->panChannels.size()
        || !fixture->IsSelectedChannel(profile->panChannels[index]))
        return;
    const bool fine = profile->is16BitPanTilt;
    AddPanTiltPlayChan(fixture->universe, ChannelAddress(fixture, profile->panChannels[index]),
                       ChannelAddress(fixture, profile->tiltChannels.value(index)),
                       fine ? ChannelAddress(fixture, profile->panFineChannels.value(index)) : -1,
                       fine ? ChannelAddress(fixture, profile->tiltFineChannels.value(index)) : -1);
}

// ---------------------------------------------------------------- re-patch

void CEffectScene::UpdateActivChannels(QList<int>& oldU, QList<int>& oldA, QList<int>& newU, QList<int>& newA,
                                       QList<int>& counts)
{
    const int n = std::min({oldU.size(), oldA.size(), newU.size(), newA.size(), counts.size()});
    for (int k = 0; k < n; k++) {
        if (oldU[k] < 0 || oldU[k] >= playChannels.size())
            continue;
        for (int c = 0; c < counts[k]; c++) {
            if (playChannels[oldU[k]].removeOne(oldA[k] + c))
                AddPlayChan(newU[k], newA[k] + c);
        }
    }
    CScene::UpdateActivChannels(oldU, oldA, newU, newA, counts);
}
