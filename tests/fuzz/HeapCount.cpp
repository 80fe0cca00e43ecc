/*
 * Keeps a running total of live heap bytes and its highest value, in two atomics since any thread
 * may allocate. Allocations go through Add and releases through Remove, fed by sanitizer hooks or
 * by replaced malloc functions. There is a single peak, so a second Mark discards the first one's
 * measurement.
 */
#include "HeapCount.h"
#include "FuzzInput.h"
#include <atomic>
#include <cstddef>
#include <malloc.h>

namespace {
std::atomic<long long> live{0};
std::atomic<long long> peak{0};

void Add(long long bytes)
{
    const long long now = live += bytes;
    long long top = peak.load();
    // A failed exchange reloads top. If now is 120 and another thread has just stored 150, the
    // loop ends and the higher peak stays.
    while (now > top && !peak.compare_exchange_weak(top, now)) {
    }
}

void Remove(long long bytes)
{
    live -= bytes;
}
}

namespace HeapCount {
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

#if FUZZ_SANITIZED
// The sanitizer owns malloc and tells hooks of every allocation and release.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*)(const volatile void*, size_t),
                                                         void (*)(const volatile void*));
extern "C" size_t __sanitizer_get_allocated_size(const volatile void*);
namespace {
void OnMalloc(const volatile void* p, size_t n)
{
    if (p)
        Add(static_cast<long long>(n));
}

void OnFree(const volatile void* p)
{
    if (p)
        Remove(static_cast<long long>(__sanitizer_get_allocated_size(p)));
}

const int hooked = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree);
}
#else
namespace {
void AddBlock(void* p)
{
    // Counts the usable size, not the requested one, because a release has only the pointer to go
    // by and must subtract the same figure.
    if (p)
        Add(static_cast<long long>(malloc_usable_size(p)));
}

void RemoveBlock(void* p)
{
    if (p)
        Remove(static_cast<long long>(malloc_usable_size(p)));
}
}
// glibc's own entry points; calling malloc from the replacements below would recurse.
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void __libc_free(void*);
extern "C" void* malloc(size_t n)
{
    void* p = __libc_malloc(n);
    AddBlock(p);
    return p;
}
extern "C" void* calloc(size_t n, size_t size)
{
    void* p = __libc_calloc(n, size);
    AddBlock(p);
    return p;
}
extern "C" void* realloc(void* old, size_t n)
{
    // Taken off first, as old may be freed by the call and its size unreadable afterwards.
    RemoveBlock(old);
    void* p = __libc_realloc(old, n);
    AddBlock(p ? p : old);
    return p;
}
extern "C" void free(void* p)
{
    RemoveBlock(p);
    __libc_free(p);
}
#endif
