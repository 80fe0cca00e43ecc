/*
 * Implements a fixture profile as an owning tree: the profile owns modes, a mode owns channels,
 * and a channel owns presets and possibly a second preset set, itself a channel. Copying clones
 * each level. The links between channels, and from presets to channels, are not owned; a clone
 * first carries the source's addresses, and the profile redirects them by the stored indices once
 * its modes are cloned. The copy helpers append, so assignment releases the old content first.
 * Opening a file resets the profile, reads it, rebuilds the links unless the read is fast, and
 * stores the path last.
 */
#include "VXProfile.h"
#include <QFileInfo>

// ---- CVXPreset ----

CVXPreset::CVXPreset() = default;

CVXPreset::CVXPreset(CVXPreset const& src)
{
    CopyParams(src);
    // Construction drops a default flag that the type may not carry; plain assignment takes the
    // flag as it is.
    CheckValidDefaultPreset();
}

CVXPreset& CVXPreset::operator=(CVXPreset const& src)
{
    CopyParams(src);
    return *this;
}

void CVXPreset::InitPreset()
{
    CopyParams(CVXPreset());
}

void CVXPreset::CopyParams(CVXPreset const& src)
{
    if (this == &src)
        return;
    // Copying, assignment and InitPreset all rely on this list, so a field added to the class must
    // be added here too.
    type = src.type;
    name = src.name;
    icon = src.icon;
    index = src.index;
    dmxStart = src.dmxStart;
    dmxEnd = src.dmxEnd;
    dmxDefault = src.dmxDefault;
    defaultPreset = src.defaultPreset;
    showDimmer = src.showDimmer;
    for (int i = 0; i < 4; i++)
        colors[i] = src.colors[i];
    target = src.target;
    paramMin = src.paramMin;
    paramMax = src.paramMax;
    levelMin = src.levelMin;
    levelMax = src.levelMax;
    effectType = src.effectType;
    priority = src.priority;
    rotary = src.rotary;
    shake = src.shake;
    indexValue = src.indexValue;
    selfRotary = src.selfRotary;
    // Both links still hold the source's addresses until CVXProfile::UpdateChannelsPtrs sets them
    // for the new mode.
    fineChannel = src.fineChannel;
    targetChannel = src.targetChannel;
}

void CVXPreset::UpdateParams(int zoom)
{
    // Sets display limits by preset type. showDimmer is only ever switched on here, and a case
    // that sets one limit leaves the other as it was, so the result depends on the earlier values.
    switch (type) {
    case 3: case 4: case 6: case 8: case 10: case 11: case 12: case 14:
    case 24: case 26: case 28: case 29: case 32: case 36: case 37: case 39:
        showDimmer = true;
        paramMin = 0;
        paramMax = 100;
        break;
    case 9: case 33: // index presets: degrees, two turns
        showDimmer = true;
        paramMin = 0;
        paramMax = 720;
        break;
    case 21: case 22: // strobe rates
        showDimmer = true;
        paramMin = 0;
        paramMax = 250;
        break;
    case 34:
        showDimmer = true;
        paramMin = 1;
        paramMax = 22;
        break;
    case 15:
        showDimmer = true;
        paramMin = 0;
        paramMax = zoom;
        break;
    case 16:
        // Integer half: zoom 25 gives a lower limit of 12.
        paramMin = zoom / 2;
        break;
    case 5: case 13: case 25: case 27: case 30: case 38:
        paramMin = 50;
        break;
    case 35:
        paramMin = 7;
        break;
    case 17: case 18:
        paramMin = 10;
        paramMax = 10;
        break;
    default:
        paramMin = 0;
        paramMax = 100;
        break;
    }
}

void CVXPreset::SetDefaultValue()
{
    // These types start at the top of their range, others in the middle: 200 to 255 gives 455 / 2
    // = 227.
    if (type == vxPresetDimmer || type == vxPresetIris || type == vxPresetZoom)
        dmxDefault = dmxEnd;
    else
        dmxDefault = (unsigned char)((dmxStart + dmxEnd) / 2);
}

