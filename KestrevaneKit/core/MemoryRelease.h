#pragma once
// How the process's heap keeps and gives back freed memory.
//
// By default the C library hands each block of more than 128 KiB to the kernel when it is freed
// (and raises that limit as it goes), so the pictures a window paints into (its background, its
// backing store, a few MiB each) come back as fresh pages each time a window is built, and every
// page then faults in again: tens of milliseconds per window in a virtual machine. Which blocks
// the library hands back depends on what the process did before, so the same window opened
// several times slower after others had been. With keepFreedMemoryForReuse the limits are fixed:
// blocks under 16 MiB come from the heap, and up to 8 MiB free at its top stays there for the
// next window. What a closed window, or a large file decoded on a worker, leaves free goes back with
// returnFreeMemoryToSystem.
namespace kestrevane {

// Fixes the heap's limits (see above). Called once at start, before any large block.
void keepFreedMemoryForReuse();

// Gives every whole free page of the heap back to the kernel (after a window was freed, or after
// work that built and dropped many pieces at once).
void returnFreeMemoryToSystem();

} // namespace kestrevane
