#include "core/MemoryRelease.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <malloc.h>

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

} // namespace
} // namespace kestrevane
