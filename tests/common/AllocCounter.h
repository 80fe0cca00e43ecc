#pragma once
// Counts heap allocations of a test executable while `counting` is set
// (glibc). Included by exactly one source file of the executable: it defines
// the C allocation functions. The sanitizers own malloc, so the count is
// left to the plain build there (TAVREX_COUNT_ALLOCATIONS is 0).
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define TAVREX_COUNT_ALLOCATIONS 0
#else
#define TAVREX_COUNT_ALLOCATIONS 1
#endif

namespace {
thread_local bool counting = false;
thread_local int allocations = 0;
}

#if TAVREX_COUNT_ALLOCATIONS
extern "C" void* __libc_malloc(size_t);
extern "C" void* __libc_calloc(size_t, size_t);
extern "C" void* __libc_realloc(void*, size_t);
extern "C" void* malloc(size_t n)
{
    allocations += counting ? 1 : 0;
    return __libc_malloc(n);
}
extern "C" void* calloc(size_t n, size_t size)
{
    allocations += counting ? 1 : 0;
    return __libc_calloc(n, size);
}
extern "C" void* realloc(void* p, size_t n)
{
    allocations += counting ? 1 : 0;
    return __libc_realloc(p, n);
}
#endif
