"""Every view fits in the running application, light and dark, on a 1024x768 and a 1920x1080 screen:
onboarding's pages, every module's panel (both tabs of the AI panels) and the app menu in one
launch; Usage History, About, Settings on each tab and the alert card in another; each walked in
turn and read through AT-SPI (see fit_checks.py). The clock panel holds three upcoming events and
the AI panels four-digit dollar amounts, the content that once collapsed or cut them.

The Menu Bar tab also gets a screenshot probe: the editor's palette shows the page's colour
between its tiles, not an unpainted (black) ground."""

import datetime
import json
import os
import re

from accessibility import Accessibility
from fit_checks import SETTLE_TIMEOUT, FitCheck
from harness import ALL_MODULES, LAUNCH_TIMEOUT, ScenarioFailure, quit_app, wait_until
from scenarios_ai import stamp, today_moments, write_codex_home
from scenarios_calendar import ics_event, write_calendar
from scenarios_dashboard import NAMES

# The page colour of the Settings window (the window card): light and dark.
PAGE_COLOURS = {"light": (242, 242, 245), "dark": (28, 28, 33)}
EVENTS = ["Design review", "Lunch with the platform team", "Release planning"]
# Each Settings tab, and a text its page shows once it is built.
TAB_TEXTS = {"General": "Appearance", "Menu Bar": "from the menu bar", "Notifications": "Send test",
             "AI Accounts": "Monthly budget", "Advanced": "What advanced monitoring adds"}
SETTINGS_TABS = list(TAB_TEXTS)
ONBOARDING_PAGES = ["Welcome to Kestrevane", "Permissions", "Your AI usage stays local", "You're all set"]
# Today's Claude Code turns, large enough for four-digit dollar figures: input, output tokens.
LARGE_TURNS = [(2_000_000, 25_000_000), (1_500_000, 30_000_000), (3_000_000, 20_000_000)]


def write_large_claude_home(home, now):
    folder = os.path.join(home, ".claude", "projects", "-home-tester-kestrevane")
    os.makedirs(folder)
    with open(os.path.join(folder, "session-1.jsonl"), "w", encoding="utf-8") as log:
        for index, (moment, (fresh, output)) in enumerate(zip(today_moments(now, len(LARGE_TURNS)), LARGE_TURNS)):
            log.write(json.dumps({"type": "assistant", "timestamp": stamp(moment), "requestId": f"req-{index}",
                                  "cwd": "/home/tester/kestrevane",
                                  "message": {"id": f"msg-{index}", "model": "claude-sonnet-4-5",
                                              "usage": {"input_tokens": fresh, "output_tokens": output}}}) + "\n")


def seed(session, onboarded):
    """Three upcoming events in a granted calendar folder, the AI logs, and every module in the
    strip; a first launch (onboarding shows) unless `onboarded`."""
    now = datetime.datetime.now(datetime.timezone.utc).replace(second=0, microsecond=0)
    folder = os.path.join(session.home, "calendars")
    for hours, title in enumerate(EVENTS, start=1):
        write_calendar(folder, f"event-{hours}.ics", ics_event(title, now + datetime.timedelta(hours=hours), 45,
                                                               "Room 4"))
    write_large_claude_home(session.home, now)
    # The weekly countdown reads "19h 5xm" (two-digit minutes) throughout the walk.
    write_codex_home(session.home, now, weekly_reset=datetime.timedelta(hours=19, minutes=59, seconds=30))
    session.write_state({"schemaVersion": 2, "order": ALL_MODULES, "hidden": [],
                         "prefs": {"hasOnboarded": onboarded}, "externalAccess": {"calendarFolder": folder}})


def panel_titled(session, fit, title):
    panel = fit.window("panel")
    if panel is None:
        return None
    return panel if (session.property(panel, "_NET_WM_NAME") or "").endswith(f'"{title}"') else None


def panel_height(session, fit):
    return session.geometry(fit.window("panel"))["height"]


