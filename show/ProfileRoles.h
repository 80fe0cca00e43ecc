#pragma once
#include "FixtureProfile.h"

// The ordinary or the master role lists of a show profile, chosen once, for
// the writers that treat both alike.

// Red, green, blue and white channel lists of the ordinary or master groups.
struct ColorLists {
    QList<CVXChannel*> const& red;
    QList<CVXChannel*> const& green;
    QList<CVXChannel*> const& blue;
    QList<CVXChannel*> const& white;
};

inline ColorLists GetColorLists(CFixtureProfile const* p, bool master)
{
    if (master)
        return {p->masterRedChannels, p->masterGreenChannels, p->masterBlueChannels, p->masterWhiteChannels};
    return {p->redChannels, p->greenChannels, p->blueChannels, p->whiteChannels};
}

// Pan, tilt and their fine channel lists of the ordinary or master pairs.
struct PanTiltLists {
    QList<CVXChannel*> const& pan;
    QList<CVXChannel*> const& tilt;
    QList<CVXChannel*> const& panFine;
    QList<CVXChannel*> const& tiltFine;
};

// Values of a colour group as they go out: CMY groups take 255 - c.
inline void InvertCMY(CFixtureProfile const* p, unsigned char& r, unsigned char& g, unsigned char& b)
{
    if (p->isCMY) {
        r = 255 - r;
        g = 255 - g;
        b = 255 - b;
    }
}

inline PanTiltLists GetPanTiltLists(CFixtureProfile const* p, bool master)
{
    if (master)
        return {p->masterPanChannels, p->masterTiltChannels, p->masterPanFineChannels, p->masterTiltFineChannels};
    return {p->panChannels, p->tiltChannels, p->panFineChannels, p->tiltFineChannels};
}
