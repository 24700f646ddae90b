"""Scenarios of the keyboard in the dropdown panels, read as a screen reader reads them: a panel opens
with its content focused and named by the panel's title; Tab goes round every control the pointer
can press (a choice group entered on its checked choice), each named, where the screen shows it,
with the focus ring; Left and Right move within a choice group and step panels at its ends; Space,
Return and keypad Enter press; and a panel replaced while one of its choices holds the focus (by
the arrow keys or a click on another strip item) leaves the application running."""

from datetime import datetime, timezone

from harness import LAUNCH_TIMEOUT, ScenarioFailure, only, quit_app, wait_until
from scenarios_ai import write_claude_home, write_codex_home
from scenarios_nowplaying import ONLY_NOW_PLAYING, Player, accent_blue, rgb_at, ring_gap_probes, ring_probes

# The dashboard's cards say which panel they open.
CARD_OPENS = "Opens the "


def panel_titled(session, title):
    """The mapped panel window when it shows the panel called `title`, else None."""
    panel = session.find_window("panel")
    if panel is None:
        return None
    return panel if (session.property(panel, "_NET_WM_NAME") or "").endswith(f'"{title}"') else None


def wait_for_panel(session, title):
    """The panel window once it shows `title`; fails at once when the application has ended."""
    def shown():
        for app in session.apps[-1:]:
            expect_running(app, f"while the {title} panel was awaited")
        return panel_titled(session, title)
    return wait_until(shown, LAUNCH_TIMEOUT, f"the {title} panel")


def expect_running(app, what):
    if not app.running():
        raise ScenarioFailure(f"kestrevane ended (exit code {app.process.poll()}) {what}")


def focused_in(tree, panel_title):
    """The focused node when it lies in the panel window called `panel_title`, else None."""
    nodes = tree.nodes()
    windows = [node for node in nodes if node["path"].count(".") == 1 and node["name"] == panel_title]
    focused = tree.focused(nodes)
    if focused is None or not windows:
        return None
    return focused if any(focused["path"].startswith(window["path"] + ".") for window in windows) else None


def wait_for_focus(tree, panel_title, what, moved_from=None, name=None):
    """The panel's focused node once it is not at `moved_from` (a path) and, given `name`, is called so."""
    def landed():
        node = focused_in(tree, panel_title)
        if node is None or node["path"] == moved_from:
            return None
        return node if name is None or node["name"] == name else None
    return wait_until(landed, LAUNCH_TIMEOUT, what)


def open_from_strip(session, tree, title):
    """Opens the panel `title` with its strip item's accessible action, gives its window the keyboard
    and returns (panel window, the focused node)."""
    tree.press(title, role="push button")
    panel = wait_for_panel(session, title)
    session.run(["xdotool", "windowfocus", "--sync", panel])
    opened_on = wait_for_focus(tree, title, f"the {title} panel's own focus")
    return panel, opened_on


def expect_inside(session, panel, node):
    """The node's extents are a real area inside the panel window."""
    frame = session.geometry(panel)
    x, y, width, height = node["extents"] or (0, 0, 0, 0)
    inside = (width > 0 and height > 0 and x >= frame["x"] and y >= frame["y"]
              and x + width <= frame["x"] + frame["width"] and y + height <= frame["y"] + frame["height"])
    if not inside:
        raise ScenarioFailure(f"{node['name']!r} lies at {node['extents']}, not inside the panel at {frame}")


def tab_round(session, tree, panel, title, most=24):
    """Presses Tab until the focus comes back where it started or to the first stop (where it is
    left); returns the stops on the way, each named and inside the panel."""
    stops = []
    start = at = (focused_in(tree, title) or {}).get("path")
    for _ in range(most):
        session.key("Tab")
        landed = wait_for_focus(tree, title, f"Tab to move the focus in the {title} panel after {len(stops)} stops",
                                moved_from=at)
        at = landed["path"]
        if landed["path"] == start or (stops and landed["path"] == stops[0]["path"]):
            return stops
        if not landed["name"].strip():
            raise ScenarioFailure(f"Tab landed on a nameless {landed['role']} at {landed['extents']} after "
                                  f"{[stop['name'] for stop in stops]}")
        expect_inside(session, panel, landed)
        stops.append(landed)
    raise ScenarioFailure(f"Tab never came back round in the {title} panel: {[stop['name'] for stop in stops]}")


