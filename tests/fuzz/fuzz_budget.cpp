// What a show load really allocates against the budget the readers charge:
// the document is read first, then the sections are loaded from it with
// the heap's live bytes watched, and their peak must stay within twice the
// budget (lowered here) and a little more. The first byte picks how the
// XML text that follows is stored, as for the show target.
#include "FuzzInput.h"
#include "FuzzShow.h"
#include "HeapCount.h"
#include "files/TavrexFile.h"
#include "show/Show.h"
#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CShow& show = FuzzShow();
    const qint64 budget = 4 << 20;
    CVXFile::limits.modelBytes = budget;
    CFuzzInput in(data, size);
    const int storage = in.Below(StoreCount);
    const int types[StoreCount] = {CVXFile::StorageCompressed, CVXFile::StorageHex, CVXFile::StorageCompressed};
    CTavrexFile file;
    QString error;
    if (file.ReadBytes(StoreDocument(in.Rest(), storage), types[storage], error)) {
        const long long before = HeapCount::Mark();
        show.LoadShow(file);
        const long long built = HeapCount::Peak() - before;
        if (built > 2 * budget + (4 << 20)) {
            std::fprintf(stderr, "a load within the budget of %lld MB allocated %lld MB\n",
                static_cast<long long>(budget >> 20), built >> 20);
            std::abort();
        }
    }
    show.New();
    return 0;
}
