// Which channel controls the selected fixture types get.
#include "ChannelPresetCtrl.h"
#include "PresetsWnd.h"
#include "show/Fixture.h"
#include "show/FixtureProfile.h"
#include "show/Group.h"
#include "show/Show.h"

namespace {
// Per-beam kinds whose channels of several beams or fixture types share one control.
bool IsGroupable(int type)
{
    return type == vxChannelColorWheel || type == vxChannelDimmer || type == vxChannelIris
        || type == vxChannelShutter || type == vxChannelPrism || type == vxChannelColorDimmer;
}
} // namespace

void CPresetsWnd::AddProfilePresetCtrls(CFixtureProfile* profile)
{
    QList<CVXChannel*> plain = profile->otherChannels;
    if (profile->GetNbBeams() <= 1) {
        AddSingleChannels(profile, plain);
        return;
    }
    QList<CVXChannel*> beamList;
    plain.clear();
    for (CVXChannel* channel : profile->otherChannels)
        (IsGroupable(channel->type) ? beamList : plain).append(channel);
    if (!beamList.isEmpty())
        AddCommonChannels(profile, beamList, true, true);
    if (!plain.isEmpty())
        AddSingleChannels(profile, plain);
}

void CPresetsWnd::AddSingleChannels(CFixtureProfile* profile, QList<CVXChannel*>& list)
{
    for (CVXChannel* channel : list)
        AddChannelCtrl(new CChannelPresetCtrl(nextId, profile, channel, this));
}

void CPresetsWnd::AddCommonPresetCtrls()
{
    const int n = profiles.size();
    QList<QList<CVXChannel*>> candidates;
    bool allMaster[vxChannelTypeCount];
    bool allBeam[vxChannelTypeCount];
    for (int t = 0; t < vxChannelTypeCount; t++)
        allMaster[t] = allBeam[t] = true;
    for (CFixtureProfile* profile : profiles) {
        QList<CVXChannel*> list;
        bool hasMaster[vxChannelTypeCount] = {};
        bool hasBeam[vxChannelTypeCount] = {};
        for (CVXChannel* channel : profile->otherChannels) {
            if (!IsGroupable(channel->type))
                continue;
            list.append(channel);
            (channel->master ? hasMaster : hasBeam)[channel->type] = true;
        }
        for (int t = 0; t < vxChannelTypeCount; t++) {
            allMaster[t] = allMaster[t] && hasMaster[t];
            allBeam[t] = allBeam[t] && hasBeam[t];
        }
        candidates.append(list);
    }
    for (int pass = 0; pass < 10; pass++) {
        QList<CVXChannel*> taken;
        bool beamTaken = false;
        for (int i = 0; i < n; i++) {
            const int beams = qMax(1, profiles[i]->GetNbBeams());
            QList<CVXChannel*>& list = candidates[i];
            for (int pos = list.size() - 1; pos >= 0; pos--) {
                const int t = list[pos]->type;
                AddCommonChannel(list[pos], pass, pos, allMaster[t], allBeam[t], beams, taken, list, beamTaken);
            }
        }
        if (taken.size() < 2)
            break;
        AddCommonChannels(profiles.last(), taken, beamTaken, false);
    }
}

void CPresetsWnd::AddCommonChannel(CVXChannel* channel, int pass, int position, bool allMaster, bool allBeam,
                                   int beams, QList<CVXChannel*>& taken, QList<CVXChannel*>& remaining,
                                   bool& beamTaken)
{
    bool take = false;
    if (channel->master) {
        take = allMaster && channel->typeIndex == pass;
    } else if (allBeam) {
        if (channel->typeIndex == pass) {
            take = true;
        } else if (pass == 0 && channel->IsBeamChannel(beams)) {
            take = true;
            beamTaken = true;
        }
    }
    if (!take)
        return;
    taken.append(channel);
    remaining.removeAt(position);
}

void CPresetsWnd::AddCommonChannels(CFixtureProfile* profile, QList<CVXChannel*>& list, bool beam, bool oneProfile)
{
    while (!list.isEmpty()) {
        CVXChannel* first = list.first();
        QList<CVXChannel*> group;
        QList<CVXPreset*> gathered;
        QList<CVXChannel*> owners;
        bool sixteen = false;
        for (int i = 0; i < list.size();) {
            CVXChannel* c = list[i];
            if (c->type != first->type || c->master != first->master) {
                i++;
                continue;
            }
            list.removeAt(i);
            group.append(c);
            sixteen = sixteen || (c->msb && c->channel16Bits);
            for (CVXPreset* preset : c->presets) {
                gathered.append(preset);
                owners.append(c);
            }
        }
        QList<CVXPreset*> common;
        while (!gathered.isEmpty()) {
            // The reference is taken first, so that the walk always shrinks the list.
            CVXPreset* ref = gathered.takeFirst();
            CVXChannel* refOwner = owners.takeFirst();
            int collected = 1;
            int i = 0;
            while (i < gathered.size() && owners[i] == refOwner)
                i++;
            while (i < gathered.size()) {
                if (!gathered[i]->IsSamePreset(ref)) {
                    i++;
                    continue;
                }
                gathered.removeAt(i);
                owners.removeAt(i);
                collected++;
                while (i < gathered.size() && owners[i] == refOwner)
                    i++;
            }
            if (collected > 1)
                common.append(ref);
        }
        if (common.isEmpty()) {
            if (group.size() == 1)
                AddChannelCtrl(new CChannelPresetCtrl(nextId, profile, group.first(), this));
            continue;
        }
        AddChannelCtrl(new CChannelPresetCtrl(nextId, profile, group, oneProfile, sixteen, beam, common, this));
    }
}

int CPresetsWnd::GetCommonActivState(CScene* scene, CGroup* cur, QList<CVXChannel*>& list, bool beam)
{
    if (!cur || cur->selectedFixtures.isEmpty() || list.isEmpty())
        return chanOff;
    CFixture* first = cur->selectedFixtures.first();
    CVXChannel* ref = list.first();
    for (int i = 1; i < list.size(); i++)
        if (first->IsSelectedChannel(list[i])) {
            ref = list[i];
            break;
        }
    const int kind = GetEditKind();
    int state = -1;
    for (CFixture* fixture : cur->selectedFixtures) {
        CFixtureProfile* profile = fixture->profile;
        if (!profile)
            continue;
        const int beams = qMax(1, profile->GetNbBeams());
        for (CVXChannel* c : profile->otherChannels) {
            if (!fixture->IsSelectedChannel(c) || !c->IsCommonChannel(ref, beam, beams))
                continue;
            const int s = GetFixtureState(scene, fixture, c->index, kind);
            if (state >= 0 && s != state)
                return chanMixed;
            state = s;
        }
    }
    return state < 0 ? chanOff : state;
}
