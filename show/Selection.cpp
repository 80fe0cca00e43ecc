#include "Selection.h"

void CSelection::Reset() {}
void CSelection::UpdateSelection() {}
