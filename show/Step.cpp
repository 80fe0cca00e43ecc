/*
 * Keeps the DMX levels of a scene's steps, one record per fixture, and plays them into the output
 * universes. Levels come in from the show's edit buffers or from a DMX input, and recording also
 * marks the channels the scene drives in activChannels, which playback then obeys. Playback first
 * tries the step's image, its records flattened into 512-byte blocks per universe, and goes record
 * by record when a live setting such as the dimmer or blackout is on. An image counts as current
 * only while CStepChanges::Count() stands still. The record pool, the spare images and the last
 * layout are shared by all steps without locks.
 */
#include "Step.h"
#include "Fixture.h"
#include "FixtureProfile.h"
#include "Group.h"
#include "MainHooks.h"
#include "ProfileRoles.h"
#include "Scene.h"
#include "Show.h"
#include "UniverseBuffers.h"
#include "effects/Effect.h"
#include <limits>
#include <QTime>
#include <algorithm>
#include <cstring>
#include <memory>

namespace {
// Channel kinds that blackout and beam on act on.
enum class BeamRole { None, Beam, Light, Subtractive };

BeamRole GetBeamRole(int type)
{
    switch (type) {
    case vxChannelDimmer:
    case vxChannelIris:
    case vxChannelZoom:
    case vxChannelShutter:
    case vxChannelLamp:
        return BeamRole::Beam;
    case vxChannelRed:
    case vxChannelGreen:
    case vxChannelBlue:
    case vxChannelWhite:
    case vxChannelColorDimmer:
        return BeamRole::Light;
    case vxChannelCyan:
    case vxChannelMagenta:
    case vxChannelYellow:
        return BeamRole::Subtractive;
    default:
        return BeamRole::None;
    }
}

// DMX default of the channel's first default preset, else full.
unsigned char BeamOnLevel(CVXChannel const* channel)
{
    for (CVXPreset const* preset : channel->presets)
        if (preset->defaultPreset)
            return preset->dmxDefault;
    return 255;
}

// A dimmer level v under the live dimmer d (0..100, 50 neutral).
unsigned char DimLevel(int v, int d)
{
    // Zero stays zero at every dimmer setting; the upper half of the range would otherwise open a
    // closed dimmer, since it moves levels towards 255.
    if (v == 0)
        return 0;
    if (d <= 50)
        return (unsigned char)int(float(v) * float(d) / 50.0f);
    // Covers part of the distance to full: v = 100 at d = 75 gives 100 + int(155 * 25 / 50) = 177,
    // and d = 100 gives 255. The lower half scales down instead, so d = 25 gives 50.
    return (unsigned char)(v + int(float(255 - v) * float(d - 50) / 50.0f));
}
}

// CFixtureLevels

namespace {
// Equal slots carved from slabs; a freed slot is the next one handed out.
// The pool keeps its slabs: a scene's records freed make room for the next
// scene's without the heap growing (and faulting fresh pages in) again.
// Records are made and freed on the engine's thread only. Sanitized builds
// use the heap, which checks each record's lifetime.
class CRecordPool {
public:
    // Pops the head of the free list, adding a slab first if the list is empty. The slot still
    // holds old bytes, so the record's constructor must set whatever it relies on.
    void* Take()
    {
        if (!freeSlots)
            AddSlab();
        Slot* slot = freeSlots;
        freeSlots = slot->next;
        freeCount--;
        return slot;
    }

    // Pushes the slot on the free list. The link overwrites the first bytes of the dead record, so
    // its destructor must have run. A null pointer must not get here; operator delete filters it
    // out.
    void Give(void* p)
    {
        auto* slot = static_cast<Slot*>(p);
        slot->next = freeSlots;
        freeSlots = slot;
        freeCount++;
    }

    // Frees the slabs only when every slot is back, for instance 4096 free slots with two slabs.
    // With one record still alive it changes nothing and returns false. The free list runs through
    // the slabs, so it has to be emptied along with them.
    bool Release()
    {
        if (freeCount != slabs.size() * slabSlots)
            return false;
        slabs.clear();
        freeSlots = nullptr;
        freeCount = 0;
        return true;
    }

private:
    // A free slot keeps its link in the space the record would use, so the list costs no extra
    // memory. The union is at least as large and as strictly aligned as a record.
    union Slot {
        Slot* next;
        alignas(CFixtureLevels) unsigned char bytes[sizeof(CFixtureLevels)];
    };
    static constexpr size_t slabSlots = 2048;

    Slot* freeSlots = nullptr;
    size_t freeCount = 0;
    std::vector<std::unique_ptr<Slot[]>> slabs;

    // Chains the new slots in address order and hangs the old free list behind the last one, so no
    // free slot is lost even if the list was not empty.
    void AddSlab()
    {
        slabs.emplace_back(new Slot[slabSlots]);
        Slot* slab = slabs.back().get();
        for (size_t i = 0; i < slabSlots; i++)
            slab[i].next = i + 1 < slabSlots ? &slab[i + 1] : freeSlots;
        freeSlots = slab;
        freeCount += slabSlots;
    }
};

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPoolRecords = false;
#else
constexpr bool kPoolRecords = true;
#endif

// Never destroyed: records may outlive static destruction order.
CRecordPool& RecordPool()
{
    static auto* pool = new CRecordPool;
    return *pool;
}
}

// A class derived from the record with another size cannot fit a slot and goes to the heap.
void* CFixtureLevels::operator new(size_t size)
{
    if (!kPoolRecords || size != sizeof(CFixtureLevels))
        return ::operator new(size);
    return RecordPool().Take();
}

// The test must mirror the one in operator new: a heap block pushed into the pool, or a slot
// passed to the global delete, would corrupt memory.
void CFixtureLevels::operator delete(void* p, size_t size) noexcept
{
    if (!p)
        return;
    if (!kPoolRecords || size != sizeof(CFixtureLevels))
        ::operator delete(p);
    else
        RecordPool().Give(p);
}

// True means that no pooled record was alive and the slabs were freed. With pooling compiled out
// the answer is false.
bool CFixtureLevels::ReleasePool()
{
    return kPoolRecords && RecordPool().Release();
}

// The fixture must not be null, as its channel count is taken at once. With read set, the levels
// come from the edit buffers, and this also marks channels as driven in the scene.
CFixtureLevels::CFixtureLevels(CFixture* levelsFixture, CScene* levelsScene, bool read, bool selectedOnly)
    : fixture(levelsFixture), scene(levelsScene)
{
    nbChannels = fixture->GetNbChannels();
    levels.resize(nbChannels);
    CountAddressRecord();
    if (read)
        ReadDmxLevels(selectedOnly);
}

// Copies another record for a possibly different scene. It marks no channels: what the copy plays
// depends on the driven flags that levelsScene already has.
CFixtureLevels::CFixtureLevels(CFixtureLevels* other, CScene* levelsScene)
    : fixture(other->fixture), scene(levelsScene), levels(other->levels),
      nbChannels(other->nbChannels)
{
    CountAddressRecord();
}

// Does the work of the copy constructor on an existing record, so that CStep::CopyOf can refill a
// step without freeing and allocating its records.
void CFixtureLevels::CopyOf(CFixtureLevels* other, CScene* levelsScene)
{
    fixture = other->fixture;
    scene = levelsScene;
    levels = other->levels;
    nbChannels = other->nbChannels;
    CountAddressRecord();
}

