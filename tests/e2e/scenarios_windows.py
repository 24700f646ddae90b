"""Scenarios of the application's own windows: the global shortcut, a utility window that hides on
Ctrl+W and comes back in its place after a restart, one left on another workspace that is there when
the user comes back, and onboarding on a first launch."""


import os

from accessibility import Accessibility
from harness import LAUNCH_TIMEOUT, QUIT_DEADLINE, quit_app, wait_until

ONBOARDED = {"schemaVersion": 2, "prefs": {"hasOnboarded": True}}
# The onboarding window's forward button, in the window's own coordinates (560 x 460, the button
# sits 28 from the right and 18 from the bottom edge).
FORWARD_BUTTON = (560 - 28 - 30, 460 - 18 - 14)


def wait_until_onboarded(session):
    """Onboarding's window is gone and the state file remembers it is done."""
    wait_until(lambda: session.count_windows("onboarding") == 0, LAUNCH_TIMEOUT, "onboarding to close")
    wait_until(lambda: session.read_state().get("prefs", {}).get("hasOnboarded") is True, LAUNCH_TIMEOUT,
               "hasOnboarded in the state file")


def reopen(session):
    """A second launch asks the running one to reopen (it shows Settings or brings onboarding forward)."""
    second = session.launch()
    assert second.wait_exit(QUIT_DEADLINE) == 0


SESSION_utility_window_keeps_its_place = {"screen": (1280, 800), "state": ONBOARDED}


def scenario_utility_window_keeps_its_place(session):
    app = session.launch()
    session.wait_for_strip()
    reopen(session)
    settings = session.wait_for_window("settings")
    frame = session.geometry(settings)
    assert (frame["width"], frame["height"]) == (900, 620), frame

    session.run(["xdotool", "windowmove", settings, "200", "120"])
    wait_until(lambda: session.geometry(settings)["x"] == 200, LAUNCH_TIMEOUT, "the window to move")
    session.run(["xdotool", "windowfocus", "--sync", settings])
    session.key("ctrl+w")
    wait_until(lambda: not session.geometry(settings)["mapped"], LAUNCH_TIMEOUT, "Ctrl+W to hide the window")
    assert session.count_windows("settings") == 0
    quit_app(app)
    assert session.read_state().get("settingsPos") == {"x": 200, "y": 120}, session.read_state()

    again = session.launch()
    session.wait_for_strip()
    reopen(session)
    settings = session.wait_for_window("settings")
    frame = session.geometry(settings)
    assert (frame["x"], frame["y"]) == (200, 120), frame
    session.screenshot("settings-window.png")
    quit_app(again)


SESSION_onboarding_on_first_launch = {"screen": (1280, 800), "window_manager": True}


def scenario_onboarding_on_first_launch(session):
    app = session.launch()
    onboarding = session.wait_for_window("onboarding")
    session.screenshot("onboarding.png")
    # Welcome, permissions, AI usage, all set; then "Open Kestrevane".
    for _ in range(4):
        session.click(onboarding, *FORWARD_BUTTON)
    wait_until_onboarded(session)
    quit_app(app)

    # The next launch remembers: a reopen request shows Settings, not onboarding.
    again = session.launch()
    session.wait_for_strip()
    reopen(session)
    session.wait_for_window("settings")
    assert session.count_windows("onboarding") == 0
    quit_app(again)


SESSION_closing_onboarding_finishes_it = {"screen": (1280, 800), "window_manager": True}


def scenario_closing_onboarding_finishes_it(session):
    app = session.launch()
    onboarding = session.wait_for_window("onboarding")
    # The window manager's close (WM_DELETE_WINDOW), as its frame's close button sends it. Alt+F4
    # goes to the focused window, so focus is asked for again until the window manager has given it.
    def closed_by_window_manager():
        if session.count_windows("onboarding") == 0:
            return True
        session.run(["xdotool", "windowactivate", "--sync", onboarding], check=False)
        session.key("alt+F4")
        return False
    wait_until(closed_by_window_manager, LAUNCH_TIMEOUT, "the window manager to close onboarding")
    wait_until_onboarded(session)
    assert app.running()
    quit_app(app)


SESSION_shortcut_toggles_dashboard = {"screen": (1280, 800), "state": ONBOARDED}


