"""Scenarios of the alerts: a Codex usage-limit rule at 90 % with no sustain time raises the alert
window at the top-right corner under the strip, on every desktop, without taking the keyboard focus
from the window that has it, once the scenario writes a Codex session log at 95 % of its session
window (a reading the scenario controls: the machine's own load can't raise it); a screen reader
reads the card while the pointer rests on it, and once the pointer leaves, the window goes away by
itself."""

import json
import os
import subprocess
from datetime import datetime, timedelta, timezone

from accessibility import Accessibility
from harness import LAUNCH_TIMEOUT, quit_app, wait_until

CODEX_AT_NINETY = {"schemaVersion": 2, "order": ["cx"],
                   "prefs": {"hasOnboarded": True,
                             "notificationSettings": {"enabled": True,
                                                      "rules": {"codexLimit": {"enabled": True, "threshold": 90,
                                                                               "durationSeconds": 0}}}}}
HOVER_SECONDS = 4.0  # a card dismisses itself this long after the pointer leaves it
CARD_WIDTH = 368


def write_codex_session(home, used_percent):
    """A Codex session log of one turn, now, at `used_percent` of its 5-hour window. It is written
    beside the sessions folder and moved into place, so the app never reads half of it."""
    now = datetime.now(timezone.utc)
    day = os.path.join(home, ".codex", "sessions", now.strftime("%Y"), now.strftime("%m"), now.strftime("%d"))
    os.makedirs(day, exist_ok=True)
    stamp = now.strftime("%Y-%m-%dT%H:%M:%S.000Z")
    reset = int((now + timedelta(hours=2)).timestamp())
    lines = [
        {"timestamp": stamp, "type": "session_meta", "payload": {"cwd": "/home/tester/kestrevane"}},
        {"timestamp": stamp, "type": "turn_context", "payload": {"model": "gpt-5-codex"}},
        {"timestamp": stamp, "type": "event_msg",
         "payload": {"type": "token_count",
                     "info": {"last_token_usage": {"input_tokens": 1_000, "cached_input_tokens": 0,
                                                   "output_tokens": 100, "reasoning_output_tokens": 0,
                                                   "total_tokens": 1_100},
                              "total_token_usage": {"total_tokens": 1_100}},
                     "rate_limits": {"primary": {"used_percent": used_percent, "window_minutes": 300,
                                                 "resets_at": reset},
                                     "secondary": {"used_percent": 10.0, "window_minutes": 10080,
                                                   "resets_at": reset + 86400}}}},
    ]
    written = os.path.join(home, ".codex", "rollout.partial")
    with open(written, "w", encoding="utf-8") as log:
        for line in lines:
            log.write(json.dumps(line) + "\n")
    os.rename(written, os.path.join(day, f"rollout-{now.strftime('%Y-%m-%dT%H-%M-%S')}-0000.jsonl"))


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


SESSION_codex_limit_raises_alert_window = {"screen": (1280, 800), "window_manager": True,
                                           "state": CODEX_AT_NINETY}


def scenario_codex_limit_raises_alert_window(session):
    # Another application holds the keyboard focus.
    start(session, ["xmessage", "-name", "focus-holder", "Another application"])
    # Searched afresh each time: the first window of that name can exist before the one the window
    # manager maps. Activated before the window manager manages it, it would never take the focus.
    def holders():
        return session.run(["xdotool", "search", "--name", "focus-holder"], check=False).stdout.split()

    # On a busy machine the window manager sometimes never sees the other application's own request
    # to map its window (openbox and xmessage alike, with no Kestrevane running): the window stays
    # unmapped and unmanaged. Mapping it from here asks again through the window manager, as long as
    # the window is unmapped; a window already mapped is left as it is.
    wait_until(holders, LAUNCH_TIMEOUT, "the other application's window")

    def managed():
        for window in holders():
            state = session.run(["xprop", "-id", window, "WM_STATE"], check=False).stdout
            if "Normal" in state and session.geometry(window)["mapped"]:
                return window
        for window in holders():
            if "IsUnMapped" in session.run(["xwininfo", "-id", window], check=False).stdout:
                session.run(["xdotool", "windowmap", window], check=False)
        return None

    holder = wait_until(managed, LAUNCH_TIMEOUT, "the window manager to manage the other application's window")
    session.run(["xdotool", "windowactivate", "--sync", holder], check=False)
    # The window manager hands the focus over after activation returns: wait until the other
    # application holds it, not whichever window had it a moment before.
    def holder_focused():
        now = focused_window(session)
        return now if now in holders() else None

    focus = wait_until(holder_focused, LAUNCH_TIMEOUT, "the other application's window to hold the keyboard focus")

    app = session.launch(accessible=True)
    strip = session.geometry(session.wait_for_strip())
    width, _ = session.screen
    # The pointer waits where the card will show, so the card is held from its first moment however
    # slowly this machine lets the checks below run.
    session.run(["xdotool", "mousemove", str(width - 2 - CARD_WIDTH + 60), str(strip["y"] + strip["height"] + 30)])
    write_codex_session(session.home, 95.0)
    window = session.wait_for_window("alerts", timeout=LAUNCH_TIMEOUT)

    # The window manager may still be settling the strip and the new window: wait for the place.
    def placed():
        frame = session.geometry(window)
        bar = session.geometry(session.wait_for_strip())
        return frame if (frame["x"] + frame["width"] == width - 2 and frame["width"] == CARD_WIDTH
                         and frame["y"] == bar["y"] + bar["height"] and frame["height"] >= 60) else None

    wait_until(placed, LAUNCH_TIMEOUT, "the alert window at the top-right, under the strip")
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
    tree = Accessibility(session)
    tree.wait_for_text("Codex usage limits \u00b7 ", timeout=LAUNCH_TIMEOUT)
    cards = [node for node in tree.find(role="push button") if node["name"].startswith("Codex usage limits \u00b7 ")]
    assert cards and cards[0]["description"].startswith("At or above your 90% threshold"), cards
    assert tree.find(role="push button", name="Dismiss")
    assert session.find_window("alerts") is not None, "the card stayed while the pointer was on it"
    session.screenshot("alert-window.png", crop=(width - 400, 0, 400, 200))
    # Once the pointer leaves, the card goes by itself (the rule stays latched while the reading
    # stays past the threshold, so no second card comes).
    session.run(["xdotool", "mousemove", "200", "500"])
    wait_until(lambda: session.find_window("alerts") is None, HOVER_SECONDS + LAUNCH_TIMEOUT,
               "the alert window to go away by itself")
    assert focused_window(session) == focus
    quit_app(app)
