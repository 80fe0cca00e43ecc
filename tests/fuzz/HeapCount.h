#pragma once
// The heap's live bytes, counted in this process's malloc and free, and
// their peak since a mark: what a reader really allocates. Under the
// sanitizers, which own malloc, nothing is counted (Counted is false).
namespace HeapCount {
extern const bool Counted;
// Starts a new peak at the live bytes now, and gives them.
long long Mark();
// The most live bytes since the last Mark.
long long Peak();
}
