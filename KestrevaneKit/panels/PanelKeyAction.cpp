#include "panels/PanelKeyAction.h"

namespace kestrevane {

namespace {

// Shift, Ctrl, Alt and Super are compared; keypad, group switch and the rest are ignored.
Qt::KeyboardModifiers relevant(Qt::KeyboardModifiers modifiers) {
    return modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
}

PanelEventDecision consumed(PanelEventAction action) { return {action, false}; }

} // namespace

PanelEventDecision panelKeyAction(const PanelEvent& event) {
    switch (event.kind) {
    case PanelEventKind::mouseDown:
        if (!event.inPanel && !event.inStatusItem && !event.related) {
            return {PanelEventAction::dismiss, true};
        }
        return {};
    case PanelEventKind::other:
        return {};
    case PanelEventKind::keyDown:
        break;
    }
    if (!event.inPanel) {
        return {};
    }
    const Qt::KeyboardModifiers mods = relevant(event.modifiers);
    if (event.key == Qt::Key_Comma && mods == Qt::ControlModifier) {
        return consumed(PanelEventAction::settings);
    }
    if (event.key == Qt::Key_H && mods == (Qt::ControlModifier | Qt::AltModifier)) {
        return consumed(PanelEventAction::history);
    }
    if (event.key == Qt::Key_Q && mods == Qt::ControlModifier) {
        return consumed(PanelEventAction::quit);
    }
    // Ctrl+W is the application's Close Window: for the panel that is the controller's close, so
    // the item's highlight, the active module and the outside-click watch go with the window.
    if (event.key == Qt::Key_W && mods == Qt::ControlModifier) {
        return consumed(PanelEventAction::close);
    }
    if (event.key == Qt::Key_Escape) {
        return consumed(PanelEventAction::close);
    }
    if (event.editing || event.choiceAhead || event.slider) {
        return {};
    }
    if (event.key == Qt::Key_Right) {
        return consumed(PanelEventAction::next);
    }
    if (event.key == Qt::Key_Left) {
        return consumed(PanelEventAction::previous);
    }
    return {};
}

} // namespace kestrevane
