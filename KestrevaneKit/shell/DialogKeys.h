#pragma once
// The keys of the application's small dialog-like windows (About, onboarding), as a pure rule:
// Return and the keypad's Enter press the focused button, or the window's default one when no
// button holds the focus; Escape closes a window that may be closed that way. A held key acts once
// per press: its auto-repeats are taken and do nothing (a held Return turns one page, as a held
// Space presses a button once).
#include <Qt>

namespace kestrevane {

enum class DialogKey { none, held, pressFocused, pressDefault, dismiss };

DialogKey dialogKey(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat, bool buttonFocused, bool escapeCloses);

} // namespace kestrevane
