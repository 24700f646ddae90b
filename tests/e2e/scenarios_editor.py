"""Scenarios of the menu-bar editor in the Settings window's Menu Bar tab: dragging an item along the
imitation bar changes the order in state.json and the live strip follows; the "More" menu is read
and chosen through the accessibility tree, as a screen reader user would."""

from harness import LAUNCH_TIMEOUT, QUIT_DEADLINE, only, quit_app, wait_until

THREE_ITEMS = {"schemaVersion": 2, "order": ["cpu", "mem", "dash"], "hidden": [], "prefs": {"hasOnboarded": True}}


def item(tree, name, in_strip, strip_height):
    """The node named `name` in the strip (above `strip_height`) or in the Settings window (below)."""
    def found():
        nodes = [node for node in tree.find(name=name)
                 if node["extents"] and node["extents"][2] > 0 and (node["extents"][1] < strip_height) == in_strip]
        return nodes[0] if nodes else None
    return wait_until(found, LAUNCH_TIMEOUT, f"the {'strip' if in_strip else 'editor'}'s {name} item")


def strip_order(tree, strip_height):
    """Whether the strip shows CPU left of Memory, as a screen reader finds them."""
    cpu = item(tree, "CPU", True, strip_height)
    memory = item(tree, "Memory", True, strip_height)
    return cpu["extents"][0] < memory["extents"][0]


SESSION_drag_reorders_the_strip = {"screen": (1280, 800), "state": THREE_ITEMS}


