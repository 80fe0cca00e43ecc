#include "Fixture.h"
#include "Group.h"
#include "Show.h"
#include <cstring>

void CShow::UpdateShow(bool /*sortFixtures*/, bool /*restartScenes*/)
{
    // A universe is in use when a patched or a virtual fixture lies on it.
    if (!usedUniverses)
        return;
    memset(usedUniverses, 0, nbUniverses);
    auto mark = [this](CFixture const* fixture) {
        if (fixture->universe >= 0 && fixture->universe < nbUniverses)
            usedUniverses[fixture->universe] = 1;
    };
    if (globalGroup)
        for (CFixture const* fixture : globalGroup->fixtures)
            mark(fixture);
    for (CFixture const* fixture : virtualFixtList)
        mark(fixture);
}
