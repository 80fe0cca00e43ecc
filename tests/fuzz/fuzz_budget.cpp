// What a show load really allocates against the budget the readers charge:
// the document is read first, then the sections are loaded from it with
// the heap's live bytes watched, and their peak must stay within twice the
// budget (lowered here) and a little more. The first byte picks how the
// XML text that follows is stored, as for the show target.
#include "BudgetLoad.h"
#include "FuzzInput.h"
#include "FuzzShow.h"
#include "show/Show.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CFuzzInput in(data, size);
    const int storage = in.Below(StoreCount);
    LoadWithinBudget(in.Rest(), storage, 0);
    FuzzShow().New();
    return 0;
}
