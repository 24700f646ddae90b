"""Scenarios of the Settings window: Ctrl+, opens it from a window of ours, choosing the dark
appearance repaints the strip, and launch at login writes the desktop's autostart entry. The
window is read and driven as a screen reader does, through the accessibility tree."""

import os

from harness import LAUNCH_TIMEOUT, QUIT_DEADLINE, only, quit_app, wait_until

ONBOARDED = {"schemaVersion": 2, "order": ["cpu", "mem", "dash"], "prefs": {"hasOnboarded": True}}


def open_settings(session):
    """A second launch asks the running one to reopen, which shows Settings."""
    second = session.launch()
    assert second.wait_exit(QUIT_DEADLINE) == 0
    return session.wait_for_window("settings")


def click_node(session, node):
    """Clicks the middle of an accessible node with the mouse, where the screen shows it."""
    x, y, width, height = node["extents"]
    session.run(["xdotool", "mousemove", str(x + width // 2), str(y + height // 2), "click", "1"])


def strip_brightness(session, name):
    """The mean brightness (0…1) of the strip's window on screen."""
    strip = session.wait_for_strip()
    frame = session.geometry(strip)
    shot = session.screenshot(name, (frame["x"], frame["y"], frame["width"], frame["height"]))
    return float(session.run(["convert", shot, "-colorspace", "Gray", "-format", "%[fx:mean]", "info:"]).stdout)


# Only these items: the strip's width then stays as first laid out, so the click finds the
# dashboard's item where the window was measured.
SESSION_ctrl_comma_opens_settings = {"screen": (1280, 800), "state": only("cpu", "mem", "dash")}


def scenario_ctrl_comma_opens_settings(session):
    app = session.launch()
    strip = session.wait_for_strip()
    frame = session.geometry(strip)
    # The strip never takes the keyboard: open the dashboard's panel, which does.
    session.click(strip, frame["width"] - 6, frame["height"] // 2)
    panel = session.wait_for_window("panel")
    session.run(["xdotool", "mousemove", "--window", panel, "40", "40"])
    assert session.find_window("settings") is None
    session.key("ctrl+comma")
    settings = session.wait_for_window("settings")
    geometry = session.geometry(settings)
    assert (geometry["width"], geometry["height"]) == (900, 620), geometry
    quit_app(app)


SESSION_dark_appearance_repaints_the_strip = {"screen": (1280, 800), "state": ONBOARDED}


def scenario_dark_appearance_repaints_the_strip(session):
    from accessibility import Accessibility

    app = session.launch(accessible=True, extra_env={"KESTREVANE_APPEARANCE": "light"})
    session.wait_for_strip()
    # "Auto" follows the pinned light desktop: a light strip.
    light = wait_until(lambda: strip_brightness(session, "strip-light.png"), LAUNCH_TIMEOUT, "the strip's paint")
    open_settings(session)
    tree = Accessibility(session)
    tree.wait_for_text("Appearance", timeout=LAUNCH_TIMEOUT)
    click_node(session, tree.wait_for(name="Dark", timeout=LAUNCH_TIMEOUT))
    wait_until(lambda: session.read_state().get("appearance") == "dark", LAUNCH_TIMEOUT, "appearance dark in state.json")
    wait_until(lambda: strip_brightness(session, "strip-dark.png") < light - 0.2, LAUNCH_TIMEOUT,
               f"the strip to turn dark (it was {light:.2f} bright)")

    # A screen reader meets Settings' tabs and the appearance's segments as one choice among
    # several (radio buttons, not check boxes), and no unnamed button in the title bar.
    nodes = tree.nodes()
    window = tree.window_of(tree.wait_for(name="Settings tabs", timeout=LAUNCH_TIMEOUT), nodes)
    choices = {"General", "Menu Bar", "Notifications", "Auto", "Light", "Dark"}
    roles = {node["name"]: node["role"] for node in window if node["name"] in choices and node["actions"]}
    assert roles == {name: "radio button" for name in choices}, roles
    unnamed = [node for node in window if node["role"] == "push button" and not node["name"].strip()]
    assert not unnamed, unnamed
    # Tab stops only where a control has a name; none is a page's bare scroll area.
    assert not tree.unnamed_focus_stops(window), tree.unnamed_focus_stops(window)
    settings = session.wait_for_window("settings")
    session.run(["xdotool", "windowfocus", "--sync", settings])
    stops = []

    def move(key):
        before = (tree.focused() or {}).get("path")
        session.key(key)
        return wait_until(lambda: (lambda now: now if now and now["path"] != before else None)(tree.focused()),
                          LAUNCH_TIMEOUT, f"{key} to move the keyboard focus")

    # Tab from the rail into the page: each stop named, up to the appearance's segments (a radio
    # group: one stop, whose arrow keys choose). The keyboard enters a group on its checked choice:
    # the appearance on "Dark", chosen with the mouse above.
    for _ in range(12):
        landed = move("Tab")
        assert landed["name"].strip(), f"Tab landed on a nameless {landed['role']} at {landed['extents']} after {stops}"
        stops.append(landed["name"])
        if landed["name"] in ("Auto", "Light", "Dark"):
            break
    assert stops[-1] == "Dark", f"Tab entered the appearance on {stops[-1]!r}, not on the checked \"Dark\": {stops}"
    wait_until(lambda: session.read_state().get("appearance") == "dark", LAUNCH_TIMEOUT, "appearance dark again")
    # The ring around the focused, selected segment, in dark (for the eye).
    frame = session.geometry(settings)
    session.screenshot("settings-dark-focus.png", (frame["x"], frame["y"], frame["width"], frame["height"]))
    quit_app(app)


SESSION_launch_at_login_writes_the_autostart_entry = {"screen": (1280, 800), "state": ONBOARDED}


def scenario_launch_at_login_writes_the_autostart_entry(session):
    from accessibility import Accessibility

    entry = os.path.join(session.config_home, "autostart", "kestrevane.desktop")
    app = session.launch(accessible=True)
    session.wait_for_strip()
    open_settings(session)
    tree = Accessibility(session)
    tree.wait_for_text("Launch at login", timeout=LAUNCH_TIMEOUT)
    assert not os.path.exists(entry)
    switch = [node for node in tree.find(name="Launch at login") if node["actions"]]
    assert switch, tree.texts()
    tree.press("Launch at login")
    wait_until(lambda: os.path.isfile(entry), LAUNCH_TIMEOUT, "the autostart entry")
    with open(entry, encoding="utf-8") as handle:
        text = handle.read()
    assert "[Desktop Entry]" in text and "Exec=" in text, text
    wait_until(lambda: session.read_state().get("prefs", {}).get("launchAtLogin") is True, LAUNCH_TIMEOUT,
               "launchAtLogin in state.json")
    quit_app(app)


SESSION_add_city_search_is_readable_and_choosable = {"screen": (1024, 768), "state": ONBOARDED}


def scenario_add_city_search_is_readable_and_choosable(session):
    """The "Add City…" search is a window a screen reader lists, inside the screen although its
    button sits low on a small one: its field takes the query and a match is picked through its
    accessible action."""
    from accessibility import Accessibility

    app = session.launch(accessible=True)
    session.wait_for_strip()
    open_settings(session)
    tree = Accessibility(session)
    tree.press("Add City\u2026", timeout=LAUNCH_TIMEOUT)
    field = tree.wait_for(timeout=LAUNCH_TIMEOUT, what="the city search field", role="text",
                          name="Search cities or time zones")
    assert field["extents"] and field["extents"][2] > 0, field
    width, height = session.screen
    for node in tree.find(name="Search cities or time zones"):
        assert node["extents"], node
        x, y, w, h = node["extents"]
        assert 0 <= x and 0 <= y and x + w <= width and y + h <= height, f"off the {width}x{height} screen: {node}"
    session.screenshot("add-city-search.png")
    # The matches are one named list and one Tab stop: Tab from the field lands on the first city,
    # the next Tab leaves the list (back to the field), Down walks the cities.
    wait_until(lambda: (tree.focused() or {}).get("name") == "Search cities or time zones", LAUNCH_TIMEOUT,
               "the keyboard in the search field")
    session.key("Tab")
    first = wait_until(lambda: (lambda node: node if node and node["name"] != "Search cities or time zones" else None)(
        tree.focused()), LAUNCH_TIMEOUT, "Tab to leave the field")
    assert first["role"] == "push button" and first["name"].strip(), f"Tab from the field landed on {first}"
    lists = [node for node in tree.find(name="Matching cities") if "showing" in node["states"]]
    assert lists, "the list of matches has no name"
    session.key("Down")
    second = wait_until(lambda: (lambda node: node if node and node["path"] != first["path"] else None)(tree.focused()),
                        LAUNCH_TIMEOUT, "Down to walk to the next city")
    assert second["role"] == "push button" and second["name"].strip(), second
    session.key("Tab")
    wait_until(lambda: (tree.focused() or {}).get("name") == "Search cities or time zones", LAUNCH_TIMEOUT,
               "the next Tab to leave the list for the field")
    session.run(["xdotool", "type", "--delay", "20", "Lisbon"])
    match = tree.wait_for(timeout=LAUNCH_TIMEOUT, what="the match for Lisbon", role="push button", name="Lisbon")
    assert match["extents"] and match["extents"][2] > 0 and match["extents"][3] > 0, match
    tree.press("Lisbon", role="push button")

    def chosen():
        cities = session.read_state().get("prefs", {}).get("worldClocks") or []
        return any("Lisbon" in json_text for json_text in map(str, cities))
    wait_until(chosen, LAUNCH_TIMEOUT, "Lisbon among the world clocks in state.json")
    quit_app(app)


def switch_says(tree, state):
    return any(node["description"] == state and node["actions"] for node in tree.find(name="Launch at login"))


SESSION_launch_switch_follows_the_autostart_entry = {"screen": (1280, 800), "state": ONBOARDED}


def scenario_launch_switch_follows_the_autostart_entry(session):
    """The reused Settings window reads the autostart entry each time it is shown: an entry
    deleted while it was closed turns the switch off."""
    from accessibility import Accessibility

    entry = os.path.join(session.config_home, "autostart", "kestrevane.desktop")
    app = session.launch(accessible=True)
    session.wait_for_strip()
    open_settings(session)
    tree = Accessibility(session)
    tree.press("Launch at login", timeout=LAUNCH_TIMEOUT)
    wait_until(lambda: os.path.isfile(entry), LAUNCH_TIMEOUT, "the autostart entry")
    wait_until(lambda: switch_says(tree, "on"), LAUNCH_TIMEOUT, "the switch to read on")
    tree.press("Close window")
    wait_until(lambda: session.find_window("settings") is None, LAUNCH_TIMEOUT, "Settings to close")
    os.remove(entry)
    open_settings(session)
    wait_until(lambda: switch_says(tree, "off"), LAUNCH_TIMEOUT, "the switch to read off")
    wait_until(lambda: session.read_state().get("prefs", {}).get("launchAtLogin") is False, LAUNCH_TIMEOUT,
               "launchAtLogin false in state.json")
    quit_app(app)


SESSION_threshold_stepper_is_a_value_a_screen_reader_sets = {"screen": (1280, 800), "state": ONBOARDED}


def scenario_threshold_stepper_is_a_value_a_screen_reader_sets(session):
    """The CPU activity threshold's spin button, read through AT-SPI's Value interface, says its
    range, step and value; a value set through it is the rule's new threshold, in state.json and
    on screen, one outside the range is kept in it, and one between the steps takes the nearest
    one the arrows reach."""
    from accessibility import Accessibility

    app = session.launch(accessible=True)
    session.wait_for_strip()
    open_settings(session)
    tree = Accessibility(session)
    tree.press("Notifications", timeout=LAUNCH_TIMEOUT)
    # The threshold shows while its rule is on.
    tree.press("CPU activity", role="check box", timeout=LAUNCH_TIMEOUT)
    wait_until(lambda: [node for node in tree.find(role="spin button", name="CPU activity threshold")
                        if "showing" in node["states"]], LAUNCH_TIMEOUT, "the CPU activity threshold's spin button")
    stepper = [node for node in tree.find(role="spin button", name="CPU activity threshold")
               if "showing" in node["states"]][0]
    assert stepper["extents"] and stepper["extents"][2] > 0 and stepper["extents"][3] > 0, stepper
    assert tree.value(stepper) == {"minimum": 5, "maximum": 100, "current": 90, "step": 5}, tree.value(stepper)

    def stored_threshold():
        rules = (session.read_state().get("prefs", {}).get("notificationSettings") or {}).get("rules") or {}
        return (rules.get("cpu") or {}).get("threshold")

    for wanted, kept in ((45, 45), (250, 100), (62, 60)):
        assert tree.value(stepper, set_to=wanted)["current"] == kept
        wait_until(lambda: stored_threshold() == kept, LAUNCH_TIMEOUT, f"the CPU threshold {kept} in state.json")
        tree.wait_for(timeout=LAUNCH_TIMEOUT, what=f"the spin button showing {kept}%", role="spin button",
                      name="CPU activity threshold", contains=f"{kept}%")
    quit_app(app)


SESSION_controls_are_named_for_what_they_are = {"screen": (1280, 800), "state": ONBOARDED}


def scenario_controls_are_named_for_what_they_are(session):
    """Walked with Tab as a screen reader hears it: in General the accent's swatches are a group named
    "Accent" and the clock's menu is named "Menu bar clock" (its value the layout); in AI Accounts each
    poll interval's choices are a group named by its tool; in Notifications each menu is named by its
    label; no page walked has a nameless Tab stop."""
    from accessibility import Accessibility

    app = session.launch(accessible=True)
    session.wait_for_strip()
    tree = Accessibility(session)
    settings = open_settings(session)
    session.run(["xdotool", "windowfocus", "--sync", settings])

    def group_of(node, nodes):
        """The nearest enclosing group (an AT-SPI panel) with a name."""
        path = node["path"]
        while "." in path:
            path = path.rsplit(".", 1)[0]
            parent = next((other for other in nodes if other["path"] == path), None)
            if parent and parent["role"] == "panel" and parent["name"].strip():
                return parent["name"]
        return None

    def walk(tab, most=40):
        """(role, name, group) of each Tab stop of the page, once round."""
        tree.press(tab)
        tree.wait_for(name=tab, role="radio button", what=f"the {tab} tab")
        heard = []
        first = None
        for _ in range(most):
            at = (tree.focused() or {}).get("path")
            session.key("Tab")
            node = wait_until(lambda: (lambda now: now if now and now["path"] != at else None)(tree.focused()),
                              LAUNCH_TIMEOUT, f"Tab to move the focus in {tab}")
            if node["path"] == first:
                return heard
            first = first or node["path"]
            heard.append((node["role"], node["name"], group_of(node, tree.nodes())))
        raise AssertionError(f"Tab never came round in {tab}: {heard}")

    general = walk("General")
    accent = [stop for stop in general if stop[1] == "blue"]
    assert accent and accent[0][2] == "Accent", general
    clock = [stop for stop in general if stop[0] == "combo box"]
    assert [stop[1] for stop in clock] == ["Menu bar clock"], general
    ai_accounts = walk("AI Accounts")
    polls = [stop for stop in ai_accounts if stop[0] == "radio button" and stop[1] in ("2s", "5s", "15s")]
    assert [stop[2] for stop in polls] == ["Claude Code poll interval", "Codex poll interval"], polls

    # Notifications: every menu is named by its label (its entry is its value), never by an entry
    # such as "30 min", "22:00" or "Immediately".
    notifications = walk("Notifications")
    menus = [stop[1] for stop in notifications if stop[0] == "combo box"]
    assert menus, notifications
    labels = ("Repeat cooldown", "From", "Until")
    for name in menus:
        assert name in labels or name.endswith(": For at least"), f"a menu named {name!r}: {notifications}"

    # No page walked has a Tab stop a screen reader can't name. (Advanced, with no helper to set up
    # here, holds no control of its own; the Menu Bar page's stops are the editor scenarios'.)
    for tab, stops in (("General", general), ("AI Accounts", ai_accounts), ("Notifications", notifications)):
        nameless = [stop for stop in stops if not stop[1].strip()]
        assert not nameless, f"nameless Tab stops in {tab}: {nameless}"
    quit_app(app)
