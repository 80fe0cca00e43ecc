// The fixture profile tree of CVXFile: properties, beams, modes, channels and
// preset records, shared by profile files and the profiles inside show files.
#include "VXFile.h"
#include "show/VXProfile.h"
#include <cmath>

namespace {

// Converts a fixture profile between its objects and an element tree, in both directions. Writing
// goes top down: each Insert builder appends an element under the cursor kept for its parent and
// moves curElement onto it, and the attribute calls that follow land there. Reading takes the same
// path with Seek, which searches below curElement, so each loop puts the cursor back on the list
// element before it asks for the next child. The node cursors are shared by all these methods, so
// a parent must be opened before its children and one list finished before another of its kind
// starts. Property and preset attributes pass through one routine per record for both directions.
const QString TagProfile = QStringLiteral("VXProfile");
const QString TagProperties = QStringLiteral("VXProperties");
const QString TagBeams = QStringLiteral("VXBeams");
const QString TagBeam = QStringLiteral("VXBeam");
const QString TagModes = QStringLiteral("VXModes");
const QString TagMode = QStringLiteral("VXMode");
const QString TagChannel = QStringLiteral("VXChannel");
const QString TagDmxRanges = QStringLiteral("VXChannelDmxRanges");
const QString TagDmxRange = QStringLiteral("VXChannelDmxRange");
const QString TagPresets = QStringLiteral("VXPresets");
const QString TagPresets2 = QStringLiteral("VXPresets2");
const QString TagPreset = QStringLiteral("VXPreset");

// Records whose attributes are written and read alike go through one
// description, run either to write or to read, so that the two directions
// cannot drift apart. Reading leaves a field alone when its attribute is missing.
class AttrIO {
public:
    AttrIO(CVXFile& f, bool r) : file(f), reading(r) {}
    // The type of v selects the AddParam or GetParam overload, and so the text form of the
    // attribute. The calls act on the file's current element at that moment, so the cursor must
    // stay on the record's element until the record is done.
    void Text(const char* key, QString& v) { file.ExchangeParam(reading, QLatin1String(key), v); }
    void Int(const char* key, int& v) { file.ExchangeParam(reading, QLatin1String(key), v); }
    void Byte(const char* key, unsigned char& v) { file.ExchangeParam(reading, QLatin1String(key), v); }
    void Flag(const char* key, bool& v) { file.ExchangeParam(reading, QLatin1String(key), v); }
    void Color(const char* key, QColor& v) { file.ExchangeParam(reading, QLatin1String(key), v); }
    // A byte kept as a flag: stored as 0 or 1.
    void FlagByte(const char* key, unsigned char& v)
    {
        // Any non-zero byte counts as set: 5 is stored as a true flag and comes back as 1. When
        // reading, a missing attribute makes GetParam return false, and v keeps its old byte, not
        // even reduced to 0 or 1.
        bool b = v != 0;
        if (!reading)
            file.AddParam(QLatin1String(key), b);
        else if (file.GetParam(QLatin1String(key), b))
            v = b ? 1 : 0;
    }
    // A flag that the record may not carry: stored as 0, read as false.
    void Cleared(const char* key, bool& v)
    {
        // Reading does not look at the attribute, so a file that carries a 1 here still gives
        // false. Writing stores false whatever v holds and leaves v itself unchanged.
        if (reading)
            v = false;
        else
            file.AddParam(QLatin1String(key), false);
    }

private:
    CVXFile& file;
    const bool reading;
};

// Runs with the cursor on the properties element. A new plain property needs one line here to be
// both written and read; the key is the file format, so changing one makes existing files lose
// that value on reading.
void PropertiesRecord(AttrIO& io, CVXProfile& p)
{
    io.Text("VXFixtPath", p.path);
    io.Int("VXFixtType", p.fixtureType);
    io.Int("VXShapeType", p.shapeType);
    io.Int("VXPictureIndex", p.pictureIndex);
    io.Int("VXBeamOpening", p.beamOpening);
    io.Int("VXAmpliPan", p.panAmplitude);
    io.Int("VXAmpliTilt", p.tiltAmplitude);
    io.Int("VXTimePan", p.panTime);
    io.Int("VXTimeTilt", p.tiltTime);
    io.Byte("VXPanCenter", p.panCenter);
    io.Byte("VXTiltCenter", p.tiltCenter);
}

void RotationParams(AttrIO& io, CVXPreset& p, bool withTarget)
{
    // Wheel and prism rotations, indexing, shakes and speeds carry a target; pulses, strobes and
    // self rotation pass false, and their target field is neither stored nor changed by reading.
    if (withTarget)
        io.Int("VXPresetTarget", p.target);
    io.Int("VXPresetParamMin", p.paramMin);
    io.Int("VXPresetParamMax", p.paramMax);
    io.Byte("VXPresetLevelMin", p.levelMin);
    io.Byte("VXPresetLevelMax", p.levelMax);
    io.Int("VXPresetEffectType", p.effectType);
    io.FlagByte("VXPresetPriority", p.priority);
}

// Self rotation of a gobo or prism, only behind the flags that announce it.
void SelfRotationParams(AttrIO& io, CVXPreset& p)
{
    // This flag must come before the test: when reading, the test sees the value just taken from
    // the file. When it is false, the rotation fields are neither written nor read.
    io.Flag("VXPresetSelfRotary", p.selfRotary);
    if (p.selfRotary) {
        io.FlagByte("VXPresetIndex", p.indexValue);
        RotationParams(io, p, false);
    }
}

// Everything after the type. Each condition tests a field that the same
// record has already carried, so the reader seeks nothing the writer left out.
void PresetRecord(AttrIO& io, CVXPreset& p)
{
    // The cursor must be on the preset element and p.type already set, because the type selects
    // the layout below. WritePreset and ReadPreset both handle the type before they call this.
    io.Text("VXPresetName", p.name);
    io.Text("VXPresetIcon", p.icon);
    io.Byte("VXPresetDmxStart", p.dmxStart);
    io.Byte("VXPresetDmxEnd", p.dmxEnd);
    io.Byte("VXPresetDmxDefault", p.dmxDefault);
    io.Flag("VXPresetShowDimmer", p.showDimmer);
    // A preset that may not be the default is written with 0 and read as false, so a flag left
    // over from another kind does not survive a save or a load.
    if (p.CanBeDefaultPreset())
        io.Flag("VXPresetDefaultPreset", p.defaultPreset);
    else
        io.Cleared("VXPresetDefaultPreset", p.defaultPreset);

    switch (p.type) {
    case vxPresetColor:
        io.Color("VXPresetColor", p.colors[0]);
        break;
    case vxPresetHalfColor:
        // The effect type goes first because it decides how many colours follow: 2 gives two
        // colours, 3 gives three, 4 or more gives four. Reading the colours before it would test a
        // stale value.
        io.Int("VXPresetEffectType", p.effectType);
        io.Color("VXPresetColor", p.colors[0]);
        io.Color("VXPresetColor2", p.colors[1]);
        if (p.effectType >= 3)
            io.Color("VXPresetColor3", p.colors[2]);
        if (p.effectType >= 4)
            io.Color("VXPresetColor4", p.colors[3]);
        break;
    case vxPresetColorWheelRot:
    case vxPresetGoboRot:
    case vxPresetGoboIndex:
    case vxPresetGoboShake:
    case vxPresetGoboWheelRot:
    case vxPresetSpeed:
    case vxPresetSpeedTracking:
    case vxPresetSpeed2:
    case vxPresetPrismRot:
    case vxPresetPrismIndex:
        RotationParams(io, p, true);
        break;
    case vxPresetDimmerPulse:
    case vxPresetIrisPulse:
    case vxPresetStrob:
    case vxPresetFlash:
    case vxPresetRoller:
    case vxPresetFrostPulse:
    case vxPresetZoomPulse:
        RotationParams(io, p, false);
        break;
    case vxPresetDimmer:
    case vxPresetIris:
    case vxPresetZoom:
    case vxPresetFrost:
    case vxPresetFilter:
    case vxPresetSmoke:
        // A steady range needs only its two end values. The kinds ending in 2 below keep a single
        // value, in paramMin.
        io.Int("VXPresetParamMin", p.paramMin);
        io.Int("VXPresetParamMax", p.paramMax);
        break;
    case vxPresetDimmer2:
    case vxPresetIris2:
    case vxPresetZoom2:
    case vxPresetFrost2:
    case vxPresetSmoke2:
        io.Int("VXPresetParamMin", p.paramMin);
        break;
    case vxPresetGobo:
        io.Color("VXPresetColor", p.colors[0]);
        io.Flag("VXPresetRotary", p.rotary);
        io.Flag("VXPresetShake", p.shake);
        // A gobo that neither rotates nor shakes stores no self rotation at all, not even the
        // flag. Both flags must therefore be handled before this test.
        if (p.rotary || p.shake)
            SelfRotationParams(io, p);
        break;
    case vxPresetLampOn:
    case vxPresetLampOff:
        io.Int("VXPresetEffectType", p.effectType);
        // With effect type 0 the lamp record ends here; from 1 upwards it also carries one
        // parameter.
        if (p.effectType >= 1)
            io.Int("VXPresetParamMin", p.paramMin);
        break;
    case vxPresetPrism:
        // A prism keeps its type in the same effectType field as other kinds, but under a key of
        // its own. If the self rotation that follows is present, it writes the same field again as
        // VXPresetEffectType, and that second value is the one left after reading.
        io.Int("VXPresetPrismType", p.effectType);
        io.Flag("VXPresetRotary", p.rotary);
        if (p.rotary)
            SelfRotationParams(io, p);
        break;
    case vxPresetFilter2:
        io.Int("VXPresetParamMin", p.paramMin);
        io.Color("VXPresetColor", p.colors[0]);
        break;
    default: // no parameters, also for a kind outside the table
        break;
    }
}

bool HasColorPair(int channelType)
{
    // The writer and the reader both ask this, so the colour limits are stored and sought for the
    // same channel types. A type added here changes both directions together.
    return channelType == vxChannelWhite || channelType == vxChannelColorDimmer;
}

// Beam coordinates are stored as whole hundredths, truncated toward zero;
// a value beyond the int range must not reach the conversion.
int Hundredths(float v)
{
    // 1.5 becomes 150, and 0.125 becomes 12.5 and then 12, which reads back as 0.12. NaN is sorted
    // out before the clamp because fmin and fmax return their other operand for it, which would
    // turn it into 2000000000. That limit lies below the largest int, 2147483647, so the
    // conversion is defined for infinities too.
    const float scaled = v * 100.0f;
    if (std::isnan(scaled))
        return 0;
    return int(std::fmax(std::fmin(scaled, 2.0e9f), -2.0e9f));
}

// Entry k of a byte list, 0 past its end.
unsigned char ByteAt(QByteArray const& bytes, int k)
{
    // With two bytes in the list, k = 2 gives 0. Only the upper end is checked, so k must not be
    // negative. The cast to uchar keeps values above 127 from turning negative where char is
    // signed.
    return k < bytes.size() ? uchar(bytes.at(k)) : 0;
}

// Position of a partner channel in the mode being written; -1 when the link
// is missing or points outside the mode (a stale link is no partner).
int PartnerPosition(CVXMode const* mode, CVXChannel const* partner)
{
    // The search compares pointers and changes nothing; the cast is there only because the list
    // holds non-const pointers. The result is the index stored in the file, which the reader
    // compares with the mode's channels.
    return partner ? int(mode->channels.indexOf(const_cast<CVXChannel*>(partner))) : -1;
}

} // namespace

