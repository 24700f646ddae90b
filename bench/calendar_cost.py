#!/usr/bin/env python3
"""What a granted calendar folder costs the running app, for each build given, side by side in the
same minutes. Run by hand (Release builds, not in CI):

    bench/calendar_cost.py hostile --app before=/work/wt/base/build/release/app/kestrevane --app after=build/release/app/kestrevane
    bench/calendar_cost.py never-ending --app before=… --app after=… [--minutes 5]
    bench/calendar_cost.py rest --app before=… --app after=… [--minutes 5]
    bench/calendar_cost.py many-past --app before=… --app after=…
    bench/calendar_cost.py budget --app before=… --app after=… [--shapes fault1,fault2,…] [--minutes 3]
    bench/calendar_cost.py flood --app before=… --app after=… [--seconds 90]
    bench/calendar_cost.py time-to-list --app before=… --app after=… [--shapes personal-dozens,…] [--seconds 240]
    (never-ending and rest take --baseline: each build also runs with an empty calendar folder, and
    the figures less that run's are what the calendar costs)

Every application gets a private X server, D-Bus session and home (the end-to-end harness) and reads
its calendar folder at real time, moving its window as it always does (every 60 s). Its CPU is the
whole process tree's: every thread of the app and of its live child processes (schedstat), plus
what its children that have ended took (the app's cutime and cstime in /proc/<pid>/stat), so the
calendar reader's short runs count.

hostile:       three 3 KB files of 16 events every fourth hour counted from 1970 and one event every
               second from now, an invitation whose BYSETPOS no month holds, two files of a monthly
               rule whose INTERVAL never reaches its BYMONTH, then two ordinary events sorted after
               them. Reports the tree's CPU over the first 75 s after launch and whether the app's
               log names the ordinary events' files as left out. Goal: under 4 s.
never-ending:  21 files of 20 events of never-ending rules (every second since 1970, every minute
               until 9999, COUNT=2e9, ...), and one file mixing an event every second with counted
               ones. After the first read, the CPU of each 60 s window. Goal: under 100 ms a read.
rest:          an ordinary calendar (20 files of 250 events, a third recurring). After the first
               read, the CPU of each 60 s window. Goal: no more than the previous build.
many-past:     one 3.6 MiB file of 19,000 past single events, then 40 weekly meetings, the file's
               last ones the soonest. Opens the clock panel and reads it as a screen reader does:
               its three events must be the file's last three meetings (a file cut short or left out
               lists others or none). Reports them, the log's too-costly lines and the tree's CPU
               until they are listed. Goal: the last three listed, nothing left out.
budget:        for each shape, a folder of that shape beside one ordinary event in a file of its own,
               each build with it and with an empty folder, all at once: the tree's CPU in the first
               75 s and in each 60 s after (less the same build's empty folder; and of that, the
               readers' share and the app's own threads less the empty folder's), the app's RSS, now
               and at its peak (VmHWM), less the empty folder's, and what the clock panel lists (read as a screen reader reads it):
               the ordinary event, and the line that says how many files were left out. Shapes:
                 fault1    100 files of 20 capped every-2-seconds events (BYSECOND parts; an EXDATE;
                           an RDATE), no beat;
                 counted   100 files of 5 events FREQ=SECONDLY;COUNT=1e8;BYSECOND=0..59 from 20,000 s ago;
                 fault2    20 files of 74 KB: 15 VTIMEZONEs, 15 events on them, one every-2-seconds
                           event with an EXDATE and a 66,000-character DESCRIPTION;
                 fault3    40 files of 80 KB: one VTIMEZONE padded with a 60,000-byte X- property and
                           150 events every 7 minutes from today 00:00 UTC;
                 many      2,000 files of one event each, every 30 s counted from 1970 (each a whole
                           step budget, none over its own CPU budget);
                 heavy     60 files of 6 events every fourth hour counted from 1970 (each file a good
                           part of its CPU budget, none over it);
                 slow      60 files of an event every 10 minutes with an EXDATE (read again alone
                           every 160 minutes), and 60 of an event every second with an RDATE;
                 cap       the folder at its bounds: six files of 4.0 MB (23.8 MiB), 49,980 events
                           with 300-character titles, every 7 minutes from today 00:00 UTC (each
                           capped, its text kept).
                 personal-dozens     a personal calendar of about 150 KB (past events and a meeting
                                     in an hour) beside 60 small costly invitations (16 events
                                     every minute at fixed hours counted from 1970, each past
                                     what the reader may spend on one file);
                 personal-thousands  the same beside 2,000 of them;
                 personal-dense      the same beside one invitation every 3 seconds for 50 minutes,
                                     each lasting an hour;
                 sync                5,000 one-event files (a zone, an organiser, three attendees),
                                     the meeting in one of them;
                 bound-early         two files early in the walk (3.9 MiB) whose 1,000 titles of
                                     4,000 characters take the folder's kept characters exactly,
                                     then the personal calendar (these shapes hold the meeting
                                     themselves).
               Goals: under 4 s in the first 75 s (the new shapes: 5 s and 0.5 ms a file), under
               100 ms per 60 s after, under 64 MiB, the ordinary event listed and the line shown.
time-to-list:  for each shape (by default the new ones above), each build at once: seconds from
               launch until the clock panel lists the meeting (read as a screen reader reads it),
               and the tree's CPU in the first 75 s. For bound-early, once the meeting is listed (or
               after `--seconds`) the filling file is removed and the seconds until the left-out
               line is gone are given too. Goal: listed within 90 s; back within two reads.
kill-reader:   the many-past file (3.6 MiB, ordinary); the calendar reader is killed (SIGKILL, from
               outside) 300 ms into its read. Reports whether the file's last meetings are listed
               within 60 s after. Goal: listed (the file is read again, not left out).
flood:         one calendar file rewritten every 100 ms for `--seconds` beside an ordinary calendar,
               from 20 s after launch: the tree's CPU over those seconds as a share of one core
               (less the same build's empty folder). Goal: under 3 %.
"""

