#pragma once
#include "VXProfile.h"
#include <QList>
#include <QPixmap>

// The profile class of the show's patch. InitChannels sorts the current
// mode's channels into roles (colour groups, pan/tilt pairs, dimmers, the
// rest), each split into ordinary and master channels, so that the level
// writers never scan channel kinds. The lists point into the current mode's
// channels and own nothing; the analysis is built once into a fresh object.
class CFixtureProfile : public CVXProfile {
public:
    int typeCounts[vxChannelTypeCount] = {}; // channels numbered so far, per kind
    int nbChannels = 0;
    int nbColors = 0, nbMasterColors = 0;
    int nbPanTilts = 0, nbMasterPanTilts = 0;
    int nbDimmers = 0, nbMasterDimmers = 0;
    int nbColorDimmers = 0;
    int nbOthers = 0;
    bool hasColor = false, hasMasterColor = false;
    bool hasPanTilt = false, hasMasterPanTilt = false;
    bool hasDimmer = false, hasMasterDimmer = false, hasColorDimmer = false;
    bool isCMY = false; // colour value c is sent as 255 - c
    bool hasW = false;
    bool is16BitPanTilt = false;
    QPixmap picture;

    // Entry k: channel of ordinary colour group k (red or cyan, ...); a white
    // entry is null when the group has no white channel.
    QList<CVXChannel*> redChannels, greenChannels, blueChannels, whiteChannels;
    // Entry k: ordinary pan/tilt pair k; a fine entry is null without partner.
    QList<CVXChannel*> panChannels, panFineChannels, tiltChannels, tiltFineChannels;
    QList<CVXChannel*> masterRedChannels, masterGreenChannels, masterBlueChannels, masterWhiteChannels;
    QList<CVXChannel*> masterPanChannels, masterPanFineChannels, masterTiltChannels, masterTiltFineChannels;
    QList<CVXChannel*> otherChannels, otherFineChannels;
    QList<CVXChannel*> dimmerChannels;
    QList<CVXPreset*> dimmerPresets;
    QList<CVXChannel*> masterDimmerChannels;
    QList<CVXPreset*> masterDimmerPresets;
    QList<CVXChannel*> colorDimmerChannels;

    CFixtureProfile();
    explicit CFixtureProfile(QString& path);
    // Copies the base profile only; the copy must be analysed again.
    CFixtureProfile(CFixtureProfile const& src);
    CFixtureProfile& operator=(CFixtureProfile const&) = delete;
    ~CFixtureProfile() = default;

    void Update();
    void InitChannels();
    bool AddPanTiltChannels(CVXChannel* pan, CVXChannel* tilt);
    bool AddRGBChannels(CVXChannel* r, CVXChannel* g, CVXChannel* b);
    bool AddCMYChannels(CVXChannel* c, CVXChannel* m, CVXChannel* y);
    void AddChannel(CVXChannel* channel);
    void CheckMPanTilt();
    void SetWChannels(QList<CVXChannel*>& whites, QList<CVXChannel*>& masterWhites);
    void UpdatePicture();

    // Mode indices of the other channels of the channel's ordinary colour
    // group (see the .cpp); -1 where there is none.
    void GetColorChannels(CVXChannel* channel, int& a, int& b, int& c) const;
    // The n-th channel (from 0) of a kind among otherChannels; advances n.
    CVXChannel* HasChannel(vxChannelType type, unsigned char& n) const;
    static bool IsSelected(CVXChannel* channel, QList<bool>& beamFlags);
    static void CheckBeams(CVXChannel* channel, int nbBeams);
    static bool HasSameBeams(CVXChannel* a, int i, CVXChannel* b, int j);
    void Init();

    // Beam positions of the base profile, 1 for a single-beam fixture.
    int GetNbBeams() const { return beamPositions.isEmpty() ? 1 : beamPositions.size(); }

private:
    bool AddColorGroup(CVXChannel* r, CVXChannel* g, CVXChannel* b);
};
