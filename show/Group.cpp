#include "Group.h"
#include "Fixture.h"

void CGroup::Release(bool deleteMembers)
{
    if (deleteMembers)
        qDeleteAll(fixtures);
    fixtures.clear();
}