// ---- Builders ----

void CVXFile::InsertVXProfile()
{
    // AddNode takes its parent by reference and moves curElement, so the parent is held in a
    // handle of its own. Copying a QDomElement copies the handle, not the element.
    QDomElement parent = curElement;
    AddNode(parent, TagProfile);
    profileNode = curElement;
}

void CVXFile::InsertProperties()
{
    // Needs profileNode from InsertVXProfile. The builders start from such kept cursors, so they
    // find the right parent wherever curElement has moved in between.
    AddNode(profileNode, TagProperties);
    propertiesNode = curElement;
}

void CVXFile::InsertBeams(int count)
{
    // Puts the list under the profile's properties. A channel's beam list uses the same tag and
    // the same beamsNode cursor but hangs below the channel, and WriteChannelBeams builds it.
    AddNode(propertiesNode, TagBeams);
    beamsNode = curElement;
    AddParam(QStringLiteral("VXNbBeam"), count);
}

void CVXFile::InsertBeam(float x, float y)
{
    AddNode(beamsNode, TagBeam);
    beamNode = curElement;
    AddParam(QStringLiteral("VXBeamPosX"), Hundredths(x));
    AddParam(QStringLiteral("VXBeamPosY"), Hundredths(y));
}

void CVXFile::InsertModes(int count)
{
    AddNode(profileNode, TagModes);
    modesNode = curElement;
    // The readers below walk the children until Seek fails and do not consult this count, nor
    // those of the other lists.
    AddParam(QStringLiteral("VXNbMode"), count);
}

