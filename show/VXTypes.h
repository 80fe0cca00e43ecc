#pragma once
#include <QString>

// Kind of a profile channel. Stored as int in the model and the profile files;
// a stored value outside the table reads as vxChannelUndef.
enum vxChannelType : int {
    vxChannelUndef = 0,
    vxChannelPan,
    vxChannelTilt,
    vxChannelRollerX,
    vxChannelRollerY,
    vxChannelColorWheel,
    vxChannelColorWheelRot,
    vxChannelDimmer,
    vxChannelGoboWheel,
    vxChannelGoboRot,
    vxChannelGoboIndex,
    vxChannelGoboShake,
    vxChannelGoboWheelRot,
    vxChannelIris,
    vxChannelZoom,
    vxChannelShutter,
    vxChannelFocus,
    vxChannelFrost,
    vxChannelSpeed,
    vxChannelPrism,
    vxChannelPrismRot,
    vxChannelPrismIndex,
    vxChannelLamp,
    vxChannelFilter,
    vxChannelSmoke,
    vxChannelRed,
    vxChannelGreen,
    vxChannelBlue,
    vxChannelCyan,
    vxChannelMagenta,
    vxChannelYellow,
    vxChannelWhite,
    vxChannelColorDimmer,
    vxChannelMacro,
    vxChannelControl,
    vxChannelTypeCount
};

// Kind of a channel preset. Pairs with one name (4/5, 12/13, 15/16, 24/25,
// 26/27, 28/30, 34/35, 37/38) differ only in their parameters.
enum vxPresetType : int {
    vxPresetUndef = 0,
    vxPresetColor,
    vxPresetHalfColor,
    vxPresetColorWheelRot,
    vxPresetDimmer,
    vxPresetDimmer2,
    vxPresetDimmerPulse,
    vxPresetGobo,
    vxPresetGoboRot,
    vxPresetGoboIndex,
    vxPresetGoboShake,
    vxPresetGoboWheelRot,
    vxPresetIris,
    vxPresetIris2,
    vxPresetIrisPulse,
    vxPresetZoom,
    vxPresetZoom2,
    vxPresetLampOn,
    vxPresetLampOff,
    vxPresetShutterOpen,
    vxPresetShutterClosed,
    vxPresetStrob,
    vxPresetFlash,
    vxPresetBlackOutMoving,
    vxPresetFocus,
    vxPresetFocus2,
    vxPresetFrost,
    vxPresetFrost2,
    vxPresetSpeed,
    vxPresetSpeedTracking,
    vxPresetSpeed2,
    vxPresetPrism,
    vxPresetPrismRot,
    vxPresetPrismIndex,
    vxPresetFilter,
    vxPresetFilter2,
    vxPresetRoller,
    vxPresetSmoke,
    vxPresetSmoke2,
    vxPresetFrostPulse,
    vxPresetZoomPulse,
    vxPresetTypeCount
};

// English names; the program shows them untranslated.
QString GetChannelName(int type);
QString GetPresetName(int type);
// folder (ending with "/") followed by the kind's picture file: callers pass
// ":/Tavrex/Images/Channels/" for channels and "System/Presets/" for presets.
QString GetChannelIconPath(int type, QString const& folder);
QString GetPresetIconPath(int type, QString const& folder);

// State of a channel in the edited scene, as the editors' mode switches show it.
enum eChanMode : int { chanOn = 0, chanOff = 1, chanMixed = 2, chanLive = 3, chanFx = 4 };

// Outline of a fixture's cells in the fixture view; any other stored value
// draws as a rectangle.
enum vxShapeType : int { vxShapeRect = 0, vxShapeEllipse = 1, vxShapeHexa = 2, vxShapeTriangle = 3 };
