#pragma once

namespace tovra {

// Sets how the C allocator hands memory back, once at the start of a process (the program and
// the memory benchmarks, which must measure what the program does):
// - two arenas: lists and searches run on pool threads, and glibc gives each thread an arena of
//   its own that keeps what a 5,000-clip list freed;
// - a fixed 1 MiB threshold above which blocks are mapped on their own: by default glibc raises
//   it to the size of each large block freed, so decoded pictures and large texts end up in the
//   heap and stay resident after they are freed.
void tuneAllocator();

}  // namespace tovra