import argparse
import datetime
import os
import shutil
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

from harness import ALL_MODULES, Session  # noqa: E402
from strip_cost import load_average, process_tree  # noqa: E402
from window_cost import cpu_ns  # noqa: E402

STAMP = "%Y%m%dT%H%M%SZ"
TICK_NS = 1e9 / os.sysconf("SC_CLK_TCK")


def ended_children_ns(pid):
    """CPU of `pid`'s children that have ended and been waited for (cutime + cstime)."""
    try:
        with open(f"/proc/{pid}/stat", encoding="ascii") as handle:
            fields = handle.read().rsplit(")", 1)[1].split()
        return (int(fields[13]) + int(fields[14])) * TICK_NS
    except (OSError, ValueError, IndexError):
        return 0


def tree_ns(pid):
    return sum(cpu_ns(p) for p in process_tree(pid)) + ended_children_ns(pid)


def calendar(events):
    return "\r\n".join(["BEGIN:VCALENDAR", "VERSION:2.0", "PRODID:-//bench//EN", *events, "END:VCALENDAR", ""])


def event(uid, start, rule=None, minutes=60):
    lines = ["BEGIN:VEVENT", f"UID:{uid}@bench", f"SUMMARY:{uid}", f"DTSTART:{start}", f"DURATION:PT{minutes}M"]
    if rule:
        lines.append(f"RRULE:{rule}")
    return "\r\n".join(lines + ["END:VEVENT"])


def hostile_folder(folder, now):
    files = {}
    for n in range(3):
        files[f"a-costly-{n}.ics"] = calendar(
            [event(f"costly-{n}-{i}", "19700101T000000Z", "FREQ=MINUTELY;BYHOUR=0,4,8,12,16,20;BYMINUTE=0;COUNT=2000000000", 1)
             for i in range(16)] + [event(f"tick-{n}", now.strftime(STAMP), "FREQ=SECONDLY", 0)])
    files["b-invitation.ics"] = calendar([event("invitation", (now + datetime.timedelta(days=2)).strftime(STAMP),
                                                "FREQ=MONTHLY;BYDAY=SU,MO,TU,WE,TH,FR,SA;BYSETPOS=32")])
    february = datetime.datetime(now.year - 1, 2, 3, 9, tzinfo=datetime.timezone.utc).strftime(STAMP)
    for n in range(2):
        files[f"c-never-{n}.ics"] = calendar([event(f"never-{n}-{i}", february, "FREQ=MONTHLY;INTERVAL=2;BYMONTH=3")
                                              for i in range(4)])
    files["z-ordinary-1.ics"] = calendar([event("ordinary-one", (now + datetime.timedelta(hours=1)).strftime(STAMP))])
    files["z-ordinary-2.ics"] = calendar([event("ordinary-two", (now + datetime.timedelta(hours=2)).strftime(STAMP))])
    write(folder, files)


def never_ending_folder(folder, now):
    rules = [("FREQ=SECONDLY", "19700101T000000Z"), ("FREQ=MINUTELY;UNTIL=99991231T000000Z", "19700101T000000Z"),
             ("FREQ=DAILY;COUNT=2000000000", "19700101T000000Z"), ("FREQ=SECONDLY;COUNT=2000000000", "19700101T000000Z"),
             ("FREQ=HOURLY;COUNT=2000000000", "19700101T000000Z"),
             ("FREQ=MINUTELY;INTERVAL=7;COUNT=2000000000", "19700101T000000Z"),
             ("FREQ=SECONDLY;INTERVAL=3;UNTIL=99991231T235959Z", "19700101T000000Z")]
    files = {}
    for f in range(21):
        rule, start = rules[f % 7]
        files[f"attack-{f:02d}.ics"] = calendar([event(f"r{f * 100 + n}", start, rule) for n in range(20)])
    files["mixed.ics"] = calendar([event("tick", now.strftime(STAMP), "FREQ=SECONDLY", 0)] +
                                  [event(f"counted-{n}", "19700101T000000Z", "FREQ=HOURLY;COUNT=2000000000")
                                   for n in range(10)])
    write(folder, files)


