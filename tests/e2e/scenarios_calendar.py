"""Scenarios of the clock panel's calendar: with a granted folder of .ics files the panel lists the
next event, read as a screen reader reads it; a calendar file added to the folder shows its event
within seconds (the file watcher, not the minute's refresh). Event times are made at run time."""

import datetime
import os

from harness import ALL_MODULES, LAUNCH_TIMEOUT, quit_app, wait_until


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


def scenario_lists_next_event_and_follows_new_files(session):
    from accessibility import Accessibility

    now = datetime.datetime.now(datetime.timezone.utc).replace(second=0, microsecond=0)
    folder = os.path.join(session.home, "calendars")
    write_calendar(os.path.join(folder, "work"), "standup.ics",
                   ics_event("Fixture standup", now + datetime.timedelta(hours=2), 30, "Room 4"))
    write_calendar(folder, "last-week.ics", ics_event("Old retro", now - datetime.timedelta(days=7), 60))
    session.write_state(granted_state(folder))

    app = session.launch(accessible=True)
    tree = Accessibility(session)
    session.wait_for_window("strip")
    tree.press("Clock & Calendar", role="push button", timeout=20)
    wait_until(lambda: session.find_window("panel"), LAUNCH_TIMEOUT, "the clock panel")
    row = tree.wait_for(contains="Fixture standup", timeout=15, what="the fixture's event in the panel")
    assert "Room 4" in row["name"], row
    assert not tree.find(contains="Old retro"), "an event of last week is listed"
    session.screenshot("clock-panel-events.png")

    # A new file: its event (sooner than the standup) appears without reopening the panel.
    write_calendar(os.path.join(folder, "personal"), "party.ics",
                   ics_event("Release party", now + datetime.timedelta(hours=1), 90))
    tree.wait_for(contains="Release party", timeout=10, what="the new file's event")
    quit_app(app)
