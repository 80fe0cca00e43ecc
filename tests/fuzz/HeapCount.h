#pragma once
// The heap's live bytes, counted in this process's malloc and free (under
// the sanitizers, which own malloc, by their hooks), and their peak since a
// mark: what a reader really allocates.
namespace HeapCount {
// Starts a new peak at the live bytes now, and gives them.
long long Mark();
// The most live bytes since the last Mark.
long long Peak();
}
