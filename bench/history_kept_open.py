#!/usr/bin/env python3
"""What the Usage History window costs once it has been kept open a while, for each build given,
the builds running together beside btop. Run by hand (Release builds, not in CI):

    bench/history_kept_open.py --app before=/work/wt/base/build/release/app/kestrevane \\
                               --app after=build/release/app/kestrevane [--kept 420] [--seconds 60] [--windows 1]
                               [--perf /tmp/history.data]

Every application gets a private X server (Xvfb), D-Bus session and home (the end-to-end harness)
and shows every module. Once all have started, each opens Usage History from its CPU panel
(Ctrl+Alt+H: the CPU metric over the last hour), all within a few seconds. Measured over the same
windows of time, each build's CPU is summed over every thread of the application and of its child
processes (/proc/<pid>/task/*/schedstat), and btop's (in tmux, update_ms 1000) beside them:
first over the window's first minute (fresh), then, once each window has been open --kept seconds,
over --windows windows of --seconds (kept open). Each window prints the load average beside its
figures; the summary gives each build's share of a core, its ratio to btop (goal kept open: at most
0.6x) and its ratio to the first build's.

With --perf, `perf record` samples every thread of the last build's app over the kept-open windows
(into that file; `perf report -i FILE --no-children --sort sym` says where the time goes).

Take figures at a load average under the machine's core count where you can.
Needs: Xvfb, dbus-daemon, xdotool, tmux and btop.
"""

import argparse
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

from harness import ALL_MODULES  # noqa: E402
from strip_cost import load_average, measure, spread, start_session, versus_first  # noqa: E402
from window_cost import start_btop  # noqa: E402


def open_history(session):
    """Usage History from the CPU panel: the panel takes the focus, Ctrl+Alt+H opens the window."""
    strip = session.wait_for_window("strip")
    frame = session.geometry(strip)
    session.click(strip, 6 + (ALL_MODULES.index("cpu") + 1) * 40, frame["height"] // 2)
    panel = session.wait_for_window("panel")
    session.run(["xdotool", "windowfocus", "--sync", panel])
    session.key("ctrl+alt+h")
    session.wait_for_window("history")
    # Away from the chart: the pointer would scrub it.
    session.run(["xdotool", "mousemove", "0", "0"])


def report(title, builds, used, seconds, shares, ratios):
    cells = [f"btop {used['btop'] / seconds / 1e7:.3f} %"]
    for label, _ in builds:
        shares[label].append(used[label] / seconds / 1e7)
        ratios[label].append(used[label] / used["btop"])
        cells.append(f"{label} {shares[label][-1]:.3f} % ({ratios[label][-1]:.3f}x btop)")
    print(f"{title}: " + ", ".join(cells), flush=True)


def run(builds, kept, seconds, windows, perf_file):
    sessions, apps = [], {}
    work = tempfile.mkdtemp(prefix="history-kept-open-")
    socket = f"history-kept-open-{os.getpid()}"
    perf = None
    try:
        for label, path in builds:
            session = start_session(path, label, ALL_MODULES)
            sessions.append(session)
            apps[label] = session.launch().pid
        for session in sessions:
            session.wait_for_window("strip")
        btop = start_btop(work, socket)
        time.sleep(10)  # the first readings settle, btop's too
        opened = time.monotonic()
        for session in sessions:
            open_history(session)
        fresh_shares = {label: [] for label, _ in builds}
        fresh_ratios = {label: [] for label, _ in builds}
        fresh_load = load_average()
        report(f"first minute open, load {fresh_load}", builds, measure({"btop": btop, **apps}, 60), 60,
               fresh_shares, fresh_ratios)
        time.sleep(max(0.0, opened + kept - time.monotonic()))
        if perf_file:
            perf = subprocess.Popen(["perf", "record", "-q", "-g", "-o", perf_file, "-p", str(apps[builds[-1][0]])],
                                    stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shares = {label: [] for label, _ in builds}
        ratios = {label: [] for label, _ in builds}
        loads = []
        for window in range(windows):
            loads.append(load_average())
            report(f"kept open {kept + window * seconds:.0f} s, window {window + 1}, load {loads[-1]}", builds,
                   measure({"btop": btop, **apps}, seconds), seconds, shares, ratios)
        print(f"summary: Usage History (CPU, 1 hour) kept open {kept:.0f} s, then {windows} windows of "
              f"{seconds:.0f} s, load at their starts: {'; '.join(loads)} (first minute: {fresh_load})")
        for label, _ in builds:
            print(f"{label}: first minute {fresh_ratios[label][0]:.3f}x btop; kept open app / btop "
                  f"{spread(ratios[label], 'x')}, {spread(shares[label], ' %')} of a core (goal: at most 0.6x btop)")
        versus_first(builds, shares, " % kept open")
    finally:
        if perf is not None:
            perf.send_signal(signal.SIGINT)
            perf.wait()
        subprocess.run(["tmux", "-L", socket, "kill-server"], check=False, capture_output=True)
        for session in sessions:
            session.stop()
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--app", action="append", required=True, help="label=path, or a path")
    parser.add_argument("--kept", type=float, default=420, help="seconds open before the measured windows")
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--windows", type=int, default=1)
    parser.add_argument("--perf", help="perf record the last build over the kept-open windows into this file")
    arguments = parser.parse_args()
    for tool in ("Xvfb", "dbus-daemon", "xdotool", "tmux", "btop"):
        if shutil.which(tool) is None:
            sys.exit(f"needs {tool}")
    if arguments.kept < 60:
        sys.exit("--kept must be at least the first minute (60)")
    builds = []
    for index, given in enumerate(arguments.app):
        label, _, path = given.rpartition("=")
        builds.append((label or f"app{index + 1}", os.path.abspath(path)))
    run(builds, arguments.kept, arguments.seconds, arguments.windows, arguments.perf)


if __name__ == "__main__":
    main()
