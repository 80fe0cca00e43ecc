/*
 * Sorts the channels of a fixture profile's current mode into parallel lists of pan/tilt pairs,
 * three-colour groups, whites, dimmers and the rest, and answers lookups on them. Update drives
 * the work: InitChannels walks the mode once, holds partial pairs and groups in local variables,
 * and hands finished ones to the Add methods. Steps that need the complete lists, the 16-bit check
 * and the matching of whites, run after the walk. The lists hold plain pointers to the mode's
 * channels, and the counts beside them serve as loop bounds, so lists and counts must change
 * together.
 */
#include "FixtureProfile.h"
#include "base/UserFile.h"
#include <algorithm>

namespace {
// The ":/" prefix makes Qt look in its resource system instead of on disk.
const QString fixturePictures = QStringLiteral(":/Tavrex/Images/Fixtures/");
}

CFixtureProfile::CFixtureProfile() : CVXProfile(fixturePictures) {}

CFixtureProfile::CFixtureProfile(QString& path) : CVXProfile(path, fixturePictures, false) {}

// Passes src to the base only: members that CFixtureProfile itself declares are not copied and
// start from their own defaults.
CFixtureProfile::CFixtureProfile(CFixtureProfile const& src) : CVXProfile(src) {}

void CFixtureProfile::Update()
{
    UpdateChannelsPtrs();
    UpdateBeamPosMax();
    InitChannels();
}

// Pairs and groups form in channel order, and a second channel of a kind replaces the one still
// waiting. With pan, pan, tilt, the second pan gets the tilt and the first enters no list. The Add
// methods append to the lists and raise their counts, so a pass builds on whatever these already
// hold.
void CFixtureProfile::InitChannels()
{
    CVXMode* mode = GetCurMode();
    // Without a mode the count is 0, so the loop below never dereferences the null pointer.
    nbChannels = mode ? mode->channels.size() : 0;
    std::fill(std::begin(typeCounts), std::end(typeCounts), 0);
    const int nbBeams = GetNbBeams();

    // Channels waiting for the rest of their pair or colour group.
    CVXChannel* pan = nullptr;
    CVXChannel* tilt = nullptr;
    CVXChannel* rgb[3] = {};
    CVXChannel* cmy[3] = {};
    QList<CVXChannel*> whites, masterWhites;

    for (int k = 0; k < nbChannels; k++) {
        CVXChannel* channel = mode->channels[k];
        channel->index = k;
        // Must come before the whites are matched, since SetWChannels compares the sizes of the
        // beam lists.
        CheckBeams(channel, nbBeams);
        // A fine channel gets an index but no list entry of its own here; the fine lists are
        // filled from the coarse channel's channel16Bits.
        if (channel->lsb)
            continue;
        const int type = channel->type;
        if (type == vxChannelPan) {
            if (AddPanTiltChannels(channel, tilt))
                pan = tilt = nullptr;
            else
                pan = channel;
        } else if (type == vxChannelTilt) {
            if (AddPanTiltChannels(pan, channel))
                pan = tilt = nullptr;
            else
                tilt = channel;
        } else if (type >= vxChannelRed && type <= vxChannelYellow) {
            const bool isRgb = type <= vxChannelBlue;
            CVXChannel** pending = isRgb ? rgb : cmy;
            // Relies on the enum keeping red, green, blue and cyan, magenta, yellow consecutive,
            // which gives slots 0 to 2.
            const int slot = type - (isRgb ? vxChannelRed : vxChannelCyan);
            // Tries the group on a copy. For red, green, blue in a row, the first two attempts
            // fail on a null member and are stored as pending; the third succeeds and empties the
            // slots.
            CVXChannel* group[3] = {pending[0], pending[1], pending[2]};
            group[slot] = channel;
            const bool added = isRgb ? AddRGBChannels(group[0], group[1], group[2])
                                     : AddCMYChannels(group[0], group[1], group[2]);
            if (added)
                std::fill(pending, pending + 3, nullptr);
            else
                pending[slot] = channel;
        } else if (type == vxChannelWhite) {
            (channel->IsMasterChannel(nbBeams) ? masterWhites : whites).append(channel);
        } else {
            AddChannel(channel);
        }
    }
    CheckMPanTilt();
    // Waits for the end of the walk because a white may come before the colours it belongs to.
    SetWChannels(whites, masterWhites);
    UpdatePicture();
}

bool CFixtureProfile::AddPanTiltChannels(CVXChannel* pan, CVXChannel* tilt)
{
    if (!pan || !tilt)
        return false;
    const int nbBeams = GetNbBeams();
    // A pair counts as master only if both halves do; a mixed pair goes to the ordinary lists.
    if (pan->IsMasterChannel(nbBeams) && tilt->IsMasterChannel(nbBeams)) {
        masterPanChannels.append(pan);
        masterPanFineChannels.append(pan->channel16Bits);
        masterTiltChannels.append(tilt);
        masterTiltFineChannels.append(tilt->channel16Bits);
        hasMasterPanTilt = true;
        nbMasterPanTilts++;
    } else {
        panChannels.append(pan);
        panFineChannels.append(pan->channel16Bits);
        tiltChannels.append(tilt);
        tiltFineChannels.append(tilt->channel16Bits);
        hasPanTilt = true;
        nbPanTilts++;
    }
    return true;
}

