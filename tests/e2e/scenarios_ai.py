"""Scenarios of the Claude Code and Codex panels, read as a screen reader reads them: with a
generated ~/.claude and ~/.codex under the test's HOME (dated at run time), the Claude Code panel
shows today's cost as this test sums it from its own fixture, and after switching to Costs and
restarting both panels open on Limits."""

import json
import os
from datetime import datetime, timedelta, timezone

from harness import ALL_MODULES, LAUNCH_TIMEOUT, only, quit_app, wait_until


# The published list price of the fixture's model, US dollars per million tokens: input, output,
# cache write (five minutes), cache read.
SONNET_RATES = (3.00, 15.00, 3.75, 0.30)

# Today's turns of the fixture: input, output, cache write, cache read tokens.
TODAY_TURNS = [(12_000, 3_400, 50_000, 410_000), (8_500, 1_200, 0, 612_000), (30_000, 9_900, 22_000, 1_250_000)]


def stamp(moment):
    return moment.strftime("%Y-%m-%dT%H:%M:%S.") + f"{moment.microsecond // 1000:03d}Z"


def today_moments(now, count):
    """`count` moments of today (UTC, the session's zone), earliest first, none in the future."""
    midnight = now.replace(hour=0, minute=0, second=0, microsecond=0)
    span = max((now - midnight).total_seconds() - 5, 0)
    return [midnight + timedelta(seconds=span * (index + 1) / (count + 1)) for index in range(count)]


def write_claude_home(home, now):
    folder = os.path.join(home, ".claude", "projects", "-home-tester-kestrevane")
    os.makedirs(folder)
    lines = []
    for index, (moment, (fresh, output, write, read)) in enumerate(zip(today_moments(now, len(TODAY_TURNS)),
                                                                       TODAY_TURNS)):
        lines.append({"type": "assistant", "timestamp": stamp(moment), "requestId": f"req-today-{index}",
                      "cwd": "/home/tester/kestrevane",
                      "message": {"id": f"msg-today-{index}", "model": "claude-sonnet-4-5",
                                  "usage": {"input_tokens": fresh, "output_tokens": output,
                                            "cache_creation_input_tokens": write,
                                            "cache_read_input_tokens": read}}})
    # Yesterday's turn is not today's cost.
    yesterday = now.replace(hour=12, minute=0, second=0, microsecond=0) - timedelta(days=1)
    lines.append({"type": "assistant", "timestamp": stamp(yesterday), "requestId": "req-yesterday",
                  "cwd": "/home/tester/kestrevane",
                  "message": {"id": "msg-yesterday", "model": "claude-sonnet-4-5",
                              "usage": {"input_tokens": 900_000, "output_tokens": 90_000}}})
    lines.sort(key=lambda line: line["timestamp"])
    with open(os.path.join(folder, "session-1.jsonl"), "w", encoding="utf-8") as log:
        for line in lines:
            log.write(json.dumps(line) + "\n")


def write_codex_home(home, now, weekly_reset=None, session_reset=None):
    """Today's Codex session with a five-hour limit resetting in two hours and a weekly one in a
    day and two hours, or in `session_reset` and `weekly_reset` (timedeltas from now) when given."""
    day = os.path.join(home, ".codex", "sessions", now.strftime("%Y"), now.strftime("%m"), now.strftime("%d"))
    os.makedirs(day)
    moment = today_moments(now, 1)[0]
    reset = int((now + (timedelta(hours=2) if session_reset is None else session_reset)).timestamp())
    weekly = reset + 86400 if weekly_reset is None else int((now + weekly_reset).timestamp())
    lines = [
        {"timestamp": stamp(moment), "type": "session_meta", "payload": {"cwd": "/home/tester/kestrevane"}},
        {"timestamp": stamp(moment), "type": "turn_context", "payload": {"model": "gpt-5-codex",
                                                                         "cwd": "/home/tester/kestrevane"}},
        {"timestamp": stamp(moment), "type": "event_msg",
         "payload": {"type": "token_count",
                     "info": {"last_token_usage": {"input_tokens": 20_000, "cached_input_tokens": 5_000,
                                                   "output_tokens": 2_000, "reasoning_output_tokens": 0,
                                                   "total_tokens": 22_000},
                              "total_token_usage": {"total_tokens": 22_000}},
                     "rate_limits": {"primary": {"used_percent": 37.0, "window_minutes": 300, "resets_at": reset},
                                     "secondary": {"used_percent": 12.0, "window_minutes": 10080,
                                                   "resets_at": weekly}}}},
    ]
    name = f"rollout-{now.strftime('%Y-%m-%dT%H-%M-%S')}-0000.jsonl"
    with open(os.path.join(day, name), "w", encoding="utf-8") as log:
        for line in lines:
            log.write(json.dumps(line) + "\n")