bool CVXPreset::IsSamePreset(CVXPreset const* other) const
{
    if (!other || other->type != type)
        return false;
    // What makes two presets equal depends on the type. The DMX range is left out on purpose of
    // the comparison's use in GetSamePresetLevel, which looks for the same preset at a different
    // place in another channel.
    switch (type) {
    case vxPresetColor:
        return colors[0] == other->colors[0];
    case vxPresetHalfColor:
        // A stored colour count above 4 compares the four colours there are.
        for (int i = 0; i < qMin(effectType, 4); i++)
            if (colors[i] != other->colors[i])
                return false;
        return true;
    case vxPresetGobo:
        return icon == other->icon && name == other->name;
    case vxPresetUndef:
        return name == other->name;
    default:
        return effectType == other->effectType && name == other->name;
    }
}

bool CVXPreset::CanBeDefaultPreset() const
{
    switch (type) {
    case 0: case 4: case 5: case 6: case 12: case 13: case 15: case 16: case 19: case 20: case 26: case 27:
        return true;
    default:
        return false;
    }
}

void CVXPreset::CheckValidDefaultPreset()
{
    // Works one way only: it clears a flag that is not allowed but does not set one.
    if (!CanBeDefaultPreset())
        defaultPreset = false;
}

int CVXPreset::ConvertParam(int value, int from, int to)
{
    if (from == 0) // no source range: nothing to scale by
        return value;
    // Multiplying first keeps the precision: 50 from a range of 100 to one of 720 gives 360, while
    // dividing first would give 0.
    return value * to / from;
}

// ---- CVXChannel ----

CVXChannel::CVXChannel() = default;

CVXChannel::CVXChannel(CVXChannel const& src)
{
    CopyChannel(src);
}

CVXChannel& CVXChannel::operator=(CVXChannel const& src)
{
    if (this != &src) {
        // CopyChannel appends presets, so the old ones must be gone before it runs.
        Release();
        CopyChannel(src);
    }
    return *this;
}

CVXChannel::~CVXChannel()
{
    Release();
}

void CVXChannel::InitChannel()
{
    Release();
    CopyParams(CVXChannel());
    // CopyParams skips empty lists, so copying from a blank channel does not empty these; they
    // have to be cleared separately.
    beams.clear();
    rangeMins.clear();
    rangeMaxes.clear();
}

void CVXChannel::CopyParams(CVXChannel const& src)
{
    if (this == &src)
        return;
    name = src.name;
    type = src.type;
    index = src.index;
    typeIndex = src.typeIndex;
    msb = src.msb;
    lsb = src.lsb;
    twoPresets = src.twoPresets;
    master = src.master;
    index16Bits = src.index16Bits;
    index2Presets = src.index2Presets;
    nbRanges = src.nbRanges;
    channel16Bits = src.channel16Bits;
    channel2Presets = src.channel2Presets;
    colorMin = src.colorMin;
    colorMax = src.colorMax;
    if (!src.beams.isEmpty())
        beams = src.beams;
    if (src.nbRanges >= 1) {
        rangeMins = src.rangeMins;
        rangeMaxes = src.rangeMaxes;
    }
}

void CVXChannel::CopyChannel(CVXChannel const& src)
{
    if (this == &src)
        return;
    CopyParams(src);
    // Null entries are skipped, so the copy's list can be shorter than the source's.
    for (CVXPreset* preset : src.presets)
        if (preset)
            presets.append(new CVXPreset(*preset));
    // Replace, not leak, a second set this channel already owns.
    delete presets2;
    // The second set is a channel, so its copy constructor clones its presets in turn. It is left
    // out when twoPresets is off.
    presets2 = src.twoPresets && src.presets2 ? new CVXChannel(*src.presets2) : nullptr;
}