void CFixtureLevels::CountAddressRecord()
{
    // Held at its top: each fade-out copy counts again until a merge sets
    // the exact count, and a scene may stop for days without one.
    if (scene && fixture && !fixture->profile && scene->addressRecords < std::numeric_limits<int>::max())
        scene->addressRecords++;
}

// k counts from the fixture's first address. The range test must come first, since a fixture near
// the end of a universe can have channels that do not fit: at address 510 with two channels
// fitting, k = 2 would index past the 512 entries.
bool CFixtureLevels::IsActive(int k) const
{
    return k >= 0 && k < fixture->GetChannelsInUniverse(k + 1)
        && scene->activChannels[fixture->universe][fixture->address + k];
}

// Replaces the record's levels with the edited ones, channel by channel; a channel that is not
// edited, or lies beyond the universe, becomes 0. Returns true if it made at least one channel
// newly driven, which AddFixtureLevels uses to decide whether the scene's other steps need
// checking.
bool CFixtureLevels::ReadDmxLevels(bool selectedOnly)
{
    if (levels.size() < nbChannels)
        levels.resize(nbChannels);
    int inUniverse = fixture->GetChannelsInUniverse(nbChannels);
    CFixtureProfile* profile = fixture->profile;
    CVXMode* mode = profile ? profile->GetCurMode() : nullptr;
    int u = fixture->universe;
    bool activated = false;
    for (int k = 0; k < nbChannels; k++) {
        int a = fixture->address + k;
        // The universe test stands first so that the edit flags are not read beyond the universe.
        if (k >= inUniverse || !pShow->editFlags[u][a]) {
            levels[k] = 0;
            continue;
        }
        unsigned char level = pShow->editLevels[u][a];
        levels[k] = char(level);
        // A channel the scene already drives takes its edited level whether or not it is selected.
        // A level of 0 on an undriven channel does not make it driven.
        if (scene->activChannels[u][a] || level == 0)
            continue;
        // The selection filter needs a profile to look up the channel; a fixture without one
        // passes unfiltered.
        if (selectedOnly && profile) {
            CVXChannel* channel = mode ? mode->GetChannel(k) : nullptr;
            if (!fixture->IsSelectedChannel(channel)) {
                levels[k] = 0;
                continue;
            }
        }
        // Partners are marked too, so a later channel in this loop may already be driven when its
        // turn comes. It then keeps its edited level even if it is not selected itself.
        UpdateActivChannels(k, true);
        activated = true;
    }
    return activated;
}

// Marks channel k as driven by the scene and, with withPartners, the channels that must move with
// it: its 16-bit partner and the three colour channels of its group. Otherwise a fade could drive
// red while green and blue stayed with another source.
void CFixtureLevels::UpdateActivChannels(int k, bool withPartners)
{
    // Asks for all the room up to the end of the universe rather than the fixture's own channel
    // count. The result bounds every index below; when it is 0 the pointer is null and the helper
    // never touches it.
    int inUniverse = fixture->GetChannelsInUniverse(512);
    unsigned char* active = inUniverse > 0 ? scene->activChannels[fixture->universe] + fixture->address : nullptr;
    auto activate = [&](int index) {
        if (index >= 0 && index < inUniverse)
            active[index] = 1;
    };
    activate(k);
    CFixtureProfile* profile = fixture->profile;
    CVXMode* mode = profile && withPartners ? profile->GetCurMode() : nullptr;
    if (CVXChannel* channel = mode ? mode->GetChannel(k) : nullptr) {
        if (channel->index16Bits >= 0)
            activate(channel->index16Bits);
        if (channel->IsColorChannel()) {
            // A colour that GetColorChannels leaves unset stays at -1, which the helper ignores.
            int a = -1, b = -1, c = -1;
            profile->GetColorChannels(channel, a, b, c);
            activate(a);
            activate(b);
            activate(c);
        }
    }
    pMainWnd->liveChanged = true;
}

// Writes in layers: the stored levels on driven channels, then the live dimmer over them, then at
// most one of blackout, beam on and live colour, in that order of priority. Channels the scene
// does not drive keep what the buffer held, except where blackout or beam on forces them. With
// applyLive false, only the stored levels are written.
void CFixtureLevels::WriteDmxLevels(unsigned char** out, bool applyLive)
{
    // Run for every record of every playing step on every tick: the fixture's
    // place is read here rather than through calls.
    const int u = fixture->universe;
    const int a = fixture->address;
    CFixtureProfile const* profile = fixture->profile;
    const int n = pShow ? ChannelsInUniverse(u, a, nbChannels, pShow->nbUniverses) : 0;
    if (n <= 0)
        return;
    unsigned char* dst = out[u] + a;
    unsigned char const* active = scene->activChannels[u] + a;
    unsigned char* snap = scene->snapChannels[u] + a;
    // A dimmer read from a file may lie outside 0..100.
    int d = applyLive ? std::clamp(scene->dimmer, 0, 100) : 50;

    // Flags set by an earlier write are dropped first; a channel let go by a blackout would
    // otherwise still count as snapped.
    std::fill(snap, snap + n, 0);
    auto const* src = reinterpret_cast<unsigned char const*>(levels.constData());
    // The stored levels may be shorter than the channel count. Driven channels past their end are
    // written as 0 below, not left at the value of another step.
    const int held = std::min(n, levels.size());
    for (int k = 0; k < held; k++)
        if (active[k])
            dst[k] = src[k];
    for (int k = held; k < n; k++)
        if (active[k])
            dst[k] = 0;

    // Accepts null, which value() returns for a group that a list does not reach, and rejects
    // channels cut off by the end of the universe.
    auto driven = [&](CVXChannel const* channel) {
        return channel && channel->index >= 0 && channel->index < n && active[channel->index];
    };
    // The dimmed values are worked out from the record's own levels, not from the buffer, so the
    // result does not depend on what was written there before.
    if (d != 50 && profile) {
        if (profile->hasDimmer)
            for (CVXChannel const* channel : profile->dimmerChannels)
                if (driven(channel))
                    dst[channel->index] = DimLevel(GetLevel(channel->index), d);
        if (profile->hasColor) {
            for (int g = 0; g < profile->nbColors; g++) {
                CVXChannel const* rgb[3] = {profile->redChannels.value(g), profile->greenChannels.value(g),
                                            profile->blueChannels.value(g)};
                // A group is dimmed only when its three colours are all driven; scaling some of
                // them would shift the hue.
                if (!driven(rgb[0]) || !driven(rgb[1]) || !driven(rgb[2]))
                    continue;
                int c[3] = {GetLevel(rgb[0]->index), GetLevel(rgb[1]->index), GetLevel(rgb[2]->index)};
                // The largest colour is taken before the loop changes the values. Above 50 each
                // colour rises in proportion to its share of it: 200, 100, 0 at d = 100 becomes
                // 200 + 55 = 255, 100 + int(0.5 * 155) = 177, and 0. A group whose largest colour
                // is already 255 is left as it is, as it has no headroom.
                int m = std::max({c[0], c[1], c[2]});
                for (int i = 0; i < 3; i++) {
                    if (d <= 50)
                        c[i] = int(float(c[i]) * float(d) / 50.0f);
                    else if (m > 0 && m < 255) // a black group stays black
                        c[i] += int((float(c[i]) / float(m)) * (float(255 - c[i]) * (float(d - 50) / 50.0f)));
                    dst[rgb[i]->index] = (unsigned char)c[i];
                }
                // White is dimmed by itself, outside the proportion of the other three, and only
                // for a group that passed the test above.
                CVXChannel const* white = profile->hasW ? profile->whiteChannels.value(g) : nullptr;
                if (driven(white))
                    dst[white->index] = DimLevel(GetLevel(white->index), d);
            }
        }
    }
    if (!applyLive || !(scene->blackOut || scene->beamOn || scene->liveColor))
        return;

    CVXMode const* mode = profile ? profile->GetCurMode() : nullptr;
    if (scene->blackOut) {
        // Without a profile there are no channel types to go by, so the first channel alone is
        // forced to 0. It exists, because n is at least 1 here.
        if (!profile) {
            dst[0] = 0;
            snap[0] = 1;
            return;
        }
        // Both bounds are needed: the mode may list more channels than fit in the universe, or
        // fewer than the record holds. No mode gives 0 and nothing is forced.
        int count = mode ? std::min(n, int(mode->channels.size())) : 0;
        for (int k = 0; k < count; k++) {
            BeamRole role = GetBeamRole(mode->channels[k]->type);
            if (role == BeamRole::None)
                continue;
            // Cyan, magenta and yellow take light away, so dark means full for them. The driven
            // flag is not asked: blackout also forces channels that the scene leaves alone, and
            // the snap flag marks them as written.
            dst[k] = role == BeamRole::Subtractive ? 255 : 0;
            snap[k] = 1;
        }
        return;
    }
    if (scene->beamOn) {
        int count = mode ? std::min(n, int(mode->channels.size())) : 0;
        for (int k = 0; k < count; k++) {
            CVXChannel const* channel = mode->channels[k];
            switch (GetBeamRole(channel->type)) {
            case BeamRole::Beam: dst[k] = BeamOnLevel(channel); break;
            case BeamRole::Light: dst[k] = 255; break;
            case BeamRole::Subtractive: dst[k] = 0; break;
            // This continue belongs to the for loop, so it skips the snap flag below, while the
            // break of the other cases reaches it.
            case BeamRole::None: continue;
            }
            snap[k] = 1;
        }
        return;
    }
    if (scene->liveColor && profile && profile->hasColor) {
        CVXColor const& color = scene->color;
        unsigned char rgb[3] = {color.r, color.g, color.b};
        // Works on the three values in place, so it runs once before the loop; inside it, the
        // values would be converted again for each group. White is passed on unconverted.
        InvertCMY(profile, rgb[0], rgb[1], rgb[2]);
        for (int g = 0; g < profile->nbColors; g++) {
            CVXChannel const* channels[4] = {profile->redChannels.value(g), profile->greenChannels.value(g),
                                             profile->blueChannels.value(g),
                                             profile->hasW ? profile->whiteChannels.value(g) : nullptr};
            unsigned char values[4] = {rgb[0], rgb[1], rgb[2], color.w};
            for (int i = 0; i < 4; i++) {
                // Unlike blackout and beam on, the live colour touches only channels the scene
                // drives.
                if (driven(channels[i])) {
                    dst[channels[i]->index] = values[i];
                    snap[channels[i]->index] = 1;
                }
            }
        }
    }
}