bool CFixtureProfile::AddColorGroup(CVXChannel* r, CVXChannel* g, CVXChannel* b)
{
    const int nbBeams = GetNbBeams();
    if (r->IsMasterChannel(nbBeams) && g->IsMasterChannel(nbBeams) && b->IsMasterChannel(nbBeams)) {
        masterRedChannels.append(r);
        masterGreenChannels.append(g);
        masterBlueChannels.append(b);
        // The null entry keeps the white list as long as the red one, so SetWChannels can later
        // assign by group number.
        masterWhiteChannels.append(nullptr);
        hasMasterColor = true;
        nbMasterColors++;
    } else {
        redChannels.append(r);
        greenChannels.append(g);
        blueChannels.append(b);
        whiteChannels.append(nullptr);
        hasColor = true;
        nbColors++;
    }
    return true;
}

bool CFixtureProfile::AddRGBChannels(CVXChannel* r, CVXChannel* g, CVXChannel* b)
{
    // RGB and CMY groups are never mixed in one profile.
    if (!r || !g || !b || ((hasColor || hasMasterColor) && isCMY))
        return false;
    return AddColorGroup(r, g, b);
}

bool CFixtureProfile::AddCMYChannels(CVXChannel* c, CVXChannel* m, CVXChannel* y)
{
    // The first group of either kind passes because no colour flag is set yet; after that, isCMY
    // decides which kind is accepted. A refused group stays pending in InitChannels and enters no
    // list.
    if (!c || !m || !y || ((hasColor || hasMasterColor) && !isCMY))
        return false;
    AddColorGroup(c, m, y);
    isCMY = true;
    return true;
}

void CFixtureProfile::AddChannel(CVXChannel* channel)
{
    otherChannels.append(channel);
    otherFineChannels.append(channel->channel16Bits);
    nbOthers++;
    for (int i = 0; i < channel->presets.size(); i++)
        channel->presets[i]->index = i;
    // A kind outside the table (a profile edited in memory) gets no count.
    const int type = channel->type;
    // The rank counts from 0 within a type: the third channel of one type gets typeIndex 2.
    if (type >= 0 && type < vxChannelTypeCount)
        channel->typeIndex = typeCounts[type]++;
    else
        channel->typeIndex = 0;
    channel->master = channel->IsMasterChannel(GetNbBeams());

    if (type == vxChannelColorDimmer) {
        colorDimmerChannels.append(channel);
        hasColorDimmer = true;
        nbColorDimmers++;
    } else if (type == vxChannelDimmer) {
        const auto it = std::find_if(channel->presets.cbegin(), channel->presets.cend(),
            [](CVXPreset const* p) { return p->type == vxPresetDimmer; });
        // A dimmer without a dimmer preset stays among the other channels only, so each dimmer
        // list keeps one preset per channel.
        if (it == channel->presets.cend())
            return;
        if (channel->master) {
            masterDimmerChannels.append(channel);
            masterDimmerPresets.append(*it);
            hasMasterDimmer = true;
            nbMasterDimmers++;
        } else {
            dimmerChannels.append(channel);
            dimmerPresets.append(*it);
            hasDimmer = true;
            nbDimmers++;
        }
    }
}

void CFixtureProfile::CheckMPanTilt()
{
    // Master pairs first, then the ordinary pairs have the last word.
    if (hasMasterPanTilt) {
        is16BitPanTilt = true;
        for (int k = 0; k < nbMasterPanTilts; k++) {
            if (!masterPanFineChannels.value(k) || !masterTiltFineChannels.value(k)) {
                is16BitPanTilt = false;
                break;
            }
        }
    }
    if (hasPanTilt) {
        is16BitPanTilt = true;
        for (int k = 0; k < nbPanTilts; k++) {
            // One missing fine channel on either axis makes the whole profile count as 8-bit.
            if (!panFineChannels.value(k) || !tiltFineChannels.value(k)) {
                is16BitPanTilt = false;
                break;
            }
        }
    }
}

