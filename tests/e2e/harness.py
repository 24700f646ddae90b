"""End-to-end harness: runs the real `kestrevane` under Xvfb and checks it from outside.

Each test gets a private X server (Xvfb on a free display, picked with -displayfd), an optional
window manager (openbox), a private D-Bus session bus, and a temporary HOME with its own XDG
folders, so nothing of the user's desktop or files is touched. The application is driven with
xdotool and checked with xprop/xwininfo, the files it writes, screenshots (ImageMagick's
`import`) and, for what a view says, its accessibility tree over AT-SPI (`accessibility.py`, after
`session.launch(accessible=True)`). Every wait polls a condition with a time limit; nothing sleeps a guessed time.

Time limits
-----------
The limits written in scenarios (`LAUNCH_TIMEOUT`, `QUIT_DEADLINE`, a number given to `wait_until`)
are floors for a quiet machine. Every wait stretches its limit by the session's time scale: the
sanitizer build runs slower, and on a busy machine the app gets a share of a core. The harness
works the scale out once per scenario (a sanitizer build doubles it; the load average per core and
a short measurement of how much processor time this process gets on its cores give the machine's
share) or takes it from KESTREVANE_E2E_TIME_SCALE. A scenario that compares a time it measured with
a limit compares it with `scaled(limit)`. A failing check is never retried.

Adding a scenario
-----------------
Write a function `scenario_<name>(session)` in a file `tests/e2e/scenarios_<area>.py`. CMake
finds every such function and registers the CTest test `e2e.<area>.<name>`; `scripts/test` runs
it. The function gets a started `Session` (see its methods) and fails by raising (plain `assert`
or `session.fail`). Options for the session go in a dict `SESSION_<name>` next to the function:
screen size (`screen`), window manager (`window_manager`), a seeded state file (`state`).

    SESSION_panel_opens = {"screen": (1280, 800)}
    def scenario_panel_opens(session):
        app = session.launch()
        strip = session.wait_for_strip()
        session.click(strip, 30, 10)
        ...

Run one scenario by hand:  python3 tests/e2e/run.py --app build/test/app/kestrevane \
    --artifacts build/test/e2e scenarios_shell strip_window
"""

import json
import mmap
import os
import shutil
import signal
import subprocess
import tempfile
import time

LAUNCH_TIMEOUT = 20.0  # seconds (floor) for a window or a log line to show up
QUIT_DEADLINE = 5.0  # seconds (floor) for a clean exit after SIGTERM or a second launch
TOOL_TIMEOUT = 30.0  # seconds (floor) for one run of xdotool, xprop, xwininfo, import…
SANITIZER_SCALE = 2.0  # how much longer the sanitizer build takes for the same work
TIME_SCALE_VARIABLE = "KESTREVANE_E2E_TIME_SCALE"
# Panel widths that tell from outside which module is open.
CPU_WIDTH = 324
DASH_WIDTH = 560
# Every module of the strip (the app item is always shown).
ALL_MODULES = ["dash", "cpu", "gpu", "mem", "dsk", "diskIO", "net", "sen", "gpuTemp", "fan", "bat", "power", "cc",
               "cx", "mus", "clk"]


def only(*modules):
    """A state whose strip shows `modules` in that order (after the app item, which comes first)."""
    return {"schemaVersion": 2, "order": list(modules),
            "hidden": [module for module in ALL_MODULES if module not in modules],
            "prefs": {"hasOnboarded": True}}


class ScenarioFailure(AssertionError):
    pass


