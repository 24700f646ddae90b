#!/usr/bin/env python3
"""Start-up: the wall time from exec to the strip's window mapped, for each build given and for a
bare Qt Widgets window (bench_bare_window) beside them, and what the dynamic loader does for each
before main (LD_DEBUG=statistics). Run by hand (Release builds, not in CI):

    bench/startup.py --app before=/work/wt/base/build/release/app/kestrevane --app after=build/release/app/kestrevane
    bench/startup.py --runs 40 --app build/release/app/kestrevane --floor build/release/bench/bench_bare_window

Every program gets its own private X server (Xvfb), D-Bus session and home (the end-to-end harness);
the application's home holds a state file with every module shown and onboarding done. A watcher
on each display (xev on the root window) sees the MapNotify of the program's first window; the
clock runs from just before the fork to that event. For the application, a second figure runs to
its log line "Kestrevane: started", written once start-up is done (the strip built into its
window and the first tick taken), just before the event loop paints the strip's first frame. The programs take turns launch by launch, the
order turning one place each round, so a busy machine weighs on all alike; the first launch of
each is left out (it warms the file caches). Each figure is the median of --runs launches.

The loader's figures come from one more launch of each with LD_DEBUG=statistics: "relocations" is
the symbol lookups before main, "from cache" those the loader answered from its last lookup,
"relative" the relative relocations, "at exit" the symbol lookups by the time the program ended
(lazy bindings and libraries loaded later included).

Goal: the strip mapped within 1.5x the bare window's time.
Needs: Xvfb, dbus-daemon, xev, xdpyinfo; the bare window built beside the last build
(<build>/bench/bench_bare_window, or --floor).
"""

import argparse
import glob
import os
import re
import select
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

from harness import ALL_MODULES  # noqa: E402
from strip_cost import load_average, start_session  # noqa: E402

GOAL = 1.5
FLOOR = "bare window"
STARTED_LINE = "Kestrevane: started"


class Program:
    """One program on its own display, with a watcher of the display's root window."""

    def __init__(self, label, path, logs_start=True):
        self.label = label
        self.path = path
        self.logs_start = logs_start
        self.session = start_session(path, label.replace(" ", "-"), ALL_MODULES)
        self.watcher = subprocess.Popen(["xev", "-root", "-event", "substructure"], env=self.session.env(),
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, bufsize=0)
        self.times = []
        self.started = []
        self.loader = {}

    def launch_to_map(self, extra_env=None):
        """Milliseconds from exec to the first MapNotify on the display, and to the log line of
        start-up done (None for a program that writes none); the program is ended after."""
        watcher = self.watcher.stdout
        while select.select([watcher], [], [], 0)[0]:
            watcher.read(65536)  # what came before this launch
        started = time.monotonic()
        app = self.session.launch(extra_env=extra_env)
        seen = b""
        while b"MapNotify" not in seen:
            if not select.select([watcher], [], [], 120)[0]:
                app.kill()
                raise RuntimeError(f"{self.label}: no window mapped in 120 s")
            seen += watcher.read(65536)
        elapsed = (time.monotonic() - started) * 1000
        done = None
        while self.logs_start and done is None:
            if STARTED_LINE in app.log():
                done = (time.monotonic() - started) * 1000
            elif time.monotonic() - started > 120:
                app.kill()
                raise RuntimeError(f"{self.label}: no start-up line in 120 s")
            else:
                time.sleep(0.0005)
        app.signal(15)
        try:
            app.process.wait(timeout=30)
        except subprocess.TimeoutExpired:
            app.kill()
        return elapsed, app.pid, done

    def read_loader(self):
        """The loader's statistics of one launch (the program's own process, not its children)."""
        prefix = os.path.join(self.session.root, "loader")
        _, pid, _ = self.launch_to_map({"LD_DEBUG": "statistics", "LD_DEBUG_OUTPUT": prefix})
        text = ""
        for path in glob.glob(f"{prefix}.{pid}"):
            with open(path, encoding="utf-8", errors="replace") as handle:
                text = handle.read()
        for path in glob.glob(prefix + ".*"):
            os.remove(path)

        def number(name):
            found = re.search(r"^\s*\d+:\s+" + re.escape(name) + r":\s+(\d+)", text, re.MULTILINE)
            return int(found.group(1)) if found else None

        self.loader = {"relocations": number("number of relocations"),
                       "from cache": number("number of relocations from cache"),
                       "relative": number("number of relative relocations"),
                       "at exit": number("final number of relocations")}

    def stop(self):
        self.watcher.kill()
        self.watcher.wait()
        self.session.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--app", action="append", required=True, help="label=path of a kestrevane binary, or a path")
    parser.add_argument("--floor", help="the bare window (default: bench/bench_bare_window beside the last build)")
    parser.add_argument("--runs", type=int, default=20)
    options = parser.parse_args()
    builds = []
    for index, given in enumerate(options.app):
        label, _, path = given.rpartition("=")
        builds.append((label or f"app{index + 1}", os.path.abspath(path)))
    floor = os.path.abspath(options.floor or os.path.join(os.path.dirname(os.path.dirname(builds[-1][1])), "bench",
                                                          "bench_bare_window"))
    if not os.access(floor, os.X_OK):
        raise SystemExit(f"no bare window at {floor}: build the target bench_bare_window or give --floor")
    programs = []
    try:
        for label, path in [*builds, (FLOOR, floor)]:
            programs.append(Program(label, path, logs_start=label != FLOOR))
        time.sleep(1)  # the watchers are listening
        loads = [load_average()]
        for program in programs:
            program.launch_to_map()  # warms the caches; not counted
            program.read_loader()
        for run in range(options.runs):
            turn = run % len(programs)
            for program in programs[turn:] + programs[:turn]:
                mapped, _, done = program.launch_to_map()
                program.times.append(mapped)
                if done is not None:
                    program.started.append(done)
        loads.append(load_average())
        print(f"exec to the first window mapped, {options.runs} launches each, taking turns; load average at the "
              f"start {loads[0]}, at the end {loads[1]}, {os.cpu_count()} cores")
        base = statistics.median(programs[-1].times)
        print(f"{'program':<16} {'median':>9} {'p90':>9} {'min':>9} {'max':>9} {'/ bare':>7} "
              f"{'relocations':>12} {'from cache':>11} {'relative':>9} {'at exit':>8} {'started':>10}")
        for program in programs:
            values = sorted(program.times)
            p90 = values[max(0, int(len(values) * 0.9) - 1)]
            median = statistics.median(values)
            counts = " ".join(f"{'?' if program.loader.get(key) is None else program.loader[key]:>{width}}"
                              for key, width in (("relocations", 12), ("from cache", 11), ("relative", 9),
                                                 ("at exit", 8)))
            started = f"{statistics.median(program.started):>7.1f} ms" if program.started else f"{'-':>10}"
            print(f"{program.label:<16} {median:>6.1f} ms {p90:>6.1f} ms {values[0]:>6.1f} ms {values[-1]:>6.1f} ms "
                  f"{median / base:>6.2f}x {counts} {started}")
        for program in programs[:-1]:
            ratio = statistics.median(program.times) / base
            print(f"{program.label}: {ratio:.2f}x the bare window's time to mapped "
                  f"({'within' if ratio <= GOAL else 'over'} the goal of {GOAL}x)")
    finally:
        for program in programs:
            program.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