void CVXFile::InsertMode(int count)
{
    AddNode(modesNode, TagMode);
    modeNode = curElement;
    AddParam(QStringLiteral("VXNbChannel"), count);
}

void CVXFile::InsertChannel(int type)
{
    // From here on, channelNode is the parent of this channel's ranges, beams and presets, until
    // the next InsertChannel replaces it.
    AddNode(modeNode, TagChannel);
    channelNode = curElement;
    AddParam(QStringLiteral("VXChannelType"), type);
}

void CVXFile::InsertDmxRanges(int count)
{
    // Leaves the cursor below the channel, so a caller with more channel attributes to write must
    // first set it back to channelNode.
    AddNode(channelNode, TagDmxRanges);
    dmxRangesNode = curElement;
    AddParam(QStringLiteral("VXChannelNbRange"), count);
}

void CVXFile::InsertDmxRange(unsigned char min, unsigned char max)
{
    AddNode(dmxRangesNode, TagDmxRange);
    AddParam(QStringLiteral("VXChannelRangeMin"), min);
    AddParam(QStringLiteral("VXChannelRangeMax"), max);
}

void CVXFile::InsertPresets(int count)
{
    AddNode(channelNode, TagPresets);
    presetsNode = curElement;
    AddParam(QStringLiteral("VXNbPreset"), count);
}

