"""Scenarios of the application shell: the strip's dock window (its place below and after a desktop
panel, its left end kept on a narrow screen), quitting on SIGTERM with the state saved, the single
instance, and the notice about a strip that does not fit on the screen."""

import os
import signal
import socket
import subprocess
import time

from first_frame import FrameWatch
from harness import LAUNCH_TIMEOUT, QUIT_DEADLINE, only, quit_app, scaled, wait_until

ALL_MODULES = ["dash", "cpu", "gpu", "mem", "dsk", "diskIO", "net", "sen", "gpuTemp", "fan", "bat", "power", "cc",
               "cx", "mus", "clk"]
# How soon after launch the strip must be on screen. Wall time on a shared or loaded machine
# measures the neighbours as much as the app, so the check bounds the processor time the app spent
# until its strip was found (all threads, sanitizer build included); the wall time is printed.
STRIP_DEADLINE = 3.0


def wait_for_strip(session, app):
    strip = session.wait_for_strip()
    return strip, time.monotonic() - app.started


SESSION_strip_window = {"screen": (1280, 800)}


def scenario_strip_window(session):
    app = session.launch()
    strip, elapsed = wait_for_strip(session, app)
    spent = app.cpu_seconds()
    print(f"strip on screen {elapsed:.2f} s after launch, {spent:.2f} s of processor time")
    if spent > STRIP_DEADLINE:
        session.fail(f"the app spent {spent:.2f} s of processor time before its strip appeared")
    frame = session.geometry(strip)
    width, height = session.screen
    assert frame["y"] == 0, frame
    assert frame["x"] + frame["width"] == width, frame
    assert frame["height"] > 0, frame

    assert session.property(strip, "_NET_WM_WINDOW_TYPE") == "_NET_WM_WINDOW_TYPE_DOCK"
    states = session.property(strip, "_NET_WM_STATE") or ""
    for state in ("_NET_WM_STATE_ABOVE", "_NET_WM_STATE_STICKY", "_NET_WM_STATE_SKIP_TASKBAR"):
        assert state in states, states
    assert session.cardinals(strip, "_NET_WM_DESKTOP") == [0xFFFFFFFF]
    strut = session.cardinals(strip, "_NET_WM_STRUT_PARTIAL")
    assert strut == [0, 0, frame["height"], 0, 0, 0, 0, 0, frame["x"], frame["x"] + frame["width"] - 1, 0, 0], strut
    hints = session.run(["xprop", "-id", strip, "WM_HINTS"]).stdout
    assert "accepts input or input focus: False" in hints, hints

    # A picture of the whole screen for the build tree, once the strip has painted: a window can be
    # mapped a moment before its first paint reaches the screen.
    def painted_screen():
        shot = session.screenshot("screen.png")
        return int(session.run(["identify", "-format", "%k", shot]).stdout) > 2

    wait_until(painted_screen, LAUNCH_TIMEOUT, "the strip's first paint (more than two colours on screen)")

    app.signal(signal.SIGTERM)
    assert app.wait_exit(QUIT_DEADLINE) == 0


SESSION_strip_mapped_with_its_first_frame = {"screen": (1920, 1080), "state": only(*ALL_MODULES)}


def scenario_strip_mapped_with_its_first_frame(session):
    # From the moment its window is mapped, the strip's window shows the strip (its own pixels hold
    # more than two colours, not what lies beneath), at its own width, with its reservation made:
    # read right after the MapNotify, then at each drawing, move or property change for half a second.
    watch = FrameWatch(session.display)
    try:
        app = session.launch()
        launch = watch.watch("strip", app.started, timeout=scaled(LAUNCH_TIMEOUT), settle_ms=scaled(0.5) * 1000)
    finally:
        watch.close()
    first, last = launch.samples[0], launch.final
    print(f"mapped {launch.mapped_at:.1f} ms after launch; {len(launch.samples)} readings; first {first}; "
          f"last {last}")
    assert first.viewable and first.content, f"the mapped window was unpainted: {first}"
    assert not launch.unpainted(), f"unpainted after the map: {launch.unpainted()[:3]}"
    assert not launch.other_width(), f"at another width than {last.frame[2]}: {launch.other_width()[:3]}"
    assert not launch.strut_moved(), [sample.strut for sample in launch.samples[:3]]
    x, y, width, height = last.frame
    assert x + width == session.screen[0] and y == 0, last.frame
    assert last.strut == [0, 0, height, 0, 0, 0, 0, 0, x, x + width - 1, 0, 0], last.strut
    quit_app(app)


