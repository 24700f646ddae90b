#include "core/MemoryRelease.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <malloc.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace kestrevane {
namespace {

// A block of a few MiB, the size of a window's picture, comes from the heap once the policy is set
// (the C library would otherwise map it afresh and hand it back on free), and what is left free
// is given back on request.
TEST(MemoryRelease, WindowSizedBlocksComeFromTheHeapAndGoBackOnRequest) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's allocator stands in for the C library's";
#endif
    keepFreedMemoryForReuse();
    const std::size_t mappedBefore = mallinfo2().hblkhd;
    void* block = std::malloc(4u * 1024u * 1024u);
    ASSERT_NE(block, nullptr);
    std::memset(block, 1, 4u * 1024u * 1024u);
    EXPECT_EQ(mallinfo2().hblkhd, mappedBefore) << "a 4 MiB block was mapped on its own";
    std::free(block);
    const std::size_t heapAfterFree = mallinfo2().arena;
    returnFreeMemoryToSystem();
    EXPECT_LE(mallinfo2().arena, heapAfterFree);
}

// Workers give memory back when they finish, so two may do it at the same moment, the first time in
// the process included. Each child process lets eight threads do it at once and must exit cleanly.
TEST(MemoryRelease, WorkersMayGiveMemoryBackAtTheSameMoment) {
    for (int child = 0; child < 20; ++child) {
        const pid_t pid = ::fork();
        ASSERT_NE(pid, -1);
        if (pid == 0) {
            std::atomic<bool> go{false};
            std::vector<std::thread> workers;
            for (int i = 0; i < 8; ++i) {
                workers.emplace_back([&go] {
                    while (!go) {
                    }
                    returnFreeMemoryToSystem();
                });
            }
            go = true;
            for (std::thread& worker : workers) {
                worker.join();
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "child " << child << " status " << status;
    }
}

} // namespace
} // namespace kestrevane
