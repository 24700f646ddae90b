"""Scenarios of Now Playing: with a stand-in MPRIS player on the session bus, the Now Playing item and
its panel say what plays, and the panel's play/pause button pauses the player, pressed through its
accessible action or with the keyboard."""

import os
import select
import subprocess
import time

from harness import ALL_MODULES, LAUNCH_TIMEOUT, ScenarioFailure, quit_app, wait_until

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
        self._unread = b""  # read from the pipe, not yet split into lines
        self.wait_for("ready")

    def tell(self, *commands):
        for command in commands:
            self.process.stdin.write((command + "\n").encode())
            self.process.stdin.flush()
            self.wait_for("ok " + command.split(" ")[0])

    def wait_for(self, text, timeout=LAUNCH_TIMEOUT):
        """Reads the player's report lines until one contains `text`. The pipe is read as it comes
        (a burst of reports arrives in one read; a buffered reader would hold the rest where select
        can't see them)."""
        deadline = time.monotonic() + timeout
        descriptor = self.process.stdout.fileno()
        while True:
            while b"\n" in self._unread:
                line, self._unread = self._unread.split(b"\n", 1)
                line = line.decode(errors="replace").strip()
                self.seen.append(line)
                if text in line:
                    return line
            ready, _, _ = select.select([descriptor], [], [], max(0.0, deadline - time.monotonic()))
            chunk = os.read(descriptor, 65536) if ready else b""
            if not chunk:
                break
            self._unread += chunk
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


def rgb_at(session, shot, x, y):
    """The colour (r, g, b, 0…255) of one pixel of a screenshot."""
    text = session.run(["convert", shot, "-crop", f"1x1+{x}+{y}", "-depth", "8", "-format",
                        "%[fx:int(255*r)],%[fx:int(255*g)],%[fx:int(255*b)]", "info:"]).stdout
    return tuple(int(part) for part in text.strip().split(","))


def ring_probes(extents):
    """Points on the focus ring's straight edges around a control's extents: the ring's 2 px stroke
    lies 2 to 4 px outside the control, so the third pixel out on each side is inside it."""
    x, y, width, height = extents
    middle_x, middle_y = x + width // 2, y + height // 2
    return [(x - 3, middle_y), (x + width + 2, middle_y), (middle_x, y - 3), (middle_x, y + height + 2)]


def ring_gap_probes(extents):
    """Points of the gap between a control's edge and its ring: the first pixel out on each side."""
    x, y, width, height = extents
    middle_x, middle_y = x + width // 2, y + height // 2
    return [(x - 1, middle_y), (x + width, middle_y), (middle_x, y - 1), (middle_x, y + height)]


def accent_blue(rgb):
    """Whether a pixel shows the blue accent's ring (the softened accent over either panel)."""
    red, green, blue = rgb
    return blue - red >= 60 and blue >= green


def open_playing_panel(session, tree):
    """Waits for the playing track on the Now Playing item, opens its panel and gives the panel the
    keyboard; returns the panel's window id."""
    tree.wait_for(role="push button", name="Now Playing", contains="Harbour Lights", timeout=LAUNCH_TIMEOUT,
                  what="the title on the Now Playing item")
    tree.press("Now Playing", role="push button")
    panel = session.wait_for_window("panel")
    tree.wait_for(role="push button", name="Pause", timeout=LAUNCH_TIMEOUT, what="the panel's pause button")
    session.run(["xdotool", "windowfocus", "--sync", panel])
    return panel


SESSION_panel_keyboard_rings_and_return_presses = {"screen": (1280, 800), "state": ONLY_NOW_PLAYING}


