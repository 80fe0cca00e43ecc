#pragma once
#include "VXTypes.h"
#include <QByteArray>
#include <QColor>
#include <QList>
#include <QString>

class CVXChannel;

// A named DMX range of a channel, with kind-dependent parameters.
class CVXPreset {
public:
    int type = vxPresetUndef;
    QString name;
    QString icon;  // picture file, relative to the working folder
    int index = 0; // position in the channel's preset list, set by the show profile
    unsigned char dmxStart = 0;
    unsigned char dmxEnd = 0; // inclusive
    unsigned char dmxDefault = 0;
    bool defaultPreset = false;
    bool showDimmer = false;
    QColor colors[4] = {Qt::white, Qt::white, Qt::white, Qt::white};
    int target = -1; // mode index of the channel a rotation acts on
    int paramMin = 0;
    int paramMax = 0;
    unsigned char levelMin = 0;
    unsigned char levelMax = 255;
    int effectType = 0; // colour count, prism type or effect kind, by preset kind
    unsigned char priority = 0;
    bool rotary = false;
    bool shake = false;
    unsigned char indexValue = 0;
    bool selfRotary = false;
    CVXChannel* fineChannel = nullptr;   // link, set by CVXProfile::UpdateChannelsPtrs
    CVXChannel* targetChannel = nullptr; // link, set by CVXProfile::UpdateChannelsPtrs

    CVXPreset();
    CVXPreset(CVXPreset const& src);
    CVXPreset& operator=(CVXPreset const& src);

    void InitPreset();
    void CopyParams(CVXPreset const& src);
    void UpdateParams(int zoom);
    void SetDefaultValue();
    bool IsSamePreset(CVXPreset const* other) const;
    bool CanBeDefaultPreset() const;
    void CheckValidDefaultPreset();
    static int ConvertParam(int value, int from, int to);
};

// One DMX channel of a mode: kind, 16-bit and two-preset-set pairing, beams
// and presets. Owns its presets and the holder of its second preset set.
class CVXChannel {
public:
    int type = vxChannelUndef;
    QString name;
    int index = 0;     // position in the mode
    int typeIndex = 0; // ordinal among the mode's channels of the same kind
    bool msb = false;  // coarse channel of a 16-bit pair
    bool lsb = false;  // fine channel of a 16-bit pair
    bool twoPresets = false;
    bool master = false;
    int index16Bits = -1;
    int index2Presets = -1;
    int nbRanges = 0;
    QColor colorMin = Qt::black; // colour pair of White / Amber and Color Dimmer channels
    QColor colorMax = Qt::white;
    QByteArray beams; // beam indices; empty means every beam
    QByteArray rangeMins;
    QByteArray rangeMaxes;
    CVXChannel* presets2 = nullptr;        // owned; only its preset list is used
    CVXChannel* channel16Bits = nullptr;   // link to the 16-bit partner
    CVXChannel* channel2Presets = nullptr; // link to the two-preset partner
    QList<CVXPreset*> presets;

    CVXChannel();
    CVXChannel(CVXChannel const& src);
    CVXChannel& operator=(CVXChannel const& src);
    ~CVXChannel();

    void InitChannel();
    void CopyParams(CVXChannel const& src);
    void CopyChannel(CVXChannel const& src);
    void Release();
    void AddDimmerPreset(unsigned char start, unsigned char end, bool isDefault);

    bool CanHavePresets() const;
    bool IsColorChannel() const;
    bool IsPanTiltChannel() const;
    bool IsMasterChannel(int nbBeams) const;
    bool IsBeamChannel(int nbBeams) const;
    bool IsCommonChannel(CVXChannel const* other, bool allowBeam, int nbBeams) const;
    bool SamePresets(CVXChannel const* other) const;
    // A level of a preset scaled into this channel's own preset equal to it
    // (its first one); -1 when the channel has none.
    int GetSamePresetLevel(CVXPreset const* preset, unsigned char level) const;

    CVXPreset* GetPresetFromDmx(unsigned char level) const;
    CVXPreset* Get2RangePresetFromDmx(unsigned char level, unsigned char selector) const;
};

// The ordered channels of one mode: channel i drives the fixture's address + i.
class CVXMode {
public:
    QList<CVXChannel*> channels;

    CVXMode() = default;
    CVXMode(CVXMode const& src);
    CVXMode& operator=(CVXMode const& src);
    ~CVXMode();

    void CopyMode(CVXMode const& src);
    void Release();
    CVXChannel* GetChannel(int i) const { return channels.value(i); } // null outside the list
};

// A fixture type: picture and symbol, beams, pan/tilt ranges and its modes.
class CVXProfile {
public:
    struct vxBeamPos {
        float x = 0; // beam layout grid units
        float y = 0;
    };

    QString picturePath;
    QString path;        // relative to the profile library
    QString pictureRoot; // folder of the fixture pictures
    int curMode = 0;
    int pictureIndex = 0;
    int beamOpening = 16;
    int panAmplitude = 360;
    int tiltAmplitude = 220;
    int panTime = 0;
    int tiltTime = 0;
    unsigned char panCenter = 127;
    unsigned char tiltCenter = 127;
    int fixtureType = 0; // 0 LED, 1 traditional, 2 scanner, 3 moving head, 4 laser, else other
    int shapeType = 0;   // vxShapeType of the 2D symbol
    float beamXMax = 0;
    float beamYMax = 0;
    QList<vxBeamPos> beamPositions; // empty for a single beam
    QList<CVXMode*> modes;

    explicit CVXProfile(QString const& pictureRoot);
    CVXProfile(QString const& path, QString const& pictureRoot, bool fast);
    CVXProfile(CVXProfile const& src);
    CVXProfile& operator=(CVXProfile const& src);
    ~CVXProfile();

    void InitProfile(bool release);
    bool Open(QString const& path, bool fast);
    bool SaveAs(QString const& path);
    void CopyProfile(CVXProfile const& src);
    void CopyProfileProperties(CVXProfile const& src);
    void UpdateChannelsPtrs();
    void Release();

    QString GetPath() const { return path; }
    QString GetName() const;
    void SetPath(QString const& path);
    void UpdateBeamPosMax();
    void UpdateProfilePicturePath();
    CVXMode* GetCurMode() const { return modes.value(curMode); } // null outside the list

private:
    struct NoMode {};
    explicit CVXProfile(NoMode) {} // the bare defaults, for ResetProperties
    void ResetProperties();
    // Seams to the profile file layer (VXProfileFile.cpp).
    bool ReadFile(QString const& path, bool fast);
    bool WriteFile(QString const& path);
};
