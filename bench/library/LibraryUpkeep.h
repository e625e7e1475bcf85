#pragma once
// What the library costs besides its opening and scrolling, over the library benchmark's
// 100,000-clip vault: copies made while it is closed, and filing many clips at once.
#include "bench/support/LibraryBenchProgram.h"

namespace tovra::bench {

// The CPU time of the whole program for 20 copies (each stored and published) with the
// library never opened, then again once it was opened and closed. Needs capture running and
// no library window opened before.
void measureClosedLibrary(LibraryBenchProgram& program);

// Add to Collection for 100 selected clips, to the library's list reloaded, beside deleting
// the same 100 clips (one vault call, then the reload its refresh starts): the CPU time of
// the whole program, median of five rounds.
void measureFiling(LibraryBenchProgram& program);

}  // namespace tovra::bench