def tab_to(session, tree, title, name, most=24):
    """Presses Tab until the control `name` holds the focus; returns its node."""
    at = (focused_in(tree, title) or {}).get("path")
    for _ in range(most):
        session.key("Tab")
        landed = wait_for_focus(tree, title, f"Tab to move the focus in the {title} panel", moved_from=at)
        if landed["name"] == name:
            return landed
        at = landed["path"]
    raise ScenarioFailure(f"Tab never reached {name!r} in the {title} panel")


def expect_ring(session, node, before, appearance, accent=True):
    """The focus ring shows around the node's extents on the screen (and did not in `before`, when
    given): the accent's blue, or for a control filled with the accent (a selected segment) the
    text's colour; a gap lies between the control's edge and the ring."""
    probes = ring_probes(node["extents"])
    shots = []

    def text_coloured(rgb):
        return sum(rgb) < 200 if appearance == "light" else sum(rgb) > 560

    def ringed():
        label = "".join(character for character in node["name"].split(",")[0] if character.isalnum())
        shots[:] = [session.screenshot(f"ring-{appearance}-{label}.png")]
        return all((accent_blue if accent else text_coloured)(rgb_at(session, shots[0], x, y)) for x, y in probes)
    wait_until(ringed, LAUNCH_TIMEOUT, f"the focus ring around {node['name']!r} in {appearance}")
    touching = [point for point in ring_gap_probes(node["extents"])
                if (accent_blue if accent else text_coloured)(rgb_at(session, shots[0], *point))]
    if accent and touching:
        raise ScenarioFailure(f"the ring around {node['name']!r} touches the control at {touching}")
    if before is None:
        return
    early = [point for point in probes if accent_blue(rgb_at(session, before, *point))]
    if accent and early:
        raise ScenarioFailure(f"a ring around {node['name']!r} before the keyboard came, at {early}")


def walk(session, appearance):
    """The CPU panel, the Dashboard and Claude Code walked with Tab in one appearance."""
    from accessibility import Accessibility

    now = datetime.now(timezone.utc)
    write_claude_home(session.home, now)
    write_codex_home(session.home, now)
    app = session.launch(accessible=True, extra_env={"KESTREVANE_APPEARANCE": appearance})
    tree = Accessibility(session)

    # CPU: the panel itself is focused as it opens, then Tab goes round "Reset size" and "Close".
    panel, opened_on = open_from_strip(session, tree, "CPU")
    assert opened_on["name"] == "CPU", f"the CPU panel opened with {opened_on['role']} {opened_on['name']!r} focused"
    before = session.screenshot(f"cpu-{appearance}-before-tab.png")
    stops = tab_round(session, tree, panel, "CPU")
    assert [stop["name"] for stop in stops] == ["Reset size", "Close"], [stop["name"] for stop in stops]
    # Round once more onto "Close": ringed, and keypad Enter presses it.
    close = tab_to(session, tree, "CPU", "Close")
    expect_ring(session, close, before, appearance)
    session.key("KP_Enter")
    wait_until(lambda: session.find_window("panel") is None, LAUNCH_TIMEOUT, "keypad Enter on Close to close the panel")

    # The Dashboard: its twelve cards, then "Reset size" and "Close"; Return on a card opens its panel.
    panel, opened_on = open_from_strip(session, tree, "Dashboard")
    assert opened_on["name"] == "Dashboard", opened_on
    before = session.screenshot(f"dashboard-{appearance}-before-tab.png")
    stops = tab_round(session, tree, panel, "Dashboard")
    names = [stop["name"] for stop in stops]
    cards = [stop for stop in stops if stop["description"].startswith(CARD_OPENS)]
    assert len(cards) == 12 and names[-2:] == ["Reset size", "Close"] and len(stops) == 14, names
    # The round ended back on the first card.
    first = focused_in(tree, "Dashboard")
    assert first and first["description"] == cards[0]["description"], (first, cards[0])
    expect_ring(session, first, before, appearance)
    opens = first["description"][len(CARD_OPENS):].removesuffix(" panel")
    session.key("Return")
    wait_for_panel(session, opens)

    # Claude Code: Tab enters the tab switch on its checked "Limits"; Right presses "Costs".
    panel, opened_on = open_from_strip(session, tree, "Claude Code")
    assert opened_on["name"] == "Claude Code", opened_on
    before = session.screenshot(f"claude-{appearance}-before-tab.png")
    limits = tab_to(session, tree, "Claude Code", "Limits", most=1)
    assert "checked" in limits["states"], limits
    expect_inside(session, panel, limits)
    expect_ring(session, limits, before, appearance, accent=False)
    session.key("Right")
    costs = wait_for_focus(tree, "Claude Code", "Right to move onto Costs", moved_from=limits["path"], name="Costs")
    wait_until(lambda: any("checked" in node["states"] for node in tree.find(role="radio button", name="Costs")),
               LAUNCH_TIMEOUT, "Costs to be chosen")
    tree.wait_for(timeout=LAUNCH_TIMEOUT, what="the Today tile of the costs tab", name="Today")
    expect_running(app, "after Costs was pressed by keyboard")
    # Round from Costs: the costs tab's own controls, "Reset size", "Close", and back to the
    # checked Costs (not Limits).
    stops = tab_round(session, tree, panel, "Claude Code")
    names = [stop["name"] for stop in stops]
    assert names[-2:] == ["Reset size", "Close"] and "Limits" not in names, names
    # The project picker says what it picks (its value is the project shown).
    pickers = [stop for stop in stops if stop["role"] == "combo box"]
    assert [picker["name"] for picker in pickers] == ["Project"], [(stop["role"], stop["name"]) for stop in stops]
    assert (focused_in(tree, "Claude Code") or {}).get("name") == "Costs", focused_in(tree, "Claude Code")
    session.key("Left")
    wait_for_focus(tree, "Claude Code", "Left to move back onto Limits", moved_from=costs["path"], name="Limits")
    quit_app(app)


