"""Scenarios of a panel or window hidden outside its own controller: keys sent to the window itself
rather than through the keyboard focus, the window manager iconifying the panel, another client
unmapping a window. Each time the controller must learn the window is gone, so the next click or
menu entry opens it again at once."""

import subprocess

from accessibility import Accessibility
from harness import CPU_WIDTH, DASH_WIDTH, LAUNCH_TIMEOUT, only, quit_app, wait_until
from scenarios_panels import TWO_ITEMS, open_panel, panel_closed


def click_item(session, strip, x):
    session.click(session.find_window("strip"), x, strip["height"] // 2)


def expect_panel(session, width, what):
    """Waits for the panel to be mapped at `width` (which tells the module) and returns it."""
    def shown():
        panel = session.find_window("panel")
        return panel if panel is not None and session.geometry(panel)["width"] == width else None
    return wait_until(shown, LAUNCH_TIMEOUT, what)


def expect_every_item_opens(session, strip):
    """One click on each item opens its panel, and a second click on it closes it."""
    # The dashboard's item first: the panel that went was the dashboard's.
    for x, width, name in ((strip["width"] - 6, DASH_WIDTH, "dashboard"), (strip["width"] // 2, CPU_WIDTH, "CPU")):
        click_item(session, strip, x)
        expect_panel(session, width, f"one click to open the {name} panel")
        click_item(session, strip, x)
        wait_until(lambda: panel_closed(session), LAUNCH_TIMEOUT, f"a second click to close the {name} panel")


SESSION_escape_sent_to_the_panel_leaves_the_items_working = {"screen": (1280, 800), "state": TWO_ITEMS}


def scenario_escape_sent_to_the_panel_leaves_the_items_working(session):
    app = session.launch()
    strip, panel = open_panel(session, app)
    session.key_to(panel, "Escape")
    wait_until(lambda: panel_closed(session), LAUNCH_TIMEOUT, "Escape sent to the panel to close it")
    expect_every_item_opens(session, strip)
    quit_app(app)


def expect_items_open_after(session, command, what):
    """Opens the dashboard's panel, has another client run `command` on it, waits for the panel to be
    taken for closed, then checks that every item opens again."""
    app = session.launch()
    strip, panel = open_panel(session, app)
    session.run(command + [panel])
    wait_until(lambda: panel_closed(session), LAUNCH_TIMEOUT, what)
    expect_every_item_opens(session, strip)
    quit_app(app)


SESSION_iconified_panel_opens_again = {"screen": (1280, 800), "state": TWO_ITEMS, "window_manager": True}


def scenario_iconified_panel_opens_again(session):
    # The window manager iconifies the panel (WM_CHANGE_STATE): it leaves the screen without the
    # controller, which must still take it for closed.
    expect_items_open_after(session, ["xdotool", "windowminimize", "--sync"], "the window manager to iconify the panel")


SESSION_panel_unmapped_by_another_client_opens_again = {"screen": (1280, 800), "state": TWO_ITEMS}


def scenario_panel_unmapped_by_another_client_opens_again(session):
    # No window manager: another client unmaps the panel; the controller takes it for closed.
    expect_items_open_after(session, ["xdotool", "windowunmap", "--sync"], "the panel to be unmapped")


def launch_with_tree(session):
    """Launches the app readable through AT-SPI; returns it, its tree and the strip's frame."""
    app = session.launch(accessible=True)
    return app, Accessibility(session), session.geometry(session.wait_for_strip())


def app_menu(session, tree, strip, entry, role):
    """Opens the app menu from the strip's app item, presses `entry` and waits for its window."""
    session.click(session.find_window("strip"), 6, strip["height"] // 2)
    row = tree.wait_for(contains=entry, what=f"the app menu's {entry} row")
    tree.press(row["name"])
    return session.wait_for_window(role)


SESSION_history_opens_right_after_settings_hid_on_keys_sent_to_it = {"screen": (1280, 800), "state": only("cpu")}


def scenario_history_opens_right_after_settings_hid_on_keys_sent_to_it(session):
    app, tree, strip = launch_with_tree(session)
    settings = app_menu(session, tree, strip, "Settings…", "settings")
    session.key_to(settings, "ctrl+w")
    wait_until(lambda: not session.geometry(settings)["mapped"], LAUNCH_TIMEOUT, "Ctrl+W sent to Settings to hide it")
    history = app_menu(session, tree, strip, "Usage History…", "history")
    # It stays: nothing closes it on the heels of the keys that hid Settings.
    tree.wait_for_text("Last hour · 1 s samples · live")
    assert session.geometry(history)["mapped"]
    quit_app(app)


SESSION_keys_sent_to_an_inactive_window_close_it = {"screen": (1280, 800), "state": only("cpu")}


def scenario_keys_sent_to_an_inactive_window_close_it(session):
    # Another application holds the keyboard focus; Ctrl+W sent to Usage History itself (not through
    # the focus) closes Usage History, although no window of ours is active.
    app, tree, strip = launch_with_tree(session)
    history = app_menu(session, tree, strip, "Usage History…", "history")
    other = subprocess.Popen(["xmessage", "-name", "other-application", "-geometry", "300x80+40+500", "other"],
                             env=session.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    session._processes.append(other)

    def other_window():
        for window in session.windows():
            named = "other-application" in (session.property(window, "WM_CLASS") or "")
            if named and session.geometry(window)["mapped"]:
                return window
        return None

    def history_active():
        return [node for node in tree.find(name="Usage History") if "active" in node["states"]]

    wait_until(history_active, LAUNCH_TIMEOUT, "Usage History to read active")
    window = wait_until(other_window, LAUNCH_TIMEOUT, "the other application's window")
    session.run(["xdotool", "windowfocus", "--sync", window])
    # Qt lets a window's lost focus count a moment late: wait until the window no longer reads active.
    wait_until(lambda: not history_active(), LAUNCH_TIMEOUT, "Usage History to lose the focus")
    session.key_to(history, "ctrl+w")
    wait_until(lambda: not session.geometry(history)["mapped"], LAUNCH_TIMEOUT,
               "Ctrl+W sent to Usage History to hide it")
    # Hidden through its controller: the menu entry brings it back.
    app_menu(session, tree, strip, "Usage History…", "history")
    quit_app(app)


SESSION_unmapped_window_comes_back = {"screen": (1280, 800), "state": only("cpu")}


def scenario_unmapped_window_comes_back(session):
    # Another client unmaps Settings; Qt still counts it shown. The menu entry maps it again.
    app, tree, strip = launch_with_tree(session)
    settings = app_menu(session, tree, strip, "Settings…", "settings")
    session.run(["xdotool", "windowunmap", "--sync", settings])
    assert not session.geometry(settings)["mapped"]
    # (On a machine slow enough to take 15 s for that, it was freed and comes back built anew.)
    settings = app_menu(session, tree, strip, "Settings…", "settings")
    assert session.geometry(settings)["mapped"]
    # Left unmapped, it is freed after the delay a hidden window has (15 s), as one closed here is;
    # the menu entry then builds it anew.
    session.run(["xdotool", "windowunmap", "--sync", settings])
    wait_until(lambda: settings not in session.windows(), LAUNCH_TIMEOUT + 15,
               "the unmapped Settings window to be freed")
    assert app_menu(session, tree, strip, "Settings…", "settings") != settings
    quit_app(app)
