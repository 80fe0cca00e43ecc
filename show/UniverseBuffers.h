#pragma once

// Per-universe arrays of 512 bytes, the shape of every DMX buffer of the engine.
// Allocated zeroed; freed and nulled together.
unsigned char** AllocUniverseBuffers(int count);
void FreeUniverseBuffers(unsigned char**& buffers, int count);
// Copies the first count universes; nothing when either side is null.
void CopyUniverseBuffers(unsigned char** to, unsigned char* const* from, int count);
void ClearUniverseBuffers(unsigned char** buffers, int count);

// How many of count channels from address lie inside universe u of buffers
// for universes universes: addresses from files can lie past channel 511 or
// on a universe the buffers do not have.
inline int ChannelsInUniverse(int u, int address, int count, int universes)
{
    if (u < 0 || u >= universes || address < 0 || address >= 512 || count <= 0)
        return 0;
    return count < 512 - address ? count : 512 - address;
}
