#!/usr/bin/env python3
"""The cost of an open window, side by side with btop refreshing once a second, and the anonymous
memory the windows keep once closed. Run by hand (Release build, not in CI):

    bench/window_cost.py [--app build/release/app/kestrevane] [--seconds 60] [--windows 3]
                         [--label after] [--app-before /path/to/older/kestrevane]

In a private Xvfb display and D-Bus session (the end-to-end harness) it starts the app showing every
module and btop (in tmux, update_ms 1000), then measures over the same windows of time the CPU of
both processes, summed over all their threads in nanoseconds (/proc/<pid>/task/*/schedstat):
with no window open, with the Usage History window open (opened with Ctrl+Alt+H from the CPU
panel) and with Settings open on its Menu Bar tab (a second launch, then a click on the tab). Between steps it
reports the app's anonymous memory (RssAnon): at rest, after each window was opened and closed, and
20 s later, once the hidden windows were freed.
With --app-before, the older build is measured first in the same way, for a before/after in one run.

Needs: Xvfb, dbus-daemon, xdotool, tmux, btop (a Debian package; install it for measuring only).
"""

import argparse
import glob
import os
import shutil
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

from harness import ALL_MODULES, LAUNCH_TIMEOUT, Session, quit_app, wait_until  # noqa: E402


def cpu_ns(pid):
    """Nanoseconds on CPU of every thread of `pid` so far."""
    total = 0
    for path in glob.glob(f"/proc/{pid}/task/*/schedstat"):
        try:
            with open(path, encoding="ascii") as handle:
                total += int(handle.read().split()[0])
        except (OSError, ValueError, IndexError):
            continue  # a thread that ended while it was read
    return total


def anonymous_mib(pid):
    with open(f"/proc/{pid}/status", encoding="ascii") as handle:
        for line in handle:
            if line.startswith("RssAnon:"):
                return int(line.split()[1]) / 1024
    return 0.0


def start_btop(work, socket):
    """btop refreshing once a second in a tmux server named `socket`, configured in `work`; its pid."""
    os.makedirs(os.path.join(work, "btop"))
    with open(os.path.join(work, "btop", "btop.conf"), "w", encoding="ascii") as handle:
        handle.write("update_ms = 1000\n")
    subprocess.run(["tmux", "-L", socket, "new-session", "-d", "-x", "200", "-y", "50",
                    f"exec env XDG_CONFIG_HOME='{work}' TERM=xterm-256color btop"], check=True)
    return int(subprocess.run(["tmux", "-L", socket, "list-panes", "-F", "#{pane_pid}"], check=True,
                              capture_output=True, text=True).stdout.split()[0])


def measure(app_pid, btop_pid, seconds, windows):
    """(app %, btop %) of one core for each of `windows` consecutive windows of `seconds`."""
    out = []
    for _ in range(windows):
        a0, b0 = cpu_ns(app_pid), cpu_ns(btop_pid)
        time.sleep(seconds)
        a1, b1 = cpu_ns(app_pid), cpu_ns(btop_pid)
        out.append(((a1 - a0) / seconds / 1e7, (b1 - b0) / seconds / 1e7))
    return out


def show(label, figures):
    ratios = [app / btop for app, btop in figures if btop > 0]
    cells = ", ".join(f"{app:.3f} % vs {btop:.3f} %" for app, btop in figures)
    spread = f"{min(ratios):.2f}–{max(ratios):.2f}" if ratios else "n/a"
    print(f"  {label:<22} app vs btop per window: {cells}; app / btop {spread}", flush=True)


def run(app_path, seconds, windows, name):
    state = {"schemaVersion": 2, "order": ALL_MODULES, "hidden": [], "prefs": {"hasOnboarded": True}}
    session = Session(app_path, tempfile.mkdtemp(prefix="window-cost-"), name, screen=(1920, 1080), state=state)
    session.start()
    work = tempfile.mkdtemp(prefix="window-cost-btop-")
    socket = f"window-cost-{os.getpid()}"
    try:
        btop_pid = start_btop(work, socket)
        app = session.launch()
        strip = session.wait_for_window("strip")
        time.sleep(5)  # the first readings and scans settle
        print(f"{name}: {app_path}; {os.cpu_count()} CPUs, load {open('/proc/loadavg').read().split()[:3]}")
        print(f"  anonymous memory at rest: {anonymous_mib(app.pid):.1f} MiB", flush=True)
        show("no window open", measure(app.pid, btop_pid, seconds, windows))

        def open_history():
            # The CPU panel takes the focus; Ctrl+Alt+H opens the window.
            frame = session.geometry(strip)
            session.click(strip, 6 + (ALL_MODULES.index("cpu") + 1) * 40, frame["height"] // 2)
            panel = session.wait_for_window("panel")
            session.run(["xdotool", "windowfocus", "--sync", panel])
            session.key("ctrl+alt+h")
            return session.wait_for_window("history")

        def open_settings():
            # A second launch opens Settings; a click on the rail shows its Menu Bar tab.
            session.launch().wait_exit(LAUNCH_TIMEOUT)
            window = session.wait_for_window("settings")
            session.click(window, 78, 88)
            return window

        for title, role, opener in (("Usage History", "history", open_history),
                                    ("Settings (Menu Bar)", "settings", open_settings)):
            window = opener()
            time.sleep(2)
            print(f"  anonymous memory with {title} open: {anonymous_mib(app.pid):.1f} MiB", flush=True)
            show(f"{title} open", measure(app.pid, btop_pid, seconds, windows))
            session.run(["xdotool", "windowfocus", "--sync", window])
            session.key("ctrl+w")
            wait_until(lambda: session.count_windows(role) == 0, LAUNCH_TIMEOUT, f"{title} to close")
            time.sleep(2)
            print(f"  anonymous memory after closing {title}: {anonymous_mib(app.pid):.1f} MiB", flush=True)
        # A window left hidden is freed after a while (15 s) with what it built.
        time.sleep(20)
        print(f"  anonymous memory once the closed windows were freed: {anonymous_mib(app.pid):.1f} MiB", flush=True)
        quit_app(app)
    finally:
        subprocess.run(["tmux", "-L", socket, "kill-server"], check=False, capture_output=True)
        session.stop()
        shutil.rmtree(work, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--app", default=os.path.join(HERE, "..", "build", "release", "app", "kestrevane"))
    parser.add_argument("--app-before")
    parser.add_argument("--seconds", type=float, default=60)
    parser.add_argument("--windows", type=int, default=3)
    arguments = parser.parse_args()
    for tool in ("Xvfb", "dbus-daemon", "xdotool", "tmux", "btop"):
        if shutil.which(tool) is None:
            sys.exit(f"needs {tool}")
    if arguments.app_before:
        run(arguments.app_before, arguments.seconds, arguments.windows, "before")
    run(arguments.app, arguments.seconds, arguments.windows, "after" if arguments.app_before else "app")


if __name__ == "__main__":
    main()
