#include "Selection.h"
#include "FixtureProfile.h"

void CSelection::Reset()
{
    *this = CSelection();
}

void CSelection::UpdateSelection()
{
    QList<CFixtureProfile*> list = profiles;
    Reset();
    profiles = list;
    // One profile: its own flags, with no "has colour" condition on the others.
    if (profiles.size() == 1) {
        CFixtureProfile const* p = profiles.first();
        isAllColor = hasColor = p->hasColor;
        isAllMasterColor = hasMasterColor = p->hasMasterColor;
        isAllPanTilt = hasPanTilt = p->hasPanTilt;
        isAllMasterPanTilt = hasMasterPanTilt = p->hasMasterPanTilt;
        hasDimmer = p->hasDimmer;
        hasMasterDimmer = p->hasMasterDimmer;
        isCMY = p->isCMY;
        hasW = p->hasW;
        is16BitPanTilt = p->is16BitPanTilt;
        return;
    }
    // Any other count, none included: the "all" flags and CMY hold until a
    // profile says otherwise.
    isAllColor = isAllMasterColor = isAllPanTilt = isAllMasterPanTilt = isCMY = true;
    for (CFixtureProfile const* p : profiles) {
        isAllColor = isAllColor && p->hasColor;
        isAllMasterColor = isAllMasterColor && p->hasColor && p->hasMasterColor;
        isAllPanTilt = isAllPanTilt && p->hasPanTilt;
        isAllMasterPanTilt = isAllMasterPanTilt && p->hasPanTilt && p->hasMasterPanTilt;
        if (p->hasColor) {
            hasColor = true;
            hasMasterColor = p->hasMasterColor; // the last profile with colour decides
            isCMY = isCMY && p->isCMY;
            hasW = hasW || p->hasW;
        }
        if (p->hasPanTilt) {
            hasPanTilt = true;
            hasMasterPanTilt = p->hasMasterPanTilt;
            is16BitPanTilt = is16BitPanTilt || p->is16BitPanTilt;
        }
        hasDimmer = hasDimmer || p->hasDimmer;
        hasMasterDimmer = hasMasterDimmer || p->hasMasterDimmer;
    }
}
