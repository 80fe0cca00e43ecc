/*
 * Keeps the per-channel lists of a curve effect in step while channels are added, dropped,
 * rebound, copied and released. Update drives this: it first drops the inactive channels, then
 * either rebinds the remaining ones to the profile or offers the profile's channels to AddChannel,
 * and last removes old entries whose channel pointer is null. A channel is identified by its type
 * together with its ordinal within that type. AddChannel and RemoveChannel change the lists
 * together, because one index has to mean the same channel in each. The records in results belong
 * to the effect, while the channel pointers are only borrowed.
 */
#include "CurveEffect.h"
#include "EffectFixtures.h"
#include "show/FixtureProfile.h"
#include <algorithm>

namespace {
// A kind from a file may be any number; only the 35 kinds index a per-kind
// table.
inline bool IsChannelKind(int kind)
{
    return kind >= 0 && kind < vxChannelTypeCount;
}

// The profile's colour list that a colour kind drives.
QList<CVXChannel*> const& ColorList(CFixtureProfile const* profile, int kind)
{
    // Magenta shares the green list and yellow the blue one; other kinds get the red list, so
    // callers check the range of the kind first.
    switch (kind) {
    case vxChannelGreen:
    case vxChannelMagenta:
        return profile->greenChannels;
    case vxChannelBlue:
    case vxChannelYellow:
        return profile->blueChannels;
    default:
        return profile->redChannels;
    }
}
}

CCurveEffect::CCurveEffect(int effectLength)
    : CEffect(effectCurve), precision(4), pointCount(curvePoints)
{
    length = effectLength;
    // An effect of 4000 ms at the initial 200 points gives 20 ms per point.
    pointTime = float(length) / float(pointCount);
}

// pointCount is worked out again from the precision instead of being copied: precision 2 over 4000
// ms gives 50 points of 80 ms.
CCurveEffect::CCurveEffect(CCurveEffect const* src)
    : CEffect(src), precision(src->precision), pointCount(PointCountOf(src->precision)), isMatrix(src->isMatrix)
{
    pointTime = float(length) / float(pointCount);
    const int n = src->params.size();
    // If the three lists disagree in length, no index could be trusted to mean one channel, so the
    // copy is left without channels.
    if (n < 1 || src->activeFlags.size() != n || src->curveBuffers.size() != n)
        return;
    const bool withResults = src->results.size() == n;
    for (int k = 0; k < n; k++) {
        params.append(src->params[k]);
        curveBuffers.append(src->curveBuffers[k]);
        activeFlags.append(src->activeFlags[k]);
        // value() supplies 0 or null where one of these lists is shorter, so the copy's lists
        // still end up equally long.
        channelTypes.append(src->channelTypes.value(k));
        channelNumbers.append(src->channelNumbers.value(k));
        channels.append(src->channels.value(k));
        if (withResults) {
            QList<CEffectFixture*> list;
            // The records are duplicated because each effect deletes its own; sharing the pointers
            // would free them twice.
            for (CEffectFixture* record : src->results[k])
                list.append(new CEffectFixture(record));
            results.append(list);
        }
    }
}

CCurveEffect::~CCurveEffect()
{
    ReleaseData();
}

int CCurveEffect::PointCountOf(int curvePrecision)
{
    switch (curvePrecision) {
    case 1:
        return 25;
    case 2:
        return 50;
    case 3:
        return 100;
    // Precision 4 and unknown values both land here, so the count is never zero and can be divided
    // by.
    default:
        return curvePoints;
    }
}

void CCurveEffect::ReleaseData()
{
    curChannel = 0;
    params.clear();
    activeFlags.clear();
    curveBuffers.clear();
    channelTypes.clear();
    channelNumbers.clear();
    channels.clear();
    ReleaseEffectFixtures();
}

void CCurveEffect::ReleaseEffectFixtures()
{
    // The inner lists hold raw pointers, so the records have to be deleted before clear() forgets
    // them.
    for (QList<CEffectFixture*>& list : results)
        qDeleteAll(list);
    results.clear();
}

void CCurveEffect::AddChannel(CVXChannel* channel, unsigned char& number)
{
    // Counted before the null test, so a missing channel still uses up its ordinal.
    const unsigned char n = number++;
    if (!channel)
        return;
    for (int k = 0; k < channelTypes.size() && k < channels.size(); k++) {
        // On a match only the pointer is replaced; the waveform parameters, active flag and
        // results of that entry survive a change of profile.
        if (channelTypes[k] == channel->type && channelNumbers.value(k) == n) {
            channels[k] = channel;
            return;
        }
    }
    // Results exist once the effect is bound: the new channel gets records
    // for the same beams, so the lists stay in step.
    const bool withResults = !results.isEmpty() && results.size() == activeFlags.size();
    curveEffectParam param;
    param.fine = channel->msb;
    params.append(param);
    // A new channel starts inactive, so the next Update drops it unless its flag has been set by
    // then.
    activeFlags.append(0);
    curveBuffers.append(QVector<int>(curvePoints, 0));
    channelTypes.append(channel->type);
    channelNumbers.append(n);
    channels.append(channel);
    if (withResults) {
        QList<CEffectFixture*> list;
        for (CEffectFixture const* record : results.first())
            list.append(new CEffectFixture(record->fixture, record->beam));
        results.append(list);
    }
}

