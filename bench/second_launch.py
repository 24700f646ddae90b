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
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


class FirstCopy:
    def __init__(self, label, app):
        self.label = label
        self.app = app
        self.root = tempfile.mkdtemp(prefix="kestrevane-second-launch-")
        self.processes = []
        read_end, write_end = os.pipe()
        xvfb = subprocess.Popen(["Xvfb", "-displayfd", str(write_end), "-screen", "0", "1280x800x24", "-nolisten",
                                 "tcp"], pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        self.processes.append(xvfb)
        with os.fdopen(read_end, "rb") as pipe:
            display = pipe.readline().decode().strip()
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"], stdout=subprocess.PIPE,
                               stderr=subprocess.DEVNULL, text=True)
        self.processes.append(bus)
        self.env = {"PATH": os.environ.get("PATH", "/usr/bin:/bin"), "DISPLAY": ":" + display,
                    "DBUS_SESSION_BUS_ADDRESS": bus.stdout.readline().strip(), "LANG": "en_US.UTF-8", "TZ": "UTC",
                    "ASAN_OPTIONS": os.environ.get("ASAN_OPTIONS", "detect_leaks=0")}
        for name in ("home", "data", "config", "cache", "runtime"):
            os.makedirs(os.path.join(self.root, name), mode=0o700)
        self.env.update(HOME=os.path.join(self.root, "home"), XDG_DATA_HOME=os.path.join(self.root, "data"),
                        XDG_CONFIG_HOME=os.path.join(self.root, "config"),
                        XDG_CACHE_HOME=os.path.join(self.root, "cache"),
                        XDG_RUNTIME_DIR=os.path.join(self.root, "runtime"))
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
        for process in reversed(self.processes):
            process.terminate()
            try:
                process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        shutil.rmtree(self.root, ignore_errors=True)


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
