#!/usr/bin/env python3
"""The anonymous memory (RssAnon) each build holds at rest beside a month of usage logs, the builds
running together in the same minutes. Run by hand (Release builds, not in CI):

    bench/memory_at_rest.py --app before=/path/to/older/kestrevane --app after=build/release/app/kestrevane
                            [--logs /tmp/loghome] [--samples 6] [--every 10] [--no-window]

Every application gets a private X server (Xvfb), D-Bus session and data folder (the end-to-end
harness), all of them reading the same home of logs (bench/generate_usage_logs.py writes one into
--logs when it holds none: a month, 2,000 Claude Code and 300 Codex logs). Once every build has
finished its first scans (its Claude cache written) and settled, RssAnon is sampled --samples times,
--every seconds apart, with the load average beside each sample. Then (unless --no-window) each
build opens Settings on its Menu Bar tab (the page faults that took are counted), closes it, and is
sampled again once the hidden window was freed (15 s later): the memory a window leaves behind.

Needs: Xvfb, dbus-daemon, xdotool.
"""

import argparse
import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

from harness import ALL_MODULES, LAUNCH_TIMEOUT, Session, quit_app, wait_until  # noqa: E402
from window_cost import anonymous_mib  # noqa: E402


def load():
    return " ".join(open("/proc/loadavg", encoding="ascii").read().split()[:3])


def cache_written(session):
    for folder, _, files in os.walk(session.data_home):
        if "claude-usage-cache.json" in files:
            return True
    return False


def breakdown(pid):
    """Anonymous MiB in the main heap ([heap]), in mappings of 1 MiB or more (other threads' heaps,
    large blocks, chunk buffers) and in the rest, from /proc/<pid>/smaps."""
    parts = {"main heap": 0, "large maps": 0, "rest": 0}
    name, size = None, 0
    with open(f"/proc/{pid}/smaps", encoding="utf-8", errors="replace") as handle:
        for line in handle:
            fields = line.split()
            if "-" in fields[0] and len(fields) >= 5 and not fields[0].endswith(":"):
                low, high = (int(part, 16) for part in fields[0].split("-"))
                name, size = (fields[5] if len(fields) > 5 else ""), high - low
            elif fields[0] == "Anonymous:":
                kib = int(fields[1])
                part = "main heap" if name == "[heap]" else "large maps" if not name and size >= 1 << 20 else "rest"
                parts[part] += kib
    return ", ".join(f"{key} {value / 1024:.1f}" for key, value in parts.items())


def sample(apps, samples, every, label):
    values = {name: [] for name in apps}
    for index in range(samples):
        if index:
            time.sleep(every)
        cells = []
        for name, app in apps.items():
            values[name].append(anonymous_mib(app.pid))
            cells.append(f"{name} {values[name][-1]:.1f} MiB")
        print(f"  {label} sample {index + 1}, load {load()}: " + ", ".join(cells), flush=True)
    for name, app in apps.items():
        print(f"  {label}: {name} anonymous MiB by mapping: {breakdown(app.pid)}", flush=True)
    for name, got in values.items():
        print(f"  {label}: {name} RssAnon median {statistics.median(got):.1f} MiB "
              f"(min {min(got):.1f}, max {max(got):.1f})", flush=True)
    return values


def minor_faults(pid):
    with open(f"/proc/{pid}/stat", encoding="ascii") as handle:
        return int(handle.read().rsplit(")", 1)[1].split()[7])


def open_and_close_settings(session, app):
    """Opens Settings on its Menu Bar tab and closes it; the page faults the opening took."""
    faults = minor_faults(app.pid)
    session.launch().wait_exit(LAUNCH_TIMEOUT)
    window = session.wait_for_window("settings")
    session.click(window, 78, 88)  # the rail's Menu Bar tab
    time.sleep(2)
    faults = minor_faults(app.pid) - faults
    session.run(["xdotool", "windowfocus", "--sync", window])
    session.key("ctrl+w")
    wait_until(lambda: session.count_windows("settings") == 0, LAUNCH_TIMEOUT, "Settings to close")
    return faults


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--app", action="append", required=True, help="label=path, once per build")
    parser.add_argument("--logs", default=os.path.join(tempfile.gettempdir(), "kestrevane-bench-logs"))
    parser.add_argument("--samples", type=int, default=6)
    parser.add_argument("--every", type=float, default=10)
    parser.add_argument("--settle", type=float, default=30, help="seconds after the first scans")
    parser.add_argument("--no-window", action="store_true")
    arguments = parser.parse_args()
    builds = [entry.split("=", 1) for entry in arguments.app]
    if not os.path.isdir(os.path.join(arguments.logs, ".claude")):
        print(f"writing a month of logs into {arguments.logs}", flush=True)
        subprocess.run([sys.executable, os.path.join(HERE, "generate_usage_logs.py"), arguments.logs], check=True)

    state = {"schemaVersion": 2, "order": ALL_MODULES, "hidden": [], "prefs": {"hasOnboarded": True}}
    sessions, apps = {}, {}
    try:
        for name, path in builds:
            session = Session(path, tempfile.mkdtemp(prefix=f"memory-at-rest-{name}-"), name, screen=(1920, 1080),
                              state=state)
            session.home = os.path.abspath(arguments.logs)  # every build reads the same logs
            sessions[name] = session.start()
            apps[name] = session.launch()
            print(f"{name}: {path}", flush=True)
        for name, session in sessions.items():
            session.wait_for_window("strip")
        started = time.monotonic()
        for name, session in sessions.items():
            wait_until(lambda: cache_written(session), 600, f"{name}'s first scan")
        print(f"first scans done after {time.monotonic() - started:.0f} s; {os.cpu_count()} CPUs, load {load()}; "
              f"settling {arguments.settle:.0f} s", flush=True)
        time.sleep(arguments.settle)
        sample(apps, arguments.samples, arguments.every, "at rest")
        if not arguments.no_window:
            for name, session in sessions.items():
                faults = open_and_close_settings(session, apps[name])
                print(f"  {name}: opening Settings on its Menu Bar tab took {faults} page faults", flush=True)
            time.sleep(20)  # the hidden window is freed 15 s after it closed
            sample(apps, arguments.samples, arguments.every, "after a window")
        for app in apps.values():
            quit_app(app)
    finally:
        for session in sessions.values():
            session.stop()
            shutil.rmtree(session.artifacts, ignore_errors=True)


if __name__ == "__main__":
    main()