def scenario_shortcut_toggles_dashboard(session):
    app = session.launch()
    session.wait_for_strip()
    session.key("ctrl+alt+super+s")
    session.wait_for_window("panel")
    session.screenshot("dashboard-by-shortcut.png")
    session.key("ctrl+alt+super+s")
    wait_until(lambda: session.count_windows("panel") == 0, LAUNCH_TIMEOUT, "the second press to close the dashboard")
    quit_app(app)


# How long a hidden utility window stays built (the window controller's delay).
RELEASE_DELAY = 15.0
SESSION_window_left_on_another_workspace_comes_back = {"screen": (1280, 800), "state": ONBOARDED,
                                                       "window_manager": True}


def scenario_window_left_on_another_workspace_comes_back(session):
    from scenarios_hiding import app_menu

    app = session.launch(accessible=True)
    tree = Accessibility(session)
    strip = session.geometry(session.wait_for_strip())
    settings = app_menu(session, tree, strip, "Settings…", "settings")
    # The user goes to another workspace: the window manager unmaps Settings and keeps it.
    session.run(["xdotool", "set_desktop", "1"])
    wait_until(lambda: not session.geometry(settings)["mapped"], LAUNCH_TIMEOUT,
               "the window manager to take Settings off the screen")
    # There, Usage History is opened and closed: it is freed after the controller's delay, which for
    # Settings (taken off the screen earlier) is over by then.
    history = app_menu(session, tree, strip, "Usage History…", "history")
    session.run(["xdotool", "windowfocus", "--sync", history])
    session.key("ctrl+w")
    wait_until(lambda: not session.geometry(history)["mapped"], LAUNCH_TIMEOUT, "Ctrl+W to hide Usage History")
    wait_until(lambda: history not in session.windows(), LAUNCH_TIMEOUT + RELEASE_DELAY,
               "the hidden Usage History window to be freed")
    assert settings in session.windows(), "Settings, left on the other workspace, was freed"

    # Back on the first workspace, the same window is there, on the screen and read by a screen reader.
    session.run(["xdotool", "set_desktop", "0"])
    wait_until(lambda: session.geometry(settings)["mapped"], LAUNCH_TIMEOUT, "Settings to be shown again")

    def settings_frame():
        frames = [node for node in tree.find(name="Settings")
                  if node["role"] in ("frame", "window", "dialog", "filler") and "showing" in node["states"]]
        return frames and frames[0]["extents"] and frames[0]["extents"][2] > 0 and frames[0]["extents"][3] > 0

    wait_until(settings_frame, LAUNCH_TIMEOUT, "the Settings window in the accessibility tree with its extents")
    session.screenshot("settings-back-from-another-workspace.png")

    # Withdrawn by another client while the window manager runs, it is freed as before.
    session.run(["xdotool", "windowunmap", "--sync", settings])
    wait_until(lambda: settings not in session.windows(), LAUNCH_TIMEOUT + RELEASE_DELAY,
               "the withdrawn Settings window to be freed")
    quit_app(app)


def focus_moved(session, tree, key, window_name):
    """Presses `key` and returns the focused node once it is another one inside the window called
    `window_name`."""
    from scenarios_keyboard import focused_in

    at = (focused_in(tree, window_name) or {}).get("path")
    session.key(key)
    return wait_until(lambda: (lambda now: now if now and now["path"] != at else None)(focused_in(tree, window_name)),
                      LAUNCH_TIMEOUT, f"{key} to move the keyboard focus in {window_name}")


def rings_on_tab(session, tree, window_name, before, stops):
    """Tabs `stops` times in the window called `window_name`, each landing ringed (not so in the
    screenshot `before`, unless that is None); returns the names landed on."""
    from scenarios_keyboard import expect_ring

    ringed = set()
    for _ in range(stops):
        node = focus_moved(session, tree, "Tab", window_name)
        expect_ring(session, node, before, "light")
        ringed.add(node["name"])
    return ringed


def tab_to(session, tree, window_name, name):
    """Tabs in the window called `window_name` until the control called `name` has the focus."""
    from scenarios_keyboard import focused_in

    while (focused_in(tree, window_name) or {}).get("name") != name:
        focus_moved(session, tree, "Tab", window_name)


SESSION_onboarding_and_about_by_keyboard = {"screen": (1280, 800), "window_manager": True}


