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
    // Nothing selected offers nothing.
    if (profiles.isEmpty())
        return;
    isAllColor = isAllMasterColor = isAllPanTilt = isAllMasterPanTilt = isCMY = true;
    for (CFixtureProfile const* p : profiles) {
        isAllColor = isAllColor && p->hasColor;
        isAllMasterColor = isAllMasterColor && p->hasColor && p->hasMasterColor;
        isAllPanTilt = isAllPanTilt && p->hasPanTilt;
        isAllMasterPanTilt = isAllMasterPanTilt && p->hasPanTilt && p->hasMasterPanTilt;
        if (p->hasColor) {
            hasColor = true;
            hasMasterColor = p->hasMasterColor;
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