// With two groups and one white, nothing is assigned. A master white whose beams differ from its
// group's ends the method, so the ordinary whites are not matched either.
void CFixtureProfile::SetWChannels(QList<CVXChannel*>& whites, QList<CVXChannel*>& masterWhites)
{
    // Whites are matched to the groups by order, only when the counts agree.
    if (!masterWhites.isEmpty() && masterWhites.size() == nbMasterColors) {
        for (int k = 0; k < nbMasterColors; k++) {
            CVXChannel* white = masterWhites[k];
            CVXChannel* red = masterRedChannels[k];
            const int n = white->beams.size();
            if (n != red->beams.size() || !HasSameBeams(white, n, red, n)) {
                hasW = false;
                return;
            }
            masterWhiteChannels[k] = white;
            hasW = true;
        }
    }
    if (!whites.isEmpty() && whites.size() == nbColors) {
        for (int k = 0; k < nbColors; k++)
            whiteChannels[k] = whites[k];
        hasW = true;
    }
}

void CFixtureProfile::UpdatePicture()
{
    picture = UserFile::ReadPixmap(picturePath);
}

// Outputs are mode indices, -1 where there is none. For the green of a group with red 4, blue 6
// and white 7 they are 4, 6, 7. Only ordinary groups are searched, so a master colour gives three
// times -1.
void CFixtureProfile::GetColorChannels(CVXChannel* channel, int& a, int& b, int& c) const
{
    a = b = c = -1;
    if (!channel)
        return;
    int slot; // 0 red/cyan, 1 green/magenta, 2 blue/yellow, 3 white
    switch (channel->type) {
    case vxChannelRed: case vxChannelCyan: slot = 0; break;
    case vxChannelGreen: case vxChannelMagenta: slot = 1; break;
    case vxChannelBlue: case vxChannelYellow: slot = 2; break;
    case vxChannelWhite:
        if (!hasW)
            return;
        slot = 3;
        break;
    default: return;
    }
    const QList<CVXChannel*>* lists[4] = {&redChannels, &greenChannels, &blueChannels, &whiteChannels};
    for (int k = 0; k < nbColors; k++) {
        if (lists[slot]->value(k) != channel)
            continue;
        // The group's other channels in red, green, blue, white order; the
        // white only when the profile has whites (a null entry gives -1).
        int* out[3] = {&a, &b, &c};
        int n = 0;
        for (int s = 0; s < 4; s++) {
            if (s == slot)
                continue;
            CVXChannel* other = lists[s]->value(k);
            if (other && (s < 3 || hasW))
                *out[n] = other->index;
            // Advances for a null channel too, so each output keeps its fixed colour position.
            n++;
        }
        return;
    }
}

// On entry n is the rank wanted among otherChannels of this type; a hit raises it. A caller can
// start at 0 and repeat until null to visit them in order.
CVXChannel* CFixtureProfile::HasChannel(vxChannelType type, unsigned char& n) const
{
    int rank = 0;
    for (CVXChannel* channel : otherChannels) {
        if (channel->type != type)
            continue;
        if (rank == n) {
            n++;
            return channel;
        }
        rank++;
    }
    return nullptr;
}

bool CFixtureProfile::IsSelected(CVXChannel* channel, QList<bool>& beamFlags)
{
    // A channel without a beam list matches as soon as one beam is selected.
    if (channel->beams.isEmpty())
        return beamFlags.contains(true);
    for (char byte : channel->beams) {
        const int beam = (unsigned char)byte;
        if (beam <= 127 && beam < beamFlags.size() && beamFlags[beam])
            return true;
    }
    return false;
}

void CFixtureProfile::CheckBeams(CVXChannel* channel, int nbBeams)
{
    // Byte values from 128 read as negative and stay.
    for (int i = channel->beams.size() - 1; i >= 0; i--) {
        if ((signed char)channel->beams[i] >= nbBeams)
            channel->beams.remove(i, 1);
    }
}

// Checks one direction only, ignoring order: the first i beams of a must occur in the first j of
// b. So {1,0} against {0,1,2} is true, the reverse false. Callers wanting equality compare the
// sizes first, as SetWChannels does.
bool CFixtureProfile::HasSameBeams(CVXChannel* a, int i, CVXChannel* b, int j)
{
    if (i < 1)
        return true;
    if (j < 1)
        return false;
    const QByteArray bBeams = b->beams.left(j);
    const int n = std::min(i, int(a->beams.size()));
    for (int k = 0; k < n; k++) {
        if (!bBeams.contains(a->beams[k]))
            return false;
    }
    return true;
}

// Resets counts and flags but leaves the lists alone. Loops such as the one in GetColorChannels
// read from entry 0 up to the count, so the lists must be empty too before channels are added
// again.
void CFixtureProfile::Init()
{
    std::fill(std::begin(typeCounts), std::end(typeCounts), 0);
    nbChannels = nbColors = nbMasterColors = nbPanTilts = nbMasterPanTilts = 0;
    nbDimmers = nbMasterDimmers = nbColorDimmers = nbOthers = 0;
    hasColor = hasMasterColor = hasPanTilt = hasMasterPanTilt = false;
    hasDimmer = hasMasterDimmer = hasColorDimmer = false;
    isCMY = hasW = is16BitPanTilt = false;
}
