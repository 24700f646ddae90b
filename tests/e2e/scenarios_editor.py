"""Scenarios of the menu-bar editor in the Settings window's Menu Bar tab: dragging an item along the
imitation bar changes the order in state.json and the live strip follows."""

from harness import LAUNCH_TIMEOUT, QUIT_DEADLINE, quit_app, wait_until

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
    strip = session.wait_for_window("strip")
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