class TimeScale:
    """How much longer than on a quiet machine with a Release build every wait may take."""

    def __init__(self, factor, reason):
        self.factor = factor
        self.reason = reason

    @staticmethod
    def sanitized(app_path):
        """Whether the binary carries AddressSanitizer (linked in or against its runtime)."""
        try:
            with open(app_path, "rb") as handle, mmap.mmap(handle.fileno(), 0, access=mmap.ACCESS_READ) as data:
                return data.find(b"__asan_init") != -1
        except (OSError, ValueError):
            return False

    @staticmethod
    def processor_share(seconds=0.2):
        """The share of a core a busy thread of this process gets on its allowed cores right now."""
        wall_start, cpu_start = time.monotonic(), time.thread_time()
        while time.monotonic() - wall_start < seconds:
            pass
        wall, cpu = time.monotonic() - wall_start, time.thread_time() - cpu_start
        return max(cpu / wall, 0.05) if wall > 0 else 1.0

    @classmethod
    def work_out(cls, app_path=None, environ=os.environ):
        given = environ.get(TIME_SCALE_VARIABLE)
        if given:
            try:
                factor = float(given)
            except ValueError:
                factor = 0.0
            if factor > 0:
                return cls(factor, f"{TIME_SCALE_VARIABLE}={given}")
        load = os.getloadavg()[0]
        cores = os.cpu_count() or 1
        share = cls.processor_share()
        machine = max(1.0, load / cores, 1.0 / share)
        sanitizer = app_path is not None and cls.sanitized(app_path)
        factor = machine * (SANITIZER_SCALE if sanitizer else 1.0)
        reason = (f"load {load:.1f} on {cores} cores, {share:.0%} of a core for a busy thread"
                  + (", sanitizer build" if sanitizer else ""))
        return cls(round(factor, 2), reason)


_time_scale = None


def time_scale():
    """The scale every time limit is stretched by (worked out on first use, or by `Session`)."""
    global _time_scale
    if _time_scale is None:
        _time_scale = TimeScale.work_out()
    return _time_scale


def scaled(seconds):
    """A floor in seconds stretched by the session's time scale."""
    return seconds * time_scale().factor


def wait_until(condition, timeout, what):
    """Polls `condition` until it returns a truthy value, which is returned; fails once the scaled
    `timeout` has passed."""
    limit = scaled(timeout)
    deadline = time.monotonic() + limit
    while True:
        value = condition()
        if value:
            return value
        if time.monotonic() > deadline:
            raise ScenarioFailure(f"timed out after {limit:.1f} s (floor {timeout:.1f} s, scale "
                                  f"{time_scale().factor}) waiting for {what}")
        time.sleep(0.02)


def steady_geometry(session, window, extents=("height",), settle=2.5):
    """The window's geometry once the given extents have stayed the same for `settle` seconds
    (scaled; content may arrive over more than one reading)."""
    steady = session.geometry(window)
    steady_since = time.monotonic()
    deadline = steady_since + scaled(LAUNCH_TIMEOUT)
    while time.monotonic() - steady_since < scaled(settle):
        if time.monotonic() > deadline:
            raise ScenarioFailure(f"the window kept changing its {'/'.join(extents)}: {steady}")
        now = session.geometry(window)
        if any(now[key] != steady[key] for key in extents):
            steady, steady_since = now, time.monotonic()
        time.sleep(0.1)
    return steady


def quit_app(app):
    """Ends the application with SIGTERM and expects a clean exit in time."""
    app.signal(signal.SIGTERM)
    assert app.wait_exit(QUIT_DEADLINE) == 0


