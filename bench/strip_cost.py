#!/usr/bin/env python3
"""The strip's cost at rest and what Now Playing adds while a player plays, for each build given,
side by side over the same windows of time. Run by hand (Release builds, not in CI):

    bench/strip_cost.py rest --app before=/work/wt/base/build/release/app/kestrevane --app after=build/release/app/kestrevane
    bench/strip_cost.py nowplaying --app before=… --app after=…
    bench/strip_cost.py start --app before=… --app after=… [--runs 20]

Every application gets a private X server (Xvfb), D-Bus session and home (the end-to-end harness).
Its CPU is summed over every thread of the application and of its child processes (the media
adapter), in nanoseconds (/proc/<pid>/task/*/schedstat). The builds run together, so every window
weighs on all of them alike; each window prints the load average beside its figures, and the
summary closes with each build's figures and their ratio to the first build's.

rest:        every module shown, nothing open, a month of usage logs in every home (written once by
             bench/generate_usage_logs.py, or --logs HOME), measured once every build has scanned
             them; btop (in tmux, update_ms 1000) runs beside them and each window reports each
             build's share of a core and its ratio to btop's. Goal: at most 0.3x btop.
nowplaying:  a stand-in player plays (its position moving on) on each build's bus; each build runs
             with the Now Playing item shown and hidden (the CPU item only, otherwise), with the
             accessibility bridge off and on (--atspi), beside a resting strip of its own (as in
             `rest`, with no player). Each window reports what showing the item adds, in ms of CPU a
             second, application and media adapter together. Goal: at most 2 ms/s, or a quarter of
             the resting strip's cost in the same window, whichever is larger. Beside them runs the
             machine's floor (bench_frame_floor, built beside the last build): a bare Qt window that
             repaints a 14 px square of its strip five times a second and does nothing else.
start:       wall time from exec to the strip window mapped (xev sees MapNotify on the root), builds
             alternating, the first launch of each left out.

Take figures at a load average under the machine's core count where you can; pin it beside other
work the same way for every build if you must (`taskset -c 4-7 bench/strip_cost.py …`).
Needs: Xvfb, dbus-daemon, xdotool, xev, tmux and btop (rest), at-spi2-core (nowplaying with the
bridge on), the fake player built beside each app (nowplaying; tests/fake-mpris-player, or --player).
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

from harness import ALL_MODULES, Session, wait_until  # noqa: E402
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


def process_tree(pid):
    """`pid` and every process below it."""
    tree, waiting = [], [pid]
    while waiting:
        current = waiting.pop()
        tree.append(current)
        waiting += children(current)
    return tree


def load_average():
    with open("/proc/loadavg", encoding="ascii") as handle:
        return " ".join(handle.read().split()[:3])


def state(shown):
    return {"schemaVersion": 2, "order": ALL_MODULES, "hidden": [m for m in ALL_MODULES if m not in shown],
            "prefs": {"hasOnboarded": True}}


def measure(groups, seconds):
    """CPU ns of each group (a name → root pid) over one window of `seconds`, its whole process tree;
    the trees are taken when the window opens."""
    trees = {name: process_tree(pid) for name, pid in groups.items()}
    before = {name: sum(cpu_ns(p) for p in tree) for name, tree in trees.items()}
    time.sleep(seconds)
    return {name: sum(cpu_ns(p) for p in tree) - before[name] for name, tree in trees.items()}


def usage_logs(given, work):
    """The home holding a month of Claude Code and Codex logs: `given`, or one written now."""
    if given:
        return os.path.abspath(given)
    home = os.path.join(work, "logs")
    started = time.monotonic()
    subprocess.run([sys.executable, os.path.join(HERE, "generate_usage_logs.py"), home], check=True,
                   stdout=subprocess.DEVNULL)
    print(f"a month of usage logs written in {time.monotonic() - started:.0f} s", flush=True)
    return home


def seed_logs(session, logs):
    """Hard links of the logs in the session's home (plain files, as copies are, without the bytes)."""
    for folder in (".claude", ".codex"):
        source = os.path.join(logs, folder)
        if os.path.isdir(source):
            target = os.path.join(session.home, folder)
            if subprocess.run(["cp", "-al", source, target], capture_output=True).returncode != 0:
                shutil.rmtree(target, ignore_errors=True)
                shutil.copytree(source, target, symlinks=True)


