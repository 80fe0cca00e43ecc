#pragma once

// Per-universe arrays of 512 bytes, the shape of every DMX buffer of the engine.
// Allocated zeroed; freed and nulled together.
unsigned char** AllocUniverseBuffers(int count);
void FreeUniverseBuffers(unsigned char**& buffers, int count);
// Copies the first count universes; nothing when either side is null.
void CopyUniverseBuffers(unsigned char** to, unsigned char* const* from, int count);
void ClearUniverseBuffers(unsigned char** buffers, int count);
