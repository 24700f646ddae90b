"""Scenarios of the panels' content: every strip item opens its own panel (each screenshotted),
a dashboard card opens its module's panel, and the app menu's Quit ends the application with the
state file written."""

import os

from accessibility import Accessibility
from harness import (ALL_MODULES, CPU_WIDTH, DASH_WIDTH, LAUNCH_TIMEOUT, QUIT_DEADLINE, only, quit_app,
                     steady_geometry, wait_until)

# What each panel's window is called.
NAMES = {"dash": "Dashboard", "cpu": "CPU", "gpu": "GPU", "mem": "Memory", "dsk": "Disk", "diskIO": "Disk Activity",
         "net": "Network", "sen": "Sensors", "gpuTemp": "GPU Temperature", "fan": "Fan Speed", "bat": "Battery",
         "power": "Power Draw", "cc": "Claude Code", "cx": "Codex", "mus": "Now Playing", "clk": "Clock & Calendar",
         "app": "Kestrevane"}


def panel_named(session, name):
    """The mapped panel window when it shows the panel called `name`, else None."""
    panel = session.find_window("panel")
    if panel is None:
        return None
    title = session.property(panel, "_NET_WM_NAME") or ""
    return panel if title.endswith(f'"{name}"') else None


def wait_for_panel(session, name):
    return wait_until(lambda: panel_named(session, name), LAUNCH_TIMEOUT, f"the {name} panel")


def screenshot_panel(session, panel, file_name):
    frame = session.geometry(panel)
    return session.screenshot(file_name, (frame["x"], frame["y"], frame["width"], frame["height"]))


SESSION_each_panel_from_its_strip_item = {"screen": (1280, 800)}


def scenario_each_panel_from_its_strip_item(session):
    for module in ALL_MODULES + ["app"]:
        session.write_state(only() if module == "app" else only(module))
        # The battery item takes its width from the first battery reading, which can come after the
        # strip is shown: the click waits for that reading, which the item then says to a screen
        # reader, and for a strip that keeps its width for a tick's time.
        app = session.launch(accessible=module == "bat")
        strip = session.wait_for_strip()
        if module == "bat":
            tree = Accessibility(session)
            wait_until(lambda: any(node["description"] for node in tree.find(role="push button", name="Battery")),
                       LAUNCH_TIMEOUT, "the battery's first reading on its strip item")
        frame = steady_geometry(session, strip, ("x", "width"), settle=1.0)
        # The app item is the first; the module's item the last. One click: a panel that does not
        # open is a failure, not a reason to click again.
        x = 6 if module == "app" else frame["width"] - 6
        session.click(strip, x, frame["height"] // 2)
        panel = wait_for_panel(session, NAMES[module])
        frame = session.geometry(strip)
        geometry = session.geometry(panel)
        assert geometry["y"] == frame["y"] + frame["height"] + 6, (module, frame, geometry)
        screenshot_panel(session, panel, f"panel-{module}.png")
        quit_app(app)


SESSION_dashboard_card_opens_its_panel = {"screen": (1280, 800), "state": only("cpu", "dash")}


def scenario_dashboard_card_opens_its_panel(session):
    app = session.launch()
    strip = session.wait_for_strip()
    frame = session.geometry(strip)
    # The dashboard's item is the last.
    session.click(strip, frame["width"] - 6, frame["height"] // 2)
    panel = wait_for_panel(session, "Dashboard")
    dash = session.geometry(panel)
    assert dash["width"] == DASH_WIDTH, dash
    screenshot_panel(session, panel, "dashboard.png")
    # The GPU card is the middle card of the first row: below the header, a third of the way in.
    inner = dash["width"] - 2 * (8 + 16)
    card_x = 8 + 16 + inner // 2
    card_y = 8 + 14 + 17 + 12 + 45
    session.click(panel, card_x, card_y)
    gpu = session.geometry(wait_for_panel(session, "GPU"))
    assert gpu["width"] == CPU_WIDTH, gpu
    assert gpu["y"] == dash["y"], (dash, gpu)
    quit_app(app)


SESSION_app_menu_quit_saves_state = {"screen": (1280, 800), "state": only("cpu")}


def scenario_app_menu_quit_saves_state(session):
    app = session.launch()
    strip = session.wait_for_strip()
    frame = session.geometry(strip)
    # The state file the session seeded goes away: Quit must write it again.
    os.remove(session.state_file)
    session.click(strip, 6, frame["height"] // 2)
    panel = wait_for_panel(session, "Kestrevane")
    menu = session.geometry(panel)
    screenshot_panel(session, panel, "app-menu.png")
    # "Quit Kestrevane" is the last row: 8 of margin, 5 of inset and 2 of padding under it.
    session.click(panel, menu["width"] // 2, menu["height"] - 8 - 5 - 2 - 12)
    assert app.wait_exit(QUIT_DEADLINE + LAUNCH_TIMEOUT) == 0
    state = session.read_state()
    assert state.get("order", [None])[0] == "cpu", state
    assert state.get("prefs", {}).get("hasOnboarded") is True, state


SESSION_readme_screenshots = {"screen": (1440, 900), "state": {"schemaVersion": 2, "prefs": {"hasOnboarded": True}}}


def scenario_readme_screenshots(session):
    """The dashboard and the CPU panel under the strip, once their readings are live (the pictures
    in README.md come from here)."""
    app = session.launch()
    strip = session.geometry(session.wait_for_strip())
    session.key("ctrl+alt+super+s")
    panel = wait_for_panel(session, "Dashboard")
    dash = session.geometry(panel)
    # Wait for the CPU card's sparkline (its lower part) to take a few new samples: the readings
    # are live and the slower ones (processes) have had their first pass.
    band = (dash["x"] + 24, dash["y"] + 105, 160, 40)
    for _ in range(5):
        first = open(session.screenshot("readme-cpu-band.png", band), "rb").read()
        wait_until(lambda: open(session.screenshot("readme-cpu-band.png", band), "rb").read() != first,
                   LAUNCH_TIMEOUT, "the CPU card's sparkline to move")

    def under_strip(frame):
        left = min(frame["x"], strip["x"]) - 12
        return (left, 0, session.screen[0] - left, frame["y"] + frame["height"] + 12)

    session.screenshot("readme-dashboard.png", under_strip(session.geometry(panel)))
    # The CPU item follows the dashboard's.
    session.run(["xdotool", "mousemove", "--window", panel, "40", "40"])
    session.key("Right")
    cpu = wait_for_panel(session, "CPU")
    session.screenshot("readme-cpu-panel.png", under_strip(session.geometry(cpu)))
    quit_app(app)


SESSION_read_by_screen_reader = {"state": only("cpu", "dash")}


def scenario_read_by_screen_reader(session):
    """What a screen reader hears: the strip's items are buttons whose Press opens their panel, the
    dashboard's cards say what they open, and the panel's Close button closes it."""
    from accessibility import Accessibility

    app = session.launch(accessible=True)
    tree = Accessibility(session)
    tree.press("Dashboard", role="push button")
    wait_for_panel(session, "Dashboard")
    card = tree.wait_for(role="push button", contains="Opens the CPU panel", what="the dashboard's CPU card")
    assert card["name"].startswith("CPU, "), card
    tree.press("Close", role="push button")
    wait_until(lambda: session.find_window("panel") is None, LAUNCH_TIMEOUT, "the panel to close")
    quit_app(app)
