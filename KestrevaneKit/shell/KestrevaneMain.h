#pragma once
// The application's entry: the Qt application, the single-instance check (a second launch asks
// the first to reopen and exits), the delegate with its start-up sequence, the termination
// signals, and the event loop.
namespace kestrevane::KestrevaneMain {

// The strip is an X11 dock window: Qt's X11 platform is chosen (QT_QPA_PLATFORM=xcb, through
// XWayland on a Wayland session) unless the user has set QT_QPA_PLATFORM. Called by `run` before
// the Qt application exists.
void selectX11Platform();

// Runs the application and returns its exit code.
int run(int argc, char** argv);

}  // namespace kestrevane::KestrevaneMain
