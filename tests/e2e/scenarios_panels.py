"""Scenarios of the dropdown panel: it opens 6 px under the clicked strip item, Escape, a click
elsewhere, sleep, another desktop and the application-wide keys close it, the arrow keys step
between items, a corner drag stores the new size in state.json, and content arriving late makes
it grow."""

import datetime
import os
import subprocess
import time

from accessibility import Accessibility
from harness import CPU_WIDTH, DASH_WIDTH, LAUNCH_TIMEOUT, only, quit_app, scaled, steady_geometry, wait_until

SYSTEM_PYTHON = "/usr/bin/python3"  # the interpreter that has python3-dbus and python3-dbusmock
# Two modules in the strip: the dashboard's panel is wider (560) than the CPU's (324), so the open
# module can be told from outside by the panel's width.
TWO_ITEMS = {"schemaVersion": 2, "order": ["cpu", "dash"],
             "hidden": ["gpu", "mem", "dsk", "diskIO", "net", "sen", "gpuTemp", "fan", "bat", "power", "cc", "cx",
                        "mus", "clk"],
             "prefs": {"hasOnboarded": True}}


def open_panel(session, app):
    """Clicks the strip's last item (the dashboard) and returns (strip frame, panel window)."""
    strip = session.wait_for_strip()
    frame = session.geometry(strip)
    session.click(strip, frame["width"] - 6, frame["height"] // 2)
    panel = session.wait_for_window("panel")
    wait_until(lambda: session.geometry(panel)["width"] == DASH_WIDTH, LAUNCH_TIMEOUT, "the dashboard's panel")
    return frame, panel


def panel_closed(session):
    return session.find_window("panel") is None


def expect_closed(session, app, cause):
    """Waits for the panel to close on `cause`, then quits the application cleanly."""
    wait_until(lambda: panel_closed(session), LAUNCH_TIMEOUT, f"the panel to close on {cause}")
    quit_app(app)


SESSION_click_opens_under_item = {"screen": (1280, 800), "state": TWO_ITEMS}


def scenario_click_opens_under_item(session):
    app = session.launch()
    strip, panel = open_panel(session, app)
    geometry = session.geometry(panel)
    assert geometry["y"] == strip["y"] + strip["height"] + 6, (strip, geometry)
    # Centred under the item unless kept 8 inside the screen's right edge.
    assert geometry["x"] + geometry["width"] <= session.screen[0] - 8, geometry
    assert strip["x"] <= geometry["x"] + geometry["width"], (strip, geometry)
    assert session.cardinals(panel, "_NET_WM_DESKTOP") == [0xFFFFFFFF]
    session.screenshot("panel-open.png")
    # Clicking the same item again closes it.
    session.click(session.find_window("strip"), strip["width"] - 6, strip["height"] // 2)
    expect_closed(session, app, "a second click")


SESSION_escape_closes = {"screen": (1280, 800), "state": TWO_ITEMS}


def scenario_escape_closes(session):
    app = session.launch()
    _, panel = open_panel(session, app)
    session.run(["xdotool", "mousemove", "--window", panel, "40", "40"])
    session.key("Escape")
    expect_closed(session, app, "Escape")


SESSION_click_elsewhere_closes = {"screen": (1280, 800), "state": TWO_ITEMS}


def scenario_click_elsewhere_closes(session):
    app = session.launch()
    _, panel = open_panel(session, app)
    # A click inside the panel keeps it open.
    session.click(panel, 30, 60)
    assert session.find_window("panel") is not None
    session.run(["xdotool", "mousemove", "200", "500", "click", "1"])
    expect_closed(session, app, "a click elsewhere")


SESSION_arrows_step_between_items = {"screen": (1280, 800), "state": TWO_ITEMS}


def scenario_arrows_step_between_items(session):
    app = session.launch()
    strip, panel = open_panel(session, app)
    session.run(["xdotool", "mousemove", "--window", panel, "40", "40"])
    session.key("Left")
    wait_until(lambda: session.geometry(session.find_window("panel") or panel)["width"] == CPU_WIDTH,
               LAUNCH_TIMEOUT, "Left to step to the CPU panel")
    panel = session.find_window("panel")
    assert session.geometry(panel)["y"] == strip["y"] + strip["height"] + 6
    session.key("Right")
    wait_until(lambda: session.geometry(session.find_window("panel") or panel)["width"] == DASH_WIDTH,
               LAUNCH_TIMEOUT, "Right to step back to the dashboard")
    quit_app(app)


SESSION_sleep_closes = {"screen": (1280, 800), "state": TWO_ITEMS}


def scenario_sleep_closes(session):
    # A private "system" bus with a fake logind on it.
    bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"], stdout=subprocess.PIPE,
                           stderr=subprocess.DEVNULL, text=True)
    session._processes.append(bus)
    address = bus.stdout.readline().strip()
    assert address, "no private system bus"
    mock = subprocess.Popen([SYSTEM_PYTHON, "-m", "dbusmock", "--system", "--template", "logind"],
                            env={**os.environ, "DBUS_SYSTEM_BUS_ADDRESS": address}, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    session._processes.append(mock)
    name_owned = ("import dbus, sys; bus = dbus.bus.BusConnection(sys.argv[1]); "
                  "sys.exit(0 if bus.name_has_owner('org.freedesktop.login1') else 1)")
    wait_until(lambda: subprocess.run([SYSTEM_PYTHON, "-c", name_owned, address]).returncode == 0, LAUNCH_TIMEOUT,
               "the fake logind")

    app = session.launch(extra_env={"DBUS_SYSTEM_BUS_ADDRESS": address})
    open_panel(session, app)
    emit = ("import dbus, sys; bus = dbus.bus.BusConnection(sys.argv[1]); "
            "login = bus.get_object('org.freedesktop.login1', '/org/freedesktop/login1'); "
            "login.EmitSignal('org.freedesktop.login1.Manager', 'PrepareForSleep', 'b', [True], "
            "dbus_interface='org.freedesktop.DBus.Mock')")
    subprocess.run([SYSTEM_PYTHON, "-c", emit, address], check=True, timeout=30)
    expect_closed(session, app, "PrepareForSleep(true)")


SESSION_desktop_change_closes = {"screen": (1280, 800), "state": TWO_ITEMS}


def scenario_desktop_change_closes(session):
    session.run(["xprop", "-root", "-f", "_NET_CURRENT_DESKTOP", "32c", "-set", "_NET_CURRENT_DESKTOP", "0"])
    app = session.launch()
    open_panel(session, app)
    session.run(["xprop", "-root", "-f", "_NET_CURRENT_DESKTOP", "32c", "-set", "_NET_CURRENT_DESKTOP", "1"])
    expect_closed(session, app, "another desktop")


SESSION_corner_drag_saves_size = {"screen": (1280, 800), "state": TWO_ITEMS}
CONTROL_ROW_HEIGHT = 26  # the row of Reset size, Close and the resize handle at the panel's foot


def settled_panel(session, tree, panel):
    """The panel's frame once the application has laid its controls out in it: the frame the X
    server holds is the same before and after the application answers for its Close button (it
    answers only when it has handled what came before, its own refits of the panel too), and that
    button lies in the frame's foot."""
    def settled():
        frame = session.geometry(panel)
        closes = tree.find(role="push button", name="Close")
        after = session.geometry(panel)
        if not closes or not closes[0]["extents"] or frame != after or not frame["mapped"]:
            return None
        x, y, width, height = closes[0]["extents"]
        foot = frame["y"] + frame["height"] - CONTROL_ROW_HEIGHT
        inside = frame["x"] <= x and x + width <= frame["x"] + frame["width"]
        return frame if inside and foot <= y and y + height <= foot + CONTROL_ROW_HEIGHT else None

    return wait_until(settled, LAUNCH_TIMEOUT, "the panel's frame with its controls laid out in its foot")


def scenario_corner_drag_saves_size(session):
    app = session.launch(accessible=True)
    tree = Accessibility(session)
    _, panel = open_panel(session, app)
    before = settled_panel(session, tree, panel)
    # The handle is the last 20 x 22 of the control row, 16 from the right edge.
    grab_x = before["x"] + before["width"] - 16 - 10
    grab_y = before["y"] + before["height"] - 13
    session.run(["xdotool", "mousemove", str(grab_x), str(grab_y), "mousedown", "1"])
    session.run(["xdotool", "mousemove", str(grab_x - 40), str(grab_y - 30)])

    def follows(width, height):
        def check():
            frame = session.geometry(panel)
            if not frame["mapped"]:
                raise AssertionError(f"the panel closed during the drag of its corner from {before}")
            return (frame["width"], frame["height"]) == (width, height) and frame
        return check

    # The press took the corner: the frame follows the pointer before anything is saved.
    wait_until(follows(before["width"] - 40, before["height"] - 30), LAUNCH_TIMEOUT,
               "the frame to follow the first move of the corner")
    session.run(["xdotool", "mousemove", str(grab_x - 60), str(grab_y + 50)])
    want = {"width": before["width"] - 60, "height": before["height"] + 50}
    wait_until(follows(want["width"], want["height"]), LAUNCH_TIMEOUT, "the frame to follow the second move")
    session.run(["xdotool", "mouseup", "1"])

    def saved():
        try:
            sizes = session.read_state().get("prefs", {}).get("panelSizes", {})
        except (OSError, ValueError):
            return None
        return sizes.get("dash")

    size = wait_until(saved, LAUNCH_TIMEOUT, "panelSizes in state.json")
    assert [round(size[0]), round(size[1])] == [want["width"], want["height"]], (size, want)
    after = session.geometry(panel)
    assert after["mapped"], after
    assert (after["x"], after["y"]) == (before["x"], before["y"]), (before, after)
    assert (after["width"], after["height"]) == (want["width"], want["height"]), after
    quit_app(app)


def stacked_mapped(session):
    """Our mapped top-level windows (no window manager: the root's children), bottom first."""
    output = session.run(["xwininfo", "-root", "-children"]).stdout
    ids = [line.split()[0] for line in output.splitlines() if line.strip().startswith("0x")]
    # xwininfo lists the children top first.
    return [window for window in reversed(ids) if session.geometry(window)["mapped"]]


def hide_window(session, window, what):
    session.run(["xdotool", "windowfocus", "--sync", window])
    session.key("ctrl+w")
    wait_until(lambda: not session.geometry(window)["mapped"], LAUNCH_TIMEOUT, f"Ctrl+W to hide {what}")


# The application-wide keys pressed in the open dashboard, and the window each opens.
APPLICATION_KEYS = [("ctrl+w", None), ("ctrl+comma", "settings"), ("ctrl+alt+h", "history")]
SESSION_application_keys_close_the_panel_first = {"screen": (1280, 800), "state": TWO_ITEMS}


def scenario_application_keys_close_the_panel_first(session):
    # One launch for the three keys, and each window a key opens is hidden with Ctrl+W before the
    # next key: the click that opens the panel right after Escape or Ctrl+W must not be undone by
    # the late word of the focus the hidden window (or the closed panel) lost.
    app = session.launch()
    for keys, role in APPLICATION_KEYS:
        strip, panel = open_panel(session, app)
        session.run(["xdotool", "mousemove", "--window", panel, "40", "40"])
        session.key(keys)
        wait_until(lambda: panel_closed(session), LAUNCH_TIMEOUT, f"{keys} to close the panel")
        window = None
        if role is not None:
            window = session.wait_for_window(role)
            assert panel_closed(session), f"{keys}: the panel is open over the {role} window"
            assert stacked_mapped(session)[-1] == window, (keys, stacked_mapped(session), window)
        # The controller knows the panel is closed: one click on the item opens it again.
        session.click(session.find_window("strip"), strip["width"] - 6, strip["height"] // 2)
        reopened = session.wait_for_window("panel")
        wait_until(lambda: session.geometry(reopened)["width"] == DASH_WIDTH, LAUNCH_TIMEOUT,
                   f"one click to open the dashboard again after {keys}")
        session.run(["xdotool", "mousemove", "--window", reopened, "40", "40"])
        session.key("Escape")
        wait_until(lambda: panel_closed(session), LAUNCH_TIMEOUT, f"Escape to close the panel after {keys}")
        if window is not None:
            hide_window(session, window, role)
    quit_app(app)


# How long a panel's measured height is reused for another opening (the panel's height cache).
MEASUREMENT_LIFETIME = 5.0
SESSION_panel_grows_with_late_content = {"screen": (1280, 800)}


def scenario_panel_grows_with_late_content(session):
    # The late content is the scenario's own: calendar files written once the clock panel is open
    # (content a sampler brings, such as the CPU panel's process list, may already be there when a
    # busy machine gets to the click).
    from scenarios_calendar import ics_event, inside, open_clock_panel, write_calendar

    now = datetime.datetime.now(datetime.timezone.utc).replace(second=0, microsecond=0)
    folder = os.path.join(session.home, "calendars")
    write_calendar(folder, "first.ics", ics_event("Late first", now + datetime.timedelta(hours=1), 30))
    app, tree = open_clock_panel(session, folder)
    panel = session.find_window("panel")
    tree.wait_for(contains="Late first", timeout=LAUNCH_TIMEOUT, what="the first event in the open panel")
    first = steady_geometry(session, panel)
    # Two more: the panel lists the next three events.
    titles = [f"Late arrival {n}" for n in range(1, 3)]
    for n, title in enumerate(titles, start=2):
        write_calendar(folder, f"late-{n}.ics", ics_event(title, now + datetime.timedelta(hours=n), 30))
    wait_until(lambda: session.geometry(panel)["height"] > first["height"], LAUNCH_TIMEOUT,
               "the open panel to grow with the new events")
    grown = steady_geometry(session, panel)
    assert grown["y"] == first["y"], (first, grown)
    assert grown["y"] + grown["height"] <= session.screen[1], grown
    box = (grown["x"], grown["y"], grown["width"], grown["height"])
    for title in titles:
        tree.wait_for(contains=title, timeout=LAUNCH_TIMEOUT, what=f"{title} in the open panel")
        rows = tree.find(contains=title)
        assert any(row["extents"] and inside(row["extents"], box) for row in rows), (title, box, rows)
    session.screenshot("clock-panel-grown.png")
    # Measured long enough ago, a fresh opening measures again: the same height.
    session.run(["xdotool", "mousemove", "--window", panel, "40", "40"])
    session.key("Escape")
    wait_until(lambda: panel_closed(session), LAUNCH_TIMEOUT, "Escape to close the panel")
    closed = time.monotonic()
    wait_until(lambda: time.monotonic() - closed > MEASUREMENT_LIFETIME, MEASUREMENT_LIFETIME + 1,
               "the measured height to expire")
    tree.press("Clock & Calendar", role="push button", timeout=LAUNCH_TIMEOUT)
    fresh = session.wait_for_window("panel")
    wait_until(lambda: session.geometry(fresh)["height"] == grown["height"], LAUNCH_TIMEOUT,
               "the clock panel again at its measured height")
    quit_app(app)



SESSION_escape_then_other_panels_open_again = {"screen": (1280, 800), "state": only("cc", "clk", "cpu", "dash")}


def scenario_escape_then_other_panels_open_again(session):
    # Escape through the focus closes the clock's panel, then Claude Code's; the clock's opens again
    # after that (it once stayed closed: the window counted as dismissed the moment it was shown).
    app = session.launch(accessible=True)
    session.wait_for_strip()
    tree = Accessibility(session)
    for name in ("Clock & Calendar", "Claude Code", "Clock & Calendar"):
        tree.press(name, role="push button", timeout=LAUNCH_TIMEOUT)
        panel = session.wait_for_window("panel")
        session.run(["xdotool", "mousemove", "--window", panel, "40", "40"])
        session.key("Escape")
        wait_until(lambda: panel_closed(session), LAUNCH_TIMEOUT, f"Escape to close the {name} panel")
    quit_app(app)


def expect_panel_of(session, tree, name):
    """Waits for the panel of the strip item `name` to be open, and open for the application too:
    the mapped panel window carries the module's name and the item reads selected. Both are asked
    once more after the accessibility bus has answered, which comes after the application handled the
    window's first events, so a panel shown and at once taken for dismissed is caught."""
    def open_for_both():
        panel = session.find_window("panel")
        if panel is None or session.property(panel, "WM_NAME") != f'"{name}"':
            return None
        items = tree.find(role="push button", name=name)
        return panel if items and "selected" in items[0]["states"] else None

    panel = wait_until(open_for_both, LAUNCH_TIMEOUT, f"the {name} panel to open")
    assert open_for_both() == panel, f"the {name} panel closed as soon as it opened"
    return panel


def press_items_after_closing(session, close, rounds=4):
    """Each round: `close(tree)` closes whatever is open, and once it is gone (nothing more), Disk's
    item pressed through the accessibility bus opens Disk's panel, which Escape closes again."""
    app = session.launch(accessible=True)
    session.wait_for_strip()
    tree = Accessibility(session)
    for round_number in range(1, rounds + 1):
        close(tree)
        tree.press("Disk", role="push button", timeout=LAUNCH_TIMEOUT)
        panel = expect_panel_of(session, tree, "Disk")
        session.run(["xdotool", "mousemove", "--window", panel, "40", "40"])
        session.key("Escape")
        wait_until(lambda: panel_closed(session), LAUNCH_TIMEOUT, f"Escape to close Disk's panel, round {round_number}")
    quit_app(app)


def close_memory_with_escape(session, tree):
    tree.press("Memory", role="push button", timeout=LAUNCH_TIMEOUT)
    panel = expect_panel_of(session, tree, "Memory")
    session.run(["xdotool", "mousemove", "--window", panel, "40", "40"])
    session.key("Escape")
    wait_until(lambda: panel_closed(session), LAUNCH_TIMEOUT, "Escape to close Memory's panel")


def close_settings_with_ctrl_w(session, tree):
    tree.press("Memory", role="push button", timeout=LAUNCH_TIMEOUT)
    expect_panel_of(session, tree, "Memory")
    session.key("ctrl+comma")
    settings = session.wait_for_window("settings")
    wait_until(lambda: panel_closed(session), LAUNCH_TIMEOUT, "Settings to close the panel")
    session.run(["xdotool", "windowfocus", "--sync", settings])
    session.key("ctrl+w")
    wait_until(lambda: not session.geometry(settings)["mapped"], LAUNCH_TIMEOUT, "Ctrl+W to hide Settings")


MEMORY_AND_DISK = only("mem", "dsk", "cpu")
SESSION_item_pressed_after_escape_opens_its_panel = {"screen": (1280, 800), "state": MEMORY_AND_DISK,
                                                     "window_manager": True}


def scenario_item_pressed_after_escape_opens_its_panel(session):
    # A screen reader presses Disk once Escape has closed Memory's panel: Disk's panel opens, every
    # time (it was once shown and at once taken for dismissed).
    press_items_after_closing(session, lambda tree: close_memory_with_escape(session, tree))


SESSION_item_pressed_after_ctrl_w_opens_its_panel = {"screen": (1280, 800), "state": MEMORY_AND_DISK,
                                                     "window_manager": True}


def scenario_item_pressed_after_ctrl_w_opens_its_panel(session):
    # The same once Ctrl+W has hidden Settings.
    press_items_after_closing(session, lambda tree: close_settings_with_ctrl_w(session, tree))
