#!/usr/bin/env python3
"""The peak resident memory of `kestrevane` at start with a Claude usage cache one of whose log
records holds a huge `ids` array (60 M numbers, 120 MB, under the file's 128 MiB cap), beside the
same build's usual peak (no cache), for each build given, side by side in one run. The record is
stored under the reader's own root, or under another root (which a save would copy along).

Each run starts the app on its own private X server (Xvfb), D-Bus session and home (with an empty
~/.claude/projects), waits for its first window and then until its processor time stops growing
(no more than 0.05 s of user + system time over 3 s), and reads VmHWM and VmRSS from
/proc/<pid>/status; the builds alternate run by run. Run by hand, not in CI:

    bench/claude_cache_peak_rss.py --app before=/work/wt/base/build/release/app/kestrevane \\
        --app after=build/release/app/kestrevane --runs 2

Goal: the cache's peak under 64 MiB above the usual peak, and the cache dropped with one line.
"""

import argparse
import os
import statistics
import subprocess
import sys
import time

from private_session import PrivateSession

SETTLE_SECONDS = 3.0
SETTLE_CPU = 0.05
LIMIT = 240  # seconds from launch; a run still busy then is read as it is


def huge_ids_cache(root, ids):
    """The cache's real shape: one root holding one log's record whose ids hold `ids` numbers."""
    record_head = ('{"byDayModel":[],"claims":[],"headEnd":0,"headOffset":0,"ids":[')
    record_tail = ('],"inode":1,"mtime":0,"offset":0,"project":"p","projectResolved":false,"recent":[],'
                   '"size":0,"truncated":false}')
    head = ('{"roots":{"' + root + '":{"' + root + '/-home-dev-p/a.jsonl":' + record_head).encode()
    tail = (record_tail + '}},"timeZone":"UTC","version":1}').encode()
    return head, ids, tail


def write_cache(path, parts):
    head, ids, tail = parts
    with open(path, "wb") as handle:
        handle.write(head)
        block = b"7," * 1_000_000
        left = ids - 1
        while left > 0:
            count = min(left, 1_000_000)
            handle.write(block[:2 * count])
            left -= count
        handle.write(b"7")
        handle.write(tail)


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat", encoding="utf-8") as handle:
        fields = handle.read().rsplit(")", 1)[1].split()
    return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")


def memory(pid):
    figures = {}
    with open(f"/proc/{pid}/status", encoding="utf-8") as handle:
        for line in handle:
            name, _, value = line.partition(":")
            if name in ("VmHWM", "VmRSS"):
                figures[name] = int(value.split()[0]) / 1024  # MiB
    return figures


class Run:
    def __init__(self, app, cache_kind, ids):
        self.session = PrivateSession("kestrevane-cache-rss-")
        self.root, self.env, self.processes = self.session.root, self.session.env, self.session.processes
        projects = os.path.join(self.root, "home", ".claude", "projects")
        os.makedirs(os.path.join(projects, "-home-dev-p"))
        os.makedirs(os.path.join(self.root, "data", "Kestrevane"), mode=0o700)
        if cache_kind != "none":
            root = projects if cache_kind == "own root" else "/elsewhere/.claude/projects"
            write_cache(os.path.join(self.root, "data", "Kestrevane", "claude-usage-cache.json"),
                        huge_ids_cache(root, ids))
        self.log = open(os.path.join(self.root, "app.log"), "w+", encoding="utf-8")
        self.started = time.monotonic()
        self.app = subprocess.Popen([app], env=self.env, stdout=self.log, stderr=subprocess.STDOUT)

    def measure(self):
        """(VmHWM MiB, VmRSS MiB, CPU seconds, seconds to settle, whether the cache was dropped)."""
        while '("kestrevane" "kestrevane")' not in subprocess.run(["xwininfo", "-root", "-tree"], env=self.env,
                                                                  capture_output=True, text=True).stdout:
            if self.app.poll() is not None or time.monotonic() - self.started > LIMIT:
                raise SystemExit("the app showed no window")
            time.sleep(0.05)
        last = cpu_seconds(self.app.pid)
        while time.monotonic() - self.started < LIMIT:
            time.sleep(SETTLE_SECONDS)
            now = cpu_seconds(self.app.pid)
            if now - last <= SETTLE_CPU:
                break
            last = now
        figures = memory(self.app.pid)
        self.log.flush()
        self.log.seek(0)
        dropped = sum(1 for line in self.log if "Claude usage cache dropped" in line)
        return figures["VmHWM"], figures["VmRSS"], cpu_seconds(self.app.pid), time.monotonic() - self.started, dropped

    def stop(self):
        if self.app.poll() is None:
            self.app.terminate()
            try:
                self.app.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.app.kill()
                self.app.wait()
        self.session.stop()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--app", action="append", required=True, help="[label=]path of a kestrevane binary")
    parser.add_argument("--runs", type=int, default=2)
    parser.add_argument("--ids", type=int, default=60_000_000, help="numbers in the record's ids")
    options = parser.parse_args()
    builds = []
    for given in options.app:
        label, _, path = given.rpartition("=")
        builds.append((label or path, os.path.abspath(path)))
    kinds = ("none", "own root", "other root")
    figures = {(label, kind): [] for label, _ in builds for kind in kinds}
    for _ in range(options.runs):
        for kind in kinds:
            for label, path in builds:
                run = Run(path, kind, options.ids)
                try:
                    figures[(label, kind)].append(run.measure())
                finally:
                    run.stop()
    load = os.getloadavg()
    print(f"Claude usage cache with one record of {options.ids:,} ids ({2 * options.ids / 1e6:.0f} MB), "
          f"{options.runs} runs each; load {load[0]:.1f} {load[1]:.1f} {load[2]:.1f} on {os.cpu_count()} cores")
    print(f"{'build':<10} {'cache':<11} {'peak (VmHWM)':>13} {'above usual':>12} {'resident':>9} {'CPU':>8} "
          f"{'settled':>8} {'drop lines':>10}")
    for label, _ in builds:
        usual = statistics.median(run[0] for run in figures[(label, "none")])
        for kind in kinds:
            runs = figures[(label, kind)]
            peak = statistics.median(run[0] for run in runs)
            print(f"{label:<10} {kind:<11} {peak:>9.0f} MiB {peak - usual:>8.0f} MiB "
                  f"{statistics.median(run[1] for run in runs):>5.0f} MiB "
                  f"{statistics.median(run[2] for run in runs):>6.2f} s {statistics.median(run[3] for run in runs):>6.1f} s "
                  f"{' '.join(str(run[4]) for run in runs):>10}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
