#pragma once

// Background work that runs flat out (decoding a long group of pictures,
// packing and compressing a save) runs below the thread that started it, so
// the tick and the X server it waits on keep their cores.
namespace Niceness {
// Steps below the starting thread.
constexpr int kBackgroundSteps = 10;
// The niceness of a thread (0: the calling one); 0 where threads have none of their own.
int Of(int tid = 0);
// Puts the calling thread `steps` below `from` (a niceness taken in the
// starting thread), at most at the lowest priority. Threads it starts later
// inherit it (Linux keeps a niceness per thread).
void Below(int from, int steps = kBackgroundSteps);
// The calling thread's id, for Set from another thread; 0 where threads have none.
int ThreadId();
// Whether a thread put below `from` may be put back at `from` later: a
// niceness is lowered freely but raised only as far as the limits allow.
bool CanComeBack(int from);
// Gives thread `tid` the niceness `nice`; false when refused.
bool Set(int tid, int nice);
}