// A negative index is ignored, which lets callers pass the index of a partner that does not exist.
// A k past the end lengthens the levels but not nbChannels, which still limits what playback
// writes. Marking is skipped for a channel already driven, and its partners are then not marked
// either.
void CFixtureLevels::SetLevel(int k, unsigned char level, bool activate, bool withPartners)
{
    if (k < 0)
        return;
    if (k >= levels.size())
        levels.resize(k + 1);
    levels[k] = char(level);
    if (activate && !IsActive(k))
        UpdateActivChannels(k, withPartners);
}

// Sets one colour group, from the master lists or the ordinary ones. The group must exist in the
// red, green and blue lists, or nothing is written; white is optional and skipped where the group
// has none.
void CFixtureLevels::SetGroupLevels(bool master, int group, unsigned char r, unsigned char g, unsigned char b,
                                    unsigned char w, bool activate)
{
    CFixtureProfile* profile = fixture->profile;
    if (!profile)
        return;
    ColorLists lists = GetColorLists(profile, master);
    if (group < 0 || group >= lists.red.size() || group >= lists.green.size() || group >= lists.blue.size())
        return;
    InvertCMY(profile, r, g, b);
    SetLevel(lists.red[group]->index, r, activate, true);
    SetLevel(lists.green[group]->index, g, activate, true);
    SetLevel(lists.blue[group]->index, b, activate, true);
    if (profile->hasW)
        if (CVXChannel* white = lists.white.value(group))
            SetLevel(white->index, w, activate, true);
}

void CFixtureLevels::SetColorLevels(int group, unsigned char r, unsigned char g, unsigned char b, unsigned char w,
                                    bool activate)
{
    SetGroupLevels(false, group, r, g, b, w, activate);
}

void CFixtureLevels::SetMasterColorLevels(int group, unsigned char r, unsigned char g, unsigned char b,
                                          unsigned char w, bool activate)
{
    SetGroupLevels(true, group, r, g, b, w, activate);
}

// Sets one pan/tilt pair. Both coarse channels must exist, or nothing is written; each fine
// channel is optional by itself and used only on 16-bit profiles.
void CFixtureLevels::SetPairLevels(bool master, int pair, unsigned char pan, unsigned char tilt,
                                   unsigned char panFine, unsigned char tiltFine, bool activate)
{
    CFixtureProfile* profile = fixture->profile;
    if (!profile)
        return;
    PanTiltLists lists = GetPanTiltLists(profile, master);
    if (pair < 0 || pair >= lists.pan.size() || pair >= lists.tilt.size())
        return;
    SetLevel(lists.pan[pair]->index, pan, activate, true);
    SetLevel(lists.tilt[pair]->index, tilt, activate, true);
    if (profile->is16BitPanTilt) {
        if (CVXChannel* fine = lists.panFine.value(pair))
            SetLevel(fine->index, panFine, activate, true);
        if (CVXChannel* fine = lists.tiltFine.value(pair))
            SetLevel(fine->index, tiltFine, activate, true);
    }
}

void CFixtureLevels::SetPanTiltLevels(int pair, unsigned char pan, unsigned char tilt, unsigned char panFine,
                                      unsigned char tiltFine, bool activate)
{
    SetPairLevels(false, pair, pan, tilt, panFine, tiltFine, activate);
}

void CFixtureLevels::SetMasterPanTiltLevels(int pair, unsigned char pan, unsigned char tilt,
                                            unsigned char panFine, unsigned char tiltFine, bool activate)
{
    SetPairLevels(true, pair, pan, tilt, panFine, tiltFine, activate);
}

// CStep

namespace {
// An edit flag counts whatever the level, so a channel edited to 0 counts as edited. A fixture
// with no channel inside the universe gives false without touching the flags.
bool HasEditedChannel(CFixture const* fixture)
{
    int count = fixture->GetNbChannels();
    int inUniverse = fixture->GetChannelsInUniverse(count);
    unsigned char const* flags = inUniverse > 0 ? pShow->editFlags[fixture->universe] + fixture->address : nullptr;
    return inUniverse > 0 && std::any_of(flags, flags + inUniverse, [](unsigned char f) { return f != 0; });
}

}

