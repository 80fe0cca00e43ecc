/*
 * Holds fixed rows that pair a label with a type number, a parameter and a picture path. Where a
 * type other than 0 occurs in several rows, param tells them apart. Type 0 does not work that way:
 * many rows share the pair 0, 0, so a lookup by that pair is ambiguous and needs the name or
 * picture as well. The array lengths come from the initializers, so a row can be added without
 * changing a count.
 */
#pragma once
#include <cstddef>

// The built-in presets of the channel editor's "Other" tab, one table per
// page. The picture tool draws the files these name.
struct SystemPreset {
    // The names differ in all rows of the four tables, also where type and param repeat.
    const char* name;
    int type;
    int param;
    // Subfolder included where there is one: "Iris/Iris.png" lies in a folder of its own,
    // "Pan.png" directly in the presets folder.
    const char* picture; // under System/Presets/
};

// The pulse types 6, 14, 40 and 39 take param 0 for open, 1 for close and 2 for double. The plain
// effect has a type of its own: "Dimmer" is 4, 0 while "Dimmer pulse close" is 6, 1.
inline constexpr SystemPreset beamPresets[] = {
    {"Shutter open", 19, 0, "Shutter/ShutterOpen.png"},
    {"Shutter closed", 20, 0, "Shutter/ShutterClose.png"},
    {"Blackout while moving", 23, 0, "Shutter/BlackOutMoving.png"},
    {"Strob", 21, 0, "Shutter/ShutterStrob.png"},
    {"Strob Off", 0, 0, "Shutter/ShutterStrobOff.png"},
    {"Flash", 22, 0, "Shutter/ShutterStrobFlash.png"},
    {"Dimmer", 4, 0, "Dimmer/Dimmer.png"},
    {"Dimmer pulse open", 6, 0, "Dimmer/DimOpen.png"},
    {"Dimmer pulse close", 6, 1, "Dimmer/DimClose.png"},
    {"Double Dimmer pulse", 6, 2, "Dimmer/DimDouble.png"},
    {"Iris", 12, 0, "Iris/Iris.png"},
    {"Iris pulse open", 14, 0, "Iris/IrisPulsOp.png"},
    {"Iris pulse close", 14, 1, "Iris/IrisPulsCl.png"},
    {"Double Iris pulse", 14, 2, "Iris/IrisPulsDouble.png"},
    {"Zoom", 15, 0, "Zoom/Zoom.png"},
    {"Zoom pulse open", 40, 0, "Zoom/ZoomPulsOp.png"},
    {"Zoom pulse close", 40, 1, "Zoom/ZoomPulsCl.png"},
    {"Double Zoom pulse", 40, 2, "Zoom/ZoomPulsDouble.png"},
    {"Focus", 24, 0, "Focus/Focus.png"},
    {"Frost", 26, 0, "Frost/Frost.png"},
    {"Frost pulse open", 39, 0, "Frost/FrostPulsOp.png"},
    {"Frost pulse close", 39, 1, "Frost/FrostPulsCl.png"},
    {"Double Frost pulse", 39, 2, "Frost/FrostPulsDouble.png"},
};

