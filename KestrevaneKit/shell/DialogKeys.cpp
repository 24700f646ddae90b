#include "shell/DialogKeys.h"

namespace kestrevane {

namespace {

DialogKey firstPress(int key, bool buttonFocused, bool escapeCloses) {
    switch (key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return buttonFocused ? DialogKey::pressFocused : DialogKey::pressDefault;
    case Qt::Key_Escape: return escapeCloses ? DialogKey::dismiss : DialogKey::none;
    default: return DialogKey::none;
    }
}

} // namespace

DialogKey dialogKey(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat, bool buttonFocused, bool escapeCloses) {
    // The keypad's flag is no modifier of its own; Shift, Ctrl, Alt and Super make another key.
    if ((modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0) {
        return DialogKey::none;
    }
    const DialogKey action = firstPress(key, buttonFocused, escapeCloses);
    return autoRepeat && action != DialogKey::none ? DialogKey::held : action;
}

} // namespace kestrevane
