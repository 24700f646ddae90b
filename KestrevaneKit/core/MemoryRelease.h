#pragma once
// How the process's heap keeps and gives back freed memory.
//
// By default the C library hands each block of more than 128 KiB to the kernel when it is freed
// (and raises that limit as it goes), so the pictures a window paints into (its background, its
// backing store, a few MiB each) come back as fresh pages each time a window is built, and every
// page then faults in again: tens of milliseconds per window in a virtual machine. Which blocks
// the library hands back depends on what the process did before, so the same window opened
// several times slower after others had been. setHeapLimits fixes the limits at start: blocks
// under 16 MiB come from the heap, and free memory at the top of a heap goes back to the kernel as
// soon as it passes 128 KiB. While a window is built (a KeepFreedMemoryForReuse lives), up to
// 8 MiB free at the top stays there for the window's next pictures; once the last window is
// freed, the rest goes back with returnFreeMemoryInBackground, and the process at rest holds no
// more than it uses.
namespace kestrevane {

// Fixes the heap's limits for a process with no window built (see above). Called once at start,
// before any large block.
void setHeapLimits();

// While one lives, up to 8 MiB freed at the top of a heap stays for reuse (a window's next tab or
// picture takes it without faulting pages in again); when the last one goes, the limit of 128 KiB
// comes back. Made and dropped on the main thread.
class KeepFreedMemoryForReuse {
public:
    KeepFreedMemoryForReuse();
    ~KeepFreedMemoryForReuse();
    KeepFreedMemoryForReuse(const KeepFreedMemoryForReuse&) = delete;
    KeepFreedMemoryForReuse& operator=(const KeepFreedMemoryForReuse&) = delete;
};

// Gives every whole free page of every heap back to the kernel, on the calling thread (a worker
// after work that built and dropped many pieces at once).
void returnFreeMemoryToSystem();

// The same on a thread of its own, so the caller (the main thread after a window was freed) does
// not wait for it. One runs at a time; a request made while one runs is served by one more run
// after it.
void returnFreeMemoryInBackground();

} // namespace kestrevane
