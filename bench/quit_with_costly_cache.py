#!/usr/bin/env python3
"""How long `kestrevane` takes to exit after SIGTERM while its Claude Code reader reads a costly
usage cache: a `claude-usage-cache.json` in the cache's own shape near its bounds (100,000 logs'
records, as many as a scan keeps, each with two days of usage and 48 message ids: about 115 MiB,
under the file's 128 MiB cap) in the data folder, which a reader parses for seconds. Each run starts the app on its own private X server (Xvfb), D-Bus
session and home (with an empty ~/.claude/projects), waits for its first window, sends
SIGTERM and times the exit; the processor time is the whole process's (user + system of every
thread, from the child's resource usage). The builds alternate run by run. Run by hand, not in CI:

    bench/quit_with_costly_cache.py --app before=/work/wt/base/build/release/app/kestrevane \\
        --app after=build/release/app/kestrevane --runs 3

The README's bound for a quit is 5 s.
"""

import argparse
import os
import statistics
import subprocess
import sys
import time

from private_session import PrivateSession

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "e2e"))
# The cache in its real shape near its bounds, as the quit scenario writes it.
from scenarios_edges import COSTLY_CACHE_LOGS as LOGS, costly_cache  # noqa: E402

LIMIT = 120  # seconds after SIGTERM; a process still running then is killed (shown as over 120)


class Run:
    def __init__(self, app, cache):
        self.session = PrivateSession("kestrevane-quit-")
        self.root, self.env, self.processes = self.session.root, self.session.env, self.session.processes
        os.makedirs(os.path.join(self.root, "home", ".claude", "projects", "-home-dev-p"))
        os.makedirs(os.path.join(self.root, "data", "Kestrevane"), mode=0o700)
        with open(os.path.join(self.root, "data", "Kestrevane", "claude-usage-cache.json"), "w") as handle:
            handle.write(cache.replace("@ROOT@", os.path.join(self.root, "home", ".claude", "projects")))
        self.log = open(os.path.join(self.root, "app.log"), "w+", encoding="utf-8")
        self.started = time.monotonic()
        self.app = subprocess.Popen([app], env=self.env, stdout=self.log, stderr=subprocess.STDOUT)

    def quit(self):
        """(seconds from launch to the first window, from SIGTERM to exit, CPU seconds)."""
        deadline = time.monotonic() + 120
        while '("kestrevane" "kestrevane")' not in subprocess.run(["xwininfo", "-root", "-tree"], env=self.env,
                                                                  capture_output=True, text=True).stdout:
            if self.app.poll() is not None or time.monotonic() > deadline:
                self.app.kill()
                raise SystemExit("the app showed no window")
            time.sleep(0.05)
        shown = time.monotonic() - self.started
        signalled = time.monotonic()
        self.app.terminate()
        while True:
            pid, status, usage = os.wait4(self.app.pid, os.WNOHANG)
            if pid != 0:
                break
            if time.monotonic() - signalled > LIMIT:
                self.app.kill()  # counted as the limit: "more than" it
                _, status, usage = os.wait4(self.app.pid, 0)
                break
            time.sleep(0.01)
        exited = time.monotonic() - signalled
        self.app.returncode = os.waitstatus_to_exitcode(status)
        return shown, exited, usage.ru_utime + usage.ru_stime

    def stop(self):
        if self.app.poll() is None:
            self.app.kill()
            self.app.wait()
        self.session.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--app", action="append", required=True, help="[label=]path of a kestrevane binary")
    parser.add_argument("--runs", type=int, default=3)
    options = parser.parse_args()
    builds = []
    for given in options.app:
        label, _, path = given.rpartition("=")
        builds.append((label or path, os.path.abspath(path)))
    cache = costly_cache("@ROOT@")
    figures = {label: [] for label, _ in builds}
    for _ in range(options.runs):
        for label, path in builds:
            run = Run(path, cache)
            try:
                figures[label].append(run.quit())
            finally:
                run.stop()
    load = os.getloadavg()
    print(f"SIGTERM to exit with a {len(cache) / 1e6:.1f} MB cache of {LOGS} logs' records, {options.runs} runs each; "
          f"load {load[0]:.1f} {load[1]:.1f} {load[2]:.1f} on {os.cpu_count()} cores")
    print(f"{'build':<12} {'to window':>10} {'SIGTERM to exit (each run)':>40} {'CPU (median)':>13}")
    for label, runs in figures.items():
        exits = " ".join(f"{exited:.2f}" for _, exited, _ in runs)
        print(f"{label:<12} {statistics.median(s for s, _, _ in runs):>8.2f} s {exits:>38} s "
              f"{statistics.median(c for _, _, c in runs):>11.2f} s")
    return 0


if __name__ == "__main__":
    sys.exit(main())
