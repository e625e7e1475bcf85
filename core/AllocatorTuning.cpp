#include "core/AllocatorTuning.h"

#include <malloc.h>

namespace tovra {

void tuneAllocator() {
    mallopt(M_ARENA_MAX, 2);
    mallopt(M_MMAP_THRESHOLD, 1 << 20);
}

}  // namespace tovra