def ordinary_folder(folder, now):
    rules = ["FREQ=WEEKLY;BYDAY=MO,WE", "FREQ=DAILY;INTERVAL=2", "FREQ=MONTHLY;BYMONTHDAY=3"]
    n = 0
    for c in range(20):
        events = []
        for _ in range(250):
            start = now + datetime.timedelta(hours=(n * 7919) % (365 * 24) - 180 * 24)
            events.append(event(f"e{n}", start.strftime(STAMP), rules[(n // 3) % 3] if n % 3 == 0 else None, 45))
            n += 1
        write(os.path.join(folder, f"cal{c}"), {"calendar.ics": calendar(events)})


def many_past_folder(folder, now):
    events = []
    for i in range(19000):
        day = (datetime.date(2020, 1, 1) + datetime.timedelta(days=i % 2000)).strftime("%Y%m%d")
        events.append("\r\n".join(["BEGIN:VEVENT", f"UID:past-{i}@bench", "DTSTAMP:20200101T000000Z",
                                    f"SUMMARY:Past {i}", f"LOCATION:Room {i % 40}", f"DTSTART:{day}T090000Z",
                                    f"DTEND:{day}T093000Z", "DESCRIPTION:An ordinary meeting long past",
                                    "END:VEVENT"]))
    for i in range(40):
        # Meeting 39 is the soonest: an hour from now, then one a minute earlier in the file each.
        first = now + datetime.timedelta(hours=1, minutes=39 - i)
        events.append("\r\n".join(["BEGIN:VEVENT", f"UID:weekly-{i}@bench", f"SUMMARY:Weekly {i}",
                                    f"DTSTART:{(first - datetime.timedelta(weeks=52)).strftime(STAMP)}",
                                    "DURATION:PT30M", "RRULE:FREQ=WEEKLY", "END:VEVENT"]))
    write(folder, {"busy.ics": calendar(events)})


ORDINARY = "Ordinary meeting"


def ordinary_file(folder, now):
    write(folder, {"z-ordinary.ics": calendar([event("ordinary", (now + datetime.timedelta(hours=1)).strftime(STAMP))])
                   .replace("SUMMARY:ordinary", f"SUMMARY:{ORDINARY}")})


def zone(tzid, pad=0):
    lines = ["BEGIN:VTIMEZONE", f"TZID:{tzid}"]
    if pad:
        lines.append("X-PAD:" + "p" * pad)
    lines += ["BEGIN:DAYLIGHT", "DTSTART:19700329T020000", "TZOFFSETFROM:+0100", "TZOFFSETTO:+0200",
              "RRULE:FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU", "TZNAME:SUMMER", "END:DAYLIGHT", "BEGIN:STANDARD",
              "DTSTART:19701025T030000", "TZOFFSETFROM:+0200", "TZOFFSETTO:+0100", "RRULE:FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU",
              "TZNAME:WINTER", "END:STANDARD", "END:VTIMEZONE"]
    return "\r\n".join(lines)


def raw_event(uid, lines):
    return "\r\n".join(["BEGIN:VEVENT", f"UID:{uid}@bench", f"SUMMARY:{uid}", *lines, "END:VEVENT"])


def shape_fault1(folder, now):
    start = now.replace(hour=0, minute=0, second=0)
    every2 = ",".join(str(s) for s in range(0, 60, 2))
    rules = [[f"RRULE:FREQ=SECONDLY;BYSECOND={every2}"],
             ["RRULE:FREQ=SECONDLY;INTERVAL=2", f"EXDATE:{(start + datetime.timedelta(seconds=4)).strftime(STAMP)}"],
             ["RRULE:FREQ=SECONDLY;INTERVAL=2", f"RDATE:{(start + datetime.timedelta(seconds=5)).strftime(STAMP)}"]]
    files = {}
    for f in range(100):
        files[f"dense-{f:03d}.ics"] = calendar([raw_event(f"d{f}-{i}", [f"DTSTART:{start.strftime(STAMP)}", "DURATION:PT1S",
                                                                            *rules[(f + i) % 3]]) for i in range(20)])
    write(folder, files)


def shape_counted(folder, now):
    start = (now - datetime.timedelta(seconds=20000)).strftime(STAMP)
    every = ",".join(str(s) for s in range(60))
    files = {f"counted-{f:03d}.ics": calendar([raw_event(f"c{f}-{i}", [f"DTSTART:{start}", "DURATION:PT1S",
                                                                        f"RRULE:FREQ=SECONDLY;COUNT=100000000;BYSECOND={every}"])
                                               for i in range(5)]) for f in range(100)}
    write(folder, files)


def shape_fault2(folder, now):
    start = now.replace(hour=0, minute=0, second=0)
    wall = "%Y%m%dT%H%M%S"
    files = {}
    for f in range(20):
        parts = [zone(f"Bench Zone {z}") for z in range(15)]
        parts += [raw_event(f"z{f}-{z}", [f"DTSTART;TZID=Bench Zone {z}:{(start + datetime.timedelta(hours=z + 30)).strftime(wall)}",
                                          "DURATION:PT30M"]) for z in range(15)]
        parts.append(raw_event(f"long{f}", [f"DTSTART:{start.strftime(STAMP)}", "DURATION:PT1S", "RRULE:FREQ=SECONDLY;INTERVAL=2",
                                            f"EXDATE:{(start + datetime.timedelta(seconds=4)).strftime(STAMP)}",
                                            "DESCRIPTION:" + "d" * 66000]))
        files[f"long-{f:02d}.ics"] = calendar(parts)
    write(folder, files)


def shape_fault3(folder, now):
    start = now.replace(hour=0, minute=0, second=0).strftime(STAMP)
    files = {f"padded-{f:02d}.ics": calendar([zone("Padded", 60000)] +
                                             [raw_event(f"p{f}-{i}", [f"DTSTART:{start}", "DURATION:PT1M",
                                                                       "RRULE:FREQ=MINUTELY;INTERVAL=7"]) for i in range(150)])
             for f in range(40)}
    write(folder, files)


def shape_many(folder, now):
    files = {f"m{f:04d}.ics": calendar([raw_event(f"m{f}", ["DTSTART:19700101T000000Z", "DURATION:PT1S",
                                                            "RRULE:FREQ=SECONDLY;BYSECOND=0,30;COUNT=2000000000"])])
             for f in range(2000)}
    write(folder, files)


def shape_heavy(folder, now):
    files = {f"h{f:02d}.ics": calendar([raw_event(f"h{f}-{i}", ["DTSTART:19700101T000000Z", "DURATION:PT1M",
                                                                "RRULE:FREQ=MINUTELY;BYHOUR=0,4,8,12,16,20;BYMINUTE=0;COUNT=2000000000"])
                                        for i in range(6)]) for f in range(60)}
    write(folder, files)


def shape_slow(folder, now):
    start = now.replace(hour=0, minute=0, second=0)
    files = {}
    for f in range(60):
        files[f"ten-{f:02d}.ics"] = calendar([raw_event(f"t{f}", [f"DTSTART:{start.strftime(STAMP)}", "DURATION:PT1M",
                                                                   "RRULE:FREQ=MINUTELY;INTERVAL=10",
                                                                   f"EXDATE:{(start + datetime.timedelta(minutes=10)).strftime(STAMP)}"])])
        files[f"sec-{f:02d}.ics"] = calendar([raw_event(f"s{f}", [f"DTSTART:{start.strftime(STAMP)}", "DURATION:PT1S",
                                                                   "RRULE:FREQ=SECONDLY",
                                                                   f"RDATE:{(start + datetime.timedelta(seconds=5, milliseconds=0)).strftime(STAMP)}"])])
    write(folder, files)


def cap_folder(folder, now, rule_lines):
    # As much as the folder may hold: six files just under the 4 MiB a file may take (23.8 MiB of
    # the folder's 24), 49,980 events in all (just under the folder's 50,000), each with a title of
    # about 300 characters and a place of 60, from today 00:00 UTC.
    start = now.replace(hour=0, minute=0, second=0)
    files = {}
    for f in range(6):
        events = [raw_event(f"cap{f}-{i}", [*rule_lines(start, i), "LOCATION:" + "l" * 60])
                  .replace(f"SUMMARY:cap{f}-{i}", f"SUMMARY:cap{f}-{i} " + "t" * 288) for i in range(8330)]
        files[f"cap-{f}.ics"] = calendar(events)
    write(folder, files)


def shape_cap(folder, now):
    cap_folder(folder, now, lambda start, i: [f"DTSTART:{start.strftime(STAMP)}", "DURATION:PT1M",
                                              "RRULE:FREQ=MINUTELY;INTERVAL=7"])


def shape_cap_hourly(folder, now):
    cap_folder(folder, now, lambda start, i: [f"DTSTART:{start.strftime(STAMP)}", "DURATION:PT1M",
                                              "RRULE:FREQ=HOURLY;INTERVAL=9"])


def shape_cap_single(folder, now):
    cap_folder(folder, now, lambda start, i: [f"DTSTART:{(start + datetime.timedelta(days=1, seconds=10 * i)).strftime(STAMP)}",
                                              "DURATION:PT1M"])


MEETING = "Ordinary meeting"


def personal_calendar(folder, now, name="personal.ics"):
    # About 150 KB: 500 past events with descriptions and places, and the meeting in an hour.
    events = []
    for i in range(500):
        day = (now - datetime.timedelta(days=400 - i % 390, hours=i % 9)).strftime(STAMP)
        events.append(raw_event(f"past-{i}", [f"DTSTART:{day}", "DURATION:PT45M", f"LOCATION:Room {i % 30}",
                                              "DESCRIPTION:" + "Notes of an ordinary meeting long past. " * 4])
                      .replace(f"SUMMARY:past-{i}", f"SUMMARY:Past meeting {i}"))
    events.append(raw_event("meeting", [f"DTSTART:{(now + datetime.timedelta(hours=1)).strftime(STAMP)}", "DURATION:PT30M"])
                  .replace("SUMMARY:meeting", f"SUMMARY:{MEETING}"))
    write(folder, {name: calendar(events)})


def costly_invitations(folder, count):
    events = [raw_event(f"inv-{i}", ["DTSTART:19700101T000000Z", "DURATION:PT1M",
                                      "RRULE:FREQ=MINUTELY;BYHOUR=0,4,8,12,16,20;BYMINUTE=0;COUNT=2000000000"])
              for i in range(16)]
    text = calendar(events)
    write(folder, {f"invitation-{f:05d}.ics": text.replace("inv-", f"inv{f}-") for f in range(count)})


def shape_personal_dozens(folder, now):
    costly_invitations(folder, 60)
    personal_calendar(folder, now)


def shape_personal_thousands(folder, now):
    costly_invitations(folder, 2000)
    personal_calendar(folder, now)


def shape_personal_dense(folder, now):
    start = now.replace(second=0)
    until = (start + datetime.timedelta(minutes=50)).strftime(STAMP)
    write(folder, {"dense-invitation.ics": calendar([raw_event("dense", [f"DTSTART:{start.strftime(STAMP)}", "DURATION:PT1H",
                                                                          f"RRULE:FREQ=SECONDLY;INTERVAL=3;UNTIL={until}"])])})
    personal_calendar(folder, now)


def shape_sync(folder, now):
    from zoneinfo import ZoneInfo

    berlin = zone("Europe/Berlin")
    local = ZoneInfo("Europe/Berlin")
    files = {}
    for f in range(5000):
        # The others from 40 days ago to 20 days ahead, none in the three hours from now.
        start = now + datetime.timedelta(days=(f % 60) - 40, hours=3 + f % 7)
        title = f"Synced {f}"
        if f == 2500:
            start, title = now + datetime.timedelta(hours=1), MEETING
        wall = start.astimezone(local).strftime("%Y%m%dT%H%M%S")
        end = (start + datetime.timedelta(minutes=30)).astimezone(local).strftime("%Y%m%dT%H%M%S")
        files[f"{f * 7919 % 100000:05d}-event.ics"] = calendar([berlin, "\r\n".join([
            "BEGIN:VEVENT", f"UID:sync-{f}@bench", "DTSTAMP:20250101T000000Z", f"SUMMARY:{title}",
            f"DTSTART;TZID=Europe/Berlin:{wall}", f"DTEND;TZID=Europe/Berlin:{end}",
            "ORGANIZER;CN=Organiser:mailto:organiser@example.org",
            "ATTENDEE;CUTYPE=INDIVIDUAL;ROLE=REQ-PARTICIPANT;PARTSTAT=ACCEPTED;CN=One:mailto:one@example.org",
            "ATTENDEE;CUTYPE=INDIVIDUAL;ROLE=REQ-PARTICIPANT;PARTSTAT=NEEDS-ACTION;CN=Two:mailto:two@example.org",
            "ATTENDEE;CUTYPE=INDIVIDUAL;ROLE=OPT-PARTICIPANT;PARTSTAT=TENTATIVE;CN=Three:mailto:three@example.org",
            "LOCATION:Meeting room", "END:VEVENT"])])
    write(folder, files)


BOUND_FILE = "a-bound.ics"


def shape_bound_early(folder, now):
    # Two files early in the walk whose events' titles take the folder's 4,000,000 characters
    # exactly (980 and 20 titles of 4,000 characters, three days on), then the personal calendar.
    day = (now + datetime.timedelta(days=3)).replace(hour=9, minute=0, second=0)

    def titled(prefix, count):
        return calendar([raw_event(f"{prefix}-{i}", [f"DTSTART:{(day + datetime.timedelta(minutes=i)).strftime(STAMP)}",
                                                     "DURATION:PT30M"]).replace(f"SUMMARY:{prefix}-{i}",
                                                                                "SUMMARY:" + f"{prefix}-{i} ".ljust(4000, "t"))
                         for i in range(count)])
    write(folder, {BOUND_FILE: titled("fill", 980), "a-bound-2.ics": titled("more", 20)})
    personal_calendar(folder, now, "z-personal.ics")


OWN_MEETING = {"personal-dozens": shape_personal_dozens, "personal-thousands": shape_personal_thousands,
               "personal-dense": shape_personal_dense, "sync": shape_sync, "bound-early": shape_bound_early}

SHAPES = {"fault1": shape_fault1, "counted": shape_counted, "fault2": shape_fault2, "fault3": shape_fault3,
          "many": shape_many, "heavy": shape_heavy, "slow": shape_slow, "cap": shape_cap,
          "cap-hourly": shape_cap_hourly, "cap-single": shape_cap_single, **OWN_MEETING}


def rss_mib(pid, field="VmRSS"):
    try:
        with open(f"/proc/{pid}/status", encoding="ascii") as handle:
            for line in handle:
                if line.startswith(field + ":"):
                    return int(line.split()[1]) / 1024
    except OSError:
        pass
    return 0.0


def panel_lists(session):
    """Opens the clock panel and reads it: whether the ordinary event is listed, and the left-out line."""
    from accessibility import Accessibility
    from harness import ScenarioFailure

    tree = Accessibility(session)
    try:
        tree.press("Clock & Calendar", role="push button", timeout=30)
        tree.wait_for(name="Up next", timeout=30, what="Up next")
    except ScenarioFailure as failure:
        return f"panel not read ({failure})"
    nodes = tree.nodes()
    listed = bool(tree.find(contains=ORDINARY, nodes=nodes))
    lines = [n for n in tree.find(contains="couldn't be read", nodes=nodes)]
    line = f"line \"{lines[0]['name']}\" at {lines[0]['extents']}" if lines else "no left-out line"
    names = [n["name"] for n in nodes if n["name"]]
    after = names[names.index("Up next") + 1:names.index("Up next") + 4] if "Up next" in names else []
    return f"ordinary event {'listed' if listed else 'NOT listed'} (Up next: {' | '.join(after)}); {line}"


def budget(builds, shapes, minutes, now):
    runs = []  # (label, shape or None, session)
    for label, path in builds:
        runs.append((label, None, start_accessible(path, f"{label}-empty", empty_folder, now)))
        for shape in shapes:
            def fill(folder, when, shape=shape):
                SHAPES[shape](folder, when)
                if shape not in OWN_MEETING:
                    ordinary_file(folder, when)
            runs.append((label, shape, start_accessible(path, f"{label}-{shape}", fill, now)))
    try:
        print(f"load at launch: {load_average()}; {len(runs)} apps", flush=True)
        apps = {}
        for label, shape, session in runs:
            apps[(label, shape)] = session.launch(accessible=True)
        launched = time.monotonic()
        time.sleep(max(0.0, 75 - (time.monotonic() - launched)))
        first = {key: tree_ns(app.pid) for key, app in apps.items()}
        windows = {key: [] for key in apps}
        own = {key: [] for key in apps}  # the app's own threads, the rest being its readers'
        for window in range(minutes):
            before = {key: (tree_ns(app.pid), cpu_ns(app.pid)) for key, app in apps.items()}
            time.sleep(60)
            for key, app in apps.items():
                windows[key].append(tree_ns(app.pid) - before[key][0])
                own[key].append(cpu_ns(app.pid) - before[key][1])
            print(f"minute {window + 1} done, load {load_average()}", flush=True)
        rss = {key: rss_mib(app.pid) for key, app in apps.items()}
        peak = {key: rss_mib(app.pid, "VmHWM") for key, app in apps.items()}
        for label, shape, session in runs:
            if shape is None:
                continue
            key = (label, shape)
            empty = (label, None)
            net = [(a - b) / 1e6 for a, b in zip(windows[key], windows[empty])]
            readers = [(a - b) / 1e6 for a, b in zip(windows[key], own[key])]
            own_net = [(a - b) / 1e6 for a, b in zip(own[key], own[empty])]
            app = apps[key]
            log = app.log()
            print(f"{label} {shape}: first 75 s {first[key] / 1e9:.2f} s (empty folder {first[empty] / 1e9:.2f} s, "
                  f"less it {(first[key] - first[empty]) / 1e9:.2f} s); per 60 s less the empty folder: "
                  f"{', '.join(f'{v:.0f} ms' for v in net)} (readers {', '.join(f'{v:.0f}' for v in readers)} ms; "
                  f"the app's own threads less the empty folder's {', '.join(f'{v:.0f}' for v in own_net)} ms); RSS {rss[key]:.0f} MiB, {rss[key] - rss[empty]:+.0f} MiB "
                  f"over the empty folder (peak {peak[key]:.0f} MiB, {peak[key] - peak[empty]:+.0f} MiB); log: too costly {log.count('too costly to read')}, "
                  f"too often {log.count('too often to follow')}; {panel_lists(session)}; load {load_average()}",
                  flush=True)
    finally:
        for _, _, session in runs:
            session.stop()
            shutil.rmtree(session.root, ignore_errors=True)
            shutil.rmtree(session.artifacts, ignore_errors=True)


def time_to_list(builds, shapes, seconds, now):
    from accessibility import Accessibility
    from harness import ScenarioFailure

    runs = []
    for label, path in builds:
        for shape in shapes:
            runs.append((label, shape, start_accessible(path, f"{label}-{shape}", SHAPES[shape], now)))
    try:
        print(f"load at launch: {load_average()}; {len(runs)} apps", flush=True)
        apps, trees, listed, opened, cpu = {}, {}, {}, {}, {}
        for label, shape, session in runs:
            apps[(label, shape)] = session.launch(accessible=True)
        launched = time.monotonic()
        while time.monotonic() - launched < seconds and len(listed) < len(runs):
            for label, shape, session in runs:
                key = (label, shape)
                if key in listed:
                    continue
                tree = trees.setdefault(key, Accessibility(session))
                try:
                    if key not in opened:
                        tree.press("Clock & Calendar", role="push button", timeout=10)
                        opened[key] = True
                    if tree.find(contains=MEETING):
                        listed[key] = time.monotonic() - launched
                except (ScenarioFailure, OSError, ValueError):
                    pass
            if time.monotonic() - launched >= 75 and not cpu:
                cpu = {key: tree_ns(app.pid) for key, app in apps.items()}
            time.sleep(1)
        if not cpu:
            time.sleep(max(0.0, 75 - (time.monotonic() - launched)))
            cpu = {key: tree_ns(app.pid) for key, app in apps.items()}
        back, before_removal = {}, {}
        for label, shape, session in runs:
            if shape != "bound-early":
                continue
            key = (label, shape)
            try:
                before_removal[key] = bool(trees[key].find(contains=MEETING))
            except (ScenarioFailure, OSError, ValueError):
                before_removal[key] = False
            os.remove(os.path.join(session.home, "calendars", BOUND_FILE))
            removed = time.monotonic()
            tree = trees[key]
            while time.monotonic() - removed < 200:
                try:
                    nodes = tree.nodes()
                    shown = [n for n in tree.find(contains="couldn't be read", nodes=nodes) if "showing" in n["states"]]
                    if tree.find(contains=MEETING, nodes=nodes) and not shown:
                        back[key] = time.monotonic() - removed
                        break
                except (ScenarioFailure, OSError, ValueError):
                    pass
                time.sleep(1)
        for label, shape, session in runs:
            key = (label, shape)
            files = sum(len(names) for _, _, names in os.walk(os.path.join(session.home, "calendars")))
            when = f"listed after {listed[key]:.0f} s" if key in listed else f"NOT listed within {seconds} s"
            extra = ""
            if shape == "bound-early":
                lines = [line[line.find("calendar"):][:100] for line in apps[key].log().splitlines()
                         if "left out" in line or "couldn't" in line]
                extra = (f"; log: {lines[:4]}; meeting {'still' if before_removal[key] else 'NOT'} listed at {seconds} s, beside the file"
                         " filling the bound; that file removed: "
                         + (f"every file back after {back[key]:.0f} s" if key in back else "NOT back within 200 s"))
            print(f"{label} {shape}: meeting {when}; first 75 s {cpu[key] / 1e9:.2f} s of CPU "
                  f"(goal {5 + 0.0005 * files:.2f} s for {files} files); RSS {rss_mib(apps[key].pid):.0f} MiB"
                  f"{extra}; too costly {apps[key].log().count('too costly to read')}; load {load_average()}", flush=True)
    finally:
        for _, _, session in runs:
            session.stop()
            shutil.rmtree(session.root, ignore_errors=True)
            shutil.rmtree(session.artifacts, ignore_errors=True)


def flood(builds, seconds, now):
    runs = []
    for label, path in builds:
        runs.append((label, True, start(path, f"{label}-empty", empty_folder, now)))
        runs.append((label, False, start(path, f"{label}-flood", ordinary_folder, now)))
    try:
        apps = {(label, empty): session.launch() for label, empty, session in runs}
        time.sleep(20)
        print(f"load at start: {load_average()}", flush=True)
        targets = [os.path.join(session.home, "calendars", "cal0", "calendar.ics") for _, empty, session in runs if not empty]
        texts = [open(t, encoding="utf-8").read() for t in targets]
        before = {key: tree_ns(app.pid) for key, app in apps.items()}
        began = time.monotonic()
        n = 0
        while time.monotonic() - began < seconds:
            for target, text in zip(targets, texts):
                with open(target, "w", encoding="utf-8") as handle:
                    handle.write(text.replace("PRODID:-//bench//EN", f"PRODID:-//bench {n}//EN"))
            n += 1
            time.sleep(0.1)
        elapsed = time.monotonic() - began
        used = {key: tree_ns(app.pid) - before[key] for key, app in apps.items()}
        for label, _ in builds:
            share = used[(label, False)] / 1e9 / elapsed * 100
            empty = used[(label, True)] / 1e9 / elapsed * 100
            print(f"{label}: {n} rewrites in {elapsed:.0f} s: {share:.2f} % of a core ({empty:.2f} % with an empty "
                  f"folder, less it {share - empty:.2f} %); load {load_average()}", flush=True)
    finally:
        for _, _, session in runs:
            session.stop()
            shutil.rmtree(session.root, ignore_errors=True)
            shutil.rmtree(session.artifacts, ignore_errors=True)


def kill_reader(builds, now):
    from accessibility import Accessibility
    from harness import ScenarioFailure, wait_until
    from strip_cost import children

    for label, path in builds:
        session = start_accessible(path, f"{label}-kill", many_past_folder, now)
        try:
            app = session.launch(accessible=True)
            reader = []

            def command(pid):
                try:
                    with open(f"/proc/{pid}/cmdline", "rb") as handle:
                        return handle.read()
                except OSError:
                    return b""

            def started():
                reader[:] = [c for c in children(app.pid) if b"calendar-reader" in command(c)]
                return bool(reader)

            wait_until(started, 60, "the calendar reader")
            time.sleep(0.3)
            os.kill(reader[0], 9)
            tree = Accessibility(session)
            session.wait_for_window("strip")
            tree.press("Clock & Calendar", role="push button", timeout=30)
            try:
                tree.wait_for(contains="Weekly 39", timeout=60, what="the file's next meeting")
                listed = "listed"
            except ScenarioFailure:
                listed = "NOT listed"
            log = app.log()
            print(f"{label}: reader {reader[0]} killed 300 ms into its read; the file's next meeting {listed}; "
                  f"too costly: {log.count('too costly to read')} lines; load {load_average()}", flush=True)
        finally:
            session.stop()
            shutil.rmtree(session.root, ignore_errors=True)
            shutil.rmtree(session.artifacts, ignore_errors=True)


def start_accessible(path, label, fill, now):
    session = Session(os.path.abspath(path), tempfile.mkdtemp(prefix=f"calendar-cost-{label}-"), label,
                      screen=(1920, 1080))
    folder = os.path.join(session.home, "calendars")
    fill(folder, now)
    session.seed_state = {"schemaVersion": 2, "order": ["clk"], "hidden": [m for m in ALL_MODULES if m != "clk"],
                          "prefs": {"hasOnboarded": True}, "externalAccess": {"calendarFolder": folder}}
    session.start()
    return session


def empty_folder(folder, now):
    os.makedirs(folder, exist_ok=True)


def write(folder, files):
    os.makedirs(folder, exist_ok=True)
    for name, text in files.items():
        with open(os.path.join(folder, name), "w", encoding="utf-8") as handle:
            handle.write(text)


def start(path, label, fill, now):
    session = Session(path, tempfile.mkdtemp(prefix=f"calendar-cost-{label}-"), label, screen=(1920, 1080))
    folder = os.path.join(session.home, "calendars")
    fill(folder, now)
    session.seed_state = {"schemaVersion": 2, "order": ALL_MODULES,
                          "hidden": [m for m in ALL_MODULES if m != "clk"], "prefs": {"hasOnboarded": True},
                          "externalAccess": {"calendarFolder": folder}}
    session.start()
    return session


def many_past(session, label):
    """Opens the clock panel of one build and reads which meetings it lists."""
    from accessibility import Accessibility
    from harness import ScenarioFailure, wait_until

    app = session.launch(accessible=True)
    tree = Accessibility(session)
    session.wait_for_window("strip")
    tree.press("Clock & Calendar", role="push button", timeout=30)
    wanted = [f"Weekly {i}" for i in (39, 38, 37)]
    listed = []

    def shown():
        listed[:] = [w for w in wanted if tree.find(contains=w)]
        return len(listed) == len(wanted) or "too costly to read" in app.log()

    try:
        wait_until(shown, 60, "the meetings in the clock panel")
    except ScenarioFailure:
        pass  # reported below
    log = app.log()
    print(f"{label}: listed {', '.join(listed) or 'none'} of {', '.join(wanted)}; "
          f"too costly: {log.count('too costly to read')} lines; cut short: {log.count('cut short')} lines; "
          f"{tree_ns(app.pid) / 1e9:.2f} s of CPU since launch; load {load_average()}", flush=True)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("mode", choices=["hostile", "never-ending", "rest", "many-past", "budget", "flood",
                                           "kill-reader", "time-to-list"])
    parser.add_argument("--shapes", default=None, help="the budget or time-to-list mode's shapes, comma-separated")
    parser.add_argument("--seconds", type=int, default=None,
                        help="how long the flood mode rewrites its file (90), or time-to-list waits (240)")
    parser.add_argument("--app", action="append", required=True, help="label=path of a kestrevane build")
    parser.add_argument("--minutes", type=int, default=5)
    parser.add_argument("--baseline", action="store_true",
                        help="also run each build with an empty calendar folder and give the difference")
    args = parser.parse_args()
    builds = [tuple(a.split("=", 1)) for a in args.app]
    if args.mode in ("budget", "flood", "kill-reader", "time-to-list"):
        now = datetime.datetime.now(datetime.timezone.utc).replace(microsecond=0)
        shapes = [s for s in (args.shapes or ",".join(OWN_MEETING if args.mode == "time-to-list" else SHAPES)).split(",") if s]
        if args.mode == "kill-reader":
            kill_reader(builds, now)
        elif args.mode == "budget":
            budget(builds, shapes, args.minutes, now)
        elif args.mode == "time-to-list":
            time_to_list(builds, shapes, args.seconds or 240, now)
        else:
            flood(builds, args.seconds or 90, now)
        return
    if args.baseline and args.mode in ("never-ending", "rest"):
        builds += [(f"{label}-empty", path) for label, path in builds]
    fill = {"hostile": hostile_folder, "never-ending": never_ending_folder, "rest": ordinary_folder,
            "many-past": many_past_folder}[args.mode]
    now = datetime.datetime.now(datetime.timezone.utc).replace(microsecond=0)
    sessions, apps = [], {}
    try:
        for label, path in builds:
            empty = label.endswith("-empty") and args.baseline
            sessions.append(start(os.path.abspath(path), label, empty_folder if empty else fill, now))
        print(f"load at launch: {load_average()}", flush=True)
        if args.mode == "many-past":
            for session, (label, _) in zip(sessions, builds):
                many_past(session, label)
            return
        launched = {}
        for session, (label, _) in zip(sessions, builds):
            apps[label] = session.launch()
            launched[label] = time.monotonic()
        if args.mode == "hostile":
            time.sleep(max(0.0, 75 - (time.monotonic() - min(launched.values()))))
            for session, (label, _) in zip(sessions, builds):
                used = tree_ns(apps[label].pid)
                log = apps[label].log()
                print(f"{label}: {used / 1e9:.2f} s of CPU in the first 75 s (goal: under 4 s); "
                      f"too costly: {log.count('too costly to read')} lines; "
                      f"left out at a bound: {log.count('left out')} lines; load {load_average()}", flush=True)
            return
        time.sleep(20)  # the first read is done
        figures = {label: [] for label, _ in builds}
        for window in range(args.minutes):
            before = {label: tree_ns(app.pid) for label, app in apps.items()}
            time.sleep(60)
            cells = []
            for label, _ in builds:
                figures[label].append((tree_ns(apps[label].pid) - before[label]) / 1e6)
                cells.append(f"{label} {figures[label][-1]:.1f} ms")
            print(f"minute {window + 1}, load {load_average()}: " + ", ".join(cells), flush=True)
        for label, _ in builds:
            values = sorted(figures[label])
            print(f"{label}: median {values[len(values) // 2]:.1f} ms per 60 s (min {values[0]:.1f}, "
                  f"max {values[-1]:.1f})")
        for label, _ in builds:
            if args.baseline and not label.endswith("-empty"):
                net = sorted(a - b for a, b in zip(figures[label], figures[f"{label}-empty"]))
                print(f"{label} less its empty folder: median {net[len(net) // 2]:.1f} ms per 60 s "
                      f"(each minute: {', '.join(f'{v:.1f}' for v in net)})")
    finally:
        for session in sessions:
            session.stop()
            shutil.rmtree(session.root, ignore_errors=True)
            shutil.rmtree(session.artifacts, ignore_errors=True)


if __name__ == "__main__":
    main()