def scenario_onboarding_and_about_by_keyboard(session):
    """On a first run, onboarding opens on "Continue", which Return presses; every button the
    keyboard reaches shows the theme's ring; after the calendar's folder chooser a named control
    holds the focus (Grant, which opened it). Then About: it opens on OK, Tab rings each of its
    buttons, Escape closes it."""
    from scenarios_keyboard import focused_in

    app = session.launch(accessible=True)
    tree = Accessibility(session)
    onboarding = session.wait_for_window("onboarding")
    title = session.property(onboarding, "_NET_WM_NAME").split('"')[1]
    session.run(["xdotool", "windowactivate", "--sync", onboarding], check=False)
    opened_on = wait_until(lambda: focused_in(tree, title), LAUNCH_TIMEOUT, "onboarding's own focus")
    assert opened_on["name"] == "Continue", opened_on
    session.key("Return")
    wait_until(lambda: any("showing" in node["states"] for node in tree.find(name="Grant", role="push button")),
               LAUNCH_TIMEOUT, "Return on Continue to show the permissions page")
    before = session.screenshot("onboarding-permissions-before-tab.png")
    ringed = rings_on_tab(session, tree, title, before, 3)
    assert ringed == {"Grant", "Back", "Continue"}, ringed

    # Grant opens the folder chooser; once it is gone, the focus is on a named control again.
    tab_to(session, tree, title, "Grant")
    session.key("Return")
    tree.wait_for(name="Cancel", role="push button", timeout=LAUNCH_TIMEOUT, what="the folder chooser")
    session.key("Escape")
    wait_until(lambda: not tree.find(name="Cancel", role="push button"), LAUNCH_TIMEOUT, "the chooser to close")
    back_on = wait_until(lambda: focused_in(tree, title), LAUNCH_TIMEOUT, "a focused control in onboarding")
    assert back_on["name"] == "Grant", back_on
    # Onward with Return on the focused forward button, to the last page.
    tab_to(session, tree, title, "Continue")
    session.key("Return")
    wait_until(lambda: not any("showing" in node["states"] for node in tree.find(name="Grant")), LAUNCH_TIMEOUT,
               "the AI usage page")
    session.key("Return")
    tree.wait_for(name="Open Kestrevane", role="push button", timeout=LAUNCH_TIMEOUT, what="the last page")
    # The keyboard has been on the forward button all along: its ring is there already.
    ringed = rings_on_tab(session, tree, title, None, 3)
    assert ringed == {"Open Settings", "Back", "Open Kestrevane"}, ringed
    tab_to(session, tree, title, "Open Kestrevane")
    session.key("KP_Enter")
    wait_until_onboarded(session)

    # About, from the app menu: opened on OK; Tab rings each button; Escape closes it.
    tree.press("Kestrevane menu", role="push button")
    panel = session.wait_for_window("panel")
    session.run(["xdotool", "windowfocus", "--sync", panel])
    tree.press("About Kestrevane")
    about = session.wait_for_window("about")
    about_title = session.property(about, "_NET_WM_NAME").split('"')[1]
    session.run(["xdotool", "windowactivate", "--sync", about], check=False)
    opened_on = wait_until(lambda: focused_in(tree, about_title), LAUNCH_TIMEOUT, "About's own focus")
    assert opened_on["name"] == "OK", opened_on
    before = session.screenshot("about-before-tab.png")
    ringed = rings_on_tab(session, tree, about_title, before, 3)
    assert ringed == {"Support", "Privacy", "OK"}, ringed
    session.key("Escape")
    wait_until(lambda: session.count_windows("about") == 0, LAUNCH_TIMEOUT, "Escape to close About")
    quit_app(app)


SESSION_grant_keeps_the_keyboard_after_a_typed_folder_path = {"screen": (1280, 800), "window_manager": True}