def start_session(path, label, shown, logs=None):
    session = Session(path, tempfile.mkdtemp(prefix=f"strip-cost-{label}-"), label, screen=(1920, 1080),
                      state=state(shown))
    session.start()
    if logs:
        seed_logs(session, logs)
    return session


def wait_for_scan(session, timeout=900):
    """Until the first Claude Code scan has saved its cache (the logs are read; caches are warm)."""
    cache = os.path.join(session.data_home, "Kestrevane", "claude-usage-cache.json")
    wait_until(lambda: os.path.exists(cache), timeout, f"{session.name}: the Claude usage cache")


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


def versus_first(builds, figures, unit):
    """Each later build's mean against the first build's, from the same windows."""
    first = statistics.mean(figures[builds[0][0]])
    for label, _ in builds[1:]:
        mean = statistics.mean(figures[label])
        ratio = f"{mean / first:.2f}x" if first > 0 else "n/a"
        print(f"{label} / {builds[0][0]}: {ratio} ({mean:.3f} against {first:.3f}{unit})")


def run_rest(builds, seconds, windows, logs_given):
    sessions, apps = [], {}
    work = tempfile.mkdtemp(prefix="strip-cost-")
    socket = f"strip-cost-{os.getpid()}"
    try:
        logs = usage_logs(logs_given, work)
        for label, path in builds:
            session = start_session(path, label, ALL_MODULES, logs)
            sessions.append(session)
            apps[label] = session.launch().pid
            session.wait_for_window("strip")
        for session in sessions:
            wait_for_scan(session)
        btop = start_btop(work, socket)
        time.sleep(10)  # the first readings settle, btop's too
        shares = {label: [] for label, _ in builds}
        ratios = {label: [] for label, _ in builds}
        loads = []
        for window in range(windows):
            loads.append(load_average())
            used = measure({"btop": btop, **apps}, seconds)
            cells = [f"btop {used['btop'] / seconds / 1e7:.3f} %"]
            for label, _ in builds:
                shares[label].append(used[label] / seconds / 1e7)
                ratios[label].append(used[label] / used["btop"])
                cells.append(f"{label} {shares[label][-1]:.3f} % ({ratios[label][-1]:.3f}x)")
            print(f"window {window + 1}, load {loads[-1]}: " + ", ".join(cells), flush=True)
        print(f"summary, {windows} windows of {seconds:.0f} s, load at their starts: {'; '.join(loads)}")
        for label, _ in builds:
            print(f"{label}: app / btop {spread(ratios[label], 'x')}, {spread(shares[label], ' %')} of a core "
                  f"(goal: at most 0.3x btop)")
        versus_first(builds, shares, " %")
    finally:
        subprocess.run(["tmux", "-L", socket, "kill-server"], check=False, capture_output=True)
        for session in sessions:
            session.stop()
        shutil.rmtree(work, ignore_errors=True)


