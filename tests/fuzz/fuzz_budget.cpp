// What a show load really allocates against the budget the readers charge:
// the document is read first, then the sections are loaded from it with
// the heap's live bytes watched, and their peak must stay within twice the
// budget (lowered here) and a little more. The first byte picks how the
// XML text that follows is stored, as for the show target.
#include "FuzzInput.h"
#include "FuzzShow.h"
#include "files/TavrexFile.h"
#include "show/Show.h"
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <malloc.h>

#if defined(__SANITIZE_ADDRESS__)
// The sanitizers own malloc: the load runs, unmeasured.
#define COUNT_HEAP 0
#else
#define COUNT_HEAP 1
#endif

namespace {
std::atomic<long long> live{0};
std::atomic<long long> peak{0};

void Add(void* p)
{
    if (!p)
        return;
    const long long now = live += static_cast<long long>(malloc_usable_size(p));
    long long top = peak.load();
    while (now > top && !peak.compare_exchange_weak(top, now)) {
    }
}

void Remove(void* p)
{
    if (p)
        live -= static_cast<long long>(malloc_usable_size(p));
}
}

#if COUNT_HEAP
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void __libc_free(void*);
extern "C" void* malloc(size_t n)
{
    void* p = __libc_malloc(n);
    Add(p);
    return p;
}
extern "C" void* calloc(size_t n, size_t size)
{
    void* p = __libc_calloc(n, size);
    Add(p);
    return p;
}
extern "C" void* realloc(void* old, size_t n)
{
    Remove(old);
    void* p = __libc_realloc(old, n);
    Add(p ? p : old);
    return p;
}
extern "C" void free(void* p)
{
    Remove(p);
    __libc_free(p);
}
#endif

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
        const long long before = live;
        peak = before;
        show.LoadShow(file);
        const long long built = peak - before;
        if (COUNT_HEAP && built > 2 * budget + (4 << 20)) {
            std::fprintf(stderr, "a load within the budget of %lld MB allocated %lld MB\n",
                static_cast<long long>(budget >> 20), built >> 20);
            std::abort();
        }
    }
    show.New();
    return 0;
}