SESSION_strip_stays_under_window_manager = {"screen": (1280, 800), "window_manager": True}


def scenario_strip_stays_under_window_manager(session):
    # The window manager takes the strip's own reservation out of the work area; placing the strip
    # again for that new area must not move it down the screen.
    app = session.launch()
    strip, _ = wait_for_strip(session, app)
    height = session.geometry(strip)["height"]
    wait_until(lambda: (session.root_property("_NET_WORKAREA") or "").startswith(f"0, {height},"), LAUNCH_TIMEOUT,
               "the work area to leave out the strip")
    # A reopen request is handled after the work-area change that came before it.
    second = session.launch()
    assert second.wait_exit(QUIT_DEADLINE) == 0
    app.wait_for_log("Kestrevane: reopen requested by a second launch")
    frame = session.geometry(strip)
    assert frame["y"] == 0, frame
    assert frame["x"] + frame["width"] == session.screen[0], frame
    assert session.cardinals(strip, "_NET_WM_STRUT_PARTIAL")[2] == height
    app.signal(signal.SIGTERM)
    assert app.wait_exit(QUIT_DEADLINE) == 0


SESSION_sigterm_saves_state = {"screen": (800, 600)}


def scenario_sigterm_saves_state(session):
    # A first run fits the strip to the narrow screen: that change goes into the state and must
    # be on disk when SIGTERM ends the app, even inside the save's debounce.
    app = session.launch()
    strip, _ = wait_for_strip(session, app)
    first_width = session.geometry(strip)["width"]
    sent = time.monotonic()
    app.signal(signal.SIGTERM)
    code = app.wait_exit(QUIT_DEADLINE)
    took = time.monotonic() - sent
    assert code == 0, code
    assert took <= scaled(QUIT_DEADLINE), took
    state = session.read_state()
    hidden = set(state.get("hidden", []))
    assert hidden, f"the first-run fit hid nothing: {state}"

    # The restart restores it: same modules hidden, same strip width.
    again = session.launch()
    strip, _ = wait_for_strip(session, again)
    assert session.geometry(strip)["width"] == first_width
    again.signal(signal.SIGINT)
    assert again.wait_exit(QUIT_DEADLINE) == 0
    assert set(session.read_state().get("hidden", [])) == hidden


def scenario_second_launch_reopens_the_first(session):
    first = session.launch()
    wait_for_strip(session, first)
    second = session.launch()
    assert second.wait_exit(QUIT_DEADLINE) == 0
    assert "already running" in second.log()
    first.wait_for_log("Kestrevane: reopen requested by a second launch")
    assert first.running()
    assert session.count_windows("strip") == 1
    # The strip alone, a few ticks after start (the picture in the README is a copy of it).
    strip = session.find_window("strip")
    frame = session.geometry(strip)
    crop = session.screenshot("strip.png", crop=(frame["x"], frame["y"], frame["width"], frame["height"]))
    colours = int(session.run(["identify", "-format", "%k", crop]).stdout)
    assert colours > 2, f"the strip picture has {colours} colours"
    first.signal(signal.SIGTERM)
    assert first.wait_exit(QUIT_DEADLINE) == 0