def expected_cost_text():
    """Today's cost at list price, summed here from the fixture's own numbers, as the panel writes it."""
    total = sum(sum(count * rate for count, rate in zip(turn, SONNET_RATES)) for turn in TODAY_TURNS) / 1_000_000
    return f"${total:,.2f}"


def open_panel(session, tree, title):
    tree.press(title, role="push button")
    def shown():
        panel = session.find_window("panel")
        return panel is not None and (session.property(panel, "_NET_WM_NAME") or "").endswith(f'"{title}"')
    wait_until(shown, LAUNCH_TIMEOUT, f"the {title} panel")


def tab_checked(tree, label):
    return any("checked" in node["states"] for node in tree.find(name=label))


def launch_on_todays_cost(session, Accessibility):
    """Writes both tools' logs, starts the app and opens the Claude Code panel; returns the app, the
    tree, today's cost text and the Est. cost tile once the first scan shows that cost."""
    now = datetime.now(timezone.utc)
    write_claude_home(session.home, now)
    write_codex_home(session.home, now)
    cost = expected_cost_text()
    app = session.launch(accessible=True)
    tree = Accessibility(session)
    open_panel(session, tree, "Claude Code")
    tile = tree.wait_for(timeout=LAUNCH_TIMEOUT, what=f"the Est. cost tile with {cost}", name="Est. cost",
                         contains=cost)
    return app, tree, cost, tile


SESSION_claude_cost_and_tab_after_restart = {"screen": (1280, 800), "state": only("cc", "cx")}


def scenario_claude_cost_and_tab_after_restart(session):
    from accessibility import Accessibility

    app, tree, cost, tile = launch_on_todays_cost(session, Accessibility)
    assert cost in tile["description"], tile
    assert tab_checked(tree, "Limits"), tree.find(name="Limits")

    tree.press("Costs")
    today = tree.wait_for(timeout=LAUNCH_TIMEOUT, what="the Today tile of the costs tab", name="Today", contains=cost)
    assert "showing" in today["states"], today
    assert tab_checked(tree, "Costs"), tree.find(name="Costs")
    tree.wait_for_text("Polled from the Claude Code CLI every 5s.")
    quit_app(app)

    # The tab is not saved: after a restart both panels open on Limits.
    app = session.launch(accessible=True)
    tree = Accessibility(session)
    open_panel(session, tree, "Claude Code")
    tree.wait_for_text("doesn't save plan limits on this computer", timeout=LAUNCH_TIMEOUT)
    assert tab_checked(tree, "Limits") and not tab_checked(tree, "Costs"), tree.find(name="Costs")
    open_panel(session, tree, "Codex")
    tree.wait_for_text("Polled from the Codex CLI every 5s.", timeout=LAUNCH_TIMEOUT)
    tree.wait_for(timeout=LAUNCH_TIMEOUT, what="the Codex session card", contains="SESSION \u00b7 5H WINDOW")
    assert tab_checked(tree, "Limits") and not tab_checked(tree, "Costs"), tree.find(name="Costs")
    quit_app(app)


def panel_height(session):
    panel = session.find_window("panel")
    return session.geometry(panel)["height"] if panel is not None else None


