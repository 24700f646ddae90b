// The global shortcut against a real X server: a second client that holds the combination makes
// registration fail, and switching keys gives the old one back at once.
#include "shell/GlobalShortcut.h"

#include "core/AppState.h"
#include "platform/X11Connection.h"
#include "platform/X11KeyGrab.h"
#include "support/XvfbServer.h"

#include <gtest/gtest.h>

#include <cstdlib>

using namespace kestrevane;

namespace {

// Plays two X clients against each other on a private Xvfb server: ours carries the GlobalShortcut
// under test, theirs a rival KeyGrab. Whoever grabs a combination first keeps the other from it,
// which shows from outside whether the shortcut really holds or has released a key. Key events are
// built by hand and passed straight to the shortcut's handle, so no key is actually pressed. The
// last test does without a server altogether.
struct Connection {
    explicit Connection(const QString& display)
        : handle(xcb_connect(display.toLocal8Bit().constData(), nullptr)) {}
    ~Connection() { xcb_disconnect(handle); }
    // xcb_connect returns a handle even when connecting fails, so the error code has to be asked
    // for; a null check would tell nothing.
    bool ok() const { return xcb_connection_has_error(handle) == 0; }
    xcb_connection_t* handle;
};

class GlobalShortcutOnX : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping in SetUp keeps the test's body from running, so a machine without a usable Xvfb
        // reports a skip, not a failure.
        if (!server.running()) {
            GTEST_SKIP() << server.problem().toStdString();
        }
        ours = std::make_unique<Connection>(server.display());
        theirs = std::make_unique<Connection>(server.display());
        ASSERT_TRUE(ours->ok());
        ASSERT_TRUE(theirs->ok());
    }

    // Declared before both connections, so it is destroyed after them and they disconnect from a
    // server that is still there.
    testsupport::XvfbServer server;
    std::unique_ptr<Connection> ours;
    std::unique_ptr<Connection> theirs;
};

}  // namespace

TEST_F(GlobalShortcutOnX, ACombinationHeldElsewhereFailsAndReportsUnavailable) {
    // The rival must hold the key before the shortcut first asks for it.
    x11::KeyGrab other(theirs->handle, x11::rootWindow(theirs->handle));
    ASSERT_EQ(other.grabControlAltSuper(x11::keysym::s), x11::KeyGrab::Result::grabbed);

    GlobalShortcut shortcut([] {}, ours->handle, x11::rootWindow(ours->handle));
    AppState state(false);
    state.registerDashboardShortcut = [&shortcut](DashboardShortcut s) { return shortcut.registerShortcut(s); };
    state.refreshDashboardShortcut();  // no stored choice: Ctrl+Alt+Super+S
    EXPECT_FALSE(shortcut.isRegistered());
    EXPECT_FALSE(state.dashboardShortcutAvailable());

    // Another key is free; off is always "available".
    state.setDashboardShortcut(DashboardShortcut::controlOptionCommandD);
    EXPECT_TRUE(shortcut.isRegistered());
    EXPECT_TRUE(state.dashboardShortcutAvailable());
    state.setDashboardShortcut(DashboardShortcut::off);
    EXPECT_FALSE(shortcut.isRegistered());
    EXPECT_TRUE(state.dashboardShortcutAvailable());
    EXPECT_EQ(state.prefs().dashboardShortcut, DashboardShortcut::off);
}

TEST_F(GlobalShortcutOnX, SwitchingFromSToDReleasesS) {
    GlobalShortcut shortcut([] {}, ours->handle, x11::rootWindow(ours->handle));
    ASSERT_TRUE(shortcut.registerShortcut(DashboardShortcut::controlOptionCommandS));

    x11::KeyGrab other(theirs->handle, x11::rootWindow(theirs->handle));
    EXPECT_EQ(other.grabControlAltSuper(x11::keysym::s), x11::KeyGrab::Result::heldByAnotherClient);
    EXPECT_FALSE(other.grabbed().has_value());

    ASSERT_TRUE(shortcut.registerShortcut(DashboardShortcut::controlOptionCommandD));
    // The rival that was just refused now succeeds with the same call, so registering D must have
    // given S up.
    EXPECT_EQ(other.grabControlAltSuper(x11::keysym::s), x11::KeyGrab::Result::grabbed);
    x11::KeyGrab otherD(theirs->handle, x11::rootWindow(theirs->handle));
    EXPECT_EQ(otherD.grabControlAltSuper(x11::keysym::d), x11::KeyGrab::Result::heldByAnotherClient);
}