void CVXChannel::Release()
{
    delete presets2;
    // Nulled because Release runs again later, at the latest from the destructor. The linked
    // channels are not deleted here, as they belong to the mode.
    presets2 = nullptr;
    qDeleteAll(presets);
    presets.clear();
}

void CVXChannel::AddDimmerPreset(unsigned char start, unsigned char end, bool isDefault)
{
    auto* preset = new CVXPreset;
    preset->type = vxPresetDimmer;
    preset->name = QStringLiteral("Dimmer");
    preset->icon = QStringLiteral("System/Presets/Dimmer/Dimmer.png");
    preset->dmxStart = start;
    preset->dmxEnd = end;
    preset->defaultPreset = isDefault;
    // The default is the top of the range, as SetDefaultValue would choose for a dimmer.
    preset->dmxDefault = end;
    preset->effectType = 0;
    preset->showDimmer = true;
    preset->paramMin = 0;
    preset->paramMax = 100;
    presets.append(preset);
}

bool CVXChannel::CanHavePresets() const
{
    return !IsPanTiltChannel() && !IsColorChannel() && type != vxChannelColorDimmer;
}

bool CVXChannel::IsColorChannel() const
{
    // Relies on the colour types being numbered consecutively from red to white.
    return type >= vxChannelRed && type <= vxChannelWhite;
}

bool CVXChannel::IsPanTiltChannel() const
{
    return type == vxChannelPan || type == vxChannelTilt || type == vxChannelRollerX;
}

bool CVXChannel::IsMasterChannel(int nbBeams) const
{
    // With four beams, a channel listing no beam or several is a master, and one listing a single
    // beam is a beam channel. When there is more than one beam, exactly one of this test and
    // IsBeamChannel holds.
    return beams.size() > 1 || (beams.isEmpty() && nbBeams > 1);
}

bool CVXChannel::IsBeamChannel(int nbBeams) const
{
    return nbBeams > 1 && beams.size() == 1;
}

bool CVXChannel::IsCommonChannel(CVXChannel const* other, bool allowBeam, int nbBeams) const
{
    if (!other || other->type != type || other->master != master)
        return false;
    if (other->typeIndex == typeIndex)
        return true;
    // A different typeIndex is accepted only on request, and then only if this channel serves one
    // beam or the fixture has just one.
    return allowBeam && (beams.size() == 1 || nbBeams == 1);
}

int CVXChannel::GetSamePresetLevel(CVXPreset const* preset, unsigned char level) const
{
    for (CVXPreset const* own : presets) {
        if (!own->IsSamePreset(preset))
            continue;
        const int start = own->dmxStart;
        const int end = own->dmxEnd;
        // Scales the level into the matching preset's range: 100 to 200 with level 128 gives 100 +
        // 100 * 128 / 255 = 150. The first match decides, and -1 means there is none.
        return start == 0 && end == 255 ? level : start + (end - start) * level / 255;
    }
    return -1;
}

bool CVXChannel::SamePresets(CVXChannel const* other) const
{
    if (!other || other->presets.size() != presets.size())
        return false;
    for (int i = 0; i < presets.size(); i++) {
        CVXPreset const* a = presets[i];
        CVXPreset const* b = other->presets[i];
        // Only the number of presets and their ranges, in order, are compared; types and names may
        // differ.
        if (!a || !b || a->dmxStart != b->dmxStart || a->dmxEnd != b->dmxEnd)
            return false;
    }
    return true;
}

CVXPreset* CVXChannel::GetPresetFromDmx(unsigned char level) const
{
    // Both ends are inclusive, and where ranges overlap the earlier preset wins.
    for (CVXPreset* preset : presets)
        if (preset && preset->dmxStart <= level && level <= preset->dmxEnd)
            return preset;
    return nullptr;
}

