// The open panel's key and click rule, row by row.
#include "panels/PanelKeyAction.h"
#include "panels/PanelStep.h"

#include <gtest/gtest.h>

#include <vector>

using namespace kestrevane;

namespace {

// The defaults describe a plain press inside the panel with no text being edited, so a table row
// names only what differs from that. Flags not set here, such as `choiceAhead` and `slider`, keep
// the defaults `PanelEvent` gives them.
PanelEvent key(int code, Qt::KeyboardModifiers mods = Qt::NoModifier, bool editing = false, bool inPanel = true) {
    PanelEvent e;
    e.kind = PanelEventKind::keyDown;
    e.key = code;
    e.modifiers = mods;
    e.editing = editing;
    e.inPanel = inPanel;
    return e;
}

// A key while the focus is on a choice with another of its group the key's way.
PanelEvent onChoice(int code) {
    // Building on `key` leaves this event different from a plain press in one flag only. Right
    // therefore gives `next` from `key` but `pass` from here, and the flag alone accounts for the
    // change.
    PanelEvent e = key(code);
    e.choiceAhead = true;
    return e;
}

// A key while the focus is on a slider.
PanelEvent onSlider(int code) {
    // Same idea as `onChoice`: Left from `key` gives `previous`, Left from here gives `pass`,
    // because the slider needs the arrow itself.
    PanelEvent e = key(code);
    e.slider = true;
    return e;
}

// The table sets at most one of the three flags at a time. Any one of them is enough for the click
// to pass; only with all three false does it dismiss.
PanelEvent click(bool inPanel, bool inStatusItem, bool related) {
    PanelEvent e;
    e.kind = PanelEventKind::mouseDown;
    e.inPanel = inPanel;
    e.inStatusItem = inStatusItem;
    e.related = related;
    return e;
}

// `delivered` tells whether the event still travels on to its target. In the table it is true for
// `pass` and `dismiss` and false for every action that uses up the key.
struct Row {
    const char* name;
    PanelEvent event;
    PanelEventAction action;
    bool delivered;
};

} // namespace

// The rows also fix which rule wins. Editing, a choice ahead or a slider takes the arrows away
// from stepping, but Escape still closes in each case, and a key outside the panel passes even if
// it is Escape. Letter and comma shortcuts need their exact modifiers, so an added Shift makes
// Ctrl+W pass, while the keypad flag is ignored.
TEST(PanelKeyAction, Table) {
    using A = PanelEventAction;
    const auto ctrl = Qt::ControlModifier;
    const auto alt = Qt::AltModifier;
    // An empty `{}` in the modifiers position means no modifiers; it is there to reach the
    // `editing` and `inPanel` arguments behind it.
    const std::vector<Row> rows{
        {"click elsewhere dismisses and is delivered", click(false, false, false), A::dismiss, true},
        {"click in the panel passes", click(true, false, false), A::pass, true},
        {"click on the strip passes", click(false, true, false), A::pass, true},
        {"click in a related window passes", click(false, false, true), A::pass, true},
        {"key in another window passes", key(Qt::Key_Escape, {}, false, false), A::pass, true},
        {"Ctrl+, opens Settings", key(Qt::Key_Comma, ctrl), A::settings, false},
        {"Ctrl+Shift+, passes", key(Qt::Key_Comma, ctrl | Qt::ShiftModifier), A::pass, true},
        {"Ctrl+Alt+H opens history", key(Qt::Key_H, ctrl | alt), A::history, false},
        {"Ctrl+H passes", key(Qt::Key_H, ctrl), A::pass, true},
        {"Ctrl+Q quits", key(Qt::Key_Q, ctrl), A::quit, false},
        {"Ctrl+Q with keypad flag quits", key(Qt::Key_Q, ctrl | Qt::KeypadModifier), A::quit, false},
        {"Q alone passes", key(Qt::Key_Q), A::pass, true},
        {"Ctrl+Q while editing still quits", key(Qt::Key_Q, ctrl, true), A::quit, false},
        {"Ctrl+W closes", key(Qt::Key_W, ctrl), A::close, false},
        {"Ctrl+W while editing closes", key(Qt::Key_W, ctrl, true), A::close, false},
        {"Ctrl+Shift+W passes", key(Qt::Key_W, ctrl | Qt::ShiftModifier), A::pass, true},
        {"W alone passes", key(Qt::Key_W), A::pass, true},
        {"Escape closes", key(Qt::Key_Escape), A::close, false},
        {"Escape with modifiers closes", key(Qt::Key_Escape, ctrl | alt), A::close, false},
        {"Escape while editing closes", key(Qt::Key_Escape, {}, true), A::close, false},
        {"Right steps forward", key(Qt::Key_Right), A::next, false},
        {"Left steps back", key(Qt::Key_Left), A::previous, false},
        {"Left while editing moves the caret", key(Qt::Key_Left, {}, true), A::pass, true},
        {"Right while editing moves the caret", key(Qt::Key_Right, {}, true), A::pass, true},
        {"Right to another choice of the focused group moves to it", onChoice(Qt::Key_Right), A::pass, true},
        {"Left to another choice of the focused group moves to it", onChoice(Qt::Key_Left), A::pass, true},
        {"Escape on a choice closes", onChoice(Qt::Key_Escape), A::close, false},
        {"Right on a slider raises its value", onSlider(Qt::Key_Right), A::pass, true},
        {"Left on a slider lowers its value", onSlider(Qt::Key_Left), A::pass, true},
        {"Escape on a slider closes", onSlider(Qt::Key_Escape), A::close, false},
        {"other key passes", key(Qt::Key_A), A::pass, true},
    };
    for (const auto& row : rows) {
        // Adds the row's name to any failure below, which would otherwise point at the same line
        // for every row.
        SCOPED_TRACE(row.name);
        const PanelEventDecision decision = panelKeyAction(row.event);
        EXPECT_EQ(decision.action, row.action);
        // Checked separately because the action alone does not show whether the event was
        // swallowed.
        EXPECT_EQ(decision.delivered, row.delivered);
    }
}

// The walk is a ring with the app menu ahead of the visible items: app, cpu, mem, net, then app
// again. So +1 from net gives app, and another +1 gives cpu.
TEST(PanelStep, LeftAndRightWalkTheStripsItemsTheAppMenuFirst) {
    using M = ModuleID;
    // Listed in strip order, which the expected neighbours depend on. `M::app` is left out because
    // `steppedPanel` is expected to supply it by itself.
    const std::vector<ModuleID> visible{M::cpu, M::mem, M::net};
    struct Row {
        const char* what;
        std::vector<ModuleID> visible;
        ModuleID active;
        int step;
        ModuleID next;
    };
    // `Row` here is the struct declared just above, which hides the file-level one within this
    // test. The last two rows pass an empty strip, where either direction must end at the app
    // menu.
    const Row rows[] = {
        {"Right to the next item", visible, M::cpu, +1, M::mem},
        {"Left to the item before", visible, M::net, -1, M::mem},
        {"Left from the first item: the app menu", visible, M::cpu, -1, M::app},
        {"Right from the last item: round to the app menu", visible, M::net, +1, M::app},
        {"Right from the app menu: the first item", visible, M::app, +1, M::cpu},
        {"Left from the app menu: the last item", visible, M::app, -1, M::net},
        {"a panel the strip does not show: the first item", visible, M::gpu, +1, M::cpu},
        {"nothing else in the strip: the app menu stays", {}, M::app, +1, M::app},
        {"nothing else in the strip, a hidden module's panel: the app menu", {}, M::gpu, -1, M::app},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(steppedPanel(row.visible, row.active, row.step), row.next);
    }
}