void CVXFile::InsertPresets2(int count)
{
    // Shares presetsNode with InsertPresets: from this call on, InsertPreset appends to the second
    // list. The first list must be complete by then.
    AddNode(channelNode, TagPresets2);
    presetsNode = curElement;
    AddParam(QStringLiteral("VXNbPreset"), count);
}

void CVXFile::InsertPreset(int type)
{
    // Keeps no cursor for the preset, since nothing is nested below it. The new element stays
    // current so that the rest of its record can be added.
    AddNode(presetsNode, TagPreset);
    AddParam(QStringLiteral("VXPresetType"), type);
}

void CVXFile::WriteMatrix(int columns, int rows)
{
    QDomElement parent = curElement;
    AddNode(parent, QStringLiteral("VXMatrix"));
    AddParam(QStringLiteral("VXMatrixSizeX"), columns);
    AddParam(QStringLiteral("VXMatrixSizeY"), rows);
}

// ---- Writing ----

void CVXFile::WriteProfile(CVXProfile* profile, bool allModes)
{
    // The caller's cursor is put back at the end, so a profile can be written in the middle of a
    // larger tree.
    const QDomElement saved = curElement;
    InsertVXProfile();
    WriteProperties(profile);
    if (allModes) {
        const int n = profile->modes.size();
        if (n > 0) {
            InsertModes(n);
            const int current = profile->curMode;
            for (int k = 0; k < n; k++) {
                // WriteChannels takes the mode from GetCurMode, so each mode is made current in
                // turn and the caller's choice is restored afterwards. The profile is thus altered
                // during the call, and nothing else may rely on its current mode meanwhile.
                profile->curMode = k;
                WriteChannels(profile);
            }
            profile->curMode = current;
        }
    } else {
        InsertModes(1);
        WriteChannels(profile);
    }
    curElement = saved;
}

void CVXFile::WriteProperties(CVXProfile* profile)
{
    InsertProperties();
    AttrIO io(*this, false);
    PropertiesRecord(io, *profile);
    // Positions are stored only for two beams or more. A single position leaves no VXBeams element
    // and reads back as an empty list.
    if (profile->beamPositions.size() >= 2) {
        InsertBeams(profile->beamPositions.size());
        for (CVXProfile::vxBeamPos const& pos : profile->beamPositions)
            InsertBeam(pos.x, pos.y);
    }
}

