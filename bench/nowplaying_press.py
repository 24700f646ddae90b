#!/usr/bin/env python3
"""What a Play/Pause press costs the running application, and whether a burst of presses leaves it
answering. Run by hand (not in CI), with the builds to compare side by side:

    bench/nowplaying_press.py --app before=/path/to/older/kestrevane --app after=build/release/app/kestrevane
                              [--presses 10] [--burst 40] [--burst-delay 30] [--perf /tmp/press.data]

Every build gets a private X server (Xvfb) with openbox, a D-Bus session with the accessibility bus,
and the stand-in MPRIS player built beside it (tests/fake-mpris-player), playing a track whose
position moves on. Each application shows only the Now Playing item; its panel is opened and the
keyboard focus put on Pause with Tab, as a keyboard user does.

1. Presses one second apart: the builds take turns, press by press (xdotool key space, to the
   focused button), --presses times each. A press's cost is the CPU of the application's whole
   process tree (every thread of the app and of every process below it,
   /proc/<pid>/task/*/schedstat) over the second that follows it. A process that a press starts
   and that leaves the tree (a detached command) is counted too: this script is the sub-reaper of
   the applications' descendants, so such a process is reaped here and its CPU (wait4's rusage)
   goes to the press that started it. "net" takes off the tree's resting CPU over the same time,
   measured over 5 s before the presses, the builds side by side. (perf slows the sampled app:
   take figures from a run without --perf.)
2. Two bursts: --burst presses of Space --burst-delay ms apart (xdotool key --repeat) on the
   focused button, then AT-SPI asks the application: after the first, one question (the extents
   of its play/pause button, which the app itself answers); after the second, a walk of its whole
   tree (every node's role, name, states and extents). The figure is the time from the burst's
   last press to the answer, beside the same at rest. The player's state after each burst is
   printed: an even burst leaves it as it was.

With --stopped N it instead stops the media adapter (SIGSTOP, as a debugger or a job control stop
does), presses Space N times 20 ms apart, continues the adapter after 2 s and counts the presses
that reach the player within the next 5 s: presses made while the adapter could take nothing are
not queued to be replayed all at once (goal: at most one, the latest).

With --perf, `perf record -g` samples every thread of the last build's app (and of what it starts)
during the presses (`perf report -i FILE --no-children --sort dso,sym` says where the time goes).

Needs: Xvfb, openbox, dbus-daemon, xdotool, the accessibility bus (at-spi2-core), pyatspi under
/usr/bin/python3, and the builds' tests/fake-mpris-player.
"""

import argparse
import ctypes
import os
import shutil
import signal
import statistics
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

PR_SET_CHILD_SUBREAPER = 36
REST_SECONDS = 5


def load():
    return " ".join(open("/proc/loadavg", encoding="ascii").read().split()[:3])


# --- the probe: one AT-SPI client per session, run under the system Python --------------------

def probe():
    """Finds the application's play/pause button, says "ready", then answers each line on its
    input: "ask" with one question the application answers itself (the button's extents), "walk"
    with a walk of the application's whole tree (each node's role, name, state and extents)."""
    import pyatspi

    def applications():
        desktop = pyatspi.Registry.getDesktop(0)
        return [desktop.getChildAtIndex(i) for i in range(desktop.childCount)]

    def find_button():
        waiting = applications()
        while waiting:
            node = waiting.pop()
            if node is None:
                continue
            try:
                if node.getRoleName() == "push button" and node.name in ("Play", "Pause"):
                    return node
                waiting.extend(node.getChildAtIndex(i) for i in range(node.childCount))
            except Exception:
                continue
        return None

    def walk(node):
        count = 1
        node.getRoleName(), node.name, node.getState()
        try:
            node.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        except NotImplementedError:
            pass
        for index in range(node.childCount):
            child = node.getChildAtIndex(index)
            if child is not None:
                count += walk(child)
        return count

    button = None
    while button is None:
        button = find_button()
        if button is None:
            time.sleep(0.1)
    application = button
    while application.parent is not None and application.parent.getRoleName() != "desktop frame":
        application = application.parent
    print("ready", flush=True)
    for line in sys.stdin:
        try:
            if line.strip() == "walk":
                print(f"answer {walk(application)} nodes", flush=True)
            else:
                extents = button.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
                print(f"answer {extents.x},{extents.y}", flush=True)
        except Exception as error:  # a node went away while it was asked: asked again next time
            button = find_button()
            print(f"answer again ({error.__class__.__name__})", flush=True)


