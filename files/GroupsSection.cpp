// Groups section (VXGroups): group 0 and the further groups with their views,
// sub-groups and preset configurations.
#include "TavrexFile.h"
#include "show/Show.h"

void CShow::WriteGroups(CTavrexFile&)
{
}

void CShow::ReadGroups(CTavrexFile&)
{
}
