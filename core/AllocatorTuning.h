#pragma once
#include <chrono>

namespace tovra {

// How long a worker thread that handles what clips hold waits for more work before it ends.
// Each thread keeps a few freed blocks of every small size for its own reuse, as they were
// (see scrubThreadCache); they go, overwritten, when the thread ends.
inline constexpr std::chrono::seconds workerThreadLifetime{2};
// The same in milliseconds, as a thread pool's expiry timeout takes it.
inline constexpr int workerThreadLifetimeMs = int(std::chrono::milliseconds(workerThreadLifetime).count());

// Sets how the C allocator hands memory back, once at the start of a process (the program and
// the memory benchmarks, which must measure what the program does):
// - two arenas: lists and searches run on pool threads, and glibc gives each thread an arena of
//   its own that keeps what a 5,000-clip list freed;
// - a fixed 1 MiB threshold above which blocks are mapped on their own: by default glibc raises
//   it to the size of each large block freed, so decoded pictures and large texts end up in the
//   heap and stay resident after they are freed;
// - freed blocks are overwritten: a copy's text, a list's previews and the database's pages
//   stay readable in free memory otherwise, after a lock too.
void tuneAllocator();

// Overwrites the small freed blocks the calling thread keeps for its own reuse, which the
// allocator hands back as they were left. Cheap; a thread that ends lets go of them overwritten
// anyway.
void scrubThreadCache();

// Hands the free pages of every arena back to the system. Any thread; takes a while on a large
// heap, so not the main thread.
void returnFreePages();

}  // namespace tovra