# --- the process tree ---------------------------------------------------------------------------

def thread_ns(pid):
    total = 0
    for task in os.listdir(f"/proc/{pid}/task") if os.path.isdir(f"/proc/{pid}/task") else []:
        try:
            with open(f"/proc/{pid}/task/{task}/schedstat", encoding="ascii") as handle:
                total += int(handle.read().split()[0])
        except (OSError, ValueError, IndexError):
            continue
    return total


def children_of(pid):
    found = []
    try:
        tasks = os.listdir(f"/proc/{pid}/task")
    except OSError:
        return found
    for task in tasks:
        try:
            with open(f"/proc/{pid}/task/{task}/children", encoding="ascii") as handle:
                found += [int(part) for part in handle.read().split()]
        except OSError:
            continue
    return found


def tree_ns(pid):
    total, waiting = 0, [pid]
    while waiting:
        current = waiting.pop()
        total += thread_ns(current)
        waiting += children_of(current)
    return total


class Orphans:
    """The processes that left an application's tree and came to this script (its sub-reaper): the
    CPU of those reaped so far. Only the application's own programs that this script did not start
    itself are reaped (a daemon that the accessibility bus started is none of the app's)."""

    def __init__(self):
        self.ns = 0
        self.count = 0

    @staticmethod
    def ours(pid):
        """A program of the application's own (its name, kept by a zombie too, says so)."""
        try:
            with open(f"/proc/{pid}/comm", encoding="utf-8", errors="replace") as handle:
                return handle.read().startswith("kestrevane")
        except OSError:
            return False

    def reap(self, own, wait_seconds=0.0):
        deadline = time.monotonic() + wait_seconds
        while True:
            alive = 0
            for pid in children_of(os.getpid()):
                if pid in own() or not self.ours(pid):
                    continue
                try:
                    reaped, _, usage = os.wait4(pid, os.WNOHANG)
                except ChildProcessError:
                    continue
                if reaped == 0:
                    alive += 1
                    continue
                self.ns += int((usage.ru_utime + usage.ru_stime) * 1e9)
                self.count += 1
            if alive == 0 or time.monotonic() >= deadline:
                return alive
            time.sleep(0.01)


# --- one build ----------------------------------------------------------------------------------

