#pragma once
#include "VXProfile.h"
#include <QList>

// The profile class of the show's patch, with the channel roles of its current mode.
class CFixtureProfile : public CVXProfile {
public:
    CFixtureProfile() : CVXProfile(QStringLiteral(":/Tavrex/Images/Fixtures/")) {}

    int nbPanTilts = 0;
    bool is16BitPanTilt = false;
    QList<CVXChannel*> panChannels, panFineChannels, tiltChannels, tiltFineChannels;
};
