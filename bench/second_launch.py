#!/usr/bin/env python3
"""What a second launch costs: the time from exec to exit of `kestrevane` started while another
copy runs, wall and processor time (user + system, from the child's resource usage), for each
build given, side by side in one run. Each build gets its own running first copy, its own private
X server (Xvfb) and D-Bus session and an empty home; the second launches of the builds alternate,
so a busy machine weighs on all alike. Run by hand, not in CI:

    bench/second_launch.py --app before=/tmp/old/kestrevane --app after=build/release/app/kestrevane
    bench/second_launch.py --runs 50 --app build/test/app/kestrevane

Goals at rest: Release under 100 ms, the sanitizer build under 1 s.

With --shapes it instead counts the copies that run when the lock is in a shape a backup, an
administrator or a second data folder leaves it in, for each build given (run as root, on a file
system that takes `chattr +i`):

    bench/second_launch.py --shapes --app before=/tmp/old/kestrevane --app after=build/release/app/kestrevane

  - a hard link made to the running copy's app.lock, then 3 launches;
  - an empty app.lock made immutable, then 3 launches;
  - the data folder made immutable (no app.lock in it), then 3 launches;
  - copies of two data folders A and B sharing one runtime folder, then B launched again: which copy
    was asked to reopen, and what the launch said;
  - with a copy running, its app.lock removed and made anew, then 3 launches without XDG_RUNTIME_DIR;
  - with a copy running, the data folder moved aside and made anew, then 3 launches: and whether
    anything wrote the moved folder after that (the copies are then ended with SIGTERM, which saves).
Goal: one copy in each of the first three and the last two, B (or a line saying B could not be
reached) in the fourth, and the moved folder not written.

With --setting-race N it instead runs N trials per build of what a restore or clean-up script does
right after a change of the user's (the end-to-end harness: Xvfb, openbox, a private D-Bus session
and accessibility bus; run with /usr/bin/python3, which has pyatspi): a copy runs, its Settings show
the appearance and "Dark" is clicked; right after the click (within 0.2 s) app.lock is removed and
made anew and the app is launched without XDG_RUNTIME_DIR. A trial holds when the first copy still
runs once the launch has exited or started and the running copy checked its folder again, and when,
after the copies left are ended with SIGTERM, state.json says "dark":

    /usr/bin/python3 bench/second_launch.py --setting-race 10 --app before=… --app after=…

Goal: 10 of 10.
"""

import argparse
import glob
import json
import signal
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
        sockets = os.path.join(self.root, "runtime", "kestrevane", "app*.socket")
        deadline = time.monotonic() + 120
        while not glob.glob(sockets):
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


STARTED = "Kestrevane: started"
SETTLE = 15  # seconds a launch is given to exit before it counts as a running copy


class Launches:
    """Launches of one build in one private session, each with its own log; `data` picks the data
    folder (XDG_DATA_HOME) of a launch."""

    def __init__(self, app):
        self.app = app
        self.session = PrivateSession("kestrevane-lock-shapes-")
        self.launched = []
        self.immutable = []

    def data_folder(self, data="data"):
        return self.session.path(data, "Kestrevane")

    def launch(self, data="data", runtime=True):
        log = open(self.session.path(f"launch-{len(self.launched)}.log"), "w+", encoding="utf-8")
        env = dict(self.session.env, XDG_DATA_HOME=self.session.path(data))
        if not runtime:
            env["XDG_RUNTIME_DIR"] = ""
        os.makedirs(env["XDG_DATA_HOME"], exist_ok=True)
        process = subprocess.Popen([self.app], env=env, stdout=log, stderr=subprocess.STDOUT)
        self.session.processes.append(process)
        self.launched.append((process, log))
        return process, log

    @staticmethod
    def text(log):
        log.flush()
        log.seek(0)
        return log.read()

    def settle(self, process, log):
        """Waits until the launch has exited or has started; True when it runs."""
        deadline = time.monotonic() + SETTLE
        while time.monotonic() < deadline:
            if process.poll() is not None:
                return False
            if STARTED in self.text(log):
                return True
            time.sleep(0.05)
        return process.poll() is None

    def launch_settled(self, data="data", runtime=True):
        process, log = self.launch(data, runtime)
        return self.settle(process, log), log

    def make_immutable(self, path):
        subprocess.run(["chattr", "+i", path], check=True)
        self.immutable.append(path)

    def running(self):
        return sum(1 for process, _ in self.launched if process.poll() is None)

    def lines(self):
        """The first line of each launch that did not run, shortened."""
        said = []
        for process, log in self.launched:
            if process.poll() is not None:
                text = self.text(log).strip().splitlines()
                said.append((text[-1] if text else "(nothing)")[:110])
        return said

    def stop(self):
        for path in self.immutable:
            subprocess.run(["chattr", "-i", path], check=False)
        self.session.stop()