def scenario_drag_reorders_the_strip(session):
    from accessibility import Accessibility

    app = session.launch(accessible=True)
    strip = session.wait_for_strip()
    below = session.geometry(strip)["height"]
    tree = Accessibility(session)
    assert strip_order(tree, below)
    strip_frame = session.geometry(strip)
    crop = (strip_frame["x"], strip_frame["y"], strip_frame["width"], strip_frame["height"])
    before = session.screenshot("strip-before.png", crop)
    second = session.launch()
    assert second.wait_exit(QUIT_DEADLINE) == 0
    session.wait_for_window("settings")
    tree.press("Menu Bar")
    cpu = item(tree, "CPU", False, below)
    memory = item(tree, "Memory", False, below)
    x, y, width, height = cpu["extents"]
    start = (x + width // 2, y + height // 2)
    mx, my, mwidth, mheight = memory["extents"]
    end = (mx + mwidth - 2, my + mheight // 2)
    session.run(["xdotool", "mousemove", str(start[0]), str(start[1]), "mousedown", "1"])
    for step in range(1, 9):
        px = start[0] + (end[0] - start[0]) * step // 8
        session.run(["xdotool", "mousemove", str(px), str(start[1])])
    session.run(["xdotool", "mouseup", "1"])

    def reordered():
        order = session.read_state().get("order", [])
        return order.index("cpu") > order.index("mem") if "cpu" in order and "mem" in order else False

    wait_until(reordered, LAUNCH_TIMEOUT, "cpu after mem in state.json")
    wait_until(lambda: not strip_order(tree, below), LAUNCH_TIMEOUT, "the strip to show CPU after Memory")
    after = session.screenshot("strip-after.png", crop)
    with open(before, "rb") as first, open(after, "rb") as second:
        assert first.read() != second.read(), "the strip's picture did not change"
    quit_app(app)


def show_menu_bar_tab(session, screenshot):
    """Starts the app, opens Settings with a second launch on its Menu Bar tab and saves a picture of
    the window as `screenshot`; returns the app and its accessibility tree."""
    from accessibility import Accessibility

    app = session.launch(accessible=True)
    session.wait_for_strip()
    tree = Accessibility(session)
    second = session.launch()
    assert second.wait_exit(QUIT_DEADLINE) == 0
    window = session.wait_for_window("settings")
    tree.press("Menu Bar")
    tree.wait_for(name="More", what="the editor's More button")
    frame = session.geometry(window)
    session.screenshot(screenshot, (frame["x"], frame["y"], frame["width"], frame["height"]))
    return app, tree


SESSION_more_menu_is_read_and_chosen_through_accessibility = {"screen": (1280, 800), "state": THREE_ITEMS}


def scenario_more_menu_is_read_and_chosen_through_accessibility(session):
    app, tree = show_menu_bar_tab(session, "editor-light.png")
    tree.press("More")
    everyday = tree.wait_for(name="Everyday", role="menu item", what="the More menu's Everyday preset")
    assert everyday["extents"] and everyday["extents"][2] > 0 and everyday["extents"][3] > 0, everyday
    reset = tree.find(name="Reset Menu Bar", role="menu item")
    assert reset and "Press" in " ".join(reset[0]["actions"]).title(), reset
    tree.press("Everyday", role="menu item")

    def everyday_shown():
        hidden = session.read_state().get("hidden", [])
        return "gpu" in hidden and "bat" not in hidden and "clk" not in hidden

    wait_until(everyday_shown, LAUNCH_TIMEOUT, "the Everyday preset in state.json")
    wait_until(lambda: not tree.find(name="Everyday", role="menu item"), LAUNCH_TIMEOUT, "the More menu to close")
    quit_app(app)


SESSION_editor_in_dark_appearance = {
    "screen": (1280, 800), "state": dict(THREE_ITEMS, order=["cpu", "mem", "clk"], appearance="dark")}

CLOCK_LAYOUTS = ("Time", "Day and time", "Date and time", "Full date", "Numeric date", "Stacked", "Date only")


def scenario_editor_in_dark_appearance(session):
    app, tree = show_menu_bar_tab(session, "editor-dark.png")
    # The palette's scroll area is no Tab stop: every stop has a name.
    nodes = tree.nodes()
    window = tree.window_of(tree.find(name="More", nodes=nodes)[0], nodes)
    assert not tree.unnamed_focus_stops(window), tree.unnamed_focus_stops(window)

    # The clock's options: its layouts are choices of one (radio buttons, not check boxes), the
    # current one checked.
    strip_height = session.geometry(session.wait_for_strip())["height"]
    x, y, width, height = item(tree, "Clock & Calendar", False, strip_height)["extents"]
    session.run(["xdotool", "mousemove", str(x + width // 2), str(y + height // 2), "click", "1"])

    def layout_cells():
        cells = {}
        for node in tree.nodes():
            title = node["name"].split(", ")[0]
            if title in CLOCK_LAYOUTS and node["extents"] and node["extents"][2] > 0:
                cells[title] = node
        return cells if len(cells) == len(CLOCK_LAYOUTS) else None

    cells = wait_until(layout_cells, LAUNCH_TIMEOUT, "the clock's layout choices")
    roles = {title: node["role"] for title, node in cells.items()}
    assert roles == {title: "radio button" for title in CLOCK_LAYOUTS}, roles
    checked = [title for title, node in cells.items() if "checked" in node["states"]]
    assert checked == ["Time"], checked
    quit_app(app)


SESSION_items_reached_moved_and_opened_by_keyboard = {"screen": (1280, 800), "state": only("cpu", "mem", "dash")}


def scenario_items_reached_moved_and_opened_by_keyboard(session):
    """Tab from the Menu Bar tab reaches the stage's first item (read by its name, ringed) before the
    controls under the stage; Right moves it as a drag does (state.json); Return opens its options as
    the next Tab stop, and their Close gives the keyboard back to the item."""
    from scenarios_nowplaying import rgb_at, ring_probes

    app, tree = show_menu_bar_tab(session, "editor-before-keyboard.png")
    settings = session.wait_for_window("settings")
    session.run(["xdotool", "windowfocus", "--sync", settings])
    frame = session.geometry(settings)
    before = session.screenshot("editor-before-tab.png")

    def move(key):
        at = (tree.focused() or {}).get("path")
        session.key(key)
        return wait_until(lambda: (lambda now: now if now and now["path"] != at else None)(tree.focused()),
                          LAUNCH_TIMEOUT, f"{key} to move the keyboard focus")

    stops = []
    for _ in range(12):
        landed = move("Tab")
        stops.append(landed["name"])
        if landed["name"] == "CPU" or landed["name"] == "More":
            break
    assert stops[-1] == "CPU", f"Tab went {stops} before reaching the stage's first item"
    cpu = landed
    assert cpu["role"] == "push button" and cpu["extents"] and cpu["extents"][2] > 0, cpu
    assert cpu["extents"][1] > frame["y"], cpu
    # The ring around the item where the screen shows it: the stage's gradient is blue itself, so
    # the probes are read against the picture before the Tab.
    def ringed():
        after = session.screenshot("editor-item-focused.png")
        return all(sum(abs(a - b) for a, b in zip(rgb_at(session, before, x, y), rgb_at(session, after, x, y))) > 60
                   for x, y in ring_probes(cpu["extents"]))
    wait_until(ringed, LAUNCH_TIMEOUT, "the focus ring around the stage's CPU item")
    onward = [move("Tab")["name"] for _ in range(3)]
    assert onward == ["Memory", "Dashboard", "More"], onward
    back = [move("shift+Tab")["name"] for _ in range(3)]
    assert back == ["Dashboard", "Memory", "CPU"], back

    # Right: CPU after Memory in the state file, and the keyboard still on CPU.
    session.key("Right")

    def reordered():
        order = [module for module in session.read_state().get("order", []) if module in ("cpu", "mem", "dash")]
        return order == ["mem", "cpu", "dash"]
    wait_until(reordered, LAUNCH_TIMEOUT, "cpu after mem in state.json")
    assert (tree.focused() or {}).get("name") == "CPU", tree.focused()

    # Return: its options open; the next Tab stop is in them, and their Close hands the keyboard back.
    session.key("Return")
    tree.wait_for(name="Close options", what="CPU's options")
    remove = move("Tab")
    assert remove["name"] == "Remove", remove
    session.screenshot("editor-options-by-keyboard.png", (frame["x"], frame["y"], frame["width"], frame["height"]))
    close = move("Tab")
    assert close["name"] == "Close options", close
    session.key("Return")
    wait_until(lambda: not tree.find(name="Close options"), LAUNCH_TIMEOUT, "the options to close")
    wait_until(lambda: (tree.focused() or {}).get("name") == "CPU", LAUNCH_TIMEOUT, "the keyboard back on CPU")
    quit_app(app)


SESSION_held_delete_removes_one_item_and_escape_leaves_options_then_settings = {
    "screen": (1280, 800), "state": only("cpu", "dsk", "mem", "dash"), "window_manager": True}


def scenario_held_delete_removes_one_item_and_escape_leaves_options_then_settings(session):
    """On the stage's Disk item, Return opens its options: Tab walks Remove, Close options, the chosen
    look and then the "Shows" row's chosen segment (Used), whose Right picks Free space. Escape
    closes the options with the keyboard back on Disk; Delete held down (the X server repeating it)
    takes Disk out and no other item; a second Escape closes Settings."""
    app, tree = show_menu_bar_tab(session, "editor-before-held-delete.png")
    settings = session.wait_for_window("settings")
    session.run(["xdotool", "windowactivate", "--sync", settings], check=False)
    session.run(["xdotool", "windowfocus", "--sync", settings])

    def move(key):
        at = (tree.focused() or {}).get("path")
        session.key(key)
        return wait_until(lambda: (lambda now: now if now and now["path"] != at else None)(tree.focused()),
                          LAUNCH_TIMEOUT, f"{key} to move the keyboard focus")

    for _ in range(14):
        if move("Tab")["name"] == "Disk":
            break
    assert (tree.focused() or {}).get("name") == "Disk", tree.focused()
    session.key("Return")
    tree.wait_for(name="Close options", what="Disk's options", timeout=LAUNCH_TIMEOUT)
    walked = []
    for _ in range(8):
        landed = move("Tab")
        walked.append((landed["role"], landed["name"]))
        if landed["name"] == "Memory":
            break
    assert ("radio button", "Used") in walked, f"Tab never reached the Shows row: {walked}"
    assert walked[-1][1] == "Memory", walked
    used_at = walked.index(("radio button", "Used"))
    assert not any(name == "Memory" for _, name in walked[:used_at]), walked
    # Back onto Used; Right picks Free space, as a click would.
    while (tree.focused() or {}).get("name") != "Used":
        move("shift+Tab")
    frame = session.geometry(settings)
    session.screenshot("editor-shows-row-focused.png", (frame["x"], frame["y"], frame["width"], frame["height"]))
    session.key("Right")
    wait_until(lambda: session.read_state().get("prefs", {}).get("menuBarReadouts", {}).get("dsk") == "diskFree",
               LAUNCH_TIMEOUT, "Free space as Disk's readout in state.json")

    # Escape: the options close, the keyboard on Disk again; Settings stays.
    session.key("Escape")
    wait_until(lambda: not tree.find(name="Close options"), LAUNCH_TIMEOUT, "Escape to close Disk's options")
    wait_until(lambda: (tree.focused() or {}).get("name") == "Disk", LAUNCH_TIMEOUT, "the keyboard back on Disk")
    assert session.count_windows("settings") == 1

    # Delete held: Disk goes, Memory, Dashboard and CPU stay.
    session.hold_key("Delete", 1.5)

    def removed():
        state = session.read_state()
        return "dsk" in state.get("hidden", []) and state
    state = wait_until(removed, LAUNCH_TIMEOUT, "Disk out of the bar in state.json")
    for module in ("cpu", "mem", "dash"):
        assert module not in state.get("hidden", []), f"{module} was taken out too: {state.get('hidden')}"
    focused = wait_until(lambda: (lambda node: node if node and node["name"] == "Memory" else None)(tree.focused()),
                         LAUNCH_TIMEOUT, "the keyboard on Memory, which took Disk's place")
    assert focused["role"] == "push button", focused

    # A second Escape closes Settings.
    session.key("Escape")
    wait_until(lambda: session.count_windows("settings") == 0, LAUNCH_TIMEOUT, "Escape to close Settings")
    quit_app(app)