// With record false the step starts empty. With selectedOnly each selected fixture gets one
// record, edited or not, and the lookup keeps a fixture listed twice from getting two. Otherwise
// every fixture with an edited channel is recorded, followed by the edited channels that nothing
// drives yet.
CStep::CStep(CScene* scene, bool record, bool selectedOnly)
{
    if (!record)
        return;
    if (selectedOnly) {
        for (CFixture* fixture : pShow->curGroup->selectedFixtures)
            if (!GetFixtureLevels(fixture))
                fixtureLevels.append(new CFixtureLevels(fixture, scene, true, true));
        return;
    }
    for (CFixture* fixture : pShow->globalGroup->fixtures)
        if (HasEditedChannel(fixture))
            fixtureLevels.append(new CFixtureLevels(fixture, scene, true, false));
    // This loop has to follow the one over the fixtures. Reading their records marks their
    // non-zero edited channels as driven, and the test below then passes over them; run first, it
    // would give them virtual fixtures as well. The smaller universe count keeps both arrays in
    // range.
    int universes = std::min(scene->nbUniverses, pShow->nbUniverses);
    for (int u = 0; u < universes; u++)
        for (int c = 0; c < 512; c++)
            if (pShow->editFlags[u][c] && !scene->activChannels[u][c])
                fixtureLevels.append(new CFixtureLevels(pShow->GetVirtualFixture(u, c), scene, true, false));
}

CStep::CStep(CScene* scene, int stepFade, int stepWait, CEffect* stepEffect)
    : fade(stepFade), wait(stepWait), effect(stepEffect)
{
    if (!effect)
        return;
    // An effect scene starts from nothing; a scene keeps what is being edited
    // under the effect.
    const bool read = !scene->IsEffect();
    // The fixtures and their flags are parallel lists that may differ in length. An entry without
    // a flag or with a null fixture gets no record.
    const int n = std::min(effect->fixtures.size(), effect->fixtureFlags.size());
    fixtureLevels.reserve(n);
    for (int j = 0; j < n; j++)
        if (effect->fixtureFlags[j] && effect->fixtures[j])
            fixtureLevels.append(new CFixtureLevels(effect->fixtures[j], scene, read, true));
}

CStep::CStep(CScene* scene, int stepFade, int stepWait, int universe, unsigned char const* input)
    : fade(stepFade), wait(stepWait)
{
    RecordDmxLevels(scene, universe, input);
}

CStep::CStep(CScene* scene, CStep* other, CEffect* stepEffect)
{
    // The effect is set after the copy, because CopyOf clears it.
    CopyOf(scene, other);
    effect = stepEffect;
}

// Makes this step a copy of another while reusing its own records: surplus ones are deleted, the
// rest overwritten in place, and missing ones created. With 5 records here and 3 in the other, two
// are deleted and three refilled; with 3 and 5, three are refilled and two added.
void CStep::CopyOf(CScene* scene, CStep* other)
{
    fade = other->fade;
    wait = other->wait;
    effect = nullptr;
    // The index is keyed by fixture, and the records are about to change theirs or be deleted.
    DropIndex();
    if (image)
        image->changes = 0; // never the count: made again, in its buffers
    QList<CFixtureLevels*> const& from = other->fixtureLevels;
    const int n = from.size();
    if (fixtureLevels.size() > n) {
        // Cut at the end: the list keeps its room.
        qDeleteAll(fixtureLevels.begin() + n, fixtureLevels.end());
        fixtureLevels.erase(fixtureLevels.begin() + n, fixtureLevels.end());
    }
    const int kept = fixtureLevels.size();
    for (int i = 0; i < kept; i++)
        fixtureLevels[i]->CopyOf(from.at(i), scene);
    if (n > kept) {
        fixtureLevels.reserve(n);
        for (int i = kept; i < n; i++)
            fixtureLevels.append(new CFixtureLevels(from.at(i), scene));
    }
}

// The step owns its records, so a pointer from GetFixtureLevels is dead after this.
CStep::~CStep()
{
    qDeleteAll(fixtureLevels);
}

void CStep::SetFadeTime(QTime const& time)
{
    fade = CScene::TimeToMs(time);
}

void CStep::SetWaitTime(QTime const& time)
{
    wait = CScene::TimeToMs(time);
}

// Uses the hash index while one is built and a linear search otherwise. Both return the first
// record of a fixture, since the index ignores later duplicates, and null when there is none.
CFixtureLevels* CStep::GetFixtureLevels(CFixture* fixture) const
{
    if (indexed)
        return index.Find(fixture);
    for (CFixtureLevels* levels : fixtureLevels)
        if (levels->fixture == fixture)
            return levels;
    return nullptr;
}

// Adds to the list and, while it is built, to the index; a record missing from the index would not
// be found, and the fixture could get a second one.
void CStep::AppendFixtureLevels(CFixtureLevels* levels)
{
    fixtureLevels.append(levels);
    if (indexed)
        index.Add(levels);
}

// Takes a snapshot of the list. Until DropIndex is called, records must not be deleted behind its
// back, as the table holds plain pointers to them.
void CStep::BuildIndex()
{
    index.Build(fixtureLevels);
    indexed = true;
}

// CFixtureLevelsIndex

void CFixtureLevelsIndex::Build(QList<CFixtureLevels*> const& records)
{
    // The size is a power of two, because the probes wrap with a bit mask, and at least twice the
    // record count plus two: 7 records need 16 slots, 10 records need 22 and get 32.
    size_t size = 16;
    while (size < size_t(records.size()) * 2 + 2)
        size *= 2;
    table.assign(size, nullptr);
    count = 0;
    for (CFixtureLevels* levels : records)
        Add(levels);
}

size_t CFixtureLevelsIndex::Home(CFixture const* fixture) const
{
    // Fibonacci hashing of the address; heap pointers differ in their middle bits.
    auto key = quint64(quintptr(fixture));
    return size_t((key * 0x9E3779B97F4A7C15ull) >> 20) & (table.size() - 1);
}

// Probes from the home slot until it meets the fixture or an empty slot, whose null is the answer
// for a fixture not found. The loop ends because the table is never more than half full. Build
// must have run, since an empty table has no slot to probe.
CFixtureLevels* CFixtureLevelsIndex::Find(CFixture const* fixture) const
{
    for (size_t i = Home(fixture);; i = (i + 1) & (table.size() - 1)) {
        CFixtureLevels* levels = table[i];
        if (!levels || levels->fixture == fixture)
            return levels;
    }
}

// Grows before the table would pass half full: 16 slots take 8 records, and the ninth, with 18 >
// 16, doubles them. For a fixture already present the first record stays.
void CFixtureLevelsIndex::Add(CFixtureLevels* levels)
{
    if ((count + 1) * 2 > table.size())
        Grow();
    for (size_t i = Home(levels->fixture);; i = (i + 1) & (table.size() - 1)) {
        if (!table[i]) {
            table[i] = levels;
            count++;
            return;
        }
        if (table[i]->fixture == levels->fixture)
            return;
    }
}

// Slots depend on the table size, so each record is placed anew. The count restarts at 0 because
// Add counts them again, and the doubled table is too roomy for Add to call back here.
void CFixtureLevelsIndex::Grow()
{
    std::vector<CFixtureLevels*> old;
    old.swap(table);
    table.assign(old.size() * 2, nullptr);
    count = 0;
    for (CFixtureLevels* levels : old)
        if (levels)
            Add(levels);
}