SESSION_walk_cpu_dashboard_claude_light = {"screen": (1280, 800), "state": only("cpu", "dash", "cc")}


def scenario_walk_cpu_dashboard_claude_light(session):
    walk(session, "light")


SESSION_walk_cpu_dashboard_claude_dark = {"screen": (1280, 800), "state": only("cpu", "dash", "cc")}


def scenario_walk_cpu_dashboard_claude_dark(session):
    walk(session, "dark")


SESSION_choice_focused_as_its_panel_is_replaced = {"screen": (1280, 800), "state": only("cc", "cx")}


def scenario_choice_focused_as_its_panel_is_replaced(session):
    """With the keyboard on the AI panels' Limits/Costs choice, the panel is replaced by Left at the
    first choice, by Right at the last, by a press of the other strip item and by the pointer moving
    onto it: the next panel opens each time and the application keeps running; once read through
    the accessibility bridge, once without it."""
    from accessibility import Accessibility

    now = datetime.now(timezone.utc)
    write_claude_home(session.home, now)
    write_codex_home(session.home, now)
    app = session.launch(accessible=True)
    tree = Accessibility(session)
    panel, _ = open_from_strip(session, tree, "Claude Code")
    limits = tab_to(session, tree, "Claude Code", "Limits", most=1)
    session.key("Left")  # Limits is the first choice: the panel before, the app menu (the strip's first)
    wait_for_panel(session, "Kestrevane")
    expect_running(app, "when Left replaced the panel under the focused Limits")
    session.key("Left")  # from the app menu round the strip: Codex
    wait_for_panel(session, "Codex")
    wait_for_focus(tree, "Codex", "the Codex panel's own focus", moved_from=limits["path"], name="Codex")

    limits = tab_to(session, tree, "Codex", "Limits", most=1)
    session.key("Right")
    costs = wait_for_focus(tree, "Codex", "Right to move onto Costs", moved_from=limits["path"], name="Costs")
    session.key("Right")  # Costs is the last choice: the next panel, round the strip to the app menu
    wait_for_panel(session, "Kestrevane")
    expect_running(app, "when Right replaced the panel under the focused Costs")
    session.key("Right")
    wait_for_panel(session, "Claude Code")
    wait_for_focus(tree, "Claude Code", "the Claude Code panel's own focus", moved_from=costs["path"],
                   name="Claude Code")
    expect_running(app, "when Right replaced the panel under the focused Costs")

    # Another strip item pressed (as a click or a screen reader presses it) while Costs holds the focus.
    costs = tab_to(session, tree, "Claude Code", "Costs", most=1)
    tree.press("Codex", role="push button")
    wait_for_panel(session, "Codex")
    wait_for_focus(tree, "Codex", "the Codex panel's own focus", moved_from=costs["path"], name="Codex")
    expect_running(app, "when another strip item replaced the panel under the focused Costs")

    # The pointer onto the other item switches the open panel; a click there then closes it.
    costs = tab_to(session, tree, "Codex", "Costs", most=1)
    item = tree.find(role="push button", name="Claude Code")
    assert item and item[0]["extents"], item
    # Two moves inside the item: the pointer entering a window from afar is no move within it.
    x, y, width, height = item[0]["extents"]
    for inside in (x + width // 3, x + 2 * width // 3):
        session.run(["xdotool", "mousemove", str(inside), str(y + height // 2)])
    wait_for_panel(session, "Claude Code")
    expect_running(app, "when the pointer replaced the panel under the focused Costs")
    session.run(["xdotool", "click", "1"])
    wait_until(lambda: session.find_window("panel") is None, LAUNCH_TIMEOUT, "a click on the open item to close it")
    expect_running(app, "after the click closed the panel")
    quit_app(app)

    # Without the accessibility bridge: Claude Code is the strip's last item here.
    session.write_state(only("cx", "cc"))
    app = session.launch()
    strip = session.wait_for_strip()
    frame = session.geometry(strip)
    session.click(strip, frame["width"] - 6, frame["height"] // 2)
    panel = wait_for_panel(session, "Claude Code")
    session.run(["xdotool", "windowfocus", "--sync", panel])
    session.key("Tab")
    session.key("Left")
    wait_for_panel(session, "Codex")
    expect_running(app, "when Left replaced the panel without the accessibility bridge")
    session.key("Tab")
    # Off the strip (the pointer still rests where it clicked), then onto Claude Code's item again,
    # moving inside it.
    session.run(["xdotool", "mousemove", "10", str(session.screen[1] - 10)])
    for inside in (frame["width"] - 30, frame["width"] - 6):
        session.run(["xdotool", "mousemove", "--window", session.find_window("strip"), str(inside),
                     str(frame["height"] // 2)])
    wait_for_panel(session, "Claude Code")
    expect_running(app, "when the pointer replaced the panel without the accessibility bridge")
    quit_app(app)


SESSION_key_right_behind_a_panel_switch = {"screen": (1280, 800), "state": only("cpu", "cc", "mem")}


def scenario_key_right_behind_a_panel_switch(session):
    """Tab sent right behind the Right that switches the panel (at once, or 12 ms later) lands in the
    new panel, each time: the Claude Code panel, built anew on each switch, on its checked "Limits"."""
    from accessibility import Accessibility

    now = datetime.now(timezone.utc)
    write_claude_home(session.home, now)
    app = session.launch(accessible=True)
    tree = Accessibility(session)
    landed_on = []
    for delay in (0, 12, 0, 12, 0, 12):
        open_from_strip(session, tree, "CPU")
        # The two keys at once, and 12 ms apart (xdotool's own pace), as a quick hand sends them.
        session.run(["xdotool", "key", "--delay", str(delay), "Right", "Tab"])
        wait_for_panel(session, "Claude Code")
        node = wait_for_focus(tree, "Claude Code", "the focus in the Claude Code panel")
        if node["name"] == "Claude Code":
            # Still on the panel's own content: give a late Tab its time before judging.
            try:
                node = wait_for_focus(tree, "Claude Code", "the Tab to land", moved_from=node["path"])
            except ScenarioFailure:
                pass
        landed_on.append(node["name"])
        session.key("Escape")
        wait_until(lambda: session.find_window("panel") is None, LAUNCH_TIMEOUT, "Escape to close the panel")
    assert landed_on == ["Limits"] * 6, f"Tab right behind Right landed on {landed_on}"
    quit_app(app)


SESSION_app_menu_by_keyboard_alone = {"screen": (1280, 800), "state": only("dash", "cpu"), "window_manager": True}


def scenario_app_menu_by_keyboard_alone(session):
    """With no pointer and no screen reader's press: the dashboard's global shortcut opens the
    dashboard, Left steps to the strip's first item, the app menu, whose About Kestrevane Tab reaches
    and Return opens; Escape closes About."""
    from accessibility import Accessibility

    app = session.launch(accessible=True)
    session.wait_for_strip()
    tree = Accessibility(session)
    session.key("ctrl+alt+super+s")
    wait_for_panel(session, "Dashboard")
    wait_for_focus(tree, "Dashboard", "the dashboard's own focus")
    session.key("Left")
    wait_for_panel(session, "Kestrevane")
    about_row = tab_to(session, tree, "Kestrevane", "About Kestrevane", most=8)
    assert about_row["role"] == "push button", about_row
    session.screenshot("app-menu-by-keyboard.png")
    session.key("Return")
    about = session.wait_for_window("about")
    about_title = session.property(about, "_NET_WM_NAME").split('"')[1]
    session.run(["xdotool", "windowactivate", "--sync", about], check=False)
    opened_on = wait_until(lambda: focused_in(tree, about_title), LAUNCH_TIMEOUT, "About's own focus")
    assert opened_on["name"] == "OK", opened_on
    session.key("Escape")
    wait_until(lambda: session.count_windows("about") == 0, LAUNCH_TIMEOUT, "Escape to close About")
    quit_app(app)


SESSION_volume_slider_keeps_its_arrows = {"screen": (1280, 800), "state": ONLY_NOW_PLAYING}


def scenario_volume_slider_keeps_its_arrows(session):
    """On the Now Playing volume slider Right and Left change the volume (its value, read through
    AT-SPI), and the panel stays."""
    from accessibility import Accessibility

    player = Player(session)
    try:
        player.tell("title Harbour Lights", "artist The Quiet Band", "length 240000000", "volume 0.5", "play")
        app = session.launch(accessible=True)
        tree = Accessibility(session)
        tree.wait_for(role="push button", name="Now Playing", contains="Harbour Lights", timeout=LAUNCH_TIMEOUT,
                      what="the title on the Now Playing item")
        panel, _ = open_from_strip(session, tree, "Now Playing")
        title = "Now Playing"
        slider = None
        for _ in range(8):
            at = (focused_in(tree, title) or {}).get("path")
            session.key("Tab")
            node = wait_for_focus(tree, title, "Tab in the Now Playing panel", moved_from=at)
            if node["role"] == "slider":
                slider = node
                break
        assert slider is not None, "Tab never reached the volume slider"
        start = tree.value(slider)["current"]
        session.key("Right")
        wait_until(lambda: tree.value(slider)["current"] > start, LAUNCH_TIMEOUT, "Right to raise the volume")
        assert panel_titled(session, title), "Right on the slider left the Now Playing panel"
        assert (focused_in(tree, title) or {}).get("role") == "slider", focused_in(tree, title)
        raised = tree.value(slider)["current"]
        session.key("Left")
        wait_until(lambda: tree.value(slider)["current"] < raised, LAUNCH_TIMEOUT, "Left to lower the volume")
        assert panel_titled(session, title), "Left on the slider left the Now Playing panel"
        # Home and End: silent and full at once, not a step.
        session.key("End")
        wait_until(lambda: tree.value(slider)["current"] == tree.value(slider)["maximum"], LAUNCH_TIMEOUT,
                   "End to set the volume full")
        session.key("Home")
        wait_until(lambda: tree.value(slider)["current"] == tree.value(slider)["minimum"], LAUNCH_TIMEOUT,
                   "Home to set the volume silent")
        assert panel_titled(session, title), "Home on the slider left the Now Playing panel"
        expect_running(app, "after the arrows on the volume slider")
        quit_app(app)
    finally:
        player.stop()
