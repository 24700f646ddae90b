"""Scenarios of the clock panel's calendar: with a granted folder of .ics files the panel lists the
next event, read as a screen reader reads it, and opens tall enough for its grid, its events and its
world clocks; a calendar file added to the folder shows its event within seconds (the file watcher,
not the minute's refresh); an invitation whose time zone libical would expand without end is read
at once and never keeps the application from quitting. Event times are made at run time."""

import datetime
import os

from harness import ALL_MODULES, LAUNCH_TIMEOUT, ScenarioFailure, quit_app, wait_until


def ics_event(title, start, minutes, location=""):
    """One calendar file holding one event at `start` (UTC) lasting `minutes`."""
    stamp = "%Y%m%dT%H%M%SZ"
    end = start + datetime.timedelta(minutes=minutes)
    lines = ["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Kestrevane end-to-end//EN", "BEGIN:VEVENT",
             f"UID:{title.replace(' ', '-')}@e2e", f"SUMMARY:{title}", f"DTSTART:{start.strftime(stamp)}",
             f"DTEND:{end.strftime(stamp)}"]
    if location:
        lines.append(f"LOCATION:{location}")
    lines += ["END:VEVENT", "END:VCALENDAR", ""]
    return "\r\n".join(lines)


def write_calendar(folder, name, text):
    """Writes a calendar file the way sync tools do: a temporary name, then renamed into place."""
    os.makedirs(folder, exist_ok=True)
    temporary = os.path.join(folder, f".{name}.tmp")
    with open(temporary, "w", encoding="utf-8") as handle:
        handle.write(text)
    os.rename(temporary, os.path.join(folder, name))


def granted_state(folder):
    return {"schemaVersion": 2, "order": ["clk"], "hidden": [m for m in ALL_MODULES if m != "clk"],
            "prefs": {"hasOnboarded": True}, "externalAccess": {"calendarFolder": folder}}


def inside(extents, box):
    x, y, width, height = extents
    bx, by, bwidth, bheight = box
    return width > 0 and height > 0 and x >= bx and y >= by and x + width <= bx + bwidth and y + height <= by + bheight


def check_panel_shows_its_parts(session, tree):
    """The panel window is tall enough for its parts: the month grid's days, the Up next rows and the
    four default world clocks each lie, with a size, inside the window (a clipped row is still in the
    accessibility tree, so its extents are what tell)."""
    window = session.find_window("panel")
    geometry = session.geometry(window)
    box = (geometry["x"], geometry["y"], geometry["width"], geometry["height"])
    assert geometry["height"] >= 400, f"the clock panel opened {geometry['width']}x{geometry['height']}"
    nodes = tree.nodes()
    parts = {"Up next": tree.find(name="Up next", nodes=nodes),
             "the event row": tree.find(contains="Fixture standup", nodes=nodes),
             "World clocks": tree.find(name="World clocks", nodes=nodes)}
    for city in ("San Francisco", "New York", "London", "Tokyo"):
        parts[city] = [node for node in tree.find(contains=city, nodes=nodes) if node["name"].startswith(city)]
    parts["today's cell"] = tree.find(contains=", today", nodes=nodes)
    for what, found in parts.items():
        if not found:
            raise ScenarioFailure(f"{what} is not in the clock panel's accessibility tree")
        if not any(node["extents"] and inside(node["extents"], box) for node in found):
            raise ScenarioFailure(f"{what} lies outside the clock panel window {box}: "
                                  f"{[node['extents'] for node in found]}")


def open_clock_panel(session, folder):
    """Launches the app with `folder` granted and opens the clock panel: the app and its tree."""
    from accessibility import Accessibility

    session.write_state(granted_state(folder))
    app = session.launch(accessible=True)
    tree = Accessibility(session)
    session.wait_for_strip()
    tree.press("Clock & Calendar", role="push button", timeout=20)
    wait_until(lambda: session.find_window("panel"), LAUNCH_TIMEOUT, "the clock panel")
    return app, tree