def scenario_panel_keyboard_rings_and_return_presses(session):
    """In the Now Playing panel, light and dark: the panel opens with no control focused, each Tab
    stop is a named control (the panel's scroll area is none), the focused button has the theme's
    ring (a pixel probe of the screen), and Return and keypad Enter press it."""
    from accessibility import Accessibility

    player = Player(session)
    try:
        player.tell("title Harbour Lights", "artist The Quiet Band", "length 240000000", "play")
        for appearance in ("light", "dark"):
            app = session.launch(accessible=True, extra_env={"KESTREVANE_APPEARANCE": appearance})
            tree = Accessibility(session)
            open_playing_panel(session, tree)
            window = tree.window_of(tree.find(role="push button", name="Pause")[0], tree.nodes())
            assert not tree.unnamed_focus_stops(window), tree.unnamed_focus_stops(window)
            opened_on = tree.focused()
            assert not opened_on or opened_on["role"] not in ("push button", "slider"), \
                f"the panel opened with {opened_on['name']!r} focused"
            before = session.screenshot(f"now-playing-{appearance}-before-tab.png")

            stops = []
            for _ in range(6):
                previous = (tree.focused() or {}).get("path")
                session.key("Tab")
                landed = wait_until(lambda: (lambda now: now if now and now["path"] != previous else None)(tree.focused()),
                                    LAUNCH_TIMEOUT, "Tab to move the keyboard focus in the panel")
                if not landed["name"].strip():
                    raise ScenarioFailure(f"Tab landed on a nameless {landed['role']} at {landed['extents']} "
                                          f"after {stops}")
                stops.append(landed["name"])
                if landed["name"] == "Pause":
                    break
            assert stops[-1] == "Pause", f"Tab never reached the pause button: {stops}"
            assert landed["extents"] and landed["extents"][2] > 0, landed
            # The ring, where the screen shows it (and not before the Tab).
            probes = ring_probes(landed["extents"])

            def ringed():
                after = session.screenshot(f"now-playing-{appearance}-focused.png")
                return all(accent_blue(rgb_at(session, after, x, y)) for x, y in probes)
            wait_until(ringed, LAUNCH_TIMEOUT, f"the focus ring around the pause button in {appearance}")
            unringed = [point for point in probes if accent_blue(rgb_at(session, before, *point))]
            assert not unringed, f"a ring around the pause button before Tab, at {unringed}"

            # Return presses it, and so does keypad Enter.
            session.key("Return")
            player.wait_for("PlayPause Paused")
            tree.wait_for(role="push button", name="Play", timeout=LAUNCH_TIMEOUT, what="the panel showing it paused")
            session.key("KP_Enter")
            player.wait_for("PlayPause Playing")
            tree.wait_for(role="push button", name="Pause", timeout=LAUNCH_TIMEOUT, what="the panel playing again")
            quit_app(app)
    finally:
        player.stop()


SESSION_held_space_on_play_pause = {"screen": (1280, 800), "state": ONLY_NOW_PLAYING, "window_manager": True}


def scenario_held_space_on_play_pause(session):
    """Space held on the focused play/pause button (40 presses as fast as a key repeats): every press
    reaches the player, in order, so it ends playing as it began, and the app's button names the
    player's last state when the accessibility tree is next read."""
    from accessibility import Accessibility

    player = Player(session)
    try:
        player.tell("title Harbour Lights", "artist The Quiet Band", "length 240000000", "play")
        app = session.launch(accessible=True)
        tree = Accessibility(session)
        open_playing_panel(session, tree)
        for _ in range(6):
            focused = tree.focused()
            if focused and focused["name"] == "Pause":
                break
            previous = (focused or {}).get("path")
            session.key("Tab")
            wait_until(lambda: (tree.focused() or {}).get("path") != previous, LAUNCH_TIMEOUT,
                       "Tab to move the keyboard focus in the panel")
        assert tree.focused()["name"] == "Pause", tree.focused()

        session.run(["xdotool", "key", "--delay", "30", "--repeat", "40", "space"])
        reports = []
        while len(reports) < 40:
            reports.append(player.wait_for("PlayPause"))
        assert reports[-1].endswith("PlayPause Playing"), reports
        assert [line.split()[-1] for line in reports] == ["Paused", "Playing"] * 20, reports
        tree.wait_for(role="push button", name="Pause", timeout=LAUNCH_TIMEOUT,
                      what="the panel's button naming the player's last state")
        session.screenshot("now-playing-after-held-space.png")
        quit_app(app)
    finally:
        player.stop()

