/*
 * Allocates, frees, copies and clears the per-universe byte arrays; the caller must pass the same
 * count that the buffers were allocated with, or a smaller one when copying or clearing.
 */
#include "UniverseBuffers.h"
#include <cstring>

unsigned char** AllocUniverseBuffers(int count)
{
    auto** buffers = new unsigned char*[count];
    for (int u = 0; u < count; u++) {
        buffers[u] = new unsigned char[512];
        memset(buffers[u], 0, 512);
    }
    return buffers;
}

void FreeUniverseBuffers(unsigned char**& buffers, int count)
{
    if (!buffers)
        return;
    // The rows go first, since they are reachable only through the pointer array.
    for (int u = 0; u < count; u++)
        delete[] buffers[u];
    delete[] buffers;
    buffers = nullptr;
}

void CopyUniverseBuffers(unsigned char** to, unsigned char* const* from, int count)
{
    if (!to || !from)
        return;
    for (int u = 0; u < count; u++)
        memcpy(to[u], from[u], 512);
}

void ClearUniverseBuffers(unsigned char** buffers, int count)
{
    if (!buffers)
        return;
    for (int u = 0; u < count; u++)
        memset(buffers[u], 0, 512);
}