def scenario_lists_next_event_and_follows_new_files(session):
    now = datetime.datetime.now(datetime.timezone.utc).replace(second=0, microsecond=0)
    folder = os.path.join(session.home, "calendars")
    write_calendar(os.path.join(folder, "work"), "standup.ics",
                   ics_event("Fixture standup", now + datetime.timedelta(hours=2), 30, "Room 4"))
    write_calendar(folder, "last-week.ics", ics_event("Old retro", now - datetime.timedelta(days=7), 60))
    app, tree = open_clock_panel(session, folder)
    row = tree.wait_for(contains="Fixture standup", timeout=15, what="the fixture's event in the panel")
    assert "Room 4" in row["name"], row
    assert not tree.find(contains="Old retro"), "an event of last week is listed"
    session.screenshot("clock-panel-events.png")
    check_panel_shows_its_parts(session, tree)

    # A new file: its event (sooner than the standup) appears without reopening the panel.
    write_calendar(os.path.join(folder, "personal"), "party.ics",
                   ics_event("Release party", now + datetime.timedelta(hours=1), 90))
    tree.wait_for(contains="Release party", timeout=10, what="the new file's event")
    quit_app(app)


# An invitation whose own time zone, under a name no zone database knows, has one observance
# recurring every minute: libical would expand that zone for ever.
HANGING_INVITATION = "\r\n".join([
    "BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//t//t//EN", "BEGIN:VTIMEZONE", "TZID:Z",
    "BEGIN:STANDARD", "DTSTART:20000101T000000", "TZOFFSETFROM:+0100", "TZOFFSETTO:+0100", "RRULE:FREQ=MINUTELY",
    "END:STANDARD", "END:VTIMEZONE", "BEGIN:VEVENT", "UID:1", "DTSTAMP:20260101T000000Z",
    "DTSTART;TZID=Z:{start}", "DTEND;TZID=Z:{end}",
    "SUMMARY:Hostile invitation", "END:VEVENT", "END:VCALENDAR", ""])


def scenario_hostile_invitation_is_read_and_quitting_stays_prompt(session):
    local = datetime.datetime.now().replace(second=0, microsecond=0) + datetime.timedelta(hours=3)
    stamp = "%Y%m%dT%H%M%S"
    folder = os.path.join(session.home, "calendars")
    write_calendar(folder, "invitation.ics", HANGING_INVITATION.format(
        start=local.strftime(stamp), end=(local + datetime.timedelta(hours=1)).strftime(stamp)))
    app, tree = open_clock_panel(session, folder)
    tree.wait_for(contains="Hostile invitation", timeout=15, what="the invitation's event in the panel")
    assert "its times are read as local time" in app.log(), app.log()
    quit_app(app)


def costly_calendar(now):
    """A 3 KB calendar file that costs libical seconds: 16 events every fourth hour on the hour,
    counted from 1970 (each step searches minute by minute), and one event every second from now."""
    stamp = "%Y%m%dT%H%M%SZ"
    lines = ["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Kestrevane end-to-end//EN"]
    for n in range(16):
        lines += ["BEGIN:VEVENT", f"UID:costly-{n}@e2e", f"SUMMARY:Costly {n}", "DTSTART:19700101T000000Z",
                  "DURATION:PT1M", "RRULE:FREQ=MINUTELY;BYHOUR=0,4,8,12,16,20;BYMINUTE=0;COUNT=2000000000",
                  "END:VEVENT"]
    lines += ["BEGIN:VEVENT", "UID:tick@e2e", "SUMMARY:Tick", f"DTSTART:{now.strftime(stamp)}", "DURATION:PT1S",
              "RRULE:FREQ=SECONDLY", "END:VEVENT", "END:VCALENDAR", ""]
    return "\r\n".join(lines)