// Indexes the scene's steps for the lifetime of this object, to speed up many lookups in a row.
// Only steps without an index are noted, so an inner scope does not drop the indexes of an outer
// one.
CStepIndexScope::CStepIndexScope(CScene* scene)
{
    if (!scene)
        return;
    for (CStep* step : scene->steps)
        if (step && !step->IsIndexed()) {
            step->BuildIndex();
            indexed.append(step);
        }
}

// Goes through the noted pointers, so those steps must not be deleted while the scope is open.
CStepIndexScope::~CStepIndexScope()
{
    for (CStep* step : indexed)
        step->DropIndex();
}

// The driven flags stay as they are, so the step still plays its channels, now at 0.
void CStep::ResetDmxLevels()
{
    for (CFixtureLevels* levels : fixtureLevels)
        levels->levels.fill(0);
}

// Records one universe, either from the edit buffers, when input is null, or from a block of 512
// input levels. Fixtures that start at an address are recorded whole; other addresses get a
// virtual fixture if they carry a level or, with input, if the scene already drives them.
void CStep::RecordDmxLevels(CScene* scene, int universe, unsigned char const* input)
{
    if (universe < 0 || universe >= pShow->nbUniverses || universe >= scene->nbUniverses)
        return;
    // Recording into a step again re-reads the records it already has.
    auto record = [&](CFixture* fixture) {
        if (!fixture)
            return;
        CFixtureLevels* levels = GetFixtureLevels(fixture);
        if (levels && !input)
            levels->ReadDmxLevels(true);
        // Remembered before the pointer is filled in, because the check of the scene's other steps
        // at the end is needed only for a new record.
        const bool added = !levels;
        if (added) {
            levels = new CFixtureLevels(fixture, scene, !input, true);
            fixtureLevels.append(levels);
        }
        if (!input)
            return;
        // Input levels are taken as they came, every channel of the record;
        // the scene drives the channels that carry a level, or the step
        // would play nothing of them.
        const int n = fixture->GetChannelsInUniverse(levels->nbChannels);
        unsigned char const* active = scene->activChannels[universe] + fixture->address;
        // Bounded by the stored levels too, as an existing record may hold fewer than the fixture
        // has channels.
        for (int k = 0; k < n && k < levels->levels.size(); k++) {
            levels->levels[k] = char(input[fixture->address + k]);
            if (input[fixture->address + k] && !active[k])
                levels->UpdateActivChannels(k, true);
        }
        // The scene's other steps hold the fixture too, at 0.
        if (added)
            scene->CheckActivFixture(fixture);
    };
    unsigned char const* present = input ? input : pShow->showLevels[universe];
    // A channel the scene drives is recorded at 0 too: the step must take
    // it down, not leave it where the step before put it.
    unsigned char const* driven = input ? scene->activChannels[universe] : nullptr;
    int c = 0;
    while (c < 512) {
        CFixture* fixture = pShow->globalGroup->GetFixtureFromAddr(universe, c);
        // Only the fixture's first address records it. An address inside a fixture that the walk
        // did not enter at its start is treated as a loose channel.
        if (fixture && fixture->address == c) {
            record(fixture);
            // Jumps past the fixture: at address 10 with 4 channels the walk goes on at 14. The
            // minimum of 1 keeps a fixture without channels from stopping the walk for good.
            c += std::max(1, fixture->GetNbChannels());
        } else {
            if (present[c] || (driven && driven[c]))
                record(pShow->GetVirtualFixture(universe, c));
            c++;
        }
    }
}

// Makes sure the fixture has a record and reads its edited levels into it. Without selectedOnly, a
// fixture with no edited channel is left alone and gets no record.
void CStep::AddFixtureLevels(CFixture* fixture, CScene* scene, bool selectedOnly, bool)
{
    if (!selectedOnly && !HasEditedChannel(fixture))
        return;
    // A fixture has at most one record per step.
    CFixtureLevels* levels = GetFixtureLevels(fixture);
    if (!levels) {
        // Created without reading, so that the call below does it and its result is seen; the
        // constructor would discard it, and the other steps would not be checked for newly driven
        // channels.
        levels = new CFixtureLevels(fixture, scene, false, true);
        AppendFixtureLevels(levels);
    }
    if (levels->ReadDmxLevels(selectedOnly))
        scene->CheckActivFixture(fixture);
}

// Existing records are read again even if nothing on the fixture is edited now, which sets their
// levels to 0. Fixtures without a record go through AddFixtureLevels, which also checks the
// scene's other steps.
void CStep::ReadDmxLevels(CScene* scene, bool selectedOnly)
{
    QList<CFixture*> const& fixtures =
        selectedOnly ? pShow->curGroup->selectedFixtures : pShow->globalGroup->fixtures;
    for (CFixture* fixture : fixtures) {
        if (CFixtureLevels* levels = GetFixtureLevels(fixture))
            levels->ReadDmxLevels(selectedOnly);
        else
            AddFixtureLevels(fixture, scene, selectedOnly, true);
    }
}

void CStep::ReadFixtureDmxLevels(CScene* scene, CFixture* fixture)
{
    if (!fixture)
        return;
    if (CFixtureLevels* levels = GetFixtureLevels(fixture))
        levels->ReadDmxLevels(true);
    else
        AddFixtureLevels(fixture, scene, true, true);
}

// Records are written in list order, so where two overlap the later one wins. MakeImage keeps to
// the same order.
void CStep::WriteDmxLevels(unsigned char** out, bool applyLive)
{
    for (CFixtureLevels* levels : fixtureLevels)
        levels->WriteDmxLevels(out, applyLive);
}

// An image is tied to the change count, the scene whose flags go with it, the number of records
// and the number of universes. If one of them differs, it must be made again.
bool CStepImage::Current(CScene* owner, int count) const
{
    return changes == CStepChanges::Count() && scene == owner && records == count
        && universes == (pShow ? pShow->nbUniverses : 0);
}

// Returns an image that is already there and current, and never makes one. It does not look at the
// scene's live settings; PlainImage does.
CStepImage const* CStep::ReadyImage(CScene* scene) const
{
    return image && image->usable && image->Current(scene, fixtureLevels.size()) ? image.get() : nullptr;
}

namespace {
// The last image made, as far as it follows from which fixtures the step's
// records hold (each with its channel count) as the patch stands: the
// steps of a scene, and scenes on the same rig, hold the same fixtures, and
// take it over instead of working it out record by record again.
struct ImageLayout {
    // Together with the -1 below, this keeps SameLayout from matching before a first layout is
    // stored, since an image's universe count comes from the show or is 0.
    unsigned long long changes = 0;
    int universes = -1;
    std::vector<CFixture const*> fixtures;
    std::vector<int> channels;
    CStepImage image; // its touched universes, covers, pairs and fadeApart
};
ImageLayout lastLayout;

// The buffers of dropped images, for the next images made: 99 scenes
// started together image their steps on one tick, which in fresh heap pages
// costs tens of milliseconds. Held up to what the images took at once, and
// no further than a bound.
struct SpareImages {
    static constexpr size_t MaxImages = 1024;
    static constexpr size_t MaxBytes = size_t(64) << 20;
    std::vector<std::unique_ptr<CStepImage>> images;
    size_t bytes = 0;

