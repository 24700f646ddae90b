#pragma once
// Keeps the allocator from holding on to memory the app no longer uses. Large blocks (a file read
// whole, a document encoded before it is written) come from the system and go back when freed,
// rather than the allocator raising its own threshold after the first one and keeping every later
// one in its heap; and after work that builds and drops many small pieces at once (a large file
// decoded or encoded on a worker), the free pages are handed back.

namespace kestrevane {

// Called once at start, before any large block is allocated.
void keepLargeBlocksOutOfTheHeap();
void returnFreeMemoryToSystem();

} // namespace kestrevane