// For types 3, 11, 8, 32 and 36, param 0 is clockwise, 1 counter clockwise and 2 double. Gobo and
// prism index have their own types, 9 and 33, but the roller index is param 3 of type 36. The last
// five rows are all 0, 0, so param gives no direction there.
inline constexpr SystemPreset rotationPresets[] = {
    {"Clockwise Color wheel Rotation", 3, 0, "Rotation/ColorRotRight.png"},
    {"Counter clockwise Color wheel Rotation", 3, 1, "Rotation/ColorRotLeft.png"},
    {"Double Color wheel Rotation", 3, 2, "Rotation/ColorRot.png"},
    {"Clockwise Gobo wheel Rotation", 11, 0, "Rotation/GoboWheelRotRight.png"},
    {"Counter clockwise Gobo wheel Rotation", 11, 1, "Rotation/GoboWheelRotLeft.png"},
    {"Double Gobo wheel Rotation", 11, 2, "Rotation/GoboWheelRot.png"},
    {"Clockwise Gobo Rotation", 8, 0, "Rotation/GoboRotRight.png"},
    {"Counter clockwise Gobo Rotation", 8, 1, "Rotation/GoboRotLeft.png"},
    {"Double Gobo Rotation", 8, 2, "Rotation/GoboRot.png"},
    {"Gobo Index", 9, 0, "Rotation/GoboIndex.png"},
    {"Gobo Shake", 10, 0, "Rotation/GoboShake.png"},
    {"Clockwise Prism Rotation", 32, 0, "Rotation/PrismRotRight.png"},
    {"Counter clockwise Prism Rotation", 32, 1, "Rotation/PrismRotLeft.png"},
    {"Double Prism Rotation", 32, 2, "Rotation/PrismRot.png"},
    {"Prism Index", 33, 0, "Rotation/PrismIndex.png"},
    {"Clockwise Roller Rotation", 36, 0, "Rotation/RollerRight.png"},
    {"Counter clockwise Roller Rotation", 36, 1, "Rotation/RollerLeft.png"},
    {"Double Roller Rotation", 36, 2, "Rotation/Roller.png"},
    {"Roller Index", 36, 3, "Rotation/RollerIndex.png"},
    {"Clockwise Rotation", 0, 0, "Rotation/RotRight.png"},
    {"Counter clockwise Rotation", 0, 0, "Rotation/RotLeft.png"},
    {"Double Rotation", 0, 0, "Rotation/Rotation.png"},
    {"Rotation Index", 0, 0, "Rotation/RotIndex.png"},
    {"Rotation Off", 0, 0, "Rotation/RotOff.png"},
};

// Param starts at 1 and follows the row order, so array index i holds param i + 1: "Prism 4FC" at
// index 7 has 8.
inline constexpr SystemPreset prismPresets[] = {
    {"Prism 2F", 31, 1, "Prism/Prism2F.png"},     {"Prism 3F", 31, 2, "Prism/Prism3F.png"},
    {"Prism 4F", 31, 3, "Prism/Prism4F.png"},     {"Prism 5F", 31, 4, "Prism/Prism5F.png"},
    {"Prism 5FC", 31, 5, "Prism/Prism5FC.png"},   {"Prism 3FC", 31, 6, "Prism/Prism3FC.png"},
    {"Prism 3FL", 31, 7, "Prism/Prism3FL.png"},   {"Prism 4FC", 31, 8, "Prism/Prism4FC.png"},
    {"Prism 4FL", 31, 9, "Prism/Prism4FL.png"},   {"Prism 5FCL", 31, 10, "Prism/Prism5FCL.png"},
    {"Prism 5FL", 31, 11, "Prism/Prism5FL.png"},
};

// Param is 0 throughout, so only the type can separate rows, and 17 of the 24 have type 0. "Lamp
// Off" has its own type, 18, but "Smoke Off" is 0, not a variant of 37.
inline constexpr SystemPreset otherPresets[] = {
    {"Pan", 42, 0, "Pan.png"},
    {"Tilt", 43, 0, "Tilt.png"},
    {"Lamp On", 17, 0, "Lamp/LampOn.png"},
    {"Lamp Off", 18, 0, "Lamp/LampOff.png"},
    {"Reset", 0, 0, "Lamp/Reset.png"},
    {"Filter", 34, 0, "Filter/Filter.png"},
    {"Speed", 28, 0, "Speed/Speed.png"},
    {"Smoke", 37, 0, "Smoke/Smoke.png"},
    {"Smoke Off", 0, 0, "Smoke/SmokeOff.png"},
    {"Sound", 0, 0, "Sound.png"},
    {"Color", 0, 0, "Color.png"},
    {"Left Right", 0, 0, "LeftRight.png"},
    {"Right Left", 0, 0, "RightLeft.png"},
    {"Left Right Left", 0, 0, "LeftRightLeft.png"},
    {"UpDown", 0, 0, "UpDown.png"},
    {"DownUp", 0, 0, "DownUp.png"},
    {"DownUpDown", 0, 0, "DownUpDown.png"},
    {"Movement", 0, 0, "Movement.png"},
    {"Point", 0, 0, "LaserPoint.png"},
    {"Line", 0, 0, "LaserLine.png"},
    {"Dbl Line", 0, 0, "LaserDblLine.png"},
    {"Fan 10", 0, 0, "Fan10.png"},
    {"Fan 100", 0, 0, "Fan100.png"},
    {"Fan Off", 0, 0, "FanOff.png"},
};


// The two numbered rows of 20: "Colors/Color%1.png" and "Auto/Auto%1.png".
inline constexpr int numberedPresets = 20;