def scenario_second_launch_hands_over_before_the_display(session):
    # The second launch reaches the running one before it connects to the display: it hands over
    # even with no display to connect to.
    first = session.launch()
    wait_for_strip(session, first)
    second = session.launch(extra_env={"DISPLAY": ":none"})
    assert second.wait_exit(QUIT_DEADLINE) == 0, second.log()
    assert "Kestrevane: already running; asked it to reopen" in second.log(), second.log()
    first.wait_for_log("Kestrevane: reopen requested by a second launch")
    first.signal(signal.SIGTERM)
    assert first.wait_exit(QUIT_DEADLINE) == 0


NO_RUNTIME_FOLDER = {"XDG_RUNTIME_DIR": ""}


def scenario_one_copy_without_a_runtime_folder(session):
    # No runtime folder (su -, some ssh -X and startx set-ups): the lock in the data folder keeps a
    # second copy out, which says why. What a lock file says is not trusted: another machine's
    # lock that no copy holds, or one left by a copy that was killed, keeps nothing from starting.
    lock = os.path.join(session.data_home, "Kestrevane", "app.lock")
    os.makedirs(os.path.dirname(lock), exist_ok=True)
    with open(lock, "w", encoding="utf-8") as handle:
        handle.write("999999\nkestrevane\notherhost\n")
    first = session.launch(extra_env=NO_RUNTIME_FOLDER)
    wait_for_strip(session, first)
    first.wait_for_log(f"the lock {lock} keeps a second copy from starting")
    second = session.launch(extra_env=NO_RUNTIME_FOLDER)
    assert second.wait_exit(QUIT_DEADLINE) == 0, second.log()
    assert f"this copy exits: XDG_RUNTIME_DIR is not set; process {first.pid} " in second.log(), second.log()
    assert first.running()
    assert session.count_windows("strip") == 1

    first.signal(signal.SIGKILL)
    first.wait_exit(QUIT_DEADLINE)
    assert os.path.exists(lock)
    third = session.launch(extra_env=NO_RUNTIME_FOLDER)
    wait_for_strip(session, third)
    third.wait_for_log(f"the lock {lock} keeps a second copy from starting")
    third.signal(signal.SIGTERM)
    assert third.wait_exit(QUIT_DEADLINE) == 0
    assert os.path.exists(lock), "the lock file is never removed"


def scenario_one_copy_per_data_folder(session):
    # A copy started as usual, then a launch on the same data folder without a runtime folder (cron,
    # ssh, sudo -u, a service unit): the data folder's lock keeps the second out, and it names the
    # copy that holds it. A launch with the runtime folder still brings the first forward.
    lock = os.path.join(session.data_home, "Kestrevane", "app.lock")
    first = session.launch()
    wait_for_strip(session, first)
    second = session.launch(extra_env=NO_RUNTIME_FOLDER)
    assert second.wait_exit(QUIT_DEADLINE) == 0, second.log()
    assert (f"this copy exits: XDG_RUNTIME_DIR is not set; process {first.pid} on {socket.gethostname()} "
            f"holds {lock}") in second.log(), second.log()
    assert "Kestrevane: started" not in second.log(), second.log()
    assert first.running()
    assert session.count_windows("strip") == 1
    third = session.launch()
    assert third.wait_exit(QUIT_DEADLINE) == 0, third.log()
    assert "Kestrevane: already running; asked it to reopen" in third.log(), third.log()
    first.wait_for_log("Kestrevane: reopen requested by a second launch")
    first.signal(signal.SIGTERM)
    assert first.wait_exit(QUIT_DEADLINE) == 0


CHECKED_AGAIN = "changed under this copy"
DISPLACED = "this copy stops writing and quits"


