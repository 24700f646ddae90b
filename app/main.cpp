// The application executable only runs the application's entry.
#include "core/MemoryRelease.h"
#include "shell/KestrevaneMain.h"

int main(int argc, char** argv) {
    kestrevane::setHeapLimits();
    return kestrevane::KestrevaneMain::run(argc, argv);
}
