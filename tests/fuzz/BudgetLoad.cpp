/*
 * Loads one document and compares the heap's peak with a bound. Whatever ReadBytes leaves in
 * memory is live before the mark, so only what LoadShow adds counts as built.
 */
#include "BudgetLoad.h"
#include "FuzzInput.h"
#include "FuzzShow.h"
#include "HeapCount.h"
#include "files/TavrexFile.h"
#include "show/Show.h"
#include <cstdio>
#include <cstdlib>

void LoadWithinBudget(QByteArray const& xml, int storage, qint64 room)
{
    CShow& show = FuzzShow();
    const qint64 budget = 4 << 20;
    CVXFile::limits.modelBytes = budget;
    // Raw input is read as compressed too, so unpacked bytes reach the decompressor. storage
    // indexes this table and must stay below StoreCount.
    const int types[StoreCount] = {CVXFile::StorageCompressed, CVXFile::StorageHex, CVXFile::StorageCompressed};
    CTavrexFile file;
    QString error;
    if (!file.ReadBytes(StoreDocument(xml, storage), types[storage], error))
        return;
    const long long before = HeapCount::Mark();
    show.LoadShow(file);
    const long long built = HeapCount::Peak() - before;
    // With room 0 this is 2 * 4 MB + 4 MB = 12 MB.
    const long long bound = 2 * budget + (4 << 20) + room;
    if (built > bound) {
        std::fprintf(stderr, "a load within the budget of %lld MB allocated %lld KB, bound %lld KB\n",
            static_cast<long long>(budget >> 20), built >> 10, bound >> 10);
        std::abort();
    }
}
