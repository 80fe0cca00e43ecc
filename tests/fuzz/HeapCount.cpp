#include "HeapCount.h"
#include <atomic>
#include <cstddef>
#include <malloc.h>

// GCC says so by __SANITIZE_ADDRESS__, clang by __has_feature.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define COUNT_HEAP 0
#endif
#endif
#if !defined(COUNT_HEAP) && defined(__SANITIZE_ADDRESS__)
#define COUNT_HEAP 0
#endif
#if !defined(COUNT_HEAP)
#define COUNT_HEAP 1
#endif

namespace {
std::atomic<long long> live{0};
std::atomic<long long> peak{0};
}

namespace HeapCount {
const bool Counted = COUNT_HEAP;

long long Mark()
{
    const long long now = live;
    peak = now;
    return now;
}

long long Peak()
{
    return peak;
}
}

#if COUNT_HEAP
namespace {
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
