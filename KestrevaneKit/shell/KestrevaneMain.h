#pragma once
// The application's entry: the Qt application, the single-instance check (a second launch asks
// the first to reopen and exits), the delegate with its start-up sequence, the termination
// signals, and the event loop.
namespace kestrevane::KestrevaneMain {

// Runs the application and returns its exit code.
int run(int argc, char** argv);

}  // namespace kestrevane::KestrevaneMain
