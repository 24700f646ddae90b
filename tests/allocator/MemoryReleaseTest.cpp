// Built without the sanitizers in every build (see tests/CMakeLists.txt): what is tested here is
// the C library's heap itself, which AddressSanitizer's allocator replaces.
#include "core/MemoryRelease.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <malloc.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kestrevane {
namespace {

constexpr std::size_t kMiB = 1024u * 1024u;

// The process's resident anonymous memory, in bytes.
std::size_t residentAnonymous() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("RssAnon:", 0) == 0) {
            return std::stoul(line.substr(8)) * 1024u;
        }
    }
    return 0;
}

// Touched blocks of 1 MiB, each followed by a small block that stays, so that freeing the large
// ones leaves free memory inside the heap, where no trim of its top reaches. (A small block may
// come from a free one elsewhere, letting some large ones merge and go back with the top: the
// tests count on half of them staying.)
class FreedInsideTheHeap {
public:
    explicit FreedInsideTheHeap(std::size_t mebibytes) {
        for (std::size_t i = 0; i < mebibytes; ++i) {
            void* large = std::malloc(kMiB);
            std::memset(large, 1, kMiB);
            large_.push_back(large);
            kept_.push_back(std::malloc(64));
        }
    }
    ~FreedInsideTheHeap() {
        for (void* block : kept_) {
            std::free(block);
        }
    }
    void freeLarge() {
        for (void* block : large_) {
            std::free(block);
        }
        large_.clear();
    }

private:
    std::vector<void*> large_;
    std::vector<void*> kept_;
};

// A block of a few MiB, the size of a window's picture, comes from the heap once the limits are
// set (the C library would otherwise map it afresh and hand it back on free), and what is left
// free inside the heap is given back on request.
TEST(MemoryRelease, WindowSizedBlocksComeFromTheHeapAndGoBackOnRequest) {
    setHeapLimits();
    const std::size_t mappedBefore = mallinfo2().hblkhd;
    void* block = std::malloc(4 * kMiB);
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, 4 * kMiB);
    EXPECT_EQ(mallinfo2().hblkhd, mappedBefore) << "a 4 MiB block was mapped on its own";
    std::free(block);

    FreedInsideTheHeap garbage(16);
    garbage.freeLarge();
    const std::size_t before = residentAnonymous();
    returnFreeMemoryToSystem();
    EXPECT_LE(residentAnonymous() + 6 * kMiB, before);
}

// While a window is built, what it frees at the top of the heap stays there for its next pictures;
// with none built, it goes back to the kernel at once.
TEST(MemoryRelease, FreedMemoryStaysWhileAWindowIsBuiltAndGoesBackWithoutOne) {
    setHeapLimits();
    const auto heapAfterFreeing = [] {
        void* block = std::malloc(4 * kMiB);
        std::memset(block, 1, 4 * kMiB);
        const std::size_t withBlock = mallinfo2().arena;
        std::free(block);
        return std::pair{withBlock, static_cast<std::size_t>(mallinfo2().arena)};
    };
    {
        const KeepFreedMemoryForReuse windowBuilt;
        const auto [withBlock, afterFree] = heapAfterFreeing();
        EXPECT_GE(afterFree + 64 * 1024, withBlock) << "the heap shrank while a window was built";
    }
    const auto [withBlock, afterFree] = heapAfterFreeing();
    EXPECT_LE(afterFree + 3 * kMiB, withBlock) << "the heap kept a freed 4 MiB with no window built";
}

// Workers give memory back when they finish, so two may do it at the same moment, the first time in
// the process included, and one may ask for the background release meanwhile. Each child process
// lets eight threads do it at once, and must give the memory back and exit cleanly.
TEST(MemoryRelease, WorkersMayGiveMemoryBackAtTheSameMoment) {
    setHeapLimits();
    for (int child = 0; child < 20; ++child) {
        const pid_t pid = ::fork();
        ASSERT_NE(pid, -1);
        if (pid == 0) {
            FreedInsideTheHeap garbage(16);
            garbage.freeLarge();
            const std::size_t before = residentAnonymous();
            std::atomic<bool> go{false};
            std::vector<std::thread> workers;
            for (int i = 0; i < 8; ++i) {
                workers.emplace_back([&go, i] {
                    while (!go) {
                    }
                    if (i == 0) {
                        returnFreeMemoryInBackground();
                    }
                    returnFreeMemoryToSystem();
                });
            }
            go = true;
            for (std::thread& worker : workers) {
                worker.join();
            }
            ::_exit(residentAnonymous() + 6 * kMiB <= before ? 0 : 3);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child " << child << " status " << status;
    }
}

// The main thread asks, a thread of its own gives the memory back; several asks in a row are all
// served. (Last in this file: a test run as one process forks above, before this thread exists.)
TEST(MemoryRelease, MemoryGoesBackInTheBackground) {
    setHeapLimits();
    FreedInsideTheHeap garbage(16);
    garbage.freeLarge();
    const std::size_t before = residentAnonymous();
    for (int i = 0; i < 3; ++i) {
        returnFreeMemoryInBackground();
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (residentAnonymous() + 6 * kMiB > before && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_LE(residentAnonymous() + 6 * kMiB, before);
}

} // namespace
} // namespace kestrevane