def displaced_says_so_and_quits(session, first):
    """A copy that found its data folder another copy's says so on screen before it quits: a notice
    of its own (looked at in folder-lost.png), titled with the app's name; then it exits, once."""
    notice = session.wait_for_window("folder-lost", QUIT_DEADLINE)
    frame = session.geometry(notice)
    session.screenshot("folder-lost.png", crop=(frame["x"], frame["y"], frame["width"], frame["height"]))
    assert frame["width"] >= 200 and frame["height"] >= 80, frame
    assert session.property(notice, "WM_NAME") == '"Kestrevane"', session.property(notice, "WM_NAME")
    assert first.wait_exit(QUIT_DEADLINE) == 0, first.log()
    assert first.log().count(DISPLACED) == 1, first.log()


def launches_settled(session, first, extra_env=None, count=3):
    """After the data folder's lock or the folder itself was replaced under `first`: `count`
    launches, each waited for until it exits or starts, and `first` waited for until it has
    checked its folder again (it holds the new locks, or another copy does and it quit). The
    copies then running."""
    launches = []
    for _ in range(count):
        launch = session.launch(extra_env=extra_env)
        wait_until(lambda: not launch.running() or "Kestrevane: started" in launch.log(), LAUNCH_TIMEOUT,
                   "the launch to exit or start")
        launches.append(launch)
    wait_until(lambda: CHECKED_AGAIN in first.log() or DISPLACED in first.log(), LAUNCH_TIMEOUT,
               "the running copy to check its data folder again")
    if DISPLACED in first.log():
        displaced_says_so_and_quits(session, first)
    running = [app for app in [first] + launches if app.running()]
    assert len(running) == 1, "\n---\n".join(app.log() for app in [first] + launches)
    wait_until(lambda: session.count_windows("strip") == 1, LAUNCH_TIMEOUT, "one strip")
    return running[0]


def scenario_one_copy_when_the_lock_file_is_replaced(session):
    # A clean-up or a restore removes the running copy's app.lock and makes it anew, then launches
    # without a runtime folder (cron, su, ssh) find a file nobody held: one copy runs, whichever
    # took the new file first (the running copy takes it again on the folder's change, or quits).
    lock = os.path.join(session.data_home, "Kestrevane", "app.lock")
    first = session.launch()
    wait_for_strip(session, first)
    os.remove(lock)
    open(lock, "w", encoding="utf-8").close()
    survivor = launches_settled(session, first, NO_RUNTIME_FOLDER)
    quit_app(survivor)


def folder_contents(folder):
    """Each file's name, size and modification time, for telling whether anything wrote there."""
    contents = {}
    for name in sorted(os.listdir(folder)):
        info = os.lstat(os.path.join(folder, name))
        contents[name] = (info.st_size, info.st_mtime_ns)
    return contents


def scenario_one_copy_when_the_data_folder_is_moved_aside(session):
    # A reset moves the data folder aside and makes it anew under a running copy: one copy runs
    # after three launches, it alone writes the new folder, and nothing writes the moved one.
    data = os.path.join(session.data_home, "Kestrevane")
    moved = data + ".moved"
    first = session.launch()
    wait_for_strip(session, first)
    os.rename(data, moved)
    os.mkdir(data, 0o700)
    survivor = launches_settled(session, first)
    kept = folder_contents(moved)
    quit_app(survivor)
    assert os.path.isfile(os.path.join(data, "state.json")), os.listdir(data)
    assert folder_contents(moved) == kept, (kept, folder_contents(moved))


def scenario_a_copy_whose_folder_another_took_says_so_and_quits(session):
    # A copy stopped (suspended) while its data folder is moved aside and made anew and another copy
    # starts on the new one: once it goes on it finds the folder another copy's, says so on screen,
    # quits without writing anything, and the other copy runs on.
    data = os.path.join(session.data_home, "Kestrevane")
    moved = data + ".moved"
    first = session.launch()
    wait_for_strip(session, first)
    first.signal(signal.SIGSTOP)
    os.rename(data, moved)
    os.mkdir(data, 0o700)
    second = session.launch()
    wait_until(lambda: "Kestrevane: started" in second.log(), LAUNCH_TIMEOUT, "the second copy to start")
    kept = folder_contents(moved)
    first.signal(signal.SIGCONT)
    wait_until(lambda: DISPLACED in first.log(), LAUNCH_TIMEOUT, "the first copy to find its folder another's")
    displaced_says_so_and_quits(session, first)
    assert folder_contents(moved) == kept, (kept, folder_contents(moved))
    assert second.running(), second.log()
    quit_app(second)


