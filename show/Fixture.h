#pragma once
#include "FixtureItems.h"
#include "ViewPlaced.h"
#include <QColor>
#include <QList>
#include <QString>

class CFixtureProfile;
class CFixtureLevels;
class CScene;
class CVXChannel;

// The selected-beam flags of one fixture, one per beam of its profile.
class CSelectedBeam {
public:
    QList<bool> beams;

    CSelectedBeam() = default;
    explicit CSelectedBeam(QList<bool> const& flags) : beams(flags) {}
};

// One patched fixture, or the one-channel virtual fixture of an unpatched
// address. Channel k of the profile's current mode is DMX channel address + k
// of the fixture's universe; writes never leave that universe.
class CFixture : public CViewPlaced<CFixtureItem> {
public:
    int id = -1;
    int matrixId = -1;
    int address = 0;
    int universe = 0;
    bool invertPan = false;
    bool invertTilt = false;
    QString name;
    eFixtDrawType drawType = eFixtDrawSymbol;
    CFixtureProfile* profile = nullptr; // not owned
    QList<bool> selectedBeams;
    QColor playingColor = Qt::black;
    // Scene and effect starts not yet stopped: counts, as a start or stop of
    // 100 scenes on thousands of fixtures passes here for each.
    int playingScenes = 0;
    int playingEffects = 0;
    // Drawing state of the fixture painter, for profiles with master colours.
    QList<QColor> masterColors;
    QList<QColor> groupColors;
    QList<bool> groupFlags;

    CFixture(int address, int universe, int id, int matrixId, QString const& name, CFixtureProfile* profile,
             bool invertPan, bool invertTilt, CFixtureItem* item);
    CFixture(int address, int universe, int id, int matrixId, QString const& name, CFixtureProfile* profile,
             bool invertPan, bool invertTilt, eFixtDrawType drawType);
    CFixture(int address, int universe);
    ~CFixture() = default;
    CFixture(CFixture const&) = delete;
    CFixture& operator=(CFixture const&) = delete;

    void InitMasterTrichroData();
    // Another profile: the beam flags fit its beams (cleared) and the master
    // colour state is built for it afresh.
    void SetProfile(CFixtureProfile* newProfile);

    // Playing state
    void AddPlayingScene(CScene* scene);
    void RemovePlayingScene(CScene* scene);
    // The same for a scene known to be an effect or not: a start of many
    // scenes counts each on thousands of fixtures.
    void AddPlaying(bool effect)
    {
        if ((effect ? playingEffects : playingScenes)++ == 0)
            UpdatePlayingColor();
    }
    void RemovePlaying(bool effect);
    void UpdatePlayingColor();

    // Beam selection and channel queries
    bool SelectBeam(int beam, bool toggle, bool exclusive);
    bool IsSelectedChannel(CVXChannel* channel) const;
    int GetFirstSelectedTrichroChannel(bool master) const;
    int GetFirstSelectedPanTiltChannel(bool master) const;
    int GetFirstSelectedDimmerChannel(bool master) const;

    QString GetBaseName() const;

    // Show setters: the edit buffers, or the live buffers when live is true.
    void SetShowColor(int group, unsigned char r, unsigned char g, unsigned char b, unsigned char w, bool live);
    void SetShowColorLevels(unsigned char r, unsigned char g, unsigned char b, unsigned char w, bool master,
                            bool live);
    void SetShowPanTiltLevels(unsigned char pan, unsigned char tilt, unsigned char panFine, unsigned char tiltFine,
                              bool master, bool live);
    void SetShowChannelLevel(CVXChannel* channel, unsigned char value, bool live);

    // Step setters: a level record of a scene step, on the selected beams.
    void SetStepColorLevels(CFixtureLevels* levels, unsigned char r, unsigned char g, unsigned char b,
                            unsigned char w, bool master, bool flag);
    bool SetStepColorLevel(CFixtureLevels* levels, int group, unsigned char r, unsigned char g, unsigned char b,
                           unsigned char w);
    void SetStepPanTiltLevels(CFixtureLevels* levels, unsigned char pan, unsigned char tilt, unsigned char panFine,
                              unsigned char tiltFine, bool master, bool flag);
    bool SetStepPanTiltLevel(CFixtureLevels* levels, int pair, unsigned char pan, unsigned char tilt,
                             unsigned char panFine, unsigned char tiltFine);
    void SetStepChannelLevel(CFixtureLevels* levels, CVXChannel* channel, unsigned char value, bool flag);
    void SetStepDimmerLevels(CFixtureLevels* levels, unsigned char value);
    bool SetStepDimmerLevel(CFixtureLevels* levels, int dimmer, unsigned char value);
    void SetStepPresetLevels(CFixtureLevels* levels, int channel, unsigned char value, bool flag);

    // How many of the first count channels lie inside the fixture's universe:
    // files can patch a fixture past channel 511 or on a universe the show
    // does not have, and its writes are clipped to what exists.
    int GetChannelsInUniverse(int count) const;
    // The profile's channel count; 1 for a virtual fixture.
    int GetNbChannels() const;
};