class App:
    """One running `kestrevane` process with its log."""

    def __init__(self, process, log_path, started):
        self.process = process
        self.log_path = log_path
        self.started = started  # time.monotonic() at launch

    @property
    def pid(self):
        return self.process.pid

    def log(self):
        with open(self.log_path, encoding="utf-8", errors="replace") as handle:
            return handle.read()

    def wait_for_log(self, text, timeout=LAUNCH_TIMEOUT):
        return wait_until(lambda: text in self.log(), timeout, f"log line {text!r}")

    def cpu_seconds(self):
        """User plus system time the process has used so far, all threads."""
        with open(f"/proc/{self.pid}/stat", encoding="ascii") as handle:
            fields = handle.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def signal(self, number):
        if self.process.poll() is None:
            os.kill(self.process.pid, number)

    def wait_exit(self, timeout):
        """The exit code; fails when the process is still running after the scaled `timeout`."""
        limit = scaled(timeout)
        try:
            return self.process.wait(timeout=limit)
        except subprocess.TimeoutExpired as error:
            raise ScenarioFailure(f"kestrevane (pid {self.pid}) still running after {limit:.1f} s "
                                  f"(floor {timeout} s, scale {time_scale().factor}); its threads:\n"
                                  f"{self.thread_stacks()}") from error

    def thread_stacks(self):
        """Where each thread of the running process is, for a failure that finds it still running."""
        if shutil.which("gdb") is None:
            return "(gdb is not installed)"
        try:
            result = subprocess.run(["gdb", "--batch", "--nx", "-p", str(self.pid), "-ex", "thread apply all bt 24"],
                                    capture_output=True, text=True, timeout=120)
        except subprocess.TimeoutExpired:
            return "(gdb did not answer)"
        lines = [line for line in result.stdout.splitlines() if line.startswith(("Thread ", "#"))]
        return "\n".join(lines) or f"{result.stderr.strip()}\n{self.kernel_stacks()}"

    def kernel_stacks(self):
        """Each remaining thread's state and where it waits in the kernel: what gdb can't show of a
        process whose main thread has ended while another is still held by the system."""
        report = []
        folder = f"/proc/{self.pid}/task"
        try:
            threads = sorted(os.listdir(folder), key=int)
        except OSError:
            return "(the process is gone)"
        for thread in threads:
            def read(name):
                try:
                    with open(os.path.join(folder, thread, name), encoding="utf-8", errors="replace") as handle:
                        return handle.read().strip()
                except OSError as error:
                    return f"({error.strerror})"
            stat = read("stat")
            state = stat.rsplit(")", 1)[1].split()[0] if ")" in stat else "?"
            report.append(f"thread {thread} {read('comm')!r} state {state} wchan {read('wchan')}")
            report.extend("    " + line for line in read("stack").splitlines())
        return "\n".join(report)

    def running(self):
        return self.process.poll() is None

    def kill(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


class Session:
    """A private X display, D-Bus session and home folder for one scenario."""

    def __init__(self, app_path, artifacts, name, screen=(1280, 800), window_manager=False, state=None):
        global _time_scale
        _time_scale = TimeScale.work_out(app_path)
        print(f"time limits scaled by {_time_scale.factor} ({_time_scale.reason})", flush=True)
        self.app_path = app_path
        self.artifacts = artifacts
        self.name = name
        self.screen = screen
        self.window_manager = window_manager
        self.seed_state = state
        self.apps = []
        self._processes = []
        self.root = tempfile.mkdtemp(prefix="kestrevane-e2e-")
        self.home = os.path.join(self.root, "home")
        self.data_home = os.path.join(self.root, "data")
        self.config_home = os.path.join(self.root, "config")
        self.cache_home = os.path.join(self.root, "cache")
        self.runtime_dir = os.path.join(self.root, "runtime")
        for folder in (self.home, self.data_home, self.config_home, self.cache_home, self.runtime_dir):
            os.makedirs(folder, mode=0o700, exist_ok=True)
        os.makedirs(self.artifacts, exist_ok=True)
        self.display = None
        self.bus_address = None

    # --- start and stop -------------------------------------------------------------------

    def start(self):
        self._start_x()
        self._start_bus()
        if self.window_manager:
            self._start_window_manager()
        if self.seed_state is not None:
            self.write_state(self.seed_state)
        return self

    def stop(self):
        for app in self.apps:
            app.kill()
        for process in reversed(self._processes):
            if process.poll() is None:
                process.terminate()
                try:
                    process.wait(timeout=5)
                except subprocess.TimeoutExpired:
                    process.kill()
                    process.wait()
        shutil.rmtree(self.root, ignore_errors=True)

    def _start_x(self):
        read_end, write_end = os.pipe()
        width, height = self.screen
        process = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write_end), "-screen", "0", f"{width}x{height}x24", "-nolisten", "tcp",
             "-noreset"],
            pass_fds=(write_end,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write_end)
        self._processes.append(process)
        number = b""
        with os.fdopen(read_end, "rb") as pipe:
            while not number.endswith(b"\n"):
                chunk = pipe.read(1)
                if not chunk:
                    raise ScenarioFailure("Xvfb ended before naming its display")
                number += chunk
        self.display = ":" + number.decode().strip()
        wait_until(lambda: self.run(["xdpyinfo"], check=False).returncode == 0, 10, "the X server")

    def _start_bus(self):
        # With the session's own environment, a service the bus starts on demand (the accessibility
        # bus launcher when something asks for it first) keeps its sockets in the session's private
        # folders; with the runner's, it would share ~/.cache/at-spi with every other session.
        process = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"], env=self.env(),
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        self._processes.append(process)
        self.bus_address = process.stdout.readline().strip()
        if not self.bus_address:
            raise ScenarioFailure("dbus-daemon gave no address")

    def _start_window_manager(self):
        process = subprocess.Popen(["openbox", "--sm-disable"], env=self.env(), stdout=subprocess.DEVNULL,
                                   stderr=subprocess.DEVNULL)
        self._processes.append(process)
        wait_until(lambda: self.root_property("_NET_SUPPORTING_WM_CHECK"), 10, "the window manager")

    def _start_accessibility_bus(self):
        if getattr(self, "_accessibility_bus", False):
            return
        process = subprocess.Popen(["/usr/libexec/at-spi-bus-launcher", "--launch-immediately"], env=self.env(),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self._processes.append(process)
        # Asking org.a11y.Bus before the launcher owns the name would make the bus start a second one.
        owned = ["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
                 "org.freedesktop.DBus.NameHasOwner", "string:org.a11y.Bus"]
        wait_until(lambda: "boolean true" in self.run(owned, check=False).stdout, 10, "the accessibility bus")
        ask = ["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus", "/org/a11y/bus",
               "org.a11y.Bus.GetAddress"]
        wait_until(lambda: self.run(ask, check=False).returncode == 0, 10, "the accessibility bus's address")
        self._accessibility_bus = True

    # --- environment and tools ------------------------------------------------------------

    def env(self, extra=None):
        env = {
            "PATH": os.environ.get("PATH", "/usr/bin:/bin"),
            "DISPLAY": self.display,
            "DBUS_SESSION_BUS_ADDRESS": self.bus_address or "",
            "HOME": self.home,
            "XDG_DATA_HOME": self.data_home,
            "XDG_CONFIG_HOME": self.config_home,
            "XDG_CACHE_HOME": self.cache_home,
            "XDG_RUNTIME_DIR": self.runtime_dir,
            "QT_QPA_PLATFORM": "xcb",
            "LANG": "en_US.UTF-8",
            "TZ": "UTC",
        }
        for name in ("ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"):
            if name in os.environ:
                env[name] = os.environ[name]
        env.setdefault("ASAN_OPTIONS", "detect_leaks=0")
        env.update(extra or {})
        return env

    def run(self, command, check=True):
        result = subprocess.run(command, env=self.env(), capture_output=True, text=True, timeout=scaled(TOOL_TIMEOUT))
        if check and result.returncode != 0:
            raise ScenarioFailure(f"{' '.join(command)} failed: {result.stderr.strip()}")
        return result

    def fail(self, message):
        raise ScenarioFailure(message)

    # --- the application ------------------------------------------------------------------

    def launch(self, args=(), extra_env=None, accessible=False):
        """Starts the application. With `accessible`, the accessibility bus runs on the session and
        Qt's bridge is on, so `accessibility.Accessibility` can read what the views say."""
        if accessible:
            self._start_accessibility_bus()
            extra_env = {"QT_LINUX_ACCESSIBILITY_ALWAYS_ON": "1", "QT_ACCESSIBILITY": "1", **(extra_env or {})}
        index = len(self.apps)
        log_path = os.path.join(self.root, f"kestrevane-{index}.log")
        log = open(log_path, "w", encoding="utf-8")
        process = subprocess.Popen([self.app_path, *args], env=self.env(extra_env), stdout=log,
                                   stderr=subprocess.STDOUT)
        log.close()
        app = App(process, log_path, time.monotonic())
        self.apps.append(app)
        return app

    @property
    def state_file(self):
        return os.path.join(self.data_home, "Kestrevane", "state.json")

    def read_state(self):
        with open(self.state_file, encoding="utf-8") as handle:
            return json.load(handle)

    def write_state(self, state):
        os.makedirs(os.path.dirname(self.state_file), exist_ok=True)
        with open(self.state_file, "w", encoding="utf-8") as handle:
            json.dump(state, handle)

    # --- windows --------------------------------------------------------------------------

    def windows(self):
        """Ids of every window below the root, at any depth. xwininfo fails (BadWindow) when a window
        goes away while it reads the tree; the query is asked again then, not the scenario."""
        deadline = time.monotonic() + scaled(TOOL_TIMEOUT)
        while True:
            result = self.run(["xwininfo", "-root", "-tree"], check=False)
            if result.returncode == 0:
                break
            if "Bad Window" not in result.stderr or time.monotonic() > deadline:
                raise ScenarioFailure(f"xwininfo -root -tree failed: {result.stderr.strip()}")
        output = result.stdout
        ids = []
        for line in output.splitlines():
            line = line.strip()
            if line.startswith("0x"):
                ids.append(line.split()[0])
        return ids

    def property(self, window, name):
        """The value of a window property as xprop prints it after '=' (or ':'), None when not set."""
        return self._xprop(["-id", window, name])

    def root_property(self, name):
        return self._xprop(["-root", name])

    def _xprop(self, arguments):
        result = self.run(["xprop", *arguments], check=False)
        text = result.stdout.strip()
        if result.returncode != 0 or "not found" in text or "no such atom" in text:
            return None
        for separator in (" = ", ":"):
            if separator in text:
                return text.split(separator, 1)[1].strip()
        return None

    def find_window(self, role):
        """The mapped window whose WM_WINDOW_ROLE is `role`, or None."""
        for window in self.windows():
            if self._mapped_with_role(window, role):
                return window
        return None

    def _mapped_with_role(self, window, role):
        """Whether `window` has `role` and is mapped; False when it went away after the listing."""
        if self.property(window, "WM_WINDOW_ROLE") != f'"{role}"':
            return False
        result = self.run(["xwininfo", "-id", window], check=False)
        return result.returncode == 0 and "IsViewable" in result.stdout

    def wait_for_window(self, role, timeout=LAUNCH_TIMEOUT):
        return wait_until(lambda: self.find_window(role), timeout, f"a mapped window with role {role!r}")

    def wait_for_strip(self, timeout=LAUNCH_TIMEOUT):
        """The strip's window once its first frame is on screen. The window is mapped with that
        frame, at its size and place; this waits as well where a window is mapped a moment before
        its first paint reaches the server."""
        strip = self.wait_for_window("strip", timeout)

        def painted():
            frame = self.geometry(strip)
            if not frame.get("mapped") or frame.get("width", 0) <= 0:
                return False
            shot = self.screenshot("strip-first-frame.png",
                                   crop=(frame["x"], frame["y"], frame["width"], frame["height"]))
            return int(self.run(["identify", "-format", "%k", shot]).stdout) > 2

        wait_until(painted, timeout, "the strip's first frame (more than two colours in its window)")
        return strip

    def count_windows(self, role):
        return sum(1 for window in self.windows() if self._mapped_with_role(window, role))

    def geometry(self, window):
        output = self.run(["xwininfo", "-id", window]).stdout
        values = {"mapped": "IsViewable" in output}
        for key, label in (("x", "Absolute upper-left X:"), ("y", "Absolute upper-left Y:"), ("width", "Width:"),
                           ("height", "Height:")):
            for line in output.splitlines():
                if line.strip().startswith(label):
                    values[key] = int(line.split(":", 1)[1])
        return values

    def cardinals(self, window, name):
        value = self.property(window, name)
        if value is None:
            return None
        return [int(part) for part in value.split(",")]

    # --- input and pictures ---------------------------------------------------------------

    def click(self, window, x, y, button=1):
        self.run(["xdotool", "mousemove", "--window", window, str(x), str(y), "click", str(button)])

    def key(self, *keys):
        self.run(["xdotool", "key", *keys])

    def hold_key(self, key, seconds):
        """Holds `key` down for `seconds` as a user does (the X server repeats it meanwhile, after its
        660 ms delay, 25 times a second), then lets it go."""
        self.run(["xdotool", "keydown", key, "sleep", str(seconds), "keyup", key])

    def key_to(self, window, *keys):
        """Sends `keys` to `window` (`xdotool key --window`), then lets go of them on the keyboard.
        xdotool chooses per press and per release: through the keyboard when the window holds the
        focus, else an event sent to the window. Keys that close the window (Escape, Ctrl+W) move the
        focus between press and release, so the release went to the window and the X server kept the
        keys down, repeating them into every window that took the focus next."""
        self.run(["xdotool", "key", "--window", window, *keys])
        self.run(["xdotool", "keyup", *keys])

    def screenshot(self, file_name, crop=None):
        """Writes the whole screen (or `crop` = (x, y, width, height)) into the artifacts folder."""
        path = os.path.join(self.artifacts, file_name)
        command = ["import", "-window", "root"]
        if crop is not None:
            x, y, width, height = crop
            command += ["-crop", f"{width}x{height}+{x}+{y}", "+repage"]
        self.run(command + [path])
        if not os.path.getsize(path):
            raise ScenarioFailure(f"empty screenshot {path}")
        return path
