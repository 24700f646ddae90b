#!/usr/bin/env python3
"""The strip's cost at rest and what Now Playing adds while a player plays, for each build given,
side by side over the same windows of time. Run by hand (Release builds, not in CI):

    bench/strip_cost.py rest --app before=/tmp/old/kestrevane --app after=build/release/app/kestrevane
    bench/strip_cost.py nowplaying --app before=/tmp/old/kestrevane --app after=build/release/app/kestrevane
    bench/strip_cost.py start --app before=… --app after=… [--runs 20]

Every application gets a private X server (Xvfb), D-Bus session and empty home (the end-to-end
harness), and its CPU is summed over all its threads in nanoseconds (/proc/<pid>/task/*/schedstat).

rest:        every module shown, nothing open; btop (in tmux, update_ms 1000) runs beside them and
             each window reports each build's share of a core and its ratio to btop's.
nowplaying:  a stand-in player plays (its position moving on) on each build's bus; each build runs
             twice, with the Now Playing item shown and hidden (the CPU item only, otherwise). Each
             window reports what showing it adds, in ms of CPU a second (the app's threads; the
             media adapter's own process apart), and the adapter's cost with no player at all.
start:       wall time from exec to the strip window mapped (xev sees MapNotify on the root), builds
             alternating, the first launch of each left out.

Run it pinned beside other work the same way for every build, e.g. `taskset -c 4-7 bench/strip_cost.py …`.
Needs: Xvfb, dbus-daemon, xdotool, xev, tmux and btop (rest), the fake player built beside each app
(nowplaying; tests/fake-mpris-player, or --player).
"""

import argparse
import glob
import os
import select
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

from harness import ALL_MODULES, Session  # noqa: E402
from window_cost import cpu_ns, start_btop  # noqa: E402


def children(pid):
    """The child processes of every thread of `pid` (the one that forked need not be the main one)."""
    found = []
    for path in glob.glob(f"/proc/{pid}/task/*/children"):
        try:
            with open(path, encoding="ascii") as handle:
                found += [int(p) for p in handle.read().split()]
        except OSError:
            continue
    return found


def state(shown):
    return {"schemaVersion": 2, "order": ALL_MODULES, "hidden": [m for m in ALL_MODULES if m not in shown],
            "prefs": {"hasOnboarded": True}}


def measure(pids, seconds):
    """CPU ns of each pid over one window of `seconds`."""
    before = {pid: cpu_ns(pid) for pid in pids}
    time.sleep(seconds)
    return {pid: cpu_ns(pid) - before[pid] for pid in pids}


def start_session(path, label, shown):
    session = Session(path, tempfile.mkdtemp(prefix=f"strip-cost-{label}-"), label, screen=(1920, 1080),
                      state=state(shown))
    return session.start()


