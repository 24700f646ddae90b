#!/usr/bin/env python3
"""What a second launch costs: the time from exec to exit of `kestrevane` started while another
copy runs, wall and processor time (user + system, from the child's resource usage), for each
build given, side by side in one run. Each build gets its own running first copy, its own private
X server (Xvfb) and D-Bus session and an empty home; the second launches of the builds alternate,
so a busy machine weighs on all alike. Run by hand, not in CI:

    bench/second_launch.py --app before=/tmp/old/kestrevane --app after=build/release/app/kestrevane
    bench/second_launch.py --runs 50 --app build/test/app/kestrevane

Goals at rest: Release under 100 ms, the sanitizer build under 1 s.
"""

import argparse
import os
import statistics
import subprocess
import sys
import time

from private_session import PrivateSession


class FirstCopy:
    def __init__(self, label, app):
        self.label = label
        self.app = app
        self.session = PrivateSession("kestrevane-second-launch-")
        self.root, self.env, self.processes = self.session.root, self.session.env, self.session.processes
        self.log = open(os.path.join(self.root, "first.log"), "w+", encoding="utf-8")
        first = subprocess.Popen([app], env=self.env, stdout=self.log, stderr=subprocess.STDOUT)
        self.processes.append(first)
        socket = os.path.join(self.root, "runtime", "kestrevane", "app.socket")
        deadline = time.monotonic() + 120
        while not os.path.exists(socket):
            if first.poll() is not None or time.monotonic() > deadline:
                raise SystemExit(f"{label}: the first copy did not start listening")
            time.sleep(0.05)

    def second_launch(self):
        """(wall seconds, processor seconds) of one second launch, exec to exit."""
        started = time.monotonic()
        child = subprocess.Popen([self.app], env=self.env, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        _, status, usage = os.wait4(child.pid, 0)
        wall = time.monotonic() - started
        child.returncode = os.waitstatus_to_exitcode(status)
        if child.returncode != 0:
            raise SystemExit(f"{self.label}: the second launch exited with {child.returncode}")
        return wall, usage.ru_utime + usage.ru_stime

    def stop(self):
        self.session.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--app", action="append", required=True, help="[label=]path of a kestrevane binary")
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--warmup", type=int, default=2)
    options = parser.parse_args()
    copies = []
    try:
        for given in options.app:
            label, _, path = given.rpartition("=")
            copies.append(FirstCopy(label or path, os.path.abspath(path)))
        for _ in range(options.warmup):
            for copy in copies:
                copy.second_launch()
        figures = {copy.label: [] for copy in copies}
        for _ in range(options.runs):
            for copy in copies:
                figures[copy.label].append(copy.second_launch())
        load = os.getloadavg()
        print(f"second launch, exec to exit, {options.runs} runs each; load {load[0]:.1f} {load[1]:.1f} {load[2]:.1f} "
              f"on {os.cpu_count()} cores")
        print(f"{'build':<24} {'wall median':>12} {'wall p90':>10} {'CPU median':>11} {'CPU p90':>9}")
        for label, runs in figures.items():
            walls = sorted(wall for wall, _ in runs)
            cpus = sorted(cpu for _, cpu in runs)
            p90 = max(0, int(len(runs) * 0.9) - 1)
            print(f"{label:<24} {statistics.median(walls) * 1000:>9.0f} ms {walls[p90] * 1000:>7.0f} ms "
                  f"{statistics.median(cpus) * 1000:>8.0f} ms {cpus[p90] * 1000:>6.0f} ms")
    finally:
        for copy in copies:
            copy.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