def rule_calendar(title, start, rule):
    """One event at `start` (UTC) recurring by `rule`."""
    stamp = "%Y%m%dT%H%M%SZ"
    return "\r\n".join(["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Kestrevane end-to-end//EN", "BEGIN:VEVENT",
                        f"UID:{title.replace(' ', '-')}@e2e", f"SUMMARY:{title}", f"DTSTART:{start.strftime(stamp)}",
                        "DURATION:PT1H", f"RRULE:{rule}", "END:VEVENT", "END:VCALENDAR", ""])


def scenario_costly_files_leave_the_other_calendars_listed(session):
    """Three small files that cost libical seconds, an invitation whose BYSETPOS no month holds and
    two files of a rule whose INTERVAL never reaches its BYMONTH, all sorted before two ordinary
    events: both ordinary events are listed, each costly file is named once as too costly, and "Up
    next" ends with one line, inside the panel, that says three files couldn't be read."""
    now = datetime.datetime.now(datetime.timezone.utc).replace(microsecond=0)
    folder = os.path.join(session.home, "calendars")
    for n in range(3):
        write_calendar(folder, f"a-costly-{n}.ics", costly_calendar(now))
    write_calendar(folder, "b-invitation.ics", rule_calendar(
        "Every weekday", now + datetime.timedelta(days=2), "FREQ=MONTHLY;BYDAY=SU,MO,TU,WE,TH,FR,SA;BYSETPOS=32"))
    february = now.replace(month=2, day=3) if now.month != 2 else now.replace(day=3)
    for n in range(2):
        write_calendar(folder, f"c-never-{n}.ics", rule_calendar(
            f"Never {n}", february.replace(year=february.year - 1), "FREQ=MONTHLY;INTERVAL=2;BYMONTH=3"))
    write_calendar(folder, "z-ordinary-1.ics", ics_event("Ordinary one", now + datetime.timedelta(hours=1), 30))
    write_calendar(folder, "z-ordinary-2.ics", ics_event("Ordinary two", now + datetime.timedelta(hours=2), 30))
    app, tree = open_clock_panel(session, folder)
    tree.wait_for(contains="Ordinary one", timeout=30, what="the first ordinary event in the panel")
    tree.wait_for(contains="Ordinary two", timeout=30, what="the second ordinary event in the panel")
    wait_until(lambda: app.log().count("too costly to read") >= 3, LAUNCH_TIMEOUT, "the costly files' log lines")
    log = app.log()
    for n in range(3):
        assert log.count(f"a-costly-{n}.ics") == 1, log
    line = tree.wait_for(name="3 calendar files couldn't be read", timeout=30, what="the left-out files' line")
    geometry = session.geometry(session.find_window("panel"))
    box = (geometry["x"], geometry["y"], geometry["width"], geometry["height"])
    if not line["extents"] or not inside(line["extents"], box):
        raise ScenarioFailure(f"the left-out files' line lies outside the clock panel {box}: {line['extents']}")
    ordinary = tree.find(contains="Ordinary two")
    if ordinary and ordinary[0]["extents"] and line["extents"][1] < ordinary[0]["extents"][1]:
        raise ScenarioFailure("the left-out files' line is not the last of Up next")
    session.screenshot("clock-panel-costly-files.png")
    quit_app(app)