def read_only_runtime_wrapper(session):
    """A launcher that starts the application in a private mount namespace where its runtime folder
    is read-only, or None with the reason this machine refuses one."""
    folder = os.path.join(session.runtime_dir, "kestrevane")
    os.makedirs(folder, exist_ok=True)
    os.chmod(folder, 0o700)
    bind = 'mount --bind "$0" "$0" && mount -o remount,bind,ro "$0"'
    commands = [["unshare", "--mount"]] if os.geteuid() == 0 else []
    commands.append(["unshare", "--mount", "--map-root-user"])
    reasons = []
    for command in commands:
        probe = subprocess.run(command + ["--", "sh", "-c", bind + ' && ! touch "$0/probe" 2>/dev/null', folder],
                               capture_output=True, text=True, timeout=30)
        if probe.returncode == 0:
            wrapper = os.path.join(session.root, "kestrevane-read-only-runtime")
            with open(wrapper, "w", encoding="utf-8") as handle:
                handle.write(f"#!/bin/sh\nexec {' '.join(command)} -- sh -c '{bind} && exec \"$@\"' "
                             f'"{folder}" "{session.app_path}" "$@"\n')
            os.chmod(wrapper, 0o755)
            return wrapper, None
        reasons.append(f"{' '.join(command)}: {probe.stderr.strip() or probe.returncode}")
    return None, "; ".join(reasons)


def scenario_one_copy_with_a_read_only_runtime_folder(session):
    # The runtime folder is there but nothing can be made in it (read-only, or a full tmpfs): the
    # copy runs without reopen, and the data folder's lock keeps the second launch out.
    wrapper, refused = read_only_runtime_wrapper(session)
    if wrapper is None:
        print("SKIPPED: this scenario needs a private mount namespace with a read-only bind mount, which this "
              f"machine refuses ({refused})")
        return
    session.app_path = wrapper
    folder = os.path.join(session.runtime_dir, "kestrevane")
    lock = os.path.join(session.data_home, "Kestrevane", "app.lock")
    first = session.launch()
    wait_for_strip(session, first)
    data = os.stat(os.path.dirname(lock))
    name = f"{folder}/app-{data.st_dev}-{data.st_ino}"
    first.wait_for_log(f"cannot take {name}.lock (Read-only file system); "
                       f"the lock {lock} keeps a second copy from starting")
    second = session.launch()
    assert second.wait_exit(QUIT_DEADLINE) == 0, second.log()
    assert f"this copy exits: no copy answered at {name}.socket; process {first.pid} " in second.log(), second.log()
    assert f" holds {lock}" in second.log(), second.log()
    assert first.running()
    assert session.count_windows("strip") == 1
    first.signal(signal.SIGTERM)
    assert first.wait_exit(QUIT_DEADLINE) == 0


SESSION_space_notice_once = {
    "screen": (640, 480),
    "state": {"schemaVersion": 2, "order": ALL_MODULES, "hidden": [], "prefs": {"hasOnboarded": True}},
}


def scenario_space_notice_once(session):
    app = session.launch()
    strip, _ = wait_for_strip(session, app)
    frame = session.geometry(strip)
    assert frame["width"] > session.screen[0], f"the seeded strip fits: {frame}"
    notice = session.wait_for_window("space-notice")
    assert session.property(notice, "WM_NAME") == '"Kestrevane"'
    session.screenshot("space-notice.png")
    assert session.count_windows("space-notice") == 1
    # Ctrl+Q works in every window of ours: quit from the notice.
    session.run(["xdotool", "windowfocus", "--sync", notice])
    session.key("ctrl+q")
    assert app.wait_exit(QUIT_DEADLINE) == 0
    # Nothing about the notice is stored: the seeded modules are all still shown.
    assert session.read_state().get("hidden", []) == []