    // Counts capacity, not size, because the reserved memory is what a spare image holds on to.
    static size_t Bytes(CStepImage const& I)
    {
        return I.touched.capacity() * sizeof(int) + I.levels.capacity() + I.cover.capacity()
            + I.fadeCover.capacity() + I.finePairs.capacity() * sizeof(CStepImage::FinePair);
    }
    // Beyond either bound the image is simply freed when the parameter goes out of scope. A kept
    // one loses its change count and scene, so its old contents cannot pass for current.
    void Give(std::unique_ptr<CStepImage> image)
    {
        const size_t size = Bytes(*image);
        if (images.size() >= MaxImages || bytes + size > MaxBytes)
            return;
        if (images.capacity() < MaxImages)
            images.reserve(MaxImages); // once: a stop on a tick then never grows the list
        image->changes = 0;
        image->scene = nullptr;
        bytes += size;
        images.push_back(std::move(image));
    }
    // The image comes back with old contents in its buffers; MakeImage resets them. The minimum
    // keeps the unsigned total from wrapping below 0.
    std::unique_ptr<CStepImage> Take()
    {
        if (images.empty())
            return std::make_unique<CStepImage>();
        std::unique_ptr<CStepImage> image = std::move(images.back());
        images.pop_back();
        bytes -= std::min(bytes, Bytes(*image));
        return image;
    }
};
SpareImages spareImages;

// MakeImage's working lists, kept between images: 99 fade-out steps imaged
// on one tick take nothing from the heap.
struct ImageScratch {
    // Maps a universe to its block number in the image, or to -1 if the image does not touch it.
    std::vector<int> place;
    std::vector<unsigned char> kinds;
    std::vector<int> fineOf;
    std::vector<int> fadeEnd;
};
ImageScratch scratch;

// Fixtures are compared in order, not as a set, because the order decides who wins an overlap. The
// change count must match as well, since the same fixtures may have been patched elsewhere in
// between.
bool SameLayout(QList<CFixtureLevels*> const& records, int universes)
{
    ImageLayout const& L = lastLayout;
    if (L.changes != CStepChanges::Count() || L.universes != universes || L.fixtures.size() != size_t(records.size()))
        return false;
    for (int i = 0; i < records.size(); i++)
        if (records[i]->fixture != L.fixtures[size_t(i)] || records[i]->nbChannels != L.channels[size_t(i)])
            return false;
    return true;
}

// Keeps everything but the levels, which belong to the single step.
void KeepLayout(QList<CFixtureLevels*> const& records, CStepImage const& I)
{
    ImageLayout& L = lastLayout;
    L.changes = I.changes;
    L.universes = I.universes;
    L.fixtures.clear();
    L.channels.clear();
    for (CFixtureLevels const* rec : records) {
        L.fixtures.push_back(rec->fixture);
        L.channels.push_back(rec->nbChannels);
    }
    L.image.touched = I.touched;
    L.image.cover = I.cover;
    L.image.fadeCover = I.fadeCover;
    L.image.finePairs = I.finePairs;
    L.image.fadeApart = I.fadeApart;
}

// The record's levels into the image, over what earlier records wrote there.
void ImageLevels(CStepImage& I, CFixtureLevels const* rec, std::vector<int> const& place)
{
    CFixture const* fixture = rec->fixture;
    const int u = fixture->universe;
    const int a = fixture->address;
    const int n = ChannelsInUniverse(u, a, rec->nbChannels, I.universes);
    if (n <= 0)
        return;
    // Each touched universe has a block of 512 bytes, so block 1 and address 10 give offset 522.
    // The universe must already have its place, or the -1 would point before the buffer; MakeImage
    // assigns the places first.
    unsigned char* img = I.levels.data() + size_t(place[u]) * 512 + size_t(a);
    const int held = std::min(n, rec->levels.size());
    std::memcpy(img, rec->levels.constData(), size_t(held));
    std::fill(img + held, img + n, 0);
}
}

// Hands the buffers to the spare list for the next image made. Without an image this does nothing.
void CStep::DropImage()
{
    if (image)
        spareImages.Give(std::move(image));
    image.reset();
}

// Moves the image of another step here, and this step's old buffers there. It expects this step's
// levels to be 0 if both hold the same records, since it then clears the image and keeps it as
// current.
void CStep::TakeImageBuffers(CStep* from, CScene* scene)
{
    if (!from || from == this || !from->image)
        return;
    // A copy of the step at levels 0 writes where the step does: the step's
    // current image, its levels cleared, is the copy's without a walk of the
    // records (99 of them on a cross-fade's first tick).
    const bool same = from->ReadyImage(scene) && from->fixtureLevels.size() == fixtureLevels.size();
    // The comparison above must come before the swap, as it looks at the other step's image.
    // Afterwards that step holds foreign contents, which is why its change count is cleared below.
    std::swap(image, from->image);
    if (same)
        std::fill(image->levels.begin(), image->levels.end(), 0);
    else
        image->changes = 0;
    if (from->image)
        from->image->changes = 0;
}

// Frees the spare images and the list itself; images still held by steps are not affected.
void CStep::ReleaseImageBuffers()
{
    spareImages.images.clear();
    spareImages.images.shrink_to_fit();
    spareImages.bytes = 0;
}