def walk_onboarding(session, fit, shots):
    for index, title in enumerate(ONBOARDING_PAGES):
        fit.check_when(f"onboarding page {title!r}", "onboarding", contains=title)
        shots("onboarding", index)
        if index < len(ONBOARDING_PAGES) - 1:
            fit.press_in("onboarding", "Continue")
    # Closed with Ctrl+W: finishing with "Open Kestrevane" would open the dashboard a moment later,
    # under the walk's own clicks.
    session.run(["xdotool", "windowfocus", "--sync", fit.window("onboarding")])
    session.key("ctrl+w")
    wait_until(lambda: session.count_windows("onboarding") == 0, LAUNCH_TIMEOUT, "onboarding to close")


def open_module(session, fit, module):
    title = NAMES[module]
    if panel_titled(session, fit, title):
        return  # already open: pressing its item again would close it
    fit.press_in("strip", "Kestrevane menu" if module == "app" else title)
    wait_until(lambda: panel_titled(session, fit, title), LAUNCH_TIMEOUT, f"the {title} panel")


def check_everyday_cards(session, fit):
    """The idle Now Playing card and the Codex card with its countdown draw their texts whole."""
    size = f"{session.screen[0]}x{session.screen[1]}"
    fit.wait_for("panel", contains="resets in")
    name = fit.check_drawn_whole("panel", "Now playing", 2, f"fit-{size}-card-now-playing.png")
    if name is not None and name != "Now playing, Nothing playing":
        fit.record(f"the Now Playing card reads {name!r}, not idle")
    name = fit.check_drawn_whole("panel", "Codex", 3, f"fit-{size}-card-codex.png")
    if name is not None and not re.search(r"resets in \d+h \d\dm", name):
        fit.record(f"the Codex card {name!r} shows no countdown with two-digit minutes")


def walk_panels(session, fit, shots):
    for module in ALL_MODULES + ["app"]:
        open_module(session, fit, module)
        title = NAMES[module]
        if module == "clk":
            for event in EVENTS:
                fit.wait_for("panel", contains=event)
        if module in ("cc", "cx"):
            # Limits first, as a panel opens; then Costs, then back to Limits, which takes the
            # height a fresh opening gives it again.
            fit.check_when(f"the {title} panel on Limits", "panel", contains="Polled from the")
            shots(f"panel-{module}-limits")
            fresh = panel_height(session, fit)
            fit.press_in("panel", "Costs")
            fit.check_when(f"the {title} panel on Costs", "panel", name="Month to date")
            shots(f"panel-{module}-costs")
            fit.press_in("panel", "Limits")
            fit.wait_for("panel", contains="Polled from the")
            try:
                wait_until(lambda: panel_height(session, fit) == fresh, SETTLE_TIMEOUT, "the fresh height")
            except ScenarioFailure:
                fit.record(f"the {title} panel back on Limits is {panel_height(session, fit)} px tall, "
                           f"not the {fresh} px of a fresh opening")
        fit.check(f"the {title} panel", "panel")
        shots(f"panel-{module}")
        if module == "dash":
            check_everyday_cards(session, fit)


def palette_ground(session, fit, appearance):
    """The colours of the editor palette's left margin (between the window's edge and the tiles)
    on screen, which must all be the page's colour."""
    nodes = fit.window_nodes("settings")
    by_path = {node["path"]: node for node in nodes}
    # The palette is the editor's scroll area, the lowest on the page: its scroll bar sits in a
    # container beside the viewport, the scroll area's first child.
    areas = [node["path"].rsplit(".", 2)[0] for node in nodes
             if node["role"] == "scroll bar" and "showing" in node["states"]]
    viewports = [by_path[area + ".0"] for area in areas if area + ".0" in by_path]
    if not viewports:
        return None
    pane = max(viewports, key=lambda node: node["extents"][1])
    x, y, width, height = pane["extents"]
    crop = (x + 2, y + 2, 10, max(height - 4, 1))
    shot = session.screenshot(f"fit-{appearance}-palette-ground.png", crop)
    histogram = session.run(["convert", shot, "-format", "%c", "histogram:info:"]).stdout
    colours = set()
    for line in histogram.splitlines():
        if "(" in line:
            values = line.split("(", 1)[1].split(")", 1)[0].split(",")
            colours.add(tuple(round(float(value)) for value in values[:3]))
    return colours


