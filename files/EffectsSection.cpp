// Effect scenes section (VXEffScenes) and the effect runs inside scene steps.
#include "TavrexFile.h"
#include "show/Show.h"

void CShow::WriteEffects(CTavrexFile&)
{
}

void CShow::ReadEffects(CTavrexFile&)
{
}

// Effect runs need the effect classes; until they exist no step has an
// effect, and a run in a file adds no steps.
void CShow::WriteEffectRun(CTavrexFile&, CStep*)
{
}

void CShow::ReadEffectRun(CTavrexFile&, CScene*)
{
}
