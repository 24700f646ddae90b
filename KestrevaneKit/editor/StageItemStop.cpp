/*
 * Lets the keyboard work on one stage item. stageItemKey translates a key press into an action
 * without touching any widget, and keyPressEvent passes that action to the editor. Keys without an
 * action go on to QWidget's own handling.
 */
#include "editor/StageItemStop.h"

#include "core/ModuleMeta.h"
#include "editor/EditorTexts.h"
#include "editor/MenuBarEditor.h"

#include <QKeyEvent>

namespace kestrevane {

StageItemKey stageItemKey(int key, Qt::KeyboardModifiers modifiers, bool autoRepeat) {
    // The keypad modifier is left out of the mask, so the keypad's Enter and arrows still count.
    if ((modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) != 0) {
        return StageItemKey::none;
    }
    switch (key) {
    case Qt::Key_Left: return StageItemKey::moveLeft;
    case Qt::Key_Right: return StageItemKey::moveRight;
    case Qt::Key_Delete: return autoRepeat ? StageItemKey::held : StageItemKey::remove;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space: return autoRepeat ? StageItemKey::held : StageItemKey::toggleOptions;
    default: return StageItemKey::none;
    }
}

StageItemStop::StageItemStop(MenuBarEditor& editor, ModuleID module, QWidget* stage)
    : QWidget(stage), editor_(editor), module_(module) {
    // Tab reaches the stop, but a click does not focus it.
    setFocusPolicy(Qt::TabFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAccessibleName(meta(module).name);
    setAccessibleDescription(QString::fromUtf8(editortexts::itemHint));
    // The ring follows the item's rounded chrome.
    setProperty("focusRingRadius", 6);
}

void StageItemStop::keyPressEvent(QKeyEvent* event) {
    const StageItemKey action = stageItemKey(event->key(), event->modifiers(), event->isAutoRepeat());
    if (action == StageItemKey::none) {
        QWidget::keyPressEvent(event);
        return;
    }
    // Covers held repeats too: they end here, whereas an ignored one would travel on to the parent
    // widget.
    event->accept();
    // What the key does may take this stop away (Delete): nothing of it is touched afterwards.
    MenuBarEditor& editor = editor_;
    // A local copy stays valid through the call even when the editor deletes this stop during it.
    const ModuleID module = module_;
    switch (action) {
    case StageItemKey::moveLeft: editor.moveItem(module, -1); break;
    case StageItemKey::moveRight: editor.moveItem(module, 1); break;
    case StageItemKey::remove: editor.remove(module); break;
    case StageItemKey::toggleOptions: editor.toggleSelection(module); break;
    case StageItemKey::held:
    case StageItemKey::none: break;
    }
}

} // namespace kestrevane
