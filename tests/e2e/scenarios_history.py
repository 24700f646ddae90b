"""Scenarios of the usage history: the Usage History window opens from the app menu and with
Ctrl+Alt+H while a panel has focus, a CSV export of a selection through the save dialog writes the
recorded figures, history.json survives a restart and is closed cleanly on quit, and a metric with
no source on this computer says so instead of collecting forever."""

import csv
import datetime
import json
import os
import time

from accessibility import Accessibility
from harness import ALL_MODULES, LAUNCH_TIMEOUT, only, quit_app, wait_until

REFERENCE = 978307200  # 2001-01-01 00:00:00 UTC in Unix seconds
NINE_KEYS = {"buf24h", "buf7d", "times24h", "times7d", "peaks24h", "peaks7d", "breaks24h", "breaks7d",
             "closedCleanly"}


def history_file(session):
    return os.path.join(session.data_home, "Kestrevane", "history.json")


def read_history(session):
    with open(history_file(session), encoding="utf-8") as handle:
        return json.load(handle)


def open_from_app_menu(session, tree):
    """Clicks the strip's app item (its first) and presses the menu's "Usage History…"."""
    strip = session.wait_for_strip()
    frame = session.geometry(strip)
    session.click(strip, 6, frame["height"] // 2)
    row = tree.wait_for(contains="Usage History…", what="the app menu's Usage History row")
    tree.press(row["name"])
    return session.wait_for_window("history")


def no_null_outside_peaks(history):
    for key, value in history.items():
        if key.startswith("peaks") or not isinstance(value, dict):
            continue
        for metric, array in value.items():
            assert None not in array, (key, metric)


SESSION_window_opens_from_menu_and_shortcut = {"screen": (1280, 800), "state": only("cpu")}


def scenario_window_opens_from_menu_and_shortcut(session):
    app = session.launch(accessible=True)
    tree = Accessibility(session)
    window = open_from_app_menu(session, tree)
    frame = session.geometry(window)
    assert (frame["width"], frame["height"]) == (700, 426), frame
    tree.wait_for_text("Last hour · 1 s samples · live")
    # Its metrics and ranges read as choices of one (radio buttons), and it has no unnamed Tab stop.
    nodes = tree.nodes()
    shown = tree.window_of(tree.find(name="24h", nodes=nodes)[0], nodes)
    choices = {"CPU", "Memory", "1h", "24h", "7d"}
    roles = {node["name"]: node["role"] for node in shown if node["name"] in choices and node["actions"]}
    assert roles == {name: "radio button" for name in choices}, roles
    assert not tree.unnamed_focus_stops(shown), tree.unnamed_focus_stops(shown)
    session.run(["xdotool", "windowfocus", "--sync", window])
    session.key("ctrl+w")
    wait_until(lambda: session.count_windows("history") == 0, LAUNCH_TIMEOUT, "Ctrl+W to hide the window")

    # The CPU panel has the focus (the strip never takes it); Ctrl+Alt+H closes it and opens history.
    strip = session.wait_for_strip()
    frame = session.geometry(strip)
    session.click(strip, frame["width"] - 6, frame["height"] // 2)
    panel = session.wait_for_window("panel")
    session.run(["xdotool", "windowfocus", "--sync", panel])
    session.key("ctrl+alt+h")
    wait_until(lambda: session.count_windows("history") == 1, LAUNCH_TIMEOUT, "Ctrl+Alt+H to open Usage History")
    session.screenshot("usage-history.png")
    quit_app(app)


SESSION_csv_export_writes_the_recorded_figures = {"screen": (1280, 800), "state": only("cpu")}


def scenario_csv_export_writes_the_recorded_figures(session):
    # Six recorded ten-minute buckets of CPU, the newest five minutes old.
    now = time.time() - REFERENCE
    times = [now - 300 - 600 * (5 - i) for i in range(6)]
    averages = [12.5, 20.25, 33.0, 41.125, 18.0, 27.75]
    peaks = [30.0, None, 55.5, 60.0, 22.0, 40.0]
    os.makedirs(os.path.dirname(history_file(session)), exist_ok=True)
    with open(history_file(session), "w", encoding="utf-8") as handle:
        json.dump({"buf24h": {"cpu": averages}, "buf7d": {}, "times24h": {"cpu": times},
                   "peaks24h": {"cpu": peaks}, "breaks24h": {"cpu": [False] * 6}, "closedCleanly": True}, handle)

    launched = time.time()
    app = session.launch(accessible=True)
    tree = Accessibility(session)
    window = open_from_app_menu(session, tree)
    tree.press("24h")
    chart = tree.wait_for(name="CPU history chart", what="the 24-hour chart")
    x, y, width, height = chart["extents"]
    middle = y + height // 2
    session.run(["xdotool", "mousemove", str(x + 12), str(middle), "mousedown", "1"])
    for step in range(1, 9):
        session.run(["xdotool", "mousemove", str(x + 12 + step * (width - 70) // 8), str(middle)])
    session.run(["xdotool", "mouseup", "1"])
    tree.press("Preview export")
    tree.press("Export CSV…")

    target = os.path.join(session.home, "exported.csv")
    dialog = wait_until(lambda: session.run(["xdotool", "search", "--name", "^Save As$"], check=False).stdout.split(),
                        LAUNCH_TIMEOUT, "the save dialog")[0]
    session.run(["xdotool", "windowfocus", "--sync", dialog])
    session.key("ctrl+a")
    session.run(["xdotool", "type", "--delay", "5", target])
    session.key("Return")
    tree.wait_for_text("Saved exported.csv", timeout=LAUNCH_TIMEOUT)

    with open(target, encoding="utf-8", newline="") as handle:
        rows = list(csv.reader(handle))
    assert rows[0] == ["timestamp", "metric", "average", "peak", "unit", "bucket_seconds"], rows[0]
    cpu = [row for row in rows[1:] if row[1] == "CPU"]
    # The six recorded buckets, then only buckets the app recorded itself: on a busy machine a tick
    # more than 5 s late counts as a pause and closes the bucket in progress.
    assert len(cpu) >= 6, rows
    for row in cpu[6:]:
        stamp = datetime.datetime.strptime(row[0], "%Y-%m-%dT%H:%M:%S.%fZ").replace(tzinfo=datetime.timezone.utc)
        assert stamp.timestamp() >= launched - 1, (row, rows)
    for row, at, average, peak in zip(cpu, times, averages, peaks):
        stamp = datetime.datetime.strptime(row[0], "%Y-%m-%dT%H:%M:%S.%fZ").replace(tzinfo=datetime.timezone.utc)
        assert abs(stamp.timestamp() - REFERENCE - at) < 0.001, (row, at)
        assert float(row[2]) == average, (row, average)
        assert (row[3] == "") if peak is None else float(row[3]) == peak, (row, peak)
        assert row[4:] == ["%", "600"], row
    quit_app(app)


SESSION_history_survives_a_restart_and_closes_cleanly = {"screen": (1280, 800), "state": only("cpu")}


def scenario_history_survives_a_restart_and_closes_cleanly(session):
    def run_once():
        app = session.launch(accessible=True)
        tree = Accessibility(session)
        open_from_app_menu(session, tree)
        # Two one-second CPU samples are on the chart.
        tree.wait_for(name="CPU history chart", what="recorded CPU samples", timeout=LAUNCH_TIMEOUT)
        quit_app(app)
        history = read_history(session)
        assert set(history) == NINE_KEYS, sorted(history)
        assert history["closedCleanly"] is True, history["closedCleanly"]
        no_null_outside_peaks(history)
        return history

    def expect_buckets(history, runs):
        # Each clean quit closes one bucket. A tick more than 5 s late (a busy machine) counts as a
        # pause: it closes one more, and the bucket after it is marked as following a break.
        buckets, breaks = history["buf24h"]["cpu"], history["breaks24h"]["cpu"]
        assert len(buckets) == runs + sum(breaks[1:]), history
        assert len(history["times24h"]["cpu"]) == len(buckets) == len(history["buf7d"]["cpu"]), history

    first = run_once()
    expect_buckets(first, 1)
    second = run_once()
    kept = len(first["buf24h"]["cpu"])
    assert second["buf24h"]["cpu"][:kept] == first["buf24h"]["cpu"], (first["buf24h"], second["buf24h"])
    assert second["times24h"]["cpu"][:kept] == first["times24h"]["cpu"]
    expect_buckets(second, 2)


def has_battery():
    folder = "/sys/class/power_supply"
    try:
        names = os.listdir(folder)
    except OSError:
        return False
    for name in names:
        try:
            with open(os.path.join(folder, name, "type"), encoding="utf-8") as handle:
                if handle.read().strip() == "Battery":
                    return True
        except OSError:
            continue
    return False


def has_hwmon():
    try:
        return bool(os.listdir("/sys/class/hwmon"))
    except OSError:
        return False


SESSION_a_metric_without_a_source_says_so = {"screen": (1280, 800), "state": only("cpu")}


def scenario_a_metric_without_a_source_says_so(session):
    if has_battery():
        print("SKIP: this computer has a battery; the scenario needs one without")
        return
    app = session.launch(accessible=True)
    tree = Accessibility(session)
    window = open_from_app_menu(session, tree)
    tree.press("Battery")
    notice = tree.wait_for(name="This computer has no built-in battery.", what="the battery chart's notice",
                           timeout=LAUNCH_TIMEOUT)
    assert notice["extents"] and notice["extents"][2] > 0, notice
    assert not tree.find(contains="Collecting Battery charge history")
    frame = session.geometry(window)
    session.screenshot("history-no-battery.png", (frame["x"], frame["y"], frame["width"], frame["height"]))
    if has_hwmon():
        print("SKIP: this computer has hardware sensors; the CPU temperature check needs none")
    else:
        # No sensor at all: no reading ever comes, so the chart says so instead of collecting.
        tree.press("CPU temp")
        tree.wait_for(name="Temperatures aren't available on this computer.", what="the temperature chart's notice",
                      timeout=LAUNCH_TIMEOUT)
        assert not tree.find(contains="Collecting CPU temperature history")
        session.screenshot("history-no-sensors.png", (frame["x"], frame["y"], frame["width"], frame["height"]))
    quit_app(app)