void CCurveEffect::RemoveChannel(int index)
{
    if (index < 0 || index >= activeFlags.size())
        return;
    // The lists differ in element type, hence the generic parameter; each is checked by itself, so
    // a shorter one is left alone.
    auto drop = [index](auto& list) {
        if (index < list.size())
            list.removeAt(index);
    };
    drop(params);
    drop(activeFlags);
    drop(curveBuffers);
    drop(channelTypes);
    drop(channelNumbers);
    drop(channels);
    if (index < results.size())
        qDeleteAll(results.takeAt(index));
}

void CCurveEffect::Update(CFixtureProfile* profile, bool keep)
{
    if (!profile)
        return;
    int count = 0;
    // none_of is also true for an empty list, so an effect without channels takes this path too.
    if (std::none_of(activeFlags.cbegin(), activeFlags.cend(), [](unsigned char on) { return on != 0; })) {
        ReleaseData();
    } else {
        // Runs from the end because a removal shifts the later entries down; going forward would
        // skip the entry after each removed one.
        for (int k = activeFlags.size() - 1; k >= 0; k--)
            if (!activeFlags[k])
                RemoveChannel(k);
        count = activeFlags.size();
    }

    // With no active channel left, keep makes no difference: the profile's channels are added as
    // for a fresh effect.
    if (count > 0 && keep) {
        unsigned char counters[vxChannelTypeCount] = {};
        for (int k = 0; k < count && k < channels.size(); k++) {
            // A missing type reads as -1, which fits none of the branches below and leaves the
            // channel unbound.
            const int kind = channelTypes.value(k, -1);
            CVXChannel* bound = nullptr;
            if (kind == vxChannelWhite) {
                if (profile->hasColor && profile->hasW)
                    bound = profile->whiteChannels.value(0);
            } else if (kind == vxChannelPan || kind == vxChannelTilt) {
                if (profile->hasPanTilt)
                    bound = (kind == vxChannelPan ? profile->panChannels : profile->tiltChannels).value(0);
            } else if (kind >= vxChannelRed && kind <= vxChannelYellow) {
                if (profile->hasColor)
                    bound = ColorList(profile, kind).value(0);
            } else if (IsChannelKind(kind)) {
                CVXChannel* next = profile->HasChannel(vxChannelType(kind), counters[kind]);
                // The channel is taken only if its ordinal is one less than the counter after the
                // call: ordinal 1 needs a counter of 2.
                if (next && int(channelNumbers.value(k)) == int(counters[kind]) - 1)
                    bound = next;
            }
            if (bound)
                channels[k] = bound;
            else if (!activeFlags.value(k))
                channels[k] = nullptr;
        }
    } else {
        unsigned char n;
        if (profile->hasColor) {
            // The order of these calls fixes the order of new entries: colours, white, pan, tilt,
            // then the rest of the mode. Each call passes 0 because it offers the first channel of
            // its list.
            for (int kind : {vxChannelRed, vxChannelGreen, vxChannelBlue}) {
                n = 0;
                AddChannel(ColorList(profile, kind).value(0), n);
            }
            if (profile->hasW) {
                n = 0;
                AddChannel(profile->whiteChannels.value(0), n);
            }
        }
        if (profile->hasPanTilt) {
            n = 0;
            AddChannel(profile->panChannels.value(0), n);
            n = 0;
            AddChannel(profile->tiltChannels.value(0), n);
        }
        if (CVXMode const* mode = profile->GetCurMode()) {
            // Numbered per kind, so a channel added above is found again and
            // only rebound.
            unsigned char counters[vxChannelTypeCount] = {};
            for (CVXChannel* channel : mode->channels)
                if (channel && !channel->lsb && IsChannelKind(channel->type))
                    AddChannel(channel, counters[channel->type]);
        }
    }

    // count was taken before any channel was added, so only older entries are examined. Entries
    // with a null pointer that were not rebound above are removed, again from the end to keep the
    // remaining indexes valid.
    for (int k = count - 1; k >= 0; k--)
        if (k < channels.size() && !channels[k])
            RemoveChannel(k);
}
