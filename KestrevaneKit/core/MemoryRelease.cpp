#include "core/MemoryRelease.h"

#include <cstdlib>  // defines __GLIBC__ on the GNU C library

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// Under AddressSanitizer its own allocator holds every block: the C library's heap is never used,
// and the library sets it up on the first call that names it, unguarded, so two workers giving
// memory back at once could crash on a half-made heap.
#if defined(__SANITIZE_ADDRESS__)
#define KESTREVANE_SANITIZER_HEAP 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KESTREVANE_SANITIZER_HEAP 1
#endif
#endif

namespace kestrevane {

void keepFreedMemoryForReuse() {
#if defined(__GLIBC__) && !defined(KESTREVANE_SANITIZER_HEAP)
    // Fixed limits also turn off the library's raising of them.
    ::mallopt(M_MMAP_THRESHOLD, 16 * 1024 * 1024);
    ::mallopt(M_TRIM_THRESHOLD, 8 * 1024 * 1024);
#endif
}

void returnFreeMemoryToSystem() {
#if defined(__GLIBC__) && !defined(KESTREVANE_SANITIZER_HEAP)
    ::malloc_trim(0);
#endif
}

} // namespace kestrevane
