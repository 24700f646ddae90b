#pragma once
// One item of the stage as the keyboard reaches it: an invisible Tab stop laid over the item as it
// is drawn (the stage draws the item; the window's focus ring draws the ring around this stop).
// Left and Right move the item along the bar, Delete takes it out, and Return, Enter and Space open
// its options or close them, as a click does. The mouse passes through to the stage.
#include "core/ModuleID.h"

#include <QWidget>

namespace kestrevane {

class MenuBarEditor;

// What a key does to the focused item. Shift, Ctrl, Alt and Super held with it leave it to others
// (Shift+Tab, the window's shortcuts); the keypad's Enter counts as Return. A held Delete, Return,
// Enter or Space acts once per press (its auto-repeats are `held`: taken, doing nothing), so a held
// Delete takes out one item; a held arrow keeps moving the item, one place a repeat.
enum class StageItemKey { none, held, moveLeft, moveRight, remove, toggleOptions };
StageItemKey stageItemKey(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat);

class StageItemStop : public QWidget {
    Q_OBJECT
public:
    StageItemStop(MenuBarEditor& editor, ModuleID module, QWidget* stage);

    ModuleID module() const { return module_; }
    MenuBarEditor& editor() const { return editor_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    MenuBarEditor& editor_;
    ModuleID module_;
};

} // namespace kestrevane