APP_MENU_WIDTH = 248
SESSION_wide_strip_keeps_the_app_item = {
    "screen": (1024, 768),
    "state": {"schemaVersion": 2, "order": ALL_MODULES, "hidden": [], "prefs": {"hasOnboarded": True}},
}


def scenario_wide_strip_keeps_the_app_item(session):
    app = session.launch()
    strip, _ = wait_for_strip(session, app)
    frame = session.geometry(strip)
    assert frame["width"] > session.screen[0], f"the seeded strip fits: {frame}"
    # Cut at its far end: the strip starts at the screen's left edge and runs off the right one.
    assert frame["x"] == 0 and frame["y"] == 0, frame
    strut = session.cardinals(strip, "_NET_WM_STRUT_PARTIAL")
    assert strut[2] == frame["height"] and strut[8:10] == [0, session.screen[0] - 1], strut
    # The app item leads the strip: a click at its place opens the app menu, not another panel.
    session.click(strip, 10, frame["height"] // 2)
    panel = session.wait_for_window("panel")
    wait_until(lambda: session.geometry(panel)["width"] == APP_MENU_WIDTH, LAUNCH_TIMEOUT, "the app menu's panel")
    assert session.property(panel, "WM_NAME") == '"Kestrevane"'
    session.screenshot("wide-strip-app-menu.png")
    app.signal(signal.SIGTERM)
    assert app.wait_exit(QUIT_DEADLINE) == 0


SESSION_strip_returns_to_the_top = {"screen": (1280, 800), "window_manager": True,
                                    "state": {"schemaVersion": 2, "prefs": {"hasOnboarded": True}}}


def scenario_strip_returns_to_the_top(session):
    app = session.launch()
    strip, _ = wait_for_strip(session, app)
    height = session.geometry(strip)["height"]
    wait_until(lambda: (session.root_property("_NET_WORKAREA") or "").startswith(f"0, {height},"), LAUNCH_TIMEOUT,
               "the work area to leave out the strip")
    # A desktop panel comes along and reserves the top 40 rows: the strip goes under it.
    other = subprocess.Popen(["xmessage", "-name", "desktop-panel", "-geometry", "1280x40+0+0", "panel"],
                             env=session.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    session._processes.append(other)

    def desktop_panel():
        for window in session.windows():
            if "desktop-panel" in (session.property(window, "WM_CLASS") or "") and session.geometry(window)["mapped"]:
                return window
        return None

    window = wait_until(desktop_panel, LAUNCH_TIMEOUT, "the desktop panel's window")
    session.run(["xprop", "-id", window, "-f", "_NET_WM_STRUT_PARTIAL", "32c", "-set", "_NET_WM_STRUT_PARTIAL",
                 "0, 0, 40, 0, 0, 0, 0, 0, 0, 1279, 0, 0"])
    wait_until(lambda: session.geometry(strip)["y"] == 40, LAUNCH_TIMEOUT, "the strip to go under the desktop panel")
    assert session.cardinals(strip, "_NET_WM_STRUT_PARTIAL")[2] == 40 + height
    # The panel goes away: the strip returns to the top, its own reservation notwithstanding.
    other.terminate()
    other.wait(timeout=5)
    wait_until(lambda: session.geometry(strip)["y"] == 0, LAUNCH_TIMEOUT, "the strip to return to the top")
    assert session.cardinals(strip, "_NET_WM_STRUT_PARTIAL")[2] == height
    app.signal(signal.SIGTERM)
    assert app.wait_exit(QUIT_DEADLINE) == 0