def walk_windows(session, fit, shots, appearance):
    open_module(session, fit, "app")
    fit.press_in("panel", "Usage History…", starts=True)
    fit.check_when("Usage History", "history", name="CPU history chart")
    shots("history")
    open_module(session, fit, "app")
    fit.press_in("panel", "About Kestrevane", starts=True)
    fit.check_when("About", "about")
    shots("about")
    open_module(session, fit, "app")
    fit.press_in("panel", "Settings…", starts=True)
    for tab in SETTINGS_TABS:
        fit.press_in("settings", tab)
        fit.check_when(f"Settings on {tab}", "settings", contains=TAB_TEXTS[tab])
        shots(f"settings-{tab.lower().replace(' ', '-')}")
        if tab == "Menu Bar":
            page = PAGE_COLOURS[appearance]
            ground = wait_until(lambda: palette_ground(session, fit, appearance), LAUNCH_TIMEOUT,
                                "the editor's palette on screen")
            off = {colour for colour in ground if max(abs(a - b) for a, b in zip(colour, page)) > 2}
            if off:
                fit.record(f"the editor palette's ground shows {sorted(off)}, not the page colour {page}")
        if tab == "Notifications":
            fit.press_in("settings", "Send test")
            alerts = session.wait_for_window("alerts")
            # The pointer on the card holds it while it is read.
            session.run(["xdotool", "mousemove", "--window", alerts, "60", "30"])
            fit.check_when("the alert card", "alerts", contains="Test alert")
            shots("alert-card")
            session.run(["xdotool", "mousemove", "0", str(session.screen[1] - 1)])


def answer_space_notice(session, fit):
    """A strip wider than the screen brings its notice once onboarding ends. A user answers it
    before going on; a panel opened while the notice maps would lie under it, and the cards' drawn
    texts are read from the screen."""
    strip = session.wait_for_strip()
    if session.geometry(strip)["width"] <= session.screen[0]:
        return
    fit.press_in("space-notice", "Not Now")
    wait_until(lambda: session.count_windows("space-notice") == 0, LAUNCH_TIMEOUT, "the space notice closed")


def walk(session, appearance, views):
    """Launches with the fixtures in `appearance` and walks `views` ("panels" or "windows")."""
    seed(session, onboarded=views == "windows")
    app = session.launch(accessible=True, extra_env={"KESTREVANE_APPEARANCE": appearance})
    tree = Accessibility(session)
    fit = FitCheck(session, tree)
    size = f"{session.screen[0]}x{session.screen[1]}"

    def shots(name, index=None):
        session.screenshot(f"fit-{appearance}-{size}-{name}{'' if index is None else f'-{index}'}.png")

    if views == "panels":
        walk_onboarding(session, fit, shots)
        answer_space_notice(session, fit)
        walk_panels(session, fit, shots)
    else:
        session.wait_for_strip()
        walk_windows(session, fit, shots, appearance)
    quit_app(app)
    fit.report()


# One scenario per kind of view, appearance and screen; CMake finds each by its `def` line.
SCREENS = {"1024": (1024, 768), "1920": (1920, 1080)}
for _views in ("panels", "windows"):
    for _appearance in ("light", "dark"):
        for _width, _screen in SCREENS.items():
            globals()[f"SESSION_{_views}_fit_{_appearance}_{_width}"] = {"screen": _screen}


def scenario_panels_fit_light_1024(session): walk(session, "light", "panels")  # noqa: E704
def scenario_panels_fit_light_1920(session): walk(session, "light", "panels")  # noqa: E704
def scenario_panels_fit_dark_1024(session): walk(session, "dark", "panels")  # noqa: E704
def scenario_panels_fit_dark_1920(session): walk(session, "dark", "panels")  # noqa: E704
def scenario_windows_fit_light_1024(session): walk(session, "light", "windows")  # noqa: E704
def scenario_windows_fit_light_1920(session): walk(session, "light", "windows")  # noqa: E704
def scenario_windows_fit_dark_1024(session): walk(session, "dark", "windows")  # noqa: E704
def scenario_windows_fit_dark_1920(session): walk(session, "dark", "windows")  # noqa: E704