void CVXFile::WriteChannels(CVXProfile* profile)
{
    CVXMode* mode = profile->GetCurMode();
    // A mode without channels adds no VXMode element. The extra empty mode that ReadModes can
    // leave at the end of a profile is therefore not written as an element.
    if (!mode || mode->channels.isEmpty())
        return;
    InsertMode(mode->channels.size());
    for (CVXChannel* c : mode->channels) {
        if (!c)
            continue;
        // Attributes go to the current element, so the channel's own must be added before the
        // ranges, beams and presets move the cursor to child elements.
        InsertChannel(c->type);
        AddParam(QStringLiteral("VXChannelName"), c->name);
        AddParam(QStringLiteral("VXChannelTypeIndex"), c->typeIndex);
        if (HasColorPair(c->type)) {
            AddParam(QStringLiteral("VXChannelColorMin"), c->colorMin);
            AddParam(QStringLiteral("VXChannelColorMax"), c->colorMax);
        }

        const int partner16 = PartnerPosition(mode, c->channel16Bits);
        // At most one of the two flags is stored, the MSB first when both are set, and neither
        // without a partner in this mode. For a pair at positions 0 and 1, channel 0 gets MSB and
        // index 1, and channel 1 gets LSB and index 0.
        const bool msb = c->msb && partner16 >= 0;
        const bool lsb = !msb && c->lsb && partner16 >= 0;
        AddParam(QStringLiteral("VXChannelMSB"), msb);
        AddParam(QStringLiteral("VXChannelLSB"), lsb);
        if (msb || lsb)
            AddParam(QStringLiteral("VXChannel16BitsIndex"), partner16);

        WriteChannel2PresetsParams(c, PartnerPosition(mode, c->channel2Presets));
        WriteChannelBeams(c);

        // The fine half of a pair has no presets of its own.
        if (c->lsb)
            continue;
        InsertPresets(c->presets.size());
        for (CVXPreset* preset : c->presets)
            if (preset)
                WritePreset(preset);
        if (c->twoPresets && c->presets2) {
            InsertPresets2(c->presets2->presets.size());
            for (CVXPreset* preset : c->presets2->presets)
                if (preset)
                    WritePreset(preset);
        }
    }
}

void CVXFile::WriteChannel2PresetsParams(CVXChannel* channel, int partner)
{
    // Without a partner in the mode, the channel is stored as an ordinary one: the flag is 0, and
    // neither an index nor ranges are written.
    if (!channel->twoPresets || partner < 0) {
        AddParam(QStringLiteral("VXChannel2Presets"), false);
        return;
    }
    AddParam(QStringLiteral("VXChannel2Presets"), true);
    AddParam(QStringLiteral("VXChannel2PresetsIndex"), partner);
    InsertDmxRanges(channel->nbRanges);
    // nbRanges decides how many elements are written. A byte list that is shorter is filled up
    // with 0: three ranges with only two minimums give the third a minimum of 0.
    for (int k = 0; k < channel->nbRanges; k++)
        InsertDmxRange(ByteAt(channel->rangeMins, k), ByteAt(channel->rangeMaxes, k));
    curElement = channelNode;
}

void CVXFile::WriteChannelBeams(CVXChannel* channel)
{
    if (channel->beams.isEmpty())
        return;
    AddNode(channelNode, TagBeams);
    beamsNode = curElement;
    AddParam(QStringLiteral("VXNbBeam"), int(channel->beams.size()));
    for (char beam : channel->beams) {
        AddNode(beamsNode, TagBeam);
        // The list holds beam indexes as char. Going through uchar stores index 200 as 200 and not
        // as -56, and the int selects the integer overload of AddParam.
        AddParam(QStringLiteral("VXBeamIndex"), int(uchar(beam)));
    }
    curElement = channelNode;
}

void CVXFile::WritePreset(CVXPreset* preset)
{
    // The type is written here and not in PresetRecord, which branches on it. The preset lands in
    // whichever list presetsNode points to.
    InsertPreset(preset->type);
    AttrIO io(*this, false);
    PresetRecord(io, *preset);
}

// ---- Reading ----

void CVXFile::InitProfileNodes()
{
    // Looks only at direct children and takes the first of each tag. A child sought below a null
    // element is null too, so a missing profile leaves all three cursors null, and none remains
    // from an earlier profile.
    profileNode = curElement.firstChildElement(TagProfile);
    propertiesNode = profileNode.firstChildElement(TagProperties);
    modesNode = profileNode.firstChildElement(TagModes);
}