def shape_hard_link(launches):
    assert launches.launch_settled()[0], "the first copy did not start"
    os.link(os.path.join(launches.data_folder(), "app.lock"), launches.session.path("backup-app.lock"))
    for _ in range(3):
        launches.launch_settled()
    return f"{launches.running()} running"


def shape_immutable_lock(launches):
    os.makedirs(launches.data_folder(), mode=0o700)
    lock = os.path.join(launches.data_folder(), "app.lock")
    open(lock, "w", encoding="utf-8").close()
    launches.make_immutable(lock)
    for _ in range(3):
        launches.launch_settled()
    return f"{launches.running()} running"


def shape_immutable_folder(launches):
    os.makedirs(launches.data_folder(), mode=0o700)
    launches.make_immutable(launches.data_folder())
    for _ in range(3):
        launches.launch_settled()
    return f"{launches.running()} running"


def shape_two_data_folders(launches):
    _, log_a = launches.launch("data-a")
    assert launches.settle(*launches.launched[-1]), "A did not start"
    ok_b, log_b = launches.launch_settled("data-b")
    assert ok_b, "B did not start"
    process, log = launches.launch("data-b")
    process.wait(timeout=60)
    deadline = time.monotonic() + 5
    reopened = lambda text: "reopen requested by a second launch" in text
    while time.monotonic() < deadline and not (reopened(launches.text(log_a)) or reopened(launches.text(log_b))):
        time.sleep(0.05)
    whom = [name for name, text in (("A", launches.text(log_a)), ("B", launches.text(log_b))) if reopened(text)]
    return f"{launches.running()} running; reopened: {' '.join(whom) or 'none'}"


def wait_for_check(launches, first):
    """Gives the first copy a few seconds to check its data folder again (a build that does so says
    so, or quits)."""
    process, log = first
    deadline = time.monotonic() + 5
    while time.monotonic() < deadline and process.poll() is None:
        text = launches.text(log)
        if "changed under this copy" in text:
            return
        time.sleep(0.05)


def shape_lock_replaced(launches):
    assert launches.launch_settled()[0], "the first copy did not start"
    first = launches.launched[-1]
    lock = os.path.join(launches.data_folder(), "app.lock")
    os.remove(lock)
    open(lock, "w", encoding="utf-8").close()
    for _ in range(3):
        launches.launch_settled(runtime=False)
    wait_for_check(launches, first)
    return f"{launches.running()} running"


def folder_contents(folder):
    return {name: (os.lstat(os.path.join(folder, name)).st_size, os.lstat(os.path.join(folder, name)).st_mtime_ns)
            for name in sorted(os.listdir(folder))}


def shape_folder_moved(launches):
    assert launches.launch_settled()[0], "the first copy did not start"
    first = launches.launched[-1]
    folder = launches.data_folder()
    os.rename(folder, folder + ".moved")
    os.mkdir(folder, 0o700)
    for _ in range(3):
        launches.launch_settled()
    wait_for_check(launches, first)
    running = launches.running()
    kept = folder_contents(folder + ".moved")
    for process, _ in launches.launched:
        if process.poll() is None:
            process.terminate()
            process.wait(timeout=60)
    written = folder_contents(folder + ".moved") != kept
    return f"{running} running; moved folder {'written' if written else 'not written'} after that"


SHAPES = (("hard link to the held app.lock, 3 launches", shape_hard_link),
          ("immutable empty app.lock, 3 launches", shape_immutable_lock),
          ("immutable data folder, 3 launches", shape_immutable_folder),
          ("data folders A and B, B launched again", shape_two_data_folders),
          ("app.lock made anew, 3 launches without XDG_RUNTIME_DIR", shape_lock_replaced),
          ("data folder moved aside and made anew, 3 launches", shape_folder_moved))