CVXPreset* CVXChannel::Get2RangePresetFromDmx(unsigned char level, unsigned char selector) const
{
    // The stored range count may exceed the stored ranges: only test those there are.
    const int n = qMin(nbRanges, qMin(rangeMins.size(), rangeMaxes.size()));
    // The selector decides which set applies. Inside a listed range the channel's own presets are
    // used, and a level without a preset there gives null instead of trying the second set.
    for (int i = 0; i < n; i++)
        if ((unsigned char)rangeMins[i] <= selector && selector <= (unsigned char)rangeMaxes[i])
            return GetPresetFromDmx(level);
    return presets2 ? presets2->GetPresetFromDmx(level) : nullptr;
}

// ---- CVXMode ----

CVXMode::CVXMode(CVXMode const& src)
{
    CopyMode(src);
}

CVXMode& CVXMode::operator=(CVXMode const& src)
{
    if (this != &src) {
        Release();
        CopyMode(src);
    }
    return *this;
}

CVXMode::~CVXMode()
{
    Release();
}

void CVXMode::CopyMode(CVXMode const& src)
{
    if (this == &src)
        return;
    // The cloned channels still link to channels of src until the owning profile runs
    // UpdateChannelsPtrs.
    for (CVXChannel* channel : src.channels)
        if (channel)
            channels.append(new CVXChannel(*channel));
}

void CVXMode::Release()
{
    qDeleteAll(channels);
    channels.clear();
}

// ---- CVXProfile ----

CVXProfile::CVXProfile(QString const& root)
    : pictureRoot(root)
{
    modes.append(new CVXMode);
}

CVXProfile::CVXProfile(QString const& filePath, QString const& root, bool fast)
    : CVXProfile(root)
{
    // The result is not passed on; after a failure the object is a blank profile with one empty
    // mode.
    Open(filePath, fast);
}

CVXProfile::CVXProfile(CVXProfile const& src)
{
    CopyProfile(src);
    // Must follow the copy, because the links are looked up among the cloned channels.
    UpdateChannelsPtrs();
}

CVXProfile& CVXProfile::operator=(CVXProfile const& src)
{
    if (this != &src) {
        Release();
        CopyProfile(src);
        UpdateChannelsPtrs();
    }
    return *this;
}

CVXProfile::~CVXProfile()
{
    Release();
}

void CVXProfile::ResetProperties()
{
    CVXProfile blank{NoMode()};
    // Copying the blank would otherwise overwrite this profile's picture root.
    blank.pictureRoot = pictureRoot;
    CopyProfileProperties(blank);
    // An empty list is not copied from the blank, so the positions are cleared here.
    beamPositions.clear();
}

void CVXProfile::InitProfile(bool release)
{
    ResetProperties();
    // Without release the existing modes stay and the empty mode is added after them.
    if (release)
        Release();
    modes.append(new CVXMode);
}

bool CVXProfile::Open(QString const& filePath, bool fast)
{
    // The reader fills the mode at the running index and appends one mode per
    // mode of the file, so the profile ends with one empty mode after those
    // of the file; profiles embedded in shows are read the same way.
    InitProfile(true);
    if (!ReadFile(filePath, fast)) {
        // A failed read can leave some modes behind, so the profile starts over as a blank one.
        InitProfile(true);
        return false;
    }
    if (!fast) {
        UpdateChannelsPtrs();
        UpdateBeamPosMax();
    }
    SetPath(filePath);
    return true;
}

bool CVXProfile::SaveAs(QString const& filePath)
{
    // The path changes before writing and stays changed even if the write fails.
    SetPath(filePath);
    return WriteFile(filePath);
}

