// Fading buttons (VXFadingButs) and masks (VXMasks) sections.
#include "TavrexFile.h"
#include "show/Show.h"

void CShow::WriteFadingButtons(CTavrexFile&)
{
}

void CShow::ReadFadingButtons(CTavrexFile&)
{
}

void CShow::WriteMasks(CTavrexFile&)
{
}

void CShow::ReadMasks(CTavrexFile&)
{
}
