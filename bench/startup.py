#!/usr/bin/env python3
"""Start-up: the wall time from exec to the strip's first frame with content, beside the time to its
window mapped, for each build given and for a bare Qt Widgets window (bench_bare_window), and what
the dynamic loader does for each before main (LD_DEBUG=statistics). Run by hand (Release builds, not
in CI):

    bench/startup.py --runs 40 --app before=/work/main/build/release/app/kestrevane --app after=build/release/app/kestrevane
    bench/startup.py --app build/release/app/kestrevane --floor build/release/bench/bench_bare_window

Every program gets its own private X server (Xvfb), D-Bus session and home (the end-to-end harness);
the application's home holds a state file with every module shown and onboarding done. A watcher
on each display (tests/e2e/first_frame.py, Xlib) sees the MapNotify of the window with the role
"strip", then reads that window's own pixels (XGetImage), its geometry and its
_NET_WM_STRUT_PARTIAL at once and again each time the X server reports a drawing into the window
(DAMAGE), a change of its geometry or of a property, until 250 ms after its first frame with
content (more than two colours; an unpainted window shows the root's two-colour weave). Between
those reports the watcher sleeps, so it takes nothing from the program it watches (without DAMAGE
it reads every --interval ms). The clock runs from just before the fork. Start-up is judged by the
frame: "frame" is exec to the first reading with content, "map" exec to the MapNotify.

Each launch is also checked for what the window showed between its map and its last reading:
"unpainted" counts the launches with a reading of the mapped window without content (and gives the
median time from the map to the first frame over those launches), "width" the launches with a
reading at another width than the last, "strut" the launches whose reserved columns (the strut's
top x range) changed after the map.

The programs take turns launch by launch, the order turning one place each round, so a busy machine
weighs on all alike; the first launch of each is left out (it warms the file caches). Each time is
the median of --runs launches. The bare window draws one colour: only its map is timed.

The loader's figures come from one more launch of each with LD_DEBUG=statistics: "relocations" is
the symbol lookups before main, "from cache" those the loader answered from its last lookup,
"relative" the relative relocations, "at exit" the symbol lookups by the time the program ended
(lazy bindings and libraries loaded later included).

Needs: Xvfb, dbus-daemon, xdpyinfo, libX11 (and libXdamage); the bare window built beside the last build
(<build>/bench/bench_bare_window, or --floor).
"""

import argparse
import glob
import os
import re
import statistics
import subprocess
import sys
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

from first_frame import FrameWatch  # noqa: E402
from harness import ALL_MODULES  # noqa: E402
from strip_cost import load_average, start_session  # noqa: E402

FLOOR = "bare window"
ROLE = "strip"


def median(values):
    return statistics.median(values) if values else None


def ms(value, width=9):
    return f"{'-':>{width}}" if value is None else f"{value:>{width - 3}.1f} ms"


class Program:
    """One program on its own display, with a watcher of the display's windows."""

    def __init__(self, label, path, draws_content=True, interval_ms=2.0):
        self.label = label
        self.interval_ms = interval_ms
        self.path = path
        self.draws_content = draws_content
        self.session = start_session(path, label.replace(" ", "-"), ALL_MODULES)
        self.watch = FrameWatch(self.session.display)
        self.launches = []
        self.loader = {}

    def launch(self, extra_env=None):
        """One launch watched from exec until its frame has settled; the program is ended after."""
        self.watch.drain()
        started = time.monotonic()
        app = self.session.launch(extra_env=extra_env)
        try:
            launch = self.watch.watch(ROLE, started, needs_content=self.draws_content,
                                      interval_ms=self.interval_ms)
        finally:
            app.signal(15)
            try:
                app.process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                app.kill()
        if self.draws_content and launch.first_content is None:
            raise RuntimeError(f"{self.label}: no frame with content; last reading {launch.final}")
        return launch, app.pid

    def read_loader(self):
        """The loader's statistics of one launch (the program's own process, not its children)."""
        prefix = os.path.join(self.session.root, "loader")
        _, pid = self.launch({"LD_DEBUG": "statistics", "LD_DEBUG_OUTPUT": prefix})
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
        self.watch.close()
        self.session.stop()

    def report(self, base):
        maps = sorted(launch.mapped_at for launch in self.launches)
        frames = sorted(launch.first_content for launch in self.launches if launch.first_content is not None)
        runs = len(self.launches)
        counts = " ".join(f"{'?' if self.loader.get(key) is None else self.loader[key]:>{width}}"
                          for key, width in (("relocations", 12), ("from cache", 11), ("relative", 9),
                                             ("at exit", 8)))
        if self.draws_content:
            unpainted = [launch for launch in self.launches if launch.unpainted()]
            gaps = [launch.first_content - launch.mapped_at for launch in unpainted]
            other_width = sum(1 for launch in self.launches if launch.other_width())
            strut_moved = sum(1 for launch in self.launches if launch.strut_moved())
            checks = (f"{len(unpainted):>5}/{runs:<3} {ms(median(gaps))} {other_width:>3}/{runs:<3} "
                      f"{strut_moved:>3}/{runs:<3}")
        else:
            checks = f"{'-':>9} {'-':>9} {'-':>7} {'-':>7}"
        frame_p90 = frames[max(0, int(len(frames) * 0.9) - 1)] if frames else None
        print(f"{self.label:<12} {ms(median(frames))} {ms(frame_p90)} {ms(frames[0] if frames else None)} "
              f"{ms(frames[-1] if frames else None)} {ms(median(maps))} {median(maps) / base:>6.2f}x  "
              f"{checks} {counts}")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--app", action="append", required=True, help="label=path of a kestrevane binary, or a path")
    parser.add_argument("--floor", help="the bare window (default: bench/bench_bare_window beside the last build)")
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--interval", type=float, default=2.0,
                        help="ms between two readings of a mapped window where the X server has no DAMAGE")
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
            programs.append(Program(label, path, draws_content=label != FLOOR, interval_ms=options.interval))
        loads = [load_average()]
        for program in programs:
            program.launch()  # warms the caches; not counted
            program.read_loader()
        for run in range(options.runs):
            turn = run % len(programs)
            for program in programs[turn:] + programs[:turn]:
                program.launches.append(program.launch()[0])
        loads.append(load_average())
        print(f"exec to the strip's first frame with content and to its window mapped, {options.runs} launches "
              f"each, taking turns; load average at the start {loads[0]}, at the end {loads[1]}, "
              f"{os.cpu_count()} cores")
        print(f"{'program':<12} {'frame':>9} {'frame p90':>9} {'frame min':>9} {'frame max':>9} {'map':>9} "
              f"{'map/bare':>8} {'unpainted':>9} {'map→frame':>9} {'width':>7} {'strut':>7} "
              f"{'relocations':>12} {'from cache':>11} {'relative':>9} {'at exit':>8}")
        base = median([launch.mapped_at for launch in programs[-1].launches])
        for program in programs:
            program.report(base)
        first = programs[0]
        for program in programs[1:-1]:
            before, after = median([l.first_content for l in first.launches]), \
                median([l.first_content for l in program.launches])
            print(f"{program.label}: first frame {after - before:+.1f} ms against {first.label} "
                  f"({after / before:.2f}x)")
    finally:
        for program in programs:
            program.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
