#pragma once
// How the open panel treats an event inside the application: a pure rule over what the event is
// and where it happened. Ctrl and Alt stand where other desktops use Command and Option.
#include <Qt>

namespace kestrevane {

enum class PanelEventAction {
    pass,     // deliver unchanged
    dismiss,  // close the panel and deliver the event
    close,    // close, event consumed
    previous, // step to the previous module
    next,     // step to the next module
    settings, // close, then open Settings
    history,  // close, then open Usage History
    quit,     // close, then quit
};

enum class PanelEventKind { mouseDown, keyDown, other };

struct PanelEvent {
    PanelEventKind kind = PanelEventKind::other;
    int key = 0;                                      // Qt::Key of a key press
    Qt::KeyboardModifiers modifiers = Qt::NoModifier; // keypad and group switch are ignored
    bool inPanel = false;      // the event's window is the panel
    bool inStatusItem = false; // the event's window is the strip's
    bool related = false;      // a window owned by the panel (a dialog or a child window)
    bool editing = false;      // a text field of the panel has the keyboard focus
    // The focused control is a choice with another of its group the arrow's way (for Left and
    // Right): the arrow moves among the choices, and at the group's end it steps modules again.
    bool choiceAhead = false;
    // The focused control is a slider: Left and Right change its value, as they do for any slider.
    bool slider = false;
};

struct PanelEventDecision {
    PanelEventAction action = PanelEventAction::pass;
    bool delivered = true; // false: the event is consumed

    friend bool operator==(const PanelEventDecision&, const PanelEventDecision&) = default;
};

PanelEventDecision panelKeyAction(const PanelEvent& event);

} // namespace kestrevane
