// Writes the small library of generic profiles that lets a new user patch a
// fixture before building profiles of his own:
//   makeprofiles <source root>   ->  <source root>/data/Profiles/Generic/*.kvp
#include "show/VXProfile.h"
#include <QCoreApplication>
#include <QDir>
#include <cstdio>

namespace {

// Builds each profile in memory and writes it to a file of its own. A Make function takes a
// profile from NewProfile, fills its modes through the Add helpers and passes it to Save, which
// brings derived data up to date before writing. Channels and presets are numbered by the length
// of their list when they are added, so the order of the calls is the channel order of the
// fixture. main creates the folder first and stops at the first profile that fails.
const QString PresetFolder = QStringLiteral("System/Presets/");

CVXChannel* AddChannel(CVXMode* mode, int type, QString const& name = QString())
{
    auto* c = new CVXChannel;
    c->type = type;
    c->name = name.isEmpty() ? GetChannelName(type) : name;
    // Taken before the append, so indexes are zero-based and follow the order of the calls.
    c->index = mode->channels.size();
    // Runs before the new channel joins the list, so it does not count itself: typeIndex rises by
    // one for each earlier channel of the same type.
    for (CVXChannel const* other : mode->channels)
        c->typeIndex += other->type == type;
    mode->channels.append(c);
    return c;
}

// A preset with the kind's usual parameters, picture and default level.
CVXPreset* AddPreset(CVXChannel* c, int type, int start, int end, QString const& name = QString())
{
    auto* p = new CVXPreset;
    p->type = type;
    p->name = name.isEmpty() ? GetPresetName(type) : name;
    p->icon = GetPresetIconPath(type, PresetFolder);
    // The cast keeps only the low byte, so start and end must lie in 0 to 255; 256 would become 0.
    p->dmxStart = uchar(start);
    p->dmxEnd = uchar(end);
    p->UpdateParams(16);
    p->SetDefaultValue();
    p->index = c->presets.size();
    c->presets.append(p);
    return p;
}

// Coarse and fine channel of one 16-bit attribute, in this order.
void Add16Bits(CVXMode* mode, int type, QString const& name)
{
    CVXChannel* coarse = AddChannel(mode, type, name);
    CVXChannel* fine = AddChannel(mode, type, name + QStringLiteral(" fine"));
    coarse->msb = true;
    fine->lsb = true;
    // Both channels must already be in the mode, as AddChannel gives them their indexes. With Pan
    // added first, coarse is 0 and fine is 1, and each stores the other's number.
    coarse->index16Bits = fine->index;
    fine->index16Bits = coarse->index;
}

void AddRgb(CVXMode* mode)
{
    AddChannel(mode, vxChannelRed);
    AddChannel(mode, vxChannelGreen);
    AddChannel(mode, vxChannelBlue);
}

// The channel of a white or amber emitter: its colour pair runs from off to the emitted colour.
void AddWhite(CVXMode* mode, QString const& name, QColor const& color)
{
    // Amber shares the channel type of white; only its name and colorMax tell the two apart.
    CVXChannel* c = AddChannel(mode, vxChannelWhite, name);
    c->colorMin = Qt::black;
    c->colorMax = color;
}

void AddDimmer(CVXMode* mode)
{
    AddChannel(mode, vxChannelDimmer)->AddDimmerPreset(0, 255, false);
}

bool Save(CVXProfile& profile, QString const& folder, QString const& name)
{
    // These updates need the finished channel list, so Save is called after the last Add call of a
    // profile.
    profile.UpdateChannelsPtrs();
    profile.UpdateBeamPosMax();
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".kvp");
    if (!profile.SaveAs(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    std::printf("%s\n", qPrintable(path));
    return true;
}

CVXProfile NewProfile(int fixtureType, int pictureIndex, int shape)
{
    CVXProfile profile{QStringLiteral(":/Tavrex/Images/Fixtures/")};
    profile.fixtureType = fixtureType;
    profile.pictureIndex = pictureIndex;
    profile.shapeType = shape;
    // Comes after the assignments above; an earlier call would still see the values the profile
    // was constructed with.
    profile.UpdateProfilePicturePath();
    return profile;
}

// The numbers are stored in the profile as they are, so the jump from 1 to 3 must stay.
enum { TypeLed = 0, TypeTrad = 1, TypeMovingHead = 3 };
enum { ShapeRect = 0, ShapeCircle = 1 };

bool MakeDimmer(QString const& folder)
{
    CVXProfile p = NewProfile(TypeTrad, 0, ShapeCircle);
    AddDimmer(p.modes[0]);
    return Save(p, folder, QStringLiteral("Dimmer"));
}

bool MakeRgb(QString const& folder)
{
    CVXProfile p = NewProfile(TypeLed, 0, ShapeCircle);
    AddRgb(p.modes[0]);
    return Save(p, folder, QStringLiteral("RGB"));
}

bool MakeRgbw(QString const& folder)
{
    CVXProfile p = NewProfile(TypeLed, 0, ShapeCircle);
    AddRgb(p.modes[0]);
    AddWhite(p.modes[0], QStringLiteral("White"), Qt::white);
    return Save(p, folder, QStringLiteral("RGBW"));
}

// Two modes: with the master dimmer in front, and the four colours alone.
bool MakeRgbaDimmer(QString const& folder)
{
    CVXProfile p = NewProfile(TypeLed, 0, ShapeCircle);
    const QColor amber(255, 191, 0);
    AddDimmer(p.modes[0]);
    AddRgb(p.modes[0]);
    AddWhite(p.modes[0], QStringLiteral("Amber"), amber);
    // Becomes modes[1] because the new profile starts with one mode. Amber is channel 4 in the
    // first mode, behind the dimmer, and channel 3 here.
    p.modes.append(new CVXMode);
    AddRgb(p.modes[1]);
    AddWhite(p.modes[1], QStringLiteral("Amber"), amber);
    return Save(p, folder, QStringLiteral("RGBA Dimmer"));
}

bool MakeMovingHead(QString const& folder)
{
    CVXProfile p = NewProfile(TypeMovingHead, 0, ShapeCircle);
    p.panAmplitude = 540;
    p.tiltAmplitude = 270;
    CVXMode* mode = p.modes[0];
    Add16Bits(mode, vxChannelPan, QStringLiteral("Pan"));
    Add16Bits(mode, vxChannelTilt, QStringLiteral("Tilt"));
    AddChannel(mode, vxChannelSpeed, QStringLiteral("Pan/Tilt speed"));
    AddDimmer(mode);

    CVXChannel* shutter = AddChannel(mode, vxChannelShutter);
    // The three ranges meet without a gap: 0-7, 8-15 and 16-255. Closed comes first, so Open has
    // to be marked as the default explicitly.
    AddPreset(shutter, vxPresetShutterClosed, 0, 7);
    AddPreset(shutter, vxPresetShutterOpen, 8, 15)->defaultPreset = true;
    AddPreset(shutter, vxPresetStrob, 16, 255);

    CVXChannel* colors = AddChannel(mode, vxChannelColorWheel);
    const struct {
        const char* name;
        QColor color;
    } wheel[] = {{"White", Qt::white}, {"Red", QColor(255, 0, 0)}, {"Orange", QColor(255, 128, 0)},
        {"Yellow", QColor(255, 255, 0)}, {"Green", QColor(0, 255, 0)}, {"Cyan", QColor(0, 255, 255)},
        {"Blue", QColor(0, 0, 255)}, {"Magenta", QColor(255, 0, 255)}};
    // Each slot takes ten levels: White 0-9, Red 10-19, up to Magenta at 70-79. Rotation starts at
    // 128, so a longer wheel must still end below that.
    int level = 0;
    for (auto const& slot : wheel) {
        AddPreset(colors, vxPresetColor, level, level + 9, QString::fromLatin1(slot.name))->colors[0] = slot.color;
        level += 10;
    }
    AddPreset(colors, vxPresetColorWheelRot, 128, 255);

    CVXChannel* gobos = AddChannel(mode, vxChannelGoboWheel);
    AddPreset(gobos, vxPresetGobo, 0, 7, QStringLiteral("Open"));
    // Gobo 1 covers 8-15 and gobo 6 covers 48-55, following on from Open at 0-7.
    for (int g = 1; g <= 6; g++)
        AddPreset(gobos, vxPresetGobo, g * 8, g * 8 + 7, QStringLiteral("Gobo %1").arg(g));
    // Each shake range lies 56 levels above the steady one of the same gobo: 64-71 for gobo 1,
    // 104-111 for gobo 6.
    for (int g = 1; g <= 6; g++)
        AddPreset(gobos, vxPresetGobo, 56 + g * 8, 63 + g * 8, QStringLiteral("Gobo %1 shake").arg(g))->shake = true;
    AddPreset(gobos, vxPresetGoboWheelRot, 128, 255);
    return Save(p, folder, QStringLiteral("Moving Head 16bit"));
}

} // namespace

int main(int argc, char** argv)
{
    // Fixed attribute order, so that regenerating unchanged profiles changes no byte.
    qSetGlobalQHashSeed(0);
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: makeprofiles <source root>\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]) + QStringLiteral("/data/Profiles/Generic");
    // mkpath also creates missing parent folders and succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        std::fprintf(stderr, "cannot create %s\n", qPrintable(folder));
        return 1;
    }
    // The && chain ends at the first failure; profiles saved before it stay on disk.
    const bool ok = MakeDimmer(folder) && MakeRgb(folder) && MakeRgbw(folder) && MakeRgbaDimmer(folder)
        && MakeMovingHead(folder);
    return ok ? 0 : 1;
}
