#pragma once
// The application's entry: the Qt application, the single-instance check (a second launch asks
// the first to reopen and exits), the delegate with its start-up sequence, the termination
// signals, and the event loop.
namespace kestrevane::KestrevaneMain {

// The strip is an X11 dock window: Qt's X11 platform is chosen (QT_QPA_PLATFORM=xcb, through
// XWayland on a Wayland session) unless the user has set QT_QPA_PLATFORM. Called by `run` before
// the Qt application exists.
void selectX11Platform();

// The windows' pictures go to the X server inside the connection (QT_XCB_NO_MITSHM=1) unless the
// user has set QT_XCB_NO_MITSHM. The strip repaints a few small areas each second; with shared
// memory, every repaint of an area shown before first waits for the X server to finish reading it
// (a round trip), which costs more than sending the few kilobytes. Called by `run` before the Qt
// application exists.
void chooseImageTransfer();

// Runs the application and returns its exit code.
int run(int argc, char** argv);

}  // namespace kestrevane::KestrevaneMain
