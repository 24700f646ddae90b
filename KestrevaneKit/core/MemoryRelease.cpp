#include "core/MemoryRelease.h"

#include <cstdlib>  // defines __GLIBC__ on the GNU C library
#include <mutex>
#include <system_error>
#include <thread>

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

#if defined(__GLIBC__) && !defined(KESTREVANE_SANITIZER_HEAP)
#define KESTREVANE_GLIBC_HEAP 1
#endif

namespace kestrevane {

namespace {

constexpr int kLargestHeapBlock = 16 * 1024 * 1024;
constexpr int kFreeKeptAtRest = 128 * 1024;
constexpr int kFreeKeptForWindows = 8 * 1024 * 1024;

void setFreeKeptAtTop([[maybe_unused]] int bytes) {
#if defined(KESTREVANE_GLIBC_HEAP)
    ::mallopt(M_TRIM_THRESHOLD, bytes);
#endif
}

std::mutex keepersMutex;
int keepers = 0;

// One trim at a time, whoever asks: two would walk the same heaps, each waiting on the other's locks.
std::mutex trimMutex;

void trimHeaps() {
    const std::lock_guard lock(trimMutex);
#if defined(KESTREVANE_GLIBC_HEAP)
    ::malloc_trim(0);
#endif
}

std::mutex backgroundMutex;
bool backgroundRunning = false;
bool backgroundAgain = false;

} // namespace

void setHeapLimits() {
#if defined(KESTREVANE_GLIBC_HEAP)
    // Fixed limits also turn off the library's raising of them.
    ::mallopt(M_MMAP_THRESHOLD, kLargestHeapBlock);
#endif
    setFreeKeptAtTop(kFreeKeptAtRest);
}

KeepFreedMemoryForReuse::KeepFreedMemoryForReuse() {
    const std::lock_guard lock(keepersMutex);
    if (keepers++ == 0) {
        setFreeKeptAtTop(kFreeKeptForWindows);
    }
}

KeepFreedMemoryForReuse::~KeepFreedMemoryForReuse() {
    const std::lock_guard lock(keepersMutex);
    if (--keepers == 0) {
        setFreeKeptAtTop(kFreeKeptAtRest);
    }
}

void returnFreeMemoryToSystem() { trimHeaps(); }

void returnFreeMemoryInBackground() {
    {
        const std::lock_guard lock(backgroundMutex);
        if (backgroundRunning) {
            backgroundAgain = true;
            return;
        }
        backgroundRunning = true;
    }
    try {
        // Detached: a trim takes milliseconds, and the process may end during one.
        std::thread([] {
            for (;;) {
                trimHeaps();
                const std::lock_guard lock(backgroundMutex);
                if (!backgroundAgain) {
                    backgroundRunning = false;
                    return;
                }
                backgroundAgain = false;
            }
        }).detach();
    } catch (const std::system_error&) {
        // No thread to be had: nothing is given back this time.
        const std::lock_guard lock(backgroundMutex);
        backgroundRunning = false;
        backgroundAgain = false;
    }
}

} // namespace kestrevane
