"""Scenarios of Now Playing: with a stand-in MPRIS player on the session bus, the Now Playing item and
its panel say what plays, and the panel's play/pause button pauses the player."""

import os
import select
import subprocess
import time

from harness import ALL_MODULES, LAUNCH_TIMEOUT, quit_app

ONLY_NOW_PLAYING = {"schemaVersion": 2, "order": ["mus"], "hidden": [m for m in ALL_MODULES if m != "mus"],
                    "prefs": {"hasOnboarded": True}}


class Player:
    """The stand-in MPRIS player (built beside the tests), driven through its standard input."""

    def __init__(self, session, name="e2e"):
        build = os.path.dirname(os.path.dirname(os.path.abspath(session.app_path)))
        path = os.path.join(build, "tests", "fake-mpris-player", "fake-mpris-player")
        self.process = subprocess.Popen([path, name], env=session.env(), stdin=subprocess.PIPE,
                                        stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
        self.seen = []
        self.wait_for("ready")

    def tell(self, *commands):
        for command in commands:
            self.process.stdin.write((command + "\n").encode())
            self.process.stdin.flush()
            self.wait_for("ok " + command.split(" ")[0])

    def wait_for(self, text, timeout=LAUNCH_TIMEOUT):
        """Reads the player's report lines until one contains `text`."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            ready, _, _ = select.select([self.process.stdout], [], [], max(0.0, deadline - time.monotonic()))
            if not ready:
                break
            line = self.process.stdout.readline().decode(errors="replace").strip()
            if not line:
                break
            self.seen.append(line)
            if text in line:
                return line
        raise AssertionError(f"the player never said {text!r}; it said {self.seen}")

    def stop(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait(5)


SESSION_panel_controls_the_player = {"screen": (1280, 800), "state": ONLY_NOW_PLAYING}


def scenario_panel_controls_the_player(session):
    from accessibility import Accessibility

    player = Player(session)
    try:
        player.tell("title Harbour Lights", "artist The Quiet Band", "length 240000000", "play")
        app = session.launch(accessible=True)
        tree = Accessibility(session)
        # The strip item itself says the title (its description is what a screen reader speaks).
        item = tree.wait_for(role="push button", name="Now Playing", contains="Harbour Lights",
                             timeout=LAUNCH_TIMEOUT, what="the title on the Now Playing item")
        assert "Harbour Lights" in item["description"], item
        # The Now Playing item's panel says the track, read through the adapter's stream.
        tree.press("Now Playing", role="push button")
        tree.wait_for_text("Harbour Lights, The Quiet Band", timeout=LAUNCH_TIMEOUT)
        tree.wait_for(role="push button", name="Pause", what="the panel's pause button")
        tree.press("Pause", role="push button")
        player.wait_for("PlayPause Paused")
        tree.wait_for(role="push button", name="Play", what="the panel showing the player paused")
        session.screenshot("now-playing-panel.png")
        quit_app(app)
    finally:
        player.stop()
