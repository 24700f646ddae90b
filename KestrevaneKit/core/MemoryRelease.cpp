#include "core/MemoryRelease.h"

#include <cstdlib>  // defines __GLIBC__ on the GNU C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kestrevane {

void keepLargeBlocksOutOfTheHeap() {
#if defined(__GLIBC__)
    // A fixed threshold also turns off the allocator's raising of it.
    ::mallopt(M_MMAP_THRESHOLD, 1 << 20);
#endif
}

void returnFreeMemoryToSystem() {
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

} // namespace kestrevane