def scenario_grant_keeps_the_keyboard_after_a_typed_folder_path(session):
    """Grant's folder chooser closed by Return on a typed path while the chooser's completion list
    is open: the folder is the grant, and Grant holds the keyboard again, named for a screen reader
    and ringed on the screen; a Space there is Grant's (the chooser opens again), not a page turn."""
    from scenarios_keyboard import expect_ring, focused_in

    folder = os.path.join(session.home, "Calendars", "personal")
    os.makedirs(folder)
    app = session.launch(accessible=True)
    tree = Accessibility(session)
    onboarding = session.wait_for_window("onboarding")
    title = session.property(onboarding, "_NET_WM_NAME").split('"')[1]
    session.run(["xdotool", "windowactivate", "--sync", onboarding], check=False)
    wait_until(lambda: focused_in(tree, title), LAUNCH_TIMEOUT, "onboarding's own focus")
    session.key("Return")
    tree.wait_for(name="Grant", role="push button", timeout=LAUNCH_TIMEOUT, what="the permissions page")
    before = session.screenshot("onboarding-permissions-before-grant.png")
    tab_to(session, tree, title, "Grant")
    session.key("Return")
    tree.wait_for(name="Cancel", role="push button", timeout=LAUNCH_TIMEOUT, what="the folder chooser")

    # The whole path typed into the chooser's field: its completion list opens on "personal" (a
    # popup, which the X server shows as a new mapped override-redirect window).
    popups_before = set(popup_windows(session))
    session.run(["xdotool", "type", "--delay", "30", folder])
    wait_until(lambda: set(popup_windows(session)) - popups_before, LAUNCH_TIMEOUT,
               "the chooser's completion list to open")
    session.screenshot("chooser-completion-open.png")
    session.key("Return")
    wait_until(lambda: not tree.find(name="Cancel", role="push button"), LAUNCH_TIMEOUT, "the chooser to close")
    wait_until(lambda: session.read_state().get("externalAccess", {}).get("calendarFolder") == folder,
               LAUNCH_TIMEOUT, "the typed folder as the calendar grant in state.json")
    back_on = wait_until(lambda: focused_in(tree, title), LAUNCH_TIMEOUT, "a focused control in onboarding")
    assert back_on["name"] == "Grant" and back_on["role"] == "push button", back_on
    expect_ring(session, back_on, before, "light")
    session.screenshot("onboarding-grant-after-typed-path.png")

    # The keys act on Grant: Space opens the chooser again (the page stays).
    session.key("space")
    tree.wait_for(name="Cancel", role="push button", timeout=LAUNCH_TIMEOUT, what="the chooser opened by Space")
    assert any("showing" in node["states"] for node in tree.find(contains="Permissions")), "the page turned"
    session.key("Escape")
    wait_until(lambda: not tree.find(name="Cancel", role="push button"), LAUNCH_TIMEOUT, "the chooser to close")
    quit_app(app)


def popup_windows(session):
    """The mapped override-redirect windows at the top of the X tree (menus, completion lists)."""
    listing = session.run(["xwininfo", "-root", "-children"], check=False).stdout
    found = []
    for line in listing.splitlines():
        line = line.strip()
        if not line.startswith("0x"):
            continue
        window = line.split()[0]
        info = session.run(["xwininfo", "-id", window, "-all"], check=False).stdout
        if "IsViewable" in info and "Override Redirect State: yes" in info:
            found.append(window)
    return found


SESSION_a_held_return_turns_one_onboarding_page = {"screen": (1280, 800), "window_manager": True}


def scenario_a_held_return_turns_one_onboarding_page(session):
    """Return held down on Welcome (the X server repeating it, 1.5 s): one page turns, to the
    permissions page; onboarding is neither run through nor ended."""
    from scenarios_keyboard import focused_in

    app = session.launch(accessible=True)
    tree = Accessibility(session)
    onboarding = session.wait_for_window("onboarding")
    title = session.property(onboarding, "_NET_WM_NAME").split('"')[1]
    session.run(["xdotool", "windowactivate", "--sync", onboarding], check=False)
    opened_on = wait_until(lambda: focused_in(tree, title), LAUNCH_TIMEOUT, "onboarding's own focus")
    assert opened_on["name"] == "Continue", opened_on
    session.hold_key("Return", 1.5)
    tree.wait_for(name="Grant", role="push button", timeout=LAUNCH_TIMEOUT, what="the permissions page")
    assert any("showing" in node["states"] for node in tree.find(name="Grant", role="push button")), \
        "the permissions page went by"
    assert session.count_windows("onboarding") == 1
    session.screenshot("onboarding-after-held-return.png")
    quit_app(app)
    # Not ended: the state file, where one was written, does not say onboarding is done.
    if os.path.exists(session.state_file):
        assert session.read_state().get("prefs", {}).get("hasOnboarded") is not True, session.read_state()
