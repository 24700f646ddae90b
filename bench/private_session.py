"""A private desktop session for a bench run: its own X server (Xvfb), D-Bus session and an empty
home with the XDG folders, all under one temporary folder that `stop` removes."""

import os
import shutil
import subprocess
import tempfile


class PrivateSession:
    def __init__(self, prefix):
        self.root = tempfile.mkdtemp(prefix=prefix)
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
            os.makedirs(self.path(name), mode=0o700)
        self.env.update(HOME=self.path("home"), XDG_DATA_HOME=self.path("data"), XDG_CONFIG_HOME=self.path("config"),
                        XDG_CACHE_HOME=self.path("cache"), XDG_RUNTIME_DIR=self.path("runtime"))

    def path(self, *parts):
        return os.path.join(self.root, *parts)

    def stop(self):
        """Ends every process the session started (the bench's own included), then removes its folder."""
        for process in reversed(self.processes):
            if process.poll() is None:
                process.terminate()
            try:
                process.wait(timeout=30)
            except subprocess.TimeoutExpired:
                process.kill()
                process.wait()
        shutil.rmtree(self.root, ignore_errors=True)