def scenario_a_dense_invitation_leaves_the_meeting_listed(session):
    """An invitation every two seconds, each a second long, sorted before a meeting in an hour: "Up
    next" lists the meeting inside the panel, the invitation takes no more than two of its rows, and
    no file is said to be left out (the invitation's ticks are listed as they come)."""
    now = datetime.datetime.now(datetime.timezone.utc).replace(microsecond=0)
    stamp = "%Y%m%dT%H%M%SZ"
    folder = os.path.join(session.home, "calendars")
    write_calendar(folder, "a-dense.ics", "\r\n".join([
        "BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//Kestrevane end-to-end//EN", "BEGIN:VEVENT", "UID:dense@e2e",
        "SUMMARY:Dense invitation", f"DTSTART:{now.strftime(stamp)}", "DURATION:PT1S", "RRULE:FREQ=SECONDLY;INTERVAL=2",
        "END:VEVENT", "END:VCALENDAR", ""]))
    write_calendar(folder, "z-meeting.ics", ics_event("Team meeting", now + datetime.timedelta(hours=1), 30))
    app, tree = open_clock_panel(session, folder)
    meeting = tree.wait_for(contains="Team meeting", timeout=30, what="the meeting in the panel")
    geometry = session.geometry(session.find_window("panel"))
    box = (geometry["x"], geometry["y"], geometry["width"], geometry["height"])
    if not meeting["extents"] or not inside(meeting["extents"], box):
        raise ScenarioFailure(f"the meeting's row lies outside the clock panel {box}: {meeting['extents']}")
    nodes = tree.nodes()
    dense = [n for n in tree.find(contains="Dense invitation", nodes=nodes) if n["extents"] and inside(n["extents"], box)]
    if len(dense) > 2:
        raise ScenarioFailure(f"the dense invitation takes {len(dense)} rows of Up next")
    if tree.find(contains="couldn't be read", nodes=nodes):
        raise ScenarioFailure("a file is said to be left out")
    session.screenshot("clock-panel-dense-invitation.png")
    quit_app(app)


def scenario_a_daily_standup_and_a_meeting_fill_up_next(session):
    """A daily stand-up in an hour and one meeting in four days: "Up next" lists three rows inside
    the panel, top to bottom the stand-up's next two days and then the meeting, each row with its own
    time; one series takes no more than two rows while another event is there, and no row is left
    empty while an occurrence is known."""
    now = datetime.datetime.now(datetime.timezone.utc).replace(second=0, microsecond=0)
    folder = os.path.join(session.home, "calendars")
    write_calendar(folder, "standup.ics", rule_calendar("Daily stand-up", now + datetime.timedelta(hours=1),
                                                        "FREQ=DAILY;COUNT=14"))
    write_calendar(folder, "review.ics", ics_event("Quarterly review", now + datetime.timedelta(days=4), 60))
    app, tree = open_clock_panel(session, folder)
    tree.wait_for(contains="Quarterly review", timeout=30, what="the meeting in the panel")
    tree.wait_for(contains="Daily stand-up", timeout=30, what="the stand-up in the panel")
    geometry = session.geometry(session.find_window("panel"))
    box = (geometry["x"], geometry["y"], geometry["width"], geometry["height"])

    def rows():
        """The rows of either event that lie, with a size, inside the panel, top to bottom."""
        found = [node for node in tree.nodes()
                 if node["name"].startswith(("Daily stand-up", "Quarterly review"))
                 and node["extents"] and inside(node["extents"], box)]
        return sorted(found, key=lambda node: node["extents"][1])

    listed = []

    def three_rows():
        listed[:] = rows()
        return len(listed) == 3

    try:
        wait_until(three_rows, 15, "three rows in Up next")
    except ScenarioFailure as failure:
        raise ScenarioFailure(f"{failure}; listed: {[node['name'] for node in listed]}") from None
    names = [node["name"] for node in listed]
    if not (names[0].startswith("Daily stand-up") and names[1].startswith("Daily stand-up")
            and names[2].startswith("Quarterly review")):
        raise ScenarioFailure(f"Up next lists {names}, not the stand-up twice and then the meeting")
    if names[0] == names[1]:
        raise ScenarioFailure(f"the stand-up's two rows read alike: {names}")
    tops = [node["extents"][1] for node in listed]
    if len(set(tops)) != 3:
        raise ScenarioFailure(f"rows of Up next lie on one another: {[node['extents'] for node in listed]}")
    session.screenshot("clock-panel-standup-and-meeting.png")
    quit_app(app)
