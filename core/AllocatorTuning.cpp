#include "core/AllocatorTuning.h"

#include <malloc.h>
#include <string.h>

#include <array>
#include <cstddef>
#include <cstdlib>

namespace tovra {
namespace {

// Written over every block freed, and (complemented) over every fresh one.
constexpr int kFreedByte = 0x5a;

}  // namespace

void tuneAllocator() {
    mallopt(M_ARENA_MAX, 2);
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
    mallopt(M_PERTURB, kFreedByte);
}

void scrubThreadCache() {
#ifdef __GLIBC__
    // glibc's per-thread cache holds up to 7 blocks (by default) of each size class from 24 to
    // 1,032 bytes, 16 bytes apart, and does not overwrite what it takes in. Asking for more
    // blocks of a size than it can hold takes all of them out; they go back zeroed.
    constexpr std::size_t smallest = 24, largest = 1032, step = 16;
    std::array<void*, 16> blocks{};
    for (std::size_t size = smallest; size <= largest; size += step) {
        for (void*& block : blocks) {
            block = std::malloc(size);
            if (block) explicit_bzero(block, size);
        }
        for (void* block : blocks) std::free(block);
    }
#endif
}

void returnFreePages() {
#ifdef __GLIBC__
    malloc_trim(0);
#endif
}

}  // namespace tovra
