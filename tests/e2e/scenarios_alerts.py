"""Scenarios of the alerts: a CPU rule at 5 % with no sustain time and a busy child process raise
the alert window at the top-right corner under the strip, on every desktop, without taking the
keyboard focus from the window that has it; a screen reader reads the card while the pointer rests
on it, and once the pointer leaves, the window goes away by itself."""

import subprocess
import sys

from accessibility import Accessibility
from harness import LAUNCH_TIMEOUT, quit_app, wait_until

CPU_AT_FIVE = {"schemaVersion": 2, "order": ["cpu"],
               "prefs": {"hasOnboarded": True,
                         "notificationSettings": {"enabled": True,
                                                  "rules": {"cpu": {"enabled": True, "threshold": 5,
                                                                    "durationSeconds": 0}}}}}
HOVER_SECONDS = 4.0  # a card dismisses itself this long after the pointer leaves it


def focused_window(session):
    result = session.run(["xdotool", "getwindowfocus"], check=False)
    return result.stdout.strip() if result.returncode == 0 else None


def describe_window(session, window):
    """A focused window's name and role, to tell which window took the focus."""
    if window is None:
        return "no window"
    name = session.run(["xdotool", "getwindowname", window], check=False).stdout.strip()
    role = session.run(["xprop", "-id", window, "WM_WINDOW_ROLE"], check=False).stdout.strip()
    return f"name {name!r}, {role}"


def start(session, command):
    """A process on the session's display, ended when the scenario ends."""
    process = subprocess.Popen(command, env=session.env(), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    session._processes.append(process)
    return process


SESSION_busy_cpu_raises_alert_window = {"screen": (1280, 800), "window_manager": True, "state": CPU_AT_FIVE}


def scenario_busy_cpu_raises_alert_window(session):
    # Another application holds the keyboard focus.
    start(session, ["xmessage", "-name", "focus-holder", "Another application"])
    holders = wait_until(lambda: session.run(["xdotool", "search", "--name", "focus-holder"], check=False)
                         .stdout.split(), LAUNCH_TIMEOUT, "the other application's window")
    session.run(["xdotool", "windowactivate", "--sync", holders[0]], check=False)
    # The window manager hands the focus over after activation returns: wait until the other
    # application holds it, not whichever window had it a moment before.
    def holder_focused():
        now = focused_window(session)
        return now if now in holders else None

    focus = wait_until(holder_focused, LAUNCH_TIMEOUT, "the other application's window to hold the keyboard focus")

    app = session.launch(accessible=True)
    strip = session.geometry(session.wait_for_window("strip"))
    busy = start(session, [sys.executable, "-c", "while True: pass"])
    try:
        window = session.wait_for_window("alerts", timeout=LAUNCH_TIMEOUT)
        width, _ = session.screen

        # The window manager may still be settling the strip and the new window: wait for the place.
        def placed():
            frame = session.geometry(window)
            bar = session.geometry(session.wait_for_window("strip"))
            return frame if (frame["x"] + frame["width"] == width - 2 and frame["width"] == 368
                             and frame["y"] == bar["y"] + bar["height"] and frame["height"] >= 60) else None

        frame = wait_until(placed, LAUNCH_TIMEOUT, "the alert window at the top-right, under the strip")
        types = session.property(window, "_NET_WM_WINDOW_TYPE") or ""
        assert types.startswith("_NET_WM_WINDOW_TYPE_NOTIFICATION"), types
        # Every desktop: the window manager records the request once it has handled it.
        wait_until(lambda: session.cardinals(window, "_NET_WM_DESKTOP") == [0xFFFFFFFF], LAUNCH_TIMEOUT,
                   "the alert window on every desktop")
        hints = session.run(["xprop", "-id", window, "WM_HINTS"]).stdout
        assert "accepts input or input focus: False" in hints, hints
        now_focused = focused_window(session)
        assert now_focused == focus, (
            f"the keyboard focus moved from {focus} to {now_focused} "
            f"({describe_window(session, now_focused)}; the alert is {window})")
        # The pointer on the card holds it while a screen reader reads it: one button with the alert's
        # title and a separate "Dismiss" button.
        session.run(["xdotool", "mousemove", "--window", window, "60", "30"])
        tree = Accessibility(session)
        tree.wait_for_text("CPU activity: ", timeout=LAUNCH_TIMEOUT)
        cards = [node for node in tree.find(role="push button") if node["name"].startswith("CPU activity: ")]
        assert cards and cards[0]["description"].startswith("At or above your 5% threshold"), cards
        assert tree.find(role="push button", name="Dismiss")
        assert session.find_window("alerts") is not None, "the card stayed while the pointer was on it"
        session.screenshot("alert-window.png", crop=(width - 400, 0, 400, 200))
        # Once the pointer leaves, the card goes by itself (the rule stays latched while the load
        # lasts, so no second card comes).
        session.run(["xdotool", "mousemove", "200", "500"])
        wait_until(lambda: session.find_window("alerts") is None, HOVER_SECONDS + LAUNCH_TIMEOUT,
                   "the alert window to go away by itself")
        assert focused_window(session) == focus
    finally:
        busy.kill()
    quit_app(app)
