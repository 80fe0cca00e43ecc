// Patch section (VXPatch): the profiles in use with their fixtures and matrices.
#include "TavrexFile.h"
#include "show/Show.h"

void CShow::WritePatch(CTavrexFile&)
{
}

// False refuses the whole file (a fixture beyond the configured universes).
bool CShow::ReadPatch(CTavrexFile&)
{
    return true;
}