// Only a real press of exactly the grabbed key and modifiers runs the action.
TEST_F(GlobalShortcutOnX, TheFilterActsOnlyOnTheGrabbedPress) {
    int presses = 0;
    GlobalShortcut shortcut([&presses] { ++presses; }, ours->handle, x11::rootWindow(ours->handle));
    // The combination as this server maps it, learnt from a grab of our own.
    x11::KeyGrab probe(ours->handle, x11::rootWindow(ours->handle));
    // Keycodes and modifier bits depend on the server's keyboard mapping, so they are read from a
    // grab rather than written in.
    ASSERT_EQ(probe.grabControlAltSuper(x11::keysym::m), x11::KeyGrab::Result::grabbed);
    const xcb_keycode_t m = probe.grabbed()->keycode;
    const uint16_t mods = probe.grabbed()->modifiers;
    const uint16_t numLock = probe.grabbed()->numLock;
    probe.release();
    ASSERT_TRUE(shortcut.registerShortcut(DashboardShortcut::controlOptionCommandM));

    auto press = [](xcb_keycode_t code, uint16_t state, bool synthetic = false, uint8_t type = XCB_KEY_PRESS) {
        xcb_key_press_event_t event{};
        // The top bit of the response type marks an event sent by a client through SendEvent: a
        // key press, type 2, becomes 0x82.
        event.response_type = static_cast<uint8_t>(type | (synthetic ? 0x80 : 0));
        event.detail = code;
        event.state = state;
        return event;
    };
    struct Case {
        const char* name;
        xcb_key_press_event_t event;
        bool acts;
    };
    // Caps Lock, Num Lock and mouse buttons are ignored in the comparison, while an extra Shift or
    // a lacking Super makes it a different combination.
    const std::vector<Case> cases = {
        {"exact press", press(m, mods), true},
        {"with Caps Lock", press(m, mods | XCB_MOD_MASK_LOCK), true},
        {"with Num Lock and a button held", press(m, mods | numLock | XCB_BUTTON_MASK_1), true},
        {"sent by a client", press(m, mods, true), false},
        {"release", press(m, mods, false, XCB_KEY_RELEASE), false},
        {"another key", press(static_cast<xcb_keycode_t>(m + 1), mods), false},
        {"Shift as well", press(m, mods | XCB_MOD_MASK_SHIFT), false},
        {"without Super", press(m, XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_1), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset for each row, so the count shows that an accepted press runs the action exactly
        // once and a refused one not at all.
        presses = 0;
        EXPECT_EQ(shortcut.handle(reinterpret_cast<const xcb_generic_event_t*>(&c.event)), c.acts);
        EXPECT_EQ(presses, c.acts ? 1 : 0);
    }
    // After switching off, even the event accepted in the first row must be refused.
    shortcut.registerShortcut(DashboardShortcut::off);
    const auto exact = press(m, mods);
    EXPECT_FALSE(shortcut.handle(reinterpret_cast<const xcb_generic_event_t*>(&exact)));
}

TEST(GlobalShortcut, WithoutAnXServerNothingRegisters) {
    GlobalShortcut shortcut([] {});  // the tests run offscreen
    EXPECT_FALSE(shortcut.registerShortcut(DashboardShortcut::controlOptionCommandS));
    AppState state(false);
    // The state reaches the keyboard only through this hook; its false result is what turns into
    // "unavailable".
    state.registerDashboardShortcut = [&shortcut](DashboardShortcut s) { return shortcut.registerShortcut(s); };
    state.refreshDashboardShortcut();
    EXPECT_FALSE(state.dashboardShortcutAvailable());
}
