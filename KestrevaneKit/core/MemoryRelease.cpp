#include "core/MemoryRelease.h"

#include <cstdlib>  // defines __GLIBC__ on the GNU C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace kestrevane {

void keepFreedMemoryForReuse() {
#if defined(__GLIBC__)
    // Fixed limits also turn off the library's raising of them.
    ::mallopt(M_MMAP_THRESHOLD, 16 * 1024 * 1024);
    ::mallopt(M_TRIM_THRESHOLD, 8 * 1024 * 1024);
#endif
}

void returnFreeMemoryToSystem() {
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

} // namespace kestrevane
