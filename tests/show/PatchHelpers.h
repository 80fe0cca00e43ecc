#pragma once
#include "show/Fixture.h"
#include "show/FixtureProfile.h"
#include "show/Group.h"
#include "show/Show.h"
#include <QList>
#include <QPointF>
#include <memory>

// A one-mode profile made of the given channel kinds, analysed like a loaded
// one. Dimmer channels get a full-range Dimmer preset. Beam positions, when
// given, make it a multi-beam profile; channel i then drives the beams listed
// in beams[i] (no entry: every beam).
inline CFixtureProfile* MakeProfile(QList<int> const& kinds, QList<QPointF> const& beamPos = {},
                                    QList<QByteArray> const& beams = {})
{
    auto* profile = new CFixtureProfile;
    CVXMode* mode = profile->modes[0];
    for (int i = 0; i < kinds.size(); i++) {
        auto* channel = new CVXChannel;
        channel->type = kinds[i];
        channel->index = i;
        channel->beams = beams.value(i);
        if (kinds[i] == vxChannelDimmer)
            channel->AddDimmerPreset(0, 255, false);
        mode->channels.append(channel);
    }
    for (QPointF const& p : beamPos)
        profile->beamPositions.append({float(p.x()), float(p.y())});
    profile->Update();
    return profile;
}

// Joins channels k and fine (k + 1 unless given) of the profile's current
// mode as the coarse and fine channels of a 16-bit pair.
inline void JoinFinePair(CFixtureProfile* profile, int k, int fine = -1)
{
    if (fine < 0)
        fine = k + 1;
    QList<CVXChannel*>& ch = profile->GetCurMode()->channels;
    ch[k]->msb = ch[fine]->lsb = true;
    ch[k]->channel16Bits = ch[fine];
    ch[fine]->channel16Bits = ch[k];
    ch[k]->index16Bits = fine;
    ch[fine]->index16Bits = k;
}

// A fixture of the global group at an address, with the profile handed to the show.
inline CFixture* Patch(CShow& show, CFixtureProfile* profile, int address, int universe = 0, int id = 1)
{
    if (!show.profiles.contains(profile))
        show.profiles.append(profile);
    auto* fixture = new CFixture(address, universe, id, -1, QString("F%1").arg(id), profile, false, false,
                                 eFixtDrawSymbol);
    show.globalGroup->AddFixture(fixture);
    return fixture;
}
