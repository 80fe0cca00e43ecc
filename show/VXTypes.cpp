/*
 * Turns the stored kind number of a channel or preset into its display name and picture path. Two
 * constant tables, one per kind family, hold a row for each kind, and the four public functions
 * differ only in the table and column they read. Each lookup goes through Kind, so a number
 * outside the table still yields a usable row. Nothing here changes at run time, and no call
 * depends on an earlier one.
 */
#include "VXTypes.h"

namespace {
struct KindEntry {
    const char* name;
    const char* icon;
};

// Rows are found by position, so their order must match vxChannelType: 31, vxChannelWhite, reads
// "White / Amber" and White.png. A row too many fails to compile, but a missing one compiles,
// shifts the rows after it and leaves null pointers in the last.
const KindEntry channelKinds[vxChannelTypeCount] = {
    {"Undef", "Undef.png"},
    {"Pan", "Pan.png"},
    {"Tilt", "Tilt.png"},
    {"Roller X", "RollerX.png"},
    {"Roller Y", "RollerY.png"},
    {"Color wheel", "ColorWheel.png"},
    {"Color Wheel Rot", "ColorWheelRot.png"},
    {"Dimmer", "Dimmer.png"},
    {"Gobo wheel", "GoboWheel.png"},
    {"Gobo Rot", "GoboRot.png"},
    {"Gobo Index", "GoboIndex.png"},
    {"Gobo Shake", "GoboShake.png"},
    {"Gobo Wheel Rot", "GoboWheelRot.png"},
    {"Iris", "Iris.png"},
    {"Zoom", "Zoom.png"},
    {"Shutter", "Shutter.png"},
    {"Focus", "Focus.png"},
    {"Frost", "Frost.png"},
    {"Speed", "Speed.png"},
    {"Prism", "Prism.png"},
    {"Prism Rot", "PrismRot.png"},
    {"Prism Index", "PrismIndex.png"},
    {"Lamp", "Lamp.png"},
    {"Filter", "Filter.png"},
    {"Smoke", "Smoke.png"},
    {"Red", "Red.png"},
    {"Green", "Green.png"},
    {"Blue", "Blue.png"},
    {"Cyan", "Cyan.png"},
    {"Magenta", "Magenta.png"},
    {"Yellow", "Yellow.png"},
    {"White / Amber", "White.png"},
    {"Color Dimmer", "ColorDimmer.png"},
    {"Macro", "Macro.png"},
    {"Control", "Control.png"},
};

// Same order rule, with vxPresetType. Names repeat (4 and 5 both read "Dimmer"), so a name can't
// be turned back into a kind.
const KindEntry presetKinds[vxPresetTypeCount] = {
    {"Undef", "Undef.png"},
    {"Color", "Color.png"},
    {"Half Color", "Undef.png"},
    {"Color wheel Rotation", "Rotation/ColorRot.png"},
    {"Dimmer", "Dimmer/Dimmer.png"},
    {"Dimmer", "Dimmer/Dimmer.png"},
    {"Dimmer Pulse", "Dimmer/DimDouble.png"},
    {"Gobo", "Undef.png"},
    {"Gobo Rotation", "Rotation/GoboRot.png"},
    {"Gobo Index", "Rotation/GoboIndex.png"},
    {"Gobo Shake", "Rotation/GoboShake.png"},
    {"Gobo wheel Rotation", "Rotation/GoboWheelRot.png"},
    {"Iris", "Iris/Iris.png"},
    {"Iris", "Iris/Iris.png"},
    {"Iris Pulse", "Iris/IrisPulsDouble.png"},
    {"Zoom", "Zoom/Zoom.png"},
    {"Zoom", "Zoom/Zoom.png"},
    {"Lamp On", "Lamp/LampOn.png"},
    {"Lamp Off", "Lamp/LampOff.png"},
    {"Shutter open", "Shutter/ShutterOpen.png"},
    {"Shutter closed", "Shutter/ShutterClose.png"},
    {"Strob", "Shutter/ShutterStrob.png"},
    {"Flash", "Shutter/ShutterStrobFlash.png"},
    {"Blackout while moving", "Shutter/BlackOutMoving.png"},
    {"Focus", "Focus/Focus.png"},
    {"Focus", "Focus/Focus.png"},
    {"Frost", "Frost/Frost.png"},
    {"Frost", "Frost/Frost.png"},
    {"Speed", "Speed/Speed.png"},
    {"Speed tracking", "Speed/Speed.png"},
    {"Speed", "Speed/Speed.png"},
    {"Prism", "Prism/Prism3F.png"},
    {"Prism Rotation", "Rotation/PrismRot.png"},
    {"Prism Index", "Rotation/PrismIndex.png"},
    {"Filter", "Filter/Filter.png"},
    {"Filter", "Filter/Filter.png"},
    {"Roller", "Filter/Filter.png"},
    {"Smoke", "Smoke/Smoke.png"},
    {"Smoke", "Smoke/Smoke.png"},
    {"Frost Pulse", "Frost/FrostPulsDouble.png"},
    {"Zoom Pulse", "Zoom/ZoomPulsDouble.png"},
};

// Kinds come from files and editors: anything outside the table is Undef.
template <int N> const KindEntry& Kind(const KindEntry (&table)[N], int type)
{
    // N comes from the table passed in, so the limit follows its size: 35 falls back to row 0 for
    // channels but is a real preset kind, "Filter".
    return table[type >= 0 && type < N ? type : 0];
}
}

QString GetChannelName(int type)
{
    return QString::fromLatin1(Kind(channelKinds, type).name);
}

QString GetPresetName(int type)
{
    return QString::fromLatin1(Kind(presetKinds, type).name);
}

QString GetChannelIconPath(int type, QString const& folder)
{
    return folder + QLatin1String(Kind(channelKinds, type).icon);
}

QString GetPresetIconPath(int type, QString const& folder)
{
    // The icon may carry its own subfolder: 21 with "System/Presets/" gives
    // "System/Presets/Shutter/ShutterStrob.png".
    return folder + QLatin1String(Kind(presetKinds, type).icon);
}
