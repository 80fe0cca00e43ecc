#pragma once
#include <QList>

class CFixtureProfile;

// Summary of what the current fixture selection offers: flags over the
// distinct profiles of the selected fixtures.
class CSelection {
public:
    bool isAllColor = false;
    bool isAllMasterColor = false;
    bool isAllPanTilt = false;
    bool isAllMasterPanTilt = false;
    bool hasColor = false;
    bool hasMasterColor = false;
    bool hasPanTilt = false;
    bool hasMasterPanTilt = false;
    bool hasDimmer = false;
    bool hasMasterDimmer = false;
    bool isCMY = false;
    bool hasW = false;
    bool is16BitPanTilt = false;
    QList<CFixtureProfile*> profiles; // one per distinct path and current mode

    // All flags false, no profile.
    void Reset();
    // Recomputes the flags from the profile list.
    void UpdateSelection();
};