bool CVXFile::ReadProfile(CVXProfile* profile)
{
    const QDomElement saved = curElement;
    InitProfileNodes();
    const bool ok = !profileNode.isNull() && ReadProperties(profile);
    // The result is not used: a profile with properties but no VXModes still counts as read.
    if (ok)
        ReadModes(profile, false);
    curElement = saved;
    return ok;
}

bool CVXFile::ReadFast(CVXProfile* profile)
{
    const QDomElement saved = curElement;
    InitProfileNodes();
    // Both parts are required here, while ReadProfile manages without modes. Nothing in the
    // profile is touched when one is missing.
    const bool ok = !propertiesNode.isNull() && !modesNode.isNull();
    if (ok) {
        curElement = propertiesNode;
        GetParam(QStringLiteral("VXFixtType"), profile->fixtureType);
        GetParam(QStringLiteral("VXShapeType"), profile->shapeType);
        ReadModes(profile, true);
    }
    curElement = saved;
    return ok;
}

bool CVXFile::ReadProperties(CVXProfile* profile)
{
    if (propertiesNode.isNull())
        return false;
    curElement = propertiesNode;
    AttrIO io(*this, true);
    PropertiesRecord(io, *profile);
    profile->UpdateProfilePicturePath();

    // Cleared before the search, so that positions from an earlier read neither remain when the
    // file has no beam list nor mix with the new ones.
    profile->beamPositions.clear();
    if (!Seek(TagBeams, -1))
        return true;
    beamsNode = curElement;
    for (int i = 0; Seek(TagBeam, i); i++) {
        int x = 0;
        int y = 0;
        GetParam(QStringLiteral("VXBeamPosX"), x);
        GetParam(QStringLiteral("VXBeamPosY"), y);
        profile->beamPositions.append({float(x) / 100.0f, float(y) / 100.0f});
        // Seek looks below the current element. Without this step back, the search for the next
        // beam would start inside the one just read and find nothing.
        curElement = beamsNode;
    }
    curElement = propertiesNode;
    return true;
}

// Appends one mode per "VXMode" and fills the mode at the running index: a
// profile that starts with one empty mode ends with one empty mode more than
// the file holds.
bool CVXFile::ReadModes(CVXProfile* profile, bool fast)
{
    if (modesNode.isNull())
        return false;
    curElement = modesNode;
    for (int k = 0; Seek(TagMode, k); k++) {
        profile->modes.append(new CVXMode);
        // ReadChannels fills the mode that GetCurMode gives, so the index must be set before the
        // call. Setting it after the append ensures that mode k exists even when the profile
        // started with none.
        profile->curMode = k;
        ReadChannels(profile, fast);
    }
    profile->curMode = 0;
    curElement = modesNode;
    return true;
}

