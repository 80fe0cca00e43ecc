// Time lines section (VXTimeLines): the time-line window's lines, blocks and
// markers.
#include "TavrexFile.h"
#include "show/Show.h"

void CShow::WriteTimeLines(CTavrexFile&)
{
}

void CShow::ReadTimeLines(CTavrexFile&)
{
}