class Player:
    """The stand-in MPRIS player on one session's bus, playing a long track."""

    def __init__(self, path, session):
        self.process = subprocess.Popen([path, "bench"], env=session.env(), stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.wait_for("ready")
        for command in ("title Bench Song", "artist Band", "length 600000000", "advance", "play"):
            self.process.stdin.write((command + "\n").encode())
            self.process.stdin.flush()
            self.wait_for("ok " + command.split(" ")[0])

    def wait_for(self, text, timeout=20):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            ready, _, _ = select.select([self.process.stdout], [], [], max(0.0, deadline - time.monotonic()))
            line = self.process.stdout.readline().decode(errors="replace") if ready else ""
            if not line:
                break
            if text in line:
                return
        raise RuntimeError(f"the player never said {text!r}")

    def stop(self):
        self.process.kill()
        self.process.wait()


def spread(values, unit=""):
    return f"{statistics.mean(values):.3f}{unit} (min {min(values):.3f}, max {max(values):.3f})"


def run_rest(builds, seconds, windows):
    sessions, apps = [], {}
    work = tempfile.mkdtemp(prefix="strip-cost-btop-")
    socket = f"strip-cost-{os.getpid()}"
    try:
        for label, path in builds:
            session = start_session(path, label, ALL_MODULES)
            sessions.append(session)
            apps[label] = session.launch()
            session.wait_for_window("strip")
        btop = start_btop(work, socket)
        time.sleep(10)  # the first readings and scans settle
        ratios = {label: [] for label, _ in builds}
        for window in range(windows):
            load = open("/proc/loadavg", encoding="ascii").read().split()[:3]
            used = measure([btop, *(app.pid for app in apps.values())], seconds)
            cells = [f"btop {used[btop] / seconds / 1e7:.3f} %"]
            for label, app in apps.items():
                ratios[label].append(used[app.pid] / used[btop])
                cells.append(f"{label} {used[app.pid] / seconds / 1e7:.3f} % ({ratios[label][-1]:.3f}x)")
            print(f"window {window + 1}, load {' '.join(load)}: " + ", ".join(cells), flush=True)
        for label, values in ratios.items():
            print(f"{label}: app / btop {spread(values, 'x')}")
    finally:
        subprocess.run(["tmux", "-L", socket, "kill-server"], check=False, capture_output=True)
        for session in sessions:
            session.stop()
        shutil.rmtree(work, ignore_errors=True)


def run_nowplaying(builds, seconds, windows, player_path):
    sessions, players, apps = [], [], {}
    try:
        # The adapter alone on a bus with no player: it should sleep between events.
        label, path = builds[-1]
        quiet = start_session(path, "adapter", ["cpu"])
        sessions.append(quiet)
        adapter = subprocess.Popen([os.path.join(os.path.dirname(path), "kestrevane-media-adapter"), "stream"],
                                   env=quiet.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        for label, path in builds:
            player = player_path or os.path.join(os.path.dirname(os.path.dirname(path)), "tests",
                                                 "fake-mpris-player", "fake-mpris-player")
            for kind, shown in (("shown", ["cpu", "mus"]), ("hidden", ["cpu"])):
                session = start_session(path, f"{label}-{kind}", shown)
                sessions.append(session)
                players.append(Player(player, session))
                apps[(label, kind)] = session.launch()
                session.wait_for_window("strip")
        time.sleep(10)
        adapters = {key: children(app.pid) for key, app in apps.items()}
        added = {label: [] for label, _ in builds}
        for window in range(windows):
            load = open("/proc/loadavg", encoding="ascii").read().split()[:3]
            pids = [adapter.pid] + [app.pid for app in apps.values()] + [p for c in adapters.values() for p in c]
            used = measure(pids, seconds)
            per_second = {pid: ns / seconds / 1e6 for pid, ns in used.items()}  # ms of CPU a second
            cells = [f"adapter without a player {per_second[adapter.pid]:.4f} ms/s"]
            for label, _ in builds:
                shown, hidden = apps[(label, "shown")].pid, apps[(label, "hidden")].pid
                added[label].append(per_second[shown] - per_second[hidden])
                shown_adapter = sum(per_second[p] for p in adapters[(label, "shown")])
                hidden_adapter = sum(per_second[p] for p in adapters[(label, "hidden")])
                cells.append(f"{label} shown {per_second[shown]:.2f} ms/s, hidden {per_second[hidden]:.2f} ms/s, "
                             f"adds {added[label][-1]:.2f} ms/s (adapters {shown_adapter:.2f} / {hidden_adapter:.2f})")
            print(f"window {window + 1}, load {' '.join(load)}: " + "; ".join(cells), flush=True)
        for label, values in added.items():
            print(f"{label}: showing Now Playing adds {spread(values, ' ms/s')} of the app's CPU")
        adapter.kill()
        adapter.wait()
    finally:
        for player in players:
            player.stop()
        for session in sessions:
            session.stop()


def run_start(builds, runs):
    """Exec to the first window mapped on each build's display (xev on the root sees MapNotify)."""
    sessions = {label: start_session(path, label, ALL_MODULES) for label, path in builds}
    watchers = {}
    times = {label: [] for label, _ in builds}
    try:
        for label, session in sessions.items():
            watchers[label] = subprocess.Popen(["xev", "-root", "-event", "substructure"], env=session.env(),
                                               stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, bufsize=0)
        time.sleep(1)
        for run in range(runs + 1):
            for label, _ in builds:
                watcher = watchers[label].stdout
                while select.select([watcher], [], [], 0)[0]:
                    watcher.read(65536)  # what came before this launch
                app = sessions[label].launch()
                started = time.monotonic()
                seen = b""
                while b"MapNotify" not in seen:
                    if not select.select([watcher], [], [], 20)[0]:
                        raise RuntimeError(f"{label}: no window mapped")
                    seen += watcher.read(65536)
                if run > 0:  # the first launch of each warms the caches
                    times[label].append((time.monotonic() - started) * 1000)
                app.signal(15)
                app.wait_exit(10)
        for label, values in times.items():
            print(f"{label}: exec to the strip mapped {statistics.median(values):.1f} ms median "
                  f"(min {min(values):.1f}, max {max(values):.1f}, {len(values)} runs)")
    finally:
        for watcher in watchers.values():
            watcher.kill()
            watcher.wait()
        for session in sessions.values():
            session.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("what", choices=("rest", "nowplaying", "start"))
    parser.add_argument("--app", action="append", required=True, help="label=path, or a path")
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--windows", type=int, default=3)
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--player")
    arguments = parser.parse_args()
    builds = []
    for index, given in enumerate(arguments.app):
        label, _, path = given.rpartition("=")
        builds.append((label or f"app{index + 1}", os.path.abspath(path)))
    if arguments.what == "rest":
        run_rest(builds, arguments.seconds, arguments.windows)
    elif arguments.what == "nowplaying":
        run_nowplaying(builds, arguments.seconds, arguments.windows, arguments.player)
    else:
        run_start(builds, arguments.runs)


if __name__ == "__main__":
    main()