class Build:
    def __init__(self, name, path, orphans_of, own):
        from accessibility import Accessibility
        from harness import LAUNCH_TIMEOUT, Session, wait_until
        from scenarios_nowplaying import ONLY_NOW_PLAYING, Player

        self.name = name
        self.orphans = orphans_of
        self.own = own
        self.session = Session(path, tempfile.mkdtemp(prefix=f"np-press-{name}-"), name, window_manager=True,
                               state=ONLY_NOW_PLAYING).start()
        self.player = Player(self.session, name="bench")
        self.player.tell("title Harbour Lights", "artist The Quiet Band", "length 240000000", "advance", "play")
        self.app = self.session.launch(accessible=True)
        tree = Accessibility(self.session)
        tree.wait_for(role="push button", name="Now Playing", contains="Harbour Lights", timeout=LAUNCH_TIMEOUT,
                      what="the title on the Now Playing item")
        tree.press("Now Playing", role="push button")
        panel = self.session.wait_for_window("panel")
        tree.wait_for(role="push button", name="Pause", timeout=LAUNCH_TIMEOUT, what="the panel's pause button")
        self.session.run(["xdotool", "windowfocus", "--sync", panel])
        for _ in range(8):
            focused = tree.focused()
            if focused and focused["name"] == "Pause":
                break
            previous = (focused or {}).get("path")
            self.session.key("Tab")
            wait_until(lambda: (tree.focused() or {}).get("path") != previous, LAUNCH_TIMEOUT, "Tab to move on")
        else:
            raise SystemExit(f"{name}: Tab never reached the pause button")
        self.probe = subprocess.Popen(["/usr/bin/python3", os.path.abspath(__file__), "--probe"],
                                      env=self.session.env(), stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
        assert self.probe.stdout.readline().strip() == "ready"
        self.playing = True
        self.press_ms, self.net_ms = [], []

    def tree_ns(self):
        return tree_ns(self.app.pid)

    def toggled(self):
        self.playing = not self.playing
        self.player.wait_for("PlayPause " + ("Playing" if self.playing else "Paused"))

    def ask(self, what="ask"):
        """Seconds until the application answers one AT-SPI question ("ask") or until its whole
        tree has been walked ("walk")."""
        started = time.monotonic()
        self.probe.stdin.write(what + "\n")
        self.probe.stdin.flush()
        line = self.probe.stdout.readline()
        assert line.startswith("answer"), line
        return time.monotonic() - started

    def stop(self):
        from harness import quit_app

        for process in (self.probe,):
            process.stdin.close()
            process.wait(10)
        quit_app(self.app)
        self.player.stop()
        self.session.stop()
        shutil.rmtree(self.session.artifacts, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--app", action="append", help="label=path, once per build")
    parser.add_argument("--presses", type=int, default=10)
    parser.add_argument("--burst", type=int, default=40)
    parser.add_argument("--burst-delay", type=int, default=30, help="ms between the burst's presses")
    parser.add_argument("--perf", help="perf record the last build's presses into this file")
    parser.add_argument("--stopped", type=int, metavar="N", help="N presses while the media adapter is stopped")
    parser.add_argument("--probe", action="store_true", help=argparse.SUPPRESS)
    arguments = parser.parse_args()
    if arguments.probe:
        probe()
        return
    if not arguments.app:
        parser.error("give at least one --app")
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        raise SystemExit("cannot become the sub-reaper of the applications' descendants")

    builds = []
    started_here = set()

    def own():
        # Every process this script started itself, directly or through the harness.
        pids = set(started_here)
        for build in builds:
            pids |= {process.pid for process in build.session._processes}
            pids |= {app.pid for app in build.session.apps}
            pids |= {build.player.process.pid, build.probe.pid}
        return pids

    orphans = Orphans()  # shared: the builds are pressed one at a time
    try:
        for entry in arguments.app:
            name, path = entry.split("=", 1)
            builds.append(Build(name, path, orphans, own))
            print(f"{name}: {path}", flush=True)
        print(f"load at start {load()}", flush=True)
        time.sleep(2)
        if arguments.stopped:
            for build in builds:
                adapter = next(pid for pid in children_of(build.app.pid)
                               if open(f"/proc/{pid}/comm", encoding="utf-8").read().strip().startswith("kestrevane-medi"))
                before = len([line for line in build.player.seen if line.startswith("PlayPause ")])
                os.kill(adapter, signal.SIGSTOP)
                build.session.run(["xdotool", "key", "--delay", "20", "--repeat", str(arguments.stopped), "space"])
                time.sleep(2)
                os.kill(adapter, signal.SIGCONT)
                try:  # reads the player's reports for 5 s
                    build.player.wait_for("(a report no player gives)", timeout=5)
                except AssertionError:
                    pass
                got = len([line for line in build.player.seen if line.startswith("PlayPause ")]) - before
                print(f"{build.name}, load {load()}: {arguments.stopped} presses while the media adapter was stopped; "
                      f"the player got {got} of them after it went on", flush=True)
            return

        # Rest: the trees' CPU per second with the player playing and nobody pressing.
        start = {build.name: build.tree_ns() for build in builds}
        wall = time.monotonic()
        time.sleep(REST_SECONDS)
        elapsed = time.monotonic() - wall
        rest = {build.name: (build.tree_ns() - start[build.name]) / elapsed for build in builds}
        for build in builds:
            print(f"{build.name} at rest: {rest[build.name] / 1e6:.2f} ms of CPU per second", flush=True)

        recorder = None
        if arguments.perf:
            recorder = subprocess.Popen(["perf", "record", "-q", "-g", "-F", "1000", "--inherit", "-p",
                                         str(builds[-1].app.pid), "-o", arguments.perf],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            started_here.add(recorder.pid)
            time.sleep(1)

        # The builds take turns, press by press: a process that left a tree while only one build
        # was pressed is that build's.
        for index in range(arguments.presses):
            for build in builds:
                build.orphans.reap(own, wait_seconds=5)
                tree, orphan = build.tree_ns(), build.orphans.ns
                wall = time.monotonic()
                build.session.key("space")
                build.toggled()
                time.sleep(max(0.0, 1.0 - (time.monotonic() - wall)))
                build.orphans.reap(own, wait_seconds=5)
                elapsed = time.monotonic() - wall
                used = build.tree_ns() - tree + build.orphans.ns - orphan
                build.press_ms.append(used / 1e6)
                build.net_ms.append((used - rest[build.name] * elapsed) / 1e6)
                print(f"press {index + 1}, {build.name}, load {load()}: {used / 1e6:.1f} ms of CPU "
                      f"(net of rest {build.net_ms[-1]:.1f} ms) over {elapsed:.2f} s", flush=True)
        if recorder:
            recorder.send_signal(signal.SIGINT)
            recorder.wait()

        for build in builds:
            print(f"{build.name}: per press median {statistics.median(build.press_ms):.1f} ms "
                  f"(min {min(build.press_ms):.1f}, max {max(build.press_ms):.1f}); net of rest median "
                  f"{statistics.median(build.net_ms):.1f} ms", flush=True)
        print(f"processes that left the trees (reaped and counted here): {orphans.count}", flush=True)

        # The bursts, one build after the other (both at once would share the machine's worst
        # second): after the first the app is asked one question, after the second its whole tree
        # is walked.
        for build in builds:
            expected = "Playing" if arguments.presses % 2 == 0 else "Paused"
            for what in ("ask", "walk"):
                time.sleep(2)
                quiet = build.ask(what)
                tree, orphan = build.tree_ns(), build.orphans.ns
                wall = time.monotonic()
                build.session.run(["xdotool", "key", "--delay", str(arguments.burst_delay), "--repeat",
                                   str(arguments.burst), "space"])
                sent = time.monotonic()
                answered = build.ask(what)
                # The player's reports say whether every press reached it and where they left it.
                reports = build.player.seen
                wanted = len([line for line in reports if line.startswith("PlayPause ")]) + arguments.burst
                while len([line for line in reports if line.startswith("PlayPause ")]) < wanted:
                    build.player.wait_for("PlayPause", timeout=300)
                settled = time.monotonic() - sent
                build.orphans.reap(own, wait_seconds=30)
                used = build.tree_ns() - tree + build.orphans.ns - orphan
                last = [line for line in reports if line.startswith("PlayPause ")][-1].split()[-1]
                if arguments.burst % 2:
                    expected = "Paused" if expected == "Playing" else "Playing"
                question = "one AT-SPI question" if what == "ask" else "a walk of its whole AT-SPI tree"
                print(f"burst of {arguments.burst} presses {arguments.burst_delay} ms apart, {build.name}, load "
                      f"{load()}: sent in {sent - wall:.2f} s; the app answered {question} {answered:.3f} s after "
                      f"the last press (at rest {quiet:.3f} s); the player got all {arguments.burst} presses "
                      f"{settled:.2f} s after the last and is {last} (expected {expected}); "
                      f"{used / 1e6:.0f} ms of CPU over {time.monotonic() - wall:.1f} s", flush=True)
    finally:
        for build in builds:
            try:
                build.stop()
            except Exception as error:  # report and go on ending the others
                print(f"{build.name}: stop failed: {error}", file=sys.stderr)


if __name__ == "__main__":
    main()