def run_nowplaying(builds, seconds, windows, player_path, atspi, logs_given):
    sessions, players, apps = [], [], {}
    work = tempfile.mkdtemp(prefix="strip-cost-")
    bridges = {"off": [False], "on": [True], "both": [False, True]}[atspi]
    try:
        logs = usage_logs(logs_given, work)
        # The adapter alone on a bus with no player: it should sleep between events.
        label, path = builds[-1]
        quiet = start_session(path, "adapter", ["cpu"])
        sessions.append(quiet)
        adapter = subprocess.Popen([os.path.join(os.path.dirname(path), "kestrevane-media-adapter"), "stream"],
                                   env=quiet.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # The machine's floor: a bare Qt window repainting a square of its strip five times a second.
        floor_path = os.path.join(os.path.dirname(os.path.dirname(path)), "bench", "bench_frame_floor")
        floor = None
        if os.access(floor_path, os.X_OK):
            floor_session = start_session(floor_path, "floor", ["cpu"])
            sessions.append(floor_session)
            floor = subprocess.Popen([floor_path], env=floor_session.env(), stdout=subprocess.DEVNULL,
                                     stderr=subprocess.DEVNULL)
            floor_session.wait_for_window("strip")
        resting = []
        for label, path in builds:
            player = player_path or os.path.join(os.path.dirname(os.path.dirname(path)), "tests",
                                                 "fake-mpris-player", "fake-mpris-player")
            session = start_session(path, f"{label}-rest", ALL_MODULES, logs)
            sessions.append(session)
            apps[(label, "rest")] = session.launch().pid
            resting.append(session)
            for bridge in bridges:
                for kind, shown in (("shown", ["cpu", "mus"]), ("hidden", ["cpu"])):
                    session = start_session(path, f"{label}-{kind}{'-atspi' if bridge else ''}", shown)
                    sessions.append(session)
                    players.append(Player(player, session))
                    apps[(label, kind, bridge)] = session.launch(accessible=bridge).pid
                    session.wait_for_window("strip")
        for session in resting:
            session.wait_for_window("strip")
            wait_for_scan(session)
        time.sleep(10)
        added = {(label, bridge): [] for label, _ in builds for bridge in bridges}
        goals = {(label, bridge): [] for label, _ in builds for bridge in bridges}
        loads, floors = [], []
        for window in range(windows):
            loads.append(load_average())
            groups = {"adapter": adapter.pid, **({"floor": floor.pid} if floor else {}), **apps}
            used = measure(groups, seconds)
            ms = {key: ns / seconds / 1e6 for key, ns in used.items()}  # ms of CPU a second
            cells = [f"adapter without a player {ms['adapter']:.3f} ms/s"]
            if floor:
                floors.append(ms["floor"])
                cells.append(f"bare Qt window repainting 5/s {ms['floor']:.2f} ms/s")
            for label, _ in builds:
                rest = ms[(label, "rest")]
                cells.append(f"{label} resting strip {rest:.2f} ms/s")
                for bridge in bridges:
                    shown, hidden = ms[(label, "shown", bridge)], ms[(label, "hidden", bridge)]
                    added[(label, bridge)].append(shown - hidden)
                    goals[(label, bridge)].append(max(2.0, rest / 4))
                    cells.append(f"AT-SPI {'on' if bridge else 'off'}: shown {shown:.2f}, hidden {hidden:.2f}, "
                                 f"adds {shown - hidden:.2f} ms/s")
            print(f"window {window + 1}, load {loads[-1]}: " + "; ".join(cells), flush=True)
        print(f"summary, {windows} windows of {seconds:.0f} s, load at their starts: {'; '.join(loads)}")
        if floors:
            print(f"floor: a bare Qt window repainting a 14 px square 5 times a second costs {spread(floors, ' ms/s')}")
        for (label, bridge), values in added.items():
            print(f"{label}, AT-SPI {'on' if bridge else 'off'}: showing Now Playing adds {spread(values, ' ms/s')} "
                  f"(goal: at most {statistics.mean(goals[(label, bridge)]):.2f} ms/s)")
        for bridge in bridges:
            versus_first(builds, {label: added[(label, bridge)] for label, _ in builds},
                         f" ms/s added, AT-SPI {'on' if bridge else 'off'}")
        adapter.kill()
        adapter.wait()
        if floor:
            floor.kill()
            floor.wait()
    finally:
        for player in players:
            player.stop()
        for session in sessions:
            session.stop()
        shutil.rmtree(work, ignore_errors=True)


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
    parser.add_argument("--atspi", choices=("off", "on", "both"), default="both",
                        help="nowplaying: the accessibility bridge off, on, or both in turn (default)")
    parser.add_argument("--logs", help="a home holding .claude and .codex logs (default: a month written now)")
    arguments = parser.parse_args()
    builds = []
    for index, given in enumerate(arguments.app):
        label, _, path = given.rpartition("=")
        builds.append((label or f"app{index + 1}", os.path.abspath(path)))
    if arguments.what == "rest":
        run_rest(builds, arguments.seconds, arguments.windows, arguments.logs)
    elif arguments.what == "nowplaying":
        run_nowplaying(builds, arguments.seconds, arguments.windows, arguments.player, arguments.atspi,
                       arguments.logs)
    else:
        run_start(builds, arguments.runs)


if __name__ == "__main__":
    main()
