#pragma once
// Included by exactly one source file of a benchmark executable: it defines
// the process's allocation functions.
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <new>

// Every allocation is counted: operator new and the C allocator, which Qt's
// containers and strings call directly. The C functions defined here take
// the place of the C library's for the whole process and hand the work to
// its own implementation; free stays the C library's.
extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);
}

namespace {
std::atomic<long long> g_allocs{0};
// Set while a simulated peer runs inside the timed code: its allocations
// are not the code under test's.
thread_local bool g_allocsPaused = false;
void Count()
{
    if (!g_allocsPaused)
        g_allocs.fetch_add(1, std::memory_order_relaxed);
}
struct AllocPause {
    AllocPause() { g_allocsPaused = true; }
    ~AllocPause() { g_allocsPaused = false; }
};
}

extern "C" {
void* malloc(std::size_t size)
{
    Count();
    return __libc_malloc(size);
}
void* calloc(std::size_t n, std::size_t size)
{
    Count();
    return __libc_calloc(n, size);
}
void* realloc(void* p, std::size_t size)
{
    if (size)
        Count();
    return __libc_realloc(p, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size)
{
    Count();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size)
{
    if (alignment % sizeof(void*) || (alignment & (alignment - 1)))
        return EINVAL;
    Count();
    void* p = __libc_memalign(alignment, size);
    if (!p)
        return ENOMEM;
    *out = p;
    return 0;
}
}

void* operator new(std::size_t size)
{
    if (void* p = malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size)
{
    return operator new(size);
}
void operator delete(void* p) noexcept
{
    std::free(p);
}
void operator delete[](void* p) noexcept
{
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept
{
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept
{
    std::free(p);
}

