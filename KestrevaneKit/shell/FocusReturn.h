#pragma once
// Gives the keyboard back to a control once something it opened in a window of its own (a folder
// chooser) is gone, however that closed. Qt lets a window's activation pass while one of the
// application's popups is open (a chooser's completion list, still open as Return accepts the
// chooser): the window manager's focus then lands on the control's window while Qt's active window
// stays the chooser that is gone, so no control holds the focus and a screen reader hears nothing.
// The return therefore waits until no popup is open, then makes the control's window Qt's active
// one where the window manager already focused it, or asks for it where it did not.
class QWidget;

namespace kestrevane {

void returnKeyboardTo(QWidget* control);

} // namespace kestrevane
