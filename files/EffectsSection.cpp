// Effect scenes section (VXEffScenes) and the effect runs inside scene steps.
#include "TavrexFile.h"
#include "show/Show.h"

void CShow::WriteEffects(CTavrexFile&)
{
}

void CShow::ReadEffects(CTavrexFile&)
{
}