def reopen_panel(session, tree, title):
    """Closes the panel with its strip item and opens it afresh; returns its height."""
    tree.press(title, role="push button")
    wait_until(lambda: session.find_window("panel") is None, LAUNCH_TIMEOUT, f"the {title} panel to close")
    open_panel(session, tree, title)
    return panel_height(session)


SESSION_tab_switch_sizes_the_panel = {"screen": (1280, 1024), "state": only("cc", "cx")}


def scenario_tab_switch_sizes_the_panel(session):
    """Costs is the taller tab: switching back to Limits makes the panel as tall as a fresh opening
    on Limits, and the Limits tiles keep their own height."""
    from accessibility import Accessibility

    app, tree, cost, _ = launch_on_todays_cost(session, Accessibility)
    limits = reopen_panel(session, tree, "Claude Code")
    tree.press("Costs")
    tree.wait_for(timeout=LAUNCH_TIMEOUT, what="the Today tile of the costs tab", name="Today", contains=cost)
    costs = reopen_panel(session, tree, "Claude Code")
    assert costs > limits + 100, (limits, costs)

    tree.press("Limits")
    wait_until(lambda: panel_height(session) == limits, LAUNCH_TIMEOUT,
               f"the panel to take the Limits height {limits} (it is {panel_height(session)})")
    tile = tree.wait_for(what="the Est. cost tile", name="Est. cost", contains=cost)
    assert tile["extents"] and 0 < tile["extents"][3] < 120, tile
    session.screenshot("claude-limits-after-costs.png")
    tree.press("Costs")
    wait_until(lambda: panel_height(session) == costs, LAUNCH_TIMEOUT,
               f"the panel to take the Costs height {costs} (it is {panel_height(session)})")
    quit_app(app)


SESSION_codex_reset_days_ago_names_its_date = {"screen": (1280, 800), "state": only("cx", "dash")}


def scenario_codex_reset_days_ago_names_its_date(session):
    """Both Codex windows reset ten days ago and nothing was used since: the strip item, the
    dashboard's card and the panel's cards name the reset's date, not a bare time that would read
    as today's, and the panel's card captions stay whole beside the longer reset texts."""
    from accessibility import Accessibility

    now = datetime.now(timezone.utc)
    ten_days = timedelta(days=10)
    write_codex_home(session.home, now, weekly_reset=-ten_days, session_reset=-ten_days)
    reset = now - ten_days
    date = f"{reset.strftime('%b')} {reset.day}, "  # the session's locale and zone: en_US, UTC
    app = session.launch(accessible=True)
    tree = Accessibility(session)
    item = tree.wait_for(timeout=LAUNCH_TIMEOUT, what="the Codex item naming the reset's date", role="push button",
                         name="Codex")
    wait_until(lambda: any(f"limit reset at {date}" in node["description"]
                           for node in tree.find(role="push button", name="Codex")),
               LAUNCH_TIMEOUT, f"the Codex item to say the limit reset at {date}…: {item['description']!r}")

    open_panel(session, tree, "Dashboard")
    tree.wait_for(timeout=LAUNCH_TIMEOUT, what=f"the Codex card with the reset's date {date}",
                  contains=f"weekly reset at {date}")
    session.screenshot("dashboard-codex-reset.png")

    open_panel(session, tree, "Codex")
    caption = tree.wait_for(timeout=LAUNCH_TIMEOUT, what="the session card's caption with the reset's date",
                            contains=f"SESSION \u00b7 5H WINDOW, reset at {date}")
    panel = session.geometry(session.find_window("panel"))
    x, y, width, height = caption["extents"]
    assert panel["x"] <= x and x + width <= panel["x"] + panel["width"], (caption, panel)
    # The caption and its reset text don't fit side by side at the panel's width: the reset text
    # takes a line of its own (two lines of 10.5-point text), so the caption is drawn whole.
    assert height >= 26, caption
    session.screenshot("codex-reset-days-ago.png")
    quit_app(app)
