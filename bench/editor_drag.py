#!/usr/bin/env python3
"""What a drag in the menu-bar editor costs in the running application: whole-process CPU per
pointer move, for each build given, the builds running together and their drags alternating.
Run by hand (Release builds, not in CI):

    bench/editor_drag.py --app before=/path/to/older/kestrevane --app after=build/release/app/kestrevane
                         [--drags 5] [--moves 50] [--perf /tmp/drag.data]

Every application gets a private X server (Xvfb) and D-Bus session (the end-to-end harness) and
shows three items (CPU, Memory, Dashboard). A first launch with the accessibility bridge on finds
where the editor draws the CPU and Memory items in the Settings window's Menu Bar tab; the measured
launch runs without it (the bridge's own work would count). Each drag presses the CPU item, moves
the pointer --moves times back and forth along the bar (one xdotool run, 16 ms apart, as a 60 Hz
pointer), waits half a second and is released where it started. Its CPU is summed over every thread
of the app and its child processes (/proc/<pid>/task/*/schedstat); the app's resting CPU over the
same wall time, measured just before, is taken off ("net").

With --perf, `perf record` samples every thread of the last build's app during its drags (into that
file; `perf report -i FILE --no-children --sort dso,sym` says where the time goes).

Needs: Xvfb, dbus-daemon, xdotool, the accessibility bus (at-spi2-core) and pyatspi.
"""

import argparse
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

from harness import LAUNCH_TIMEOUT, QUIT_DEADLINE, Session, quit_app, wait_until  # noqa: E402
from strip_cost import children  # noqa: E402
from window_cost import cpu_ns  # noqa: E402

THREE_ITEMS = {"schemaVersion": 2, "order": ["cpu", "mem", "dash"], "hidden": [], "prefs": {"hasOnboarded": True}}


def process_ns(pid):
    return cpu_ns(pid) + sum(cpu_ns(child) for child in children(pid))


def load():
    return " ".join(open("/proc/loadavg", encoding="ascii").read().split()[:3])


def open_settings(session):
    second = session.launch()
    assert second.wait_exit(QUIT_DEADLINE) == 0
    return session.wait_for_window("settings")


def find_items(session):
    """The CPU and Memory items' centres in the editor, relative to the Settings window."""
    from accessibility import Accessibility

    app = session.launch(accessible=True)
    strip = session.wait_for_window("strip")
    below = session.geometry(strip)["height"]
    tree = Accessibility(session)
    window = open_settings(session)
    tree.press("Menu Bar")

    def editor_item(name):
        def found():
            nodes = [node for node in tree.find(name=name)
                     if node["extents"] and node["extents"][2] > 0 and node["extents"][1] >= below]
            return nodes[0] if nodes else None
        return wait_until(found, LAUNCH_TIMEOUT, f"the editor's {name} item")

    frame = session.geometry(window)
    cpu, memory = editor_item("CPU"), editor_item("Memory")
    quit_app(app)
    x, y, width, height = cpu["extents"]
    mx, _, mwidth, _ = memory["extents"]
    return (x + width // 2 - frame["x"], y + height // 2 - frame["y"]), (mx + mwidth - 2 - frame["x"])


class Build:
    def __init__(self, name, path):
        self.name = name
        self.session = Session(path, tempfile.mkdtemp(prefix=f"editor-drag-{name}-"), name, state=THREE_ITEMS).start()
        (self.grab_x, self.grab_y), self.far_x = find_items(self.session)
        self.app = self.session.launch()
        self.session.wait_for_window("strip")
        self.window = open_settings(self.session)
        self.session.click(self.window, 78, 88)  # the rail's Menu Bar tab
        time.sleep(3)
        self.net, self.raw = [], []

    def drag(self, moves, perf=None):
        frame = self.session.geometry(self.window)
        x0, y = frame["x"] + self.grab_x, frame["y"] + self.grab_y
        x1 = frame["x"] + self.far_x
        resting_start, resting_wall = process_ns(self.app.pid), time.monotonic()
        time.sleep(2)
        resting = (process_ns(self.app.pid) - resting_start) / (time.monotonic() - resting_wall)
        self.session.run(["xdotool", "mousemove", str(x0), str(y)])
        time.sleep(0.3)
        recorder = None
        if perf:
            recorder = subprocess.Popen(["perf", "record", "-q", "-g", "-F", "2000", "-p", str(self.app.pid), "-o",
                                         f"{perf}.{len(self.raw)}"], stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            time.sleep(1)
        start, wall = process_ns(self.app.pid), time.monotonic()
        steps = ["mousedown", "1"]
        for move in range(1, moves + 1):
            phase = move % 20  # out and back every 20 moves
            fraction = phase / 10 if phase <= 10 else (20 - phase) / 10
            steps += ["mousemove", str(int(x0 + (x1 - x0) * fraction)), str(y + (move % 2)), "sleep", "0.016"]
        self.session.run(["xdotool", *steps])
        time.sleep(0.5)
        used, elapsed = process_ns(self.app.pid) - start, time.monotonic() - wall
        if recorder:
            recorder.send_signal(signal.SIGINT)
            recorder.wait()
        self.session.run(["xdotool", "mousemove", str(x0), str(y), "mouseup", "1"])
        time.sleep(1)
        self.raw.append(used / moves / 1e6)
        self.net.append((used - resting * elapsed) / moves / 1e6)
        return self.raw[-1], self.net[-1], resting / 1e7

    def stop(self):
        quit_app(self.app)
        self.session.stop()
        shutil.rmtree(self.session.artifacts, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--app", action="append", required=True, help="label=path, once per build")
    parser.add_argument("--drags", type=int, default=5)
    parser.add_argument("--moves", type=int, default=50)
    parser.add_argument("--perf", help="perf record the last build's drags into this file (.N per drag)")
    arguments = parser.parse_args()
    builds = []
    try:
        for entry in arguments.app:
            name, path = entry.split("=", 1)
            builds.append(Build(name, path))
            print(f"{name}: {path}", flush=True)
        for index in range(arguments.drags):
            for build in builds:
                raw, net, resting = build.drag(arguments.moves, arguments.perf if build is builds[-1] else None)
                print(f"drag {index + 1}, {build.name}, load {load()}: {raw:.2f} ms of CPU per move "
                      f"(net of rest {net:.2f} ms; at rest {resting:.2f} % of a core)", flush=True)
        for build in builds:
            print(f"{build.name}: per move median {statistics.median(build.raw):.2f} ms "
                  f"(min {min(build.raw):.2f}, max {max(build.raw):.2f}); net of rest median "
                  f"{statistics.median(build.net):.2f} ms", flush=True)
    finally:
        for build in builds:
            build.stop()


if __name__ == "__main__":
    main()
