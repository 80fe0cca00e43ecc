#include "Mask.h"

CEffectLevels::CEffectLevels(CEffectLevels const& src)
{
    *this = src;
}

CEffectLevels& CEffectLevels::operator=(CEffectLevels const& src)
{
    if (this == &src)
        return *this;
    profilePath = src.profilePath;
    mode = src.mode;
    levels.clear();
    // Copies are by profile channel: the universe never carries over.
    for (channelLevel entry : src.levels) {
        entry.universe = -1;
        levels.append(entry);
    }
    return *this;
}