def run_shapes(builds, only=None):
    load = os.getloadavg()
    print(f"lock shapes; load {load[0]:.1f} {load[1]:.1f} {load[2]:.1f} on {os.cpu_count()} cores")
    for name, shape in SHAPES:
        if only and not any(word in name for word in only):
            continue
        for label, app in builds:
            launches = Launches(app)
            try:
                outcome = shape(launches)
                said = launches.lines()
            finally:
                launches.stop()
            print(f"{name:<54} {label:<8} {outcome}")
            for line in said:
                print(f"{'':<63}exited: {line}")
    return 0


def setting_race_trial(app):
    """One trial (see --setting-race): (the first copy still ran, the setting was in state.json,
    seconds from the click to the new app.lock)."""
    here = os.path.dirname(os.path.abspath(__file__))
    sys.path.insert(0, os.path.join(here, "..", "tests", "e2e"))
    import tempfile
    from accessibility import Accessibility
    from harness import LAUNCH_TIMEOUT, QUIT_DEADLINE, Session, wait_until

    session = Session(app, tempfile.mkdtemp(prefix="kestrevane-setting-race-"), "setting-race", window_manager=True,
                      state={"schemaVersion": 2, "order": ["cpu", "mem", "dash"], "prefs": {"hasOnboarded": True}})
    session.start()
    try:
        first = session.launch(accessible=True, extra_env={"KESTREVANE_APPEARANCE": "light"})
        session.wait_for_strip()
        opener = session.launch()
        assert opener.wait_exit(QUIT_DEADLINE) == 0
        session.wait_for_window("settings")
        tree = Accessibility(session)
        tree.wait_for_text("Appearance", timeout=LAUNCH_TIMEOUT)
        dark = tree.wait_for(name="Dark", timeout=LAUNCH_TIMEOUT)
        x, y, width, height = dark["extents"]
        lock = os.path.join(session.data_home, "Kestrevane", "app.lock")
        session.run(["xdotool", "mousemove", str(x + width // 2), str(y + height // 2), "click", "1"])
        clicked = time.monotonic()
        os.remove(lock)
        open(lock, "w", encoding="utf-8").close()
        made = time.monotonic() - clicked
        launch = session.launch(extra_env={"XDG_RUNTIME_DIR": ""})
        wait_until(lambda: not launch.running() or STARTED in launch.log(), LAUNCH_TIMEOUT, "the launch to exit or start")
        wait_until(lambda: "changed under this copy" in first.log() or "this copy stops writing" in first.log()
                   or not first.running(), LAUNCH_TIMEOUT, "the first copy to check its folder again")
        kept = first.running()
        for copy in (first, launch):
            if copy.running():
                copy.signal(signal.SIGTERM)
                copy.wait_exit(60)
        with open(session.state_file, encoding="utf-8") as handle:
            saved = json.load(handle).get("appearance") == "dark"
        return kept, saved, made
    finally:
        session.stop()


def run_setting_race(builds, trials):
    results = {label: [] for label, _ in builds}
    for _ in range(trials):
        for label, app in builds:
            results[label].append(setting_race_trial(app))
    load = os.getloadavg()
    print(f"a setting changed, app.lock made anew, a launch without XDG_RUNTIME_DIR; {trials} trials each; "
          f"load {load[0]:.1f} {load[1]:.1f} {load[2]:.1f} on {os.cpu_count()} cores")
    for label, runs in results.items():
        kept = sum(1 for run in runs if run[0])
        saved = sum(1 for run in runs if run[1])
        slowest = max(run[2] for run in runs)
        print(f"{label:<10} first copy still ran {kept} of {len(runs)}; the setting in state.json {saved} of {len(runs)}; "
              f"app.lock made anew at most {slowest * 1000:.0f} ms after the click")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--app", action="append", required=True, help="[label=]path of a kestrevane binary")
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--warmup", type=int, default=2)
    parser.add_argument("--shapes", action="store_true", help="count the copies the lock's shapes let run")
    parser.add_argument("--shape", action="append", help="with --shapes, only the shapes whose name holds this")
    parser.add_argument("--setting-race", type=int, metavar="N", help="N trials of a change, a new app.lock and a launch")
    options = parser.parse_args()
    if options.setting_race:
        return run_setting_race([(label or path, os.path.abspath(path))
                                 for label, _, path in (given.rpartition("=") for given in options.app)],
                                options.setting_race)
    if options.shapes:
        return run_shapes([(label or path, os.path.abspath(path))
                           for label, _, path in (given.rpartition("=") for given in options.app)], options.shape)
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