void CVXProfile::CopyProfileProperties(CVXProfile const& src)
{
    if (this == &src)
        return;
    path = src.path;
    pictureRoot = src.pictureRoot;
    picturePath = src.picturePath;
    pictureIndex = src.pictureIndex;
    beamOpening = src.beamOpening;
    panAmplitude = src.panAmplitude;
    tiltAmplitude = src.tiltAmplitude;
    panTime = src.panTime;
    tiltTime = src.tiltTime;
    panCenter = src.panCenter;
    tiltCenter = src.tiltCenter;
    fixtureType = src.fixtureType;
    shapeType = src.shapeType;
    beamXMax = src.beamXMax;
    beamYMax = src.beamYMax;
    if (!src.beamPositions.isEmpty())
        beamPositions = src.beamPositions;
}

void CVXProfile::CopyProfile(CVXProfile const& src)
{
    if (this == &src)
        return;
    CopyProfileProperties(src);
    for (CVXMode* mode : src.modes)
        if (mode)
            modes.append(new CVXMode(*mode));
    curMode = src.curMode;
}

void CVXProfile::UpdateChannelsPtrs()
{
    for (CVXMode* mode : modes) {
        if (!mode)
            continue;
        for (CVXChannel* c : mode->channels) {
            if (!c)
                continue;
            // Indices outside the mode leave the link as it was.
            CVXChannel* partner16 = mode->GetChannel(c->index16Bits);
            // The 16-bit link is set only on a channel marked as one of the two halves.
            if ((c->msb || c->lsb) && partner16)
                c->channel16Bits = partner16;
            if (c->twoPresets) {
                if (CVXChannel* p = mode->GetChannel(c->index2Presets)) {
                    // Linked both ways, so the partner leads back even if it is not marked
                    // twoPresets itself.
                    c->channel2Presets = p;
                    p->channel2Presets = c;
                }
            }
            for (CVXPreset* preset : c->presets) {
                if (!preset)
                    continue;
                // Only presets of the coarse channel get a fine channel to drive.
                if (c->msb && partner16)
                    preset->fineChannel = partner16;
                if (CVXChannel* t = mode->GetChannel(preset->target))
                    preset->targetChannel = t;
            }
        }
    }
}

void CVXProfile::Release()
{
    qDeleteAll(modes);
    modes.clear();
    // The index would otherwise refer to a mode that no longer exists.
    curMode = 0;
}

QString CVXProfile::GetName() const
{
    return QFileInfo(path).completeBaseName();
}

void CVXProfile::SetPath(QString const& filePath)
{
    static const QString library = QStringLiteral("Profiles/");
    // Keeps the part after the last "Profiles/": "/data/Profiles/Maker/Spot.x" becomes
    // "Maker/Spot.x". A path without that folder is kept whole.
    const int at = filePath.lastIndexOf(library);
    path = at >= 0 ? filePath.mid(at + library.size()) : filePath;
}

void CVXProfile::UpdateBeamPosMax()
{
    // With fewer than two positions the stored maxima stay in force.
    if (beamPositions.size() < 2)
        return;
    // Starting from the first position rather than 0 gives the right maximum when all coordinates
    // are negative.
    beamXMax = beamPositions[0].x;
    beamYMax = beamPositions[0].y;
    for (vxBeamPos const& pos : beamPositions) {
        beamXMax = qMax(beamXMax, pos.x);
        beamYMax = qMax(beamYMax, pos.y);
    }
}

void CVXProfile::UpdateProfilePicturePath()
{
    static const char* const patterns[] = {"LED/LED%1.png", "TRAD/TRAD%1.png", "SCAN/SCAN%1.png", "MH/MH%1.png",
                                           "OTHER/LASER%1.png"};
    // A type outside the table falls back to the general pictures.
    const char* pattern = fixtureType >= 0 && fixtureType < 5 ? patterns[fixtureType] : "OTHER/OTHER%1.png";
    // The index counts from 0 and the picture names from 1: type 0 with index 0 gives
    // "LED/LED1.png". The root is joined as it is, so it must bring its own trailing slash.
    picturePath = pictureRoot + QString::fromLatin1(pattern).arg(pictureIndex + 1);
}