// Flattens the records into levels, a mask of the channels the records write (cover), and a mask
// of those a fade reaches (fadeCover), with fine channels listed as pairs. If the last layout
// fits, only the levels are worked out anew.
void CStep::MakeImage(CScene* scene)
{
    if (!image)
        image = spareImages.Take();
    CStepImage& I = *image;
    I.changes = CStepChanges::Count();
    I.scene = scene;
    I.universes = pShow ? pShow->nbUniverses : 0;
    I.records = fixtureLevels.size();
    I.usable = true;
    I.fadeApart = true;
    I.touched.clear();
    I.levels.clear();
    I.cover.clear();
    I.fadeCover.clear();
    I.finePairs.clear();
    // The universes in the order the records first write them, found
    // first: grown one by one, the three buffers were copied again for each
    // (99 steps of 32 universes imaged on one tick took tens of ms).
    for (CFixtureLevels const* rec : fixtureLevels)
        if (rec->scene != scene || !rec->fixture) {
            // The image keeps its change count though it is unusable, so it still counts as
            // current. PlainImage then returns null without walking the records again until
            // something changes.
            I.usable = false;
            return;
        }
    std::vector<int>& place = scratch.place;
    place.assign(size_t(std::max(I.universes, 0)), -1);
    if (SameLayout(fixtureLevels, I.universes)) {
        CStepImage const& L = lastLayout.image;
        I.touched = L.touched;
        I.cover = L.cover;
        I.fadeCover = L.fadeCover;
        I.finePairs = L.finePairs;
        I.fadeApart = L.fadeApart;
        // ImageLevels needs the map from universe to block, which the layout does not store:
        // touched {3, 0} gives place[3] = 0 and place[0] = 1.
        for (size_t i = 0; i < I.touched.size(); i++)
            place[size_t(I.touched[i])] = int(i);
        I.levels.assign(I.touched.size() * 512, 0);
        for (CFixtureLevels const* rec : fixtureLevels)
            ImageLevels(I, rec, place);
        return;
    }
    for (CFixtureLevels const* rec : fixtureLevels) {
        CFixture const* fixture = rec->fixture;
        const int u = fixture->universe;
        const int a = fixture->address;
        const CVXMode* mode = fixture->profile ? fixture->profile->GetCurMode() : nullptr;
        // The fade goes by the mode's channels and the record by its own count, and these can
        // differ. A universe reached by either needs a block, or the second pass would use a place
        // of -1.
        const bool writes = ChannelsInUniverse(u, a, rec->nbChannels, I.universes) > 0
            || (!fixture->profile ? ChannelsInUniverse(u, a, 1, I.universes) > 0
                                  : mode && ChannelsInUniverse(u, a, mode->channels.size(), I.universes) > 0);
        if (writes && place[u] < 0) {
            place[u] = int(I.touched.size());
            I.touched.push_back(u);
        }
    }
    I.levels.assign(I.touched.size() * 512, 0);
    I.cover.assign(I.touched.size() * 512, 0);
    I.fadeCover.assign(I.touched.size() * 512, 0);
    // The fade's channels of the last mode seen (fixtures of one profile
    // follow each other): 1 a channel of its own, 2 the coarse one of a pair
    // whose fine one is fineOf channels on, 0 neither.
    const CVXMode* seenMode = nullptr;
    bool plainMode = true;
    std::vector<unsigned char>& kinds = scratch.kinds;
    std::vector<int>& fineOf = scratch.fineOf;
    // Per touched universe, the end of the last fixture's fade channels.
    std::vector<int>& fadeEnd = scratch.fadeEnd;
    fadeEnd.assign(I.touched.size(), 0);
    // Checks that each fixture's channels begin at or after the end of the previous one in the
    // same universe. After 0 to 9, a fixture at 10 passes and one at 5 clears fadeApart. Fixtures
    // listed out of address order clear it too, even without an overlap.
    auto claim = [&](int p, int a, int count) {
        I.fadeApart = I.fadeApart && a >= fadeEnd[size_t(p)];
        fadeEnd[size_t(p)] = a + count;
    };
    // Sorts a mode's channels for the fade. A pan channel at 0 whose fine channel is at 1 gives
    // kinds 2 and 0 with fineOf[0] = 1, and the mode is no longer plain, so its cover is set
    // channel by channel.
    auto readFadeKinds = [&](const CVXMode* mode) {
        seenMode = mode;
        plainMode = true;
        const int n = mode->channels.size();
        kinds.assign(size_t(n), 1);
        fineOf.assign(size_t(n), 0);
        for (int k = 0; k < n; k++) {
            const CVXChannel* ch = mode->channels.at(k);
            if (ch->msb && ch->channel16Bits) {
                kinds[size_t(k)] = 2;
                fineOf[size_t(k)] = ch->channel16Bits->index;
            } else if (ch->lsb) {
                kinds[size_t(k)] = 0;
            }
            plainMode = plainMode && kinds[size_t(k)] == 1;
        }
        // A fine channel written in its own right takes the last write of
        // the two, which only the fixture's channel order gives.
        for (int k = 0; k < n; k++)
            if (kinds[size_t(k)] == 2) {
                const int fine = fineOf[size_t(k)];
                if (fine < 0 || fine >= n || kinds[size_t(fine)] != 0)
                    I.fadeApart = false;
            }
    };
    // In record order (all the scene's, seen above): where records overlap
    // the last one wins, as it does when they are written in turn.
    for (CFixtureLevels const* rec : fixtureLevels) {
        CFixture const* fixture = rec->fixture;
        const int u = fixture->universe;
        const int a = fixture->address;
        const int n = ChannelsInUniverse(u, a, rec->nbChannels, I.universes);
        ImageLevels(I, rec, place);
        if (n > 0) {
            const size_t at = size_t(place[u]) * 512 + size_t(a);
            // The mask holds 0xFF rather than 1, because WriteImage combines it bit by bit with
            // the levels.
            std::fill(I.cover.data() + at, I.cover.data() + at + n, 0xFF);
        }
        // What the fade writes of the fixture: its mode's channels but the
        // fine ones, each pair through its coarse channel.
        if (!fixture->profile) {
            // Without a profile the fade reaches the first channel alone, however many the record
            // covers.
            if (ChannelsInUniverse(u, a, 1, I.universes) > 0) {
                I.fadeCover[size_t(place[u]) * 512 + size_t(a)] = 0xFF;
                claim(place[u], a, 1);
            }
            continue;
        }
        const CVXMode* mode = fixture->profile->GetCurMode();
        const int count = mode ? ChannelsInUniverse(u, a, mode->channels.size(), I.universes) : 0;
        if (count <= 0)
            continue;
        // The kinds are read again only when the mode changes, which saves work when fixtures of
        // one mode stand next to each other.
        if (mode != seenMode)
            readFadeKinds(mode);
        const int p = place[u];
        claim(p, a, count);
        unsigned char* fadeCover = I.fadeCover.data() + size_t(p) * 512;
        if (plainMode) {
            std::fill(fadeCover + a, fadeCover + a + count, 0xFF);
            continue;
        }
        for (int k = 0; k < count; k++) {
            const int fine = a + fineOf[size_t(k)];
            if (kinds[size_t(k)] == 1) {
                fadeCover[a + k] = 0xFF;
            } else if (kinds[size_t(k)] == 2 && fine >= 0 && fine < 512) {
                fadeCover[a + k] = 0xFF;
                I.finePairs.push_back({p, short(a + k), short(fine)});
            }
        }
    }
    // Reached only after a full pass, so an unusable image never becomes the stored layout.
    KeepLayout(fixtureLevels, I);
}

// Returns true only if this call made the image. One that was already current gives false, and so
// does a missing or outdated one when live settings forbid using it.
bool CStep::PrepareImage(CScene* scene)
{
    const bool current = image && image->Current(scene, fixtureLevels.size());
    PlainImage(scene);
    return !current && image && image->Current(scene, fixtureLevels.size());
}

// Returns the step's image, made again if needed, or null when the records have to be written one
// by one. The image holds stored levels only, so the dimmer must be neutral and the other live
// settings off. The scene needs at least the show's universes, because its flags are indexed by
// them.
CStepImage const* CStep::PlainImage(CScene* scene)
{
    // A dimmer read from a file may lie outside 0..100.
    const bool plain = std::clamp(scene->dimmer, 0, 100) == 50 && !scene->blackOut && !scene->beamOn
        && !scene->liveColor && pShow && scene->nbUniverses >= pShow->nbUniverses;
    if (!plain)
        return nullptr;
    if (!image || !image->Current(scene, fixtureLevels.size()))
        MakeImage(scene);
    return image->usable ? image.get() : nullptr;
}

// Returns the image it wrote, or null if it wrote nothing and the caller has to use another way.
CStepImage const* CStep::WriteThroughImage(CScene* scene, unsigned char** out)
{
    CStepImage const* image = PlainImage(scene);
    if (image)
        WriteImage(*image, scene, out, false);
    return image;
}

void CStep::WriteSceneLevels(CScene* scene, unsigned char** out)
{
    if (!WriteThroughImage(scene, out))
        WriteDmxLevels(out, true);
}

// False means that nothing was written and the caller must set the end of the fade itself.
bool CStep::WriteFadeEnd(CScene* scene, unsigned char** out)
{
    CStepImage const* image = PlainImage(scene);
    if (!image)
        return false;
    WriteImage(*image, scene, out, true);
    return true;
}

