// Show parameters section (VXParams): fixture view lock, interface port
// configuration and DMX output mode.
#include "TavrexFile.h"
#include "show/Show.h"

void CShow::WriteParams(CTavrexFile&)
{
}

void CShow::ReadParams(CTavrexFile&)
{
}
