// WM_STATE as the window manager leaves it on a window (values recorded from openbox under Xvfb:
// the atom WM_STATE was 247 there), and whether a window off the screen is still held.
#include "platform/X11WmState.h"

#include <gtest/gtest.h>

using namespace kestrevane::x11;

namespace {

// The server numbers this atom at run time, so another server may give another value; that is why
// wmStateOf takes the atom as an argument.
constexpr std::uint32_t kWmStateAtom = 247;
// CARDINAL is predefined by the X protocol and has this number on every server.
constexpr std::uint32_t kCardinalAtom = 6;

}  // namespace

TEST(X11WmState, ReadsTheWindowManagersStateAndNothingElse) {
    struct Case {
        const char* what;
        std::optional<PropertyValue> property;
        WmState state;
    };
    // The first value is the state: 1 Normal, 3 Iconic, 0 Withdrawn. The second is the icon
    // window, 0 for none. Only 1 and 3, with the right type and format 32, give anything but
    // withdrawn.
    const Case cases[] = {
        {"managed on the shown workspace", PropertyValue{kWmStateAtom, 32, {1, 0}}, WmState::normal},
        {"minimised, or on another workspace", PropertyValue{kWmStateAtom, 32, {3, 0}}, WmState::iconic},
        {"set to Withdrawn", PropertyValue{kWmStateAtom, 32, {0, 0}}, WmState::withdrawn},
        {"removed when the window was withdrawn", std::nullopt, WmState::withdrawn},
        {"the obsolete zoom state", PropertyValue{kWmStateAtom, 32, {2, 0}}, WmState::withdrawn},
        {"another type", PropertyValue{kCardinalAtom, 32, {1, 0}}, WmState::withdrawn},
        {"another format", PropertyValue{kWmStateAtom, 8, {}}, WmState::withdrawn},
        {"empty", PropertyValue{kWmStateAtom, 32, {}}, WmState::withdrawn},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(wmStateOf(c.property, kWmStateAtom), c.state);
    }
}

TEST(X11WmState, AWindowOffTheScreenIsHeldOnlyByARunningWindowManager) {
    struct Case {
        const char* what;
        WindowHold hold;
        bool held;
    };
    // Being shown is enough by itself, even with no state and no window manager. The second and
    // last rows differ only in the final flag: an iconic state holds the window while a manager
    // runs and means nothing once it has gone.
    const Case cases[] = {
        {"shown", {true, WmState::withdrawn, false}, true},
        {"on another workspace", {false, WmState::iconic, true}, true},
        {"kept Normal off the screen", {false, WmState::normal, true}, true},
        {"withdrawn by another client", {false, WmState::withdrawn, true}, false},
        {"unmapped with no window manager", {false, WmState::withdrawn, false}, false},
        {"a state left by a window manager that has gone", {false, WmState::iconic, false}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(isHeld(c.hold), c.held);
    }
}