// Writes the image through byte masks instead of record by record. With fade false it does what
// WriteDmxLevels does with the live settings off; with fade true it sets the levels a finished
// fade ends on.
void CStep::WriteImage(CStepImage const& I, CScene* scene, unsigned char** out, bool fade)
{
    for (size_t i = 0; i < I.touched.size(); i++) {
        const int u = I.touched[i];
        unsigned char const* img = I.levels.data() + i * 512;
        unsigned char const* cover = I.cover.data() + i * 512;
        unsigned char const* reach = (fade ? I.fadeCover : I.cover).data() + i * 512;
        unsigned char const* active = scene->activChannels[u];
        unsigned char* snap = scene->snapChannels[u];
        unsigned char* dst = out[u];
        // What each record's write does: its channels lose their snap
        // flags, and the active ones take its levels. A fade's target is
        // that write into cleared levels, made before the fade reads the
        // snap flags; at its end the fade sets the target's levels where
        // the scene drives or snaps a channel of its reach.
        for (int c = 0; c < 512; c++) {
            const unsigned char driven = active[c] ? 0xFF : 0;
            // Cleared before the mask below reads it, so a snap flag counts only where the records
            // do not cover the channel.
            snap[c] &= (unsigned char)~cover[c];
            const unsigned char m = reach[c] & (fade ? ((active[c] | snap[c]) ? 0xFF : 0) : driven);
            // Where the mask is 0 the buffer keeps its value; where it is 0xFF the image's level
            // goes in, or 0 if the channel is not covered and driven. A snapped channel within a
            // fade's reach that the scene does not drive thus ends at 0.
            dst[c] = (unsigned char)((dst[c] & ~m) | (img[c] & cover[c] & driven & m));
        }
    }
    if (!fade)
        return;
    // The coarse channel's flags decide whether the fine one is written, and the fine one's own
    // flag whether it gets its level or 0. This runs after the loop above, so the snap flags are
    // already settled.
    for (CStepImage::FinePair const& pair : I.finePairs) {
        const size_t i = size_t(pair.place);
        const int u = I.touched[i];
        const size_t c = i * 512 + size_t(pair.fine);
        if (scene->activChannels[u][pair.coarse] || scene->snapChannels[u][pair.coarse])
            out[u][pair.fine] =
                (unsigned char)(I.levels[c] & I.cover[c] & (scene->activChannels[u][pair.fine] ? 0xFF : 0));
    }
}

// Editing setters

void CStep::SetCursorDmxLevel(CScene* scene, CFixture* fixture, CVXChannel* channel, unsigned char level,
                              bool withPartners)
{
    if (!channel)
        return;
    // An existing record takes the given level. Without one the argument is not used: the new
    // record is filled from the edit buffers, so these must already hold the new value. The
    // setters below work the same way.
    if (CFixtureLevels* levels = GetFixtureLevels(fixture))
        levels->SetLevel(channel->index, level, true, withPartners);
    else
        AddFixtureLevels(fixture, scene, true, withPartners);
}

void CStep::SetChannelDmxLevel(CScene* scene, CVXChannel* channel, unsigned char level, bool withPartners)
{
    for (CFixture* fixture : pShow->curGroup->selectedFixtures) {
        if (CFixtureLevels* levels = GetFixtureLevels(fixture))
            fixture->SetStepChannelLevel(levels, channel, level, withPartners);
        else
            AddFixtureLevels(fixture, scene, true, withPartners);
    }
}

// Sets a channel on the selected fixtures and on every channel they have in common with it. With
// fine set, the level goes to the 16-bit partners; otherwise a preset, if given, is translated for
// each channel, and without one the level is used as it is.
void CStep::SetCommonChannelDmxLevel(CScene* scene, CVXChannel* channel, CVXPreset* preset, unsigned char level,
                                     bool fine, bool flag)
{
    for (CFixture* fixture : pShow->curGroup->selectedFixtures) {
        CFixtureProfile* profile = fixture->profile;
        if (!profile)
            continue;
        int nbBeams = profile->GetNbBeams();
        auto isCommon = [&](CVXChannel const* other) { return other->IsCommonChannel(channel, flag, nbBeams); };
        CFixtureLevels* levels = GetFixtureLevels(fixture);
        // A fixture without record that has other channels takes its edited
        // levels; either way it keeps one record and every common channel is set.
        if (!levels && !std::all_of(profile->otherChannels.begin(), profile->otherChannels.end(), isCommon)) {
            AddFixtureLevels(fixture, scene, true, true);
            levels = GetFixtureLevels(fixture);
        }
        if (!levels)
            continue;
        for (CVXChannel* other : profile->otherChannels) {
            if (!isCommon(other))
                continue;
            if (fine) {
                levels->SetLevel(other->index16Bits, level, true, true);
            } else if (preset) {
                // A negative result means that the channel has no level to offer for this preset,
                // and it is left as it was.
                const int value = other->GetSamePresetLevel(preset, level);
                if (value >= 0)
                    levels->SetLevel(other->index, (unsigned char)value, true, true);
            } else {
                levels->SetLevel(other->index, level, true, true);
            }
        }
    }
}

// Works on the given fixture whether or not it is selected. When it has no record, one is made
// only if it has an edited channel, and then from all its edited channels.
void CStep::SetColor(CScene* scene, CFixture* fixture, int group, unsigned char r, unsigned char g,
                     unsigned char b, unsigned char w)
{
    if (!fixture->profile || !fixture->profile->hasColor)
        return;
    if (CFixtureLevels* levels = GetFixtureLevels(fixture))
        levels->SetColorLevels(group, r, g, b, w, true);
    else
        AddFixtureLevels(fixture, scene, false, true);
}

void CStep::SetColorDmxLevels(CScene* scene, unsigned char r, unsigned char g, unsigned char b, unsigned char w,
                              bool master)
{
    for (CFixture* fixture : pShow->curGroup->selectedFixtures) {
        CFixtureProfile* profile = fixture->profile;
        // The test depends on master: a fixture with ordinary colour channels but no master colour
        // is skipped when the master colour is set.
        if (!profile || !(master ? profile->hasMasterColor : profile->hasColor))
            continue;
        if (CFixtureLevels* levels = GetFixtureLevels(fixture))
            fixture->SetStepColorLevels(levels, r, g, b, w, master, true);
        else
            AddFixtureLevels(fixture, scene, true, true);
    }
}

void CStep::SetPanTiltDmxLevels(CScene* scene, unsigned char pan, unsigned char tilt, unsigned char panFine,
                                unsigned char tiltFine, bool master)
{
    for (CFixture* fixture : pShow->curGroup->selectedFixtures)
        SetPanTiltDmxLevel(scene, fixture, pan, tilt, panFine, tiltFine, master);
}

// The fixture must have the kind of pan/tilt that master asks for, or nothing is changed and no
// record is made.
void CStep::SetPanTiltDmxLevel(CScene* scene, CFixture* fixture, unsigned char pan, unsigned char tilt,
                               unsigned char panFine, unsigned char tiltFine, bool master)
{
    CFixtureProfile* profile = fixture->profile;
    if (!profile || !(master ? profile->hasMasterPanTilt : profile->hasPanTilt))
        return;
    if (CFixtureLevels* levels = GetFixtureLevels(fixture))
        fixture->SetStepPanTiltLevels(levels, pan, tilt, panFine, tiltFine, master, true);
    else
        AddFixtureLevels(fixture, scene, true, true);
}