void CVXFile::ReadChannels(CVXProfile* profile, bool fast)
{
    // Entered with the cursor on a VXMode element and left with it on VXModes, which is what the
    // loop in ReadModes needs to find the next mode.
    modeNode = curElement;
    CVXMode* mode = profile->GetCurMode();
    for (int i = 0; mode && Seek(TagChannel, i); i++) {
        channelNode = curElement;
        auto* c = new CVXChannel;
        // The position within the mode is the number by which the partner indexes of other
        // channels refer to this one.
        c->index = i;
        mode->channels.append(c);
        // The fast read needs only the number of channels, so each one keeps its default values
        // apart from its index.
        if (fast) {
            curElement = modeNode;
            continue;
        }

        GetParam(QStringLiteral("VXChannelType"), c->type);
        // Kinds index name, picture and role tables everywhere.
        if (c->type < 0 || c->type >= vxChannelTypeCount)
            c->type = vxChannelUndef;
        if (GetParam(QStringLiteral("VXChannelName"), c->name))
            c->name.remove(QChar(0xFFFD));
        GetParam(QStringLiteral("VXChannelTypeIndex"), c->typeIndex);
        if (HasColorPair(c->type)) {
            GetParam(QStringLiteral("VXChannelColorMin"), c->colorMin);
            GetParam(QStringLiteral("VXChannelColorMax"), c->colorMax);
        }

        GetParam(QStringLiteral("VXChannelMSB"), c->msb);
        // The MSB wins when a file sets both flags, the same precedence as in WriteChannels.
        if (!c->msb)
            GetParam(QStringLiteral("VXChannelLSB"), c->lsb);
        // Only a position here; the profile links it when it lies inside the mode.
        if (c->msb || c->lsb)
            GetParam(QStringLiteral("VXChannel16BitsIndex"), c->index16Bits);

        GetParam(QStringLiteral("VXChannel2Presets"), c->twoPresets);
        if (c->twoPresets)
            ReadChannel2PresetsParams(c);
        ReadChannelBeams(c);

        // ReadChannelPresets returns the cursor to the channel, which is why VXPresets2 can be
        // sought right after it. The second list is looked for only when the first one exists.
        if (!c->lsb && Seek(TagPresets, -1)) {
            ReadChannelPresets(c);
            if (c->twoPresets && Seek(TagPresets2, -1)) {
                // This extra channel is a mere holder for the second preset list; it is not
                // appended to the mode and takes no position there.
                c->presets2 = new CVXChannel;
                ReadChannelPresets(c->presets2);
            }
        }
        curElement = modeNode;
    }
    // A pair whose partner is not in the mode is no pair: the writer stores
    // such a channel as a plain one, so it must read as one, or a show would
    // change between a save and the next load.
    for (CVXChannel* c : mode ? mode->channels : QList<CVXChannel*>()) {
        // Checked only after the whole mode is read, because a partner may come later: channel 0
        // can name channel 1 before that one exists. In a mode of four channels, an index of 7
        // finds no partner, and both flags are dropped.
        if ((c->msb || c->lsb) && !mode->GetChannel(c->index16Bits))
            c->msb = c->lsb = false;
        if (c->twoPresets && !mode->GetChannel(c->index2Presets)) {
            // Everything that came with the second preset list goes together, so that the range
            // count matches the emptied byte lists. The pointer is reset after the delete, which
            // does nothing on null.
            c->twoPresets = false;
            c->nbRanges = 0;
            c->rangeMins.clear();
            c->rangeMaxes.clear();
            delete c->presets2;
            c->presets2 = nullptr;
        }
    }
    curElement = modesNode;
}

void CVXFile::ReadChannel2PresetsParams(CVXChannel* channel)
{
    GetParam(QStringLiteral("VXChannel2PresetsIndex"), channel->index2Presets);
    if (!Seek(TagDmxRanges, -1))
        return;
    dmxRangesNode = curElement;
    for (int j = 0; Seek(TagDmxRange, j); j++) {
        unsigned char min = 0;
        unsigned char max = 0;
        GetParam(QStringLiteral("VXChannelRangeMin"), min);
        GetParam(QStringLiteral("VXChannelRangeMax"), max);
        // Count and lists grow together, one step per element, so they agree whatever count the
        // file states. A missing limit is read as 0.
        channel->nbRanges++;
        channel->rangeMins.append(char(min));
        channel->rangeMaxes.append(char(max));
        curElement = dmxRangesNode;
    }
    curElement = channelNode;
}

void CVXFile::ReadChannelBeams(CVXChannel* channel)
{
    if (!Seek(TagBeams, -1))
        return;
    beamsNode = curElement;
    for (int j = 0; Seek(TagBeam, j); j++) {
        unsigned char beam = 0;
        // An element without an index is skipped, not read as beam 0.
        if (GetParam(QStringLiteral("VXBeamIndex"), beam))
            channel->beams.append(char(beam));
        curElement = beamsNode;
    }
    curElement = channelNode;
}

void CVXFile::ReadChannelPresets(CVXChannel* channel)
{
    // Serves both preset lists: the caller has already moved the cursor onto VXPresets or
    // VXPresets2, and channel is the object that receives the presets.
    presetsNode = curElement;
    for (int j = 0; Seek(TagPreset, j); j++) {
        auto* preset = new CVXPreset;
        preset->index = j;
        ReadPreset(preset);
        channel->presets.append(preset);
        curElement = presetsNode;
    }
    curElement = channelNode;
}

void CVXFile::ReadPreset(CVXPreset* preset)
{
    // The type must be read and checked before PresetRecord runs. A type of -1 becomes
    // vxPresetUndef, which has no case of its own there, so only the attributes common to all
    // presets are read.
    GetParam(QStringLiteral("VXPresetType"), preset->type);
    // Kinds index name and picture tables and select the record's layout.
    if (preset->type < 0 || preset->type >= vxPresetTypeCount)
        preset->type = vxPresetUndef;
    AttrIO io(*this, true);
    PresetRecord(io, *preset);
}
