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
    bench/calendar_cost.py user-file --app before=… --app after=… --shapes personal-2mib [--load 16] [--minutes 2] [--seed N]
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
user-file:     the user's own calendar beside folders of every kind; for each shape, a folder of
               that shape (made anew each run from a printed seed, `--seed` to make it again) and an
               empty folder, each build at once: seconds from launch until "Up next" lists the
               meeting (read as a screen reader reads it, every 2 s), whether it is still listed at
               the end, the tree's CPU in the first 75 s (less what the tree's reads cost the app's
               own threads), each 60 s after (less the same build's empty folder), peak RSS over the
               empty folder's, and what "Up next" says at the end (its rows and lines). `--load N`
               starts N busy processes for the run and stops them after. Shapes:
                 personal-2mib      a 2.4 MiB personal export (six zones, ~670 recurring series
                                    with attendees, descriptions, alarms, exceptions, moved
                                    occurrences; years of past single events), the meeting in an
                                    hour at a random place in the file; no other occurrence from
                                    now until after the meeting;
                 personal-6mib      the same at 6 MiB;
                 costly-300         300 invitations of 80–110 KB (16 every-minute rules counted from
                                    1970, padded with past events) beside a 109 KB personal calendar;
                 ties, grows        990 shared files of 25 daily series each (shared/) beside the
                                    user's file of 25 daily series (Personal/, first in the walk; a
                                    tie) / 27–30 (grown past them), the meeting one of the user's
                                    series; titles and places take the folder's kept characters to
                                    within one file's take; grows-live: 24, grown to 27–30 once the
                                    meeting is listed (is it still listed 90 s later?);
                 subscribed-100mib  50 subscribed feeds of 2.1 MiB named before the user's 3 MiB
                                    calendar;
                 sync-30000         30,000 one-event files of ~1 KB, the meeting in one of them;
                 churn              400 one-event files, 200 rewritten a minute from launch; once the
                                    meeting is listed its own file is edited (new title and time):
                                    seconds until the edit is shown;
                 restart            a 400 KB and a 250 KB personal calendar; after the rest minutes,
                                    quit (SIGTERM) and start again, nothing changed: seconds until
                                    every row listed before is listed again;
                 standup            a daily stand-up in an hour and a review in four days: the rows.
               Goals: listed within 90 s and still listed; first 75 s under 5 s + 0.5 ms a file +
               0.3 s a MiB; under 100 ms a minute over the empty folder; peak RSS under +64 MiB;
               an edit shown within 90 s; rows back within 5 s of a restart; the stand-up in two of
               three rows. `--restart` quits and starts every shape again at the end, as restart.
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
import random
import shutil
import signal
import subprocess
import sys
import tempfile
import threading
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
            time.sleep(2 if not cpu else 1)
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


# --- The user's own calendar beside folders of every kind (user-file mode) --------------------------

SEED = int(time.time())  # printed by each run; `--seed` gives a run's folders again
ZONES = {
    "Europe/Berlin": [("DAYLIGHT", "19700329T020000", "+0100", "+0200", "FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU", "CEST"),
                      ("STANDARD", "19701025T030000", "+0200", "+0100", "FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU", "CET")],
    "Europe/London": [("DAYLIGHT", "19700329T010000", "+0000", "+0100", "FREQ=YEARLY;BYMONTH=3;BYDAY=-1SU", "BST"),
                      ("STANDARD", "19701025T020000", "+0100", "+0000", "FREQ=YEARLY;BYMONTH=10;BYDAY=-1SU", "GMT")],
    "America/New_York": [("DAYLIGHT", "19700308T020000", "-0500", "-0400", "FREQ=YEARLY;BYMONTH=3;BYDAY=2SU", "EDT"),
                         ("STANDARD", "19701101T020000", "-0400", "-0500", "FREQ=YEARLY;BYMONTH=11;BYDAY=1SU", "EST")],
    "America/Los_Angeles": [("DAYLIGHT", "19700308T020000", "-0800", "-0700", "FREQ=YEARLY;BYMONTH=3;BYDAY=2SU", "PDT"),
                            ("STANDARD", "19701101T020000", "-0700", "-0800", "FREQ=YEARLY;BYMONTH=11;BYDAY=1SU", "PST")],
    "Asia/Kolkata": [("STANDARD", "19700101T000000", "+0530", "+0530", None, "IST")],
    "Australia/Sydney": [("STANDARD", "19700405T030000", "+1100", "+1000", "FREQ=YEARLY;BYMONTH=4;BYDAY=1SU", "AEST"),
                         ("DAYLIGHT", "19701004T020000", "+1000", "+1100", "FREQ=YEARLY;BYMONTH=10;BYDAY=1SU", "AEDT")],
}
ZONE_WEIGHTS = [("Europe/Berlin", 6), ("America/New_York", 3), ("Europe/London", 2), ("America/Los_Angeles", 2),
                ("Asia/Kolkata", 1), ("Australia/Sydney", 1)]
WORDS = ("agenda review budget roadmap design sync planning retro customer onboarding hiring release security "
         "migration quarterly weekly notes follow-up demo architecture incident metrics support training "
         "partner contract workshop offsite interview feedback backlog sprint kickoff launch research").split()
PEOPLE = ("Anna Berger, Ben Okafor, Chloé Martin, David Kim, Elif Yılmaz, Farid Haddad, Grace Liu, Hannah Schmidt, "
          "Ivan Petrov, Julia Rossi, Kenji Sato, Laura García, Mateo Silva, Nora Jensen, Omar Aziz, Priya Nair, "
          "Quentin Dubois, Rosa Fischer, Sven Larsson, Tomás Novák").split(", ")


def fold(line):
    """The line folded at 75 octets, as exporters write it."""
    data = line.encode("utf-8")
    if len(data) <= 75:
        return line
    parts, start, limit = [], 0, 75
    while start < len(data):
        end = min(start + limit, len(data))
        while end < len(data) and (data[end] & 0xC0) == 0x80:
            end -= 1
        parts.append(data[start:end].decode("utf-8"))
        start, limit = end, 74
    return "\r\n ".join(parts)


def vtimezone(tzid):
    lines = ["BEGIN:VTIMEZONE", f"TZID:{tzid}", f"X-LIC-LOCATION:{tzid}"]
    for kind, start, offset_from, offset_to, rule, name in ZONES[tzid]:
        lines += [f"BEGIN:{kind}", f"TZOFFSETFROM:{offset_from}", f"TZOFFSETTO:{offset_to}", f"TZNAME:{name}",
                  f"DTSTART:{start}"] + ([f"RRULE:{rule}"] if rule else []) + [f"END:{kind}"]
    return "\r\n".join(lines + ["END:VTIMEZONE"])


def export(parts, name="Personal"):
    return "\r\n".join(["BEGIN:VCALENDAR", "PRODID:-//Google Inc//Google Calendar 70.9054//EN", "VERSION:2.0",
                        "CALSCALE:GREGORIAN", "METHOD:PUBLISH", f"X-WR-CALNAME:{name}", "X-WR-TIMEZONE:Europe/Berlin",
                        *parts, "END:VCALENDAR", ""])


def clear_of_now(rng, now, before=240, after=150):
    """A UTC time of day (minutes) at least `after` minutes after now's and `before` minutes before
    it, so that no occurrence (even an hour off across a change of summer time) comes before or
    during the user's meeting an hour from now."""
    minute_now = now.hour * 60 + now.minute
    return (minute_now + rng.randrange(after, 1440 - before)) % 1440


def wall(moment, tzid):
    from zoneinfo import ZoneInfo
    return moment.astimezone(ZoneInfo(tzid)).strftime("%Y%m%dT%H%M%S")


def description(rng, size):
    lines = [f"Hi all,\\n\\nlet's go through the {rng.choice(WORDS)} and the {rng.choice(WORDS)} items."]
    if rng.random() < 0.6:
        lines.append(f"\\n\\n─────────\\nJoin the video call: https://meet.example.com/{rng.randrange(10**9):09d}"
                     f"?pwd={rng.randrange(16**16):016x}\\nMeeting ID: {rng.randrange(10**10):010d}\\n"
                     f"Dial in: +49 30 {rng.randrange(10**7):07d}\\n─────────")
    while sum(map(len, lines)) < size:
        lines.append("\\n- " + " ".join(rng.choice(WORDS) for _ in range(rng.randrange(4, 14))))
    return "".join(lines)[:max(size, 40)]


def people_lines(rng, count):
    chosen = rng.sample(PEOPLE, min(count, len(PEOPLE)))
    lines = [f"ORGANIZER;CN={chosen[0]}:mailto:{chosen[0].split()[0].lower()}@example.com"]
    for person in chosen:
        state = rng.choice(["ACCEPTED", "ACCEPTED", "NEEDS-ACTION", "TENTATIVE", "DECLINED"])
        lines.append(f"ATTENDEE;CUTYPE=INDIVIDUAL;ROLE=REQ-PARTICIPANT;PARTSTAT={state};RSVP=TRUE;CN={person};"
                     f"X-NUM-GUESTS=0:mailto:{person.split()[0].lower()}.{person.split()[-1].lower()}@example.com")
    return lines


def full_event(rng, now, uid, summary, starts, minutes, tzid, rule=None, extra=(), people=0, text=0):
    stamp = (now - datetime.timedelta(days=rng.randrange(1, 400))).strftime(STAMP)
    lines = ["BEGIN:VEVENT", f"DTSTART;TZID={tzid}:{wall(starts, tzid)}",
             f"DTEND;TZID={tzid}:{wall(starts + datetime.timedelta(minutes=minutes), tzid)}"]
    if rule:
        lines.append(f"RRULE:{rule}")
    lines += list(extra) + [f"DTSTAMP:{now.strftime(STAMP)}", f"UID:{uid}", f"CREATED:{stamp}",
                            f"LAST-MODIFIED:{stamp}", f"SEQUENCE:{rng.randrange(4)}", "STATUS:CONFIRMED",
                            f"SUMMARY:{summary}", "TRANSP:OPAQUE"]
    if people:
        lines += people_lines(rng, people)
    if text:
        lines.append("DESCRIPTION:" + description(rng, text))
    if rng.random() < 0.5:
        lines.append(f"LOCATION:Room {rng.choice('ABCDEFG')}{rng.randrange(100, 600)}\\, Main building")
    if rng.random() < 0.7:
        lines += ["BEGIN:VALARM", "ACTION:DISPLAY", "DESCRIPTION:This is an event reminder",
                  f"TRIGGER:-P0DT0H{rng.choice([5, 10, 15, 30])}M0S", "END:VALARM"]
    lines.append("END:VEVENT")
    return "\r\n".join(fold(line) for line in lines)


def a_zone(rng):
    return rng.choices([z for z, _ in ZONE_WEIGHTS], [w for _, w in ZONE_WEIGHTS])[0]


def series_event(rng, now, n):
    """One recurring series of a personal calendar: weekly, workdaily, monthly, yearly all-day,
    counted or ended, with exceptions and moved occurrences, none near the user's meeting."""
    tzid = a_zone(rng)
    days_ago = rng.randrange(30, 6 * 365)
    day = (now - datetime.timedelta(days=days_ago)).replace(hour=0, minute=0, second=0)
    minute = clear_of_now(rng, now)
    starts = day + datetime.timedelta(minutes=minute // 15 * 15)
    minutes = rng.choice([15, 25, 30, 30, 45, 60, 60, 90])
    kind = rng.random()
    days = ["MO", "TU", "WE", "TH", "FR"]
    if kind < 0.40:
        rule = f"FREQ=WEEKLY;{'INTERVAL=2;' if rng.random() < 0.25 else ''}BYDAY={','.join(sorted(rng.sample(days, rng.choice([1, 1, 2, 3]))))}"
    elif kind < 0.55:
        rule = "FREQ=WEEKLY;BYDAY=MO,TU,WE,TH,FR"
    elif kind < 0.70:
        rule = rng.choice(["FREQ=MONTHLY;BYDAY=2TU", "FREQ=MONTHLY;BYMONTHDAY=15", "FREQ=MONTHLY;BYDAY=-1FR",
                           "FREQ=MONTHLY;INTERVAL=3;BYDAY=1MO"])
    elif kind < 0.80:
        # A birthday or anniversary: all day, every year, never on the days around today.
        born = now.date() - datetime.timedelta(days=rng.randrange(4, 360) + 365 * rng.randrange(1, 6))
        return "\r\n".join(fold(line) for line in [
            "BEGIN:VEVENT", f"DTSTART;VALUE=DATE:{born.strftime('%Y%m%d')}",
            f"DTEND;VALUE=DATE:{(born + datetime.timedelta(days=1)).strftime('%Y%m%d')}", "RRULE:FREQ=YEARLY",
            f"DTSTAMP:{now.strftime(STAMP)}", f"UID:{rng.randrange(16**24):024x}@google.com",
            f"SUMMARY:{rng.choice(PEOPLE)}'s birthday", "TRANSP:TRANSPARENT", "END:VEVENT"])
    else:
        rule = rng.choice(["FREQ=DAILY;INTERVAL=2", "FREQ=WEEKLY;BYDAY=WE", "FREQ=DAILY"])
    ended = rng.random()
    if ended < 0.35:
        until = now - datetime.timedelta(days=rng.randrange(1, max(2, days_ago)))
        rule += f";UNTIL={until.strftime(STAMP)}"
    elif ended < 0.45:
        rule += f";COUNT={rng.randrange(4, 60)}"
    extra = []
    if rng.random() < 0.35:
        skipped = [starts + datetime.timedelta(days=7 * rng.randrange(1, max(2, days_ago // 7))) for _ in range(rng.randrange(1, 5))]
        extra.append(f"EXDATE;TZID={tzid}:" + ",".join(wall(s, tzid) for s in skipped))
    uid = f"{rng.randrange(16**26):026x}@google.com"
    text = [full_event(rng, now, uid, f"{rng.choice(WORDS).title()} {rng.choice(WORDS)} {n}", starts,
                                       minutes, tzid, rule, extra, people=rng.choice([0, 2, 4, 6, 9, 14]),
                                       text=rng.choice([0, 200, 600, 1200, 1800]))]
    if rng.random() < 0.2 and days_ago > 14:
        # A moved occurrence, in the past.
        moved = starts + datetime.timedelta(days=7)
        text.append(full_event(rng, now, uid, f"{rng.choice(WORDS).title()} (moved)", moved + datetime.timedelta(hours=1),
                               minutes, tzid, None, [f"RECURRENCE-ID;TZID={tzid}:{wall(moved, tzid)}"],
                               people=rng.choice([0, 3]), text=rng.choice([0, 300])))
    return "\r\n".join(text)


def past_event(rng, now, n):
    tzid = a_zone(rng)
    starts = (now - datetime.timedelta(days=rng.randrange(3, 8 * 365), minutes=rng.randrange(1440))).replace(second=0)
    return full_event(rng, now, f"{rng.randrange(16**26):026x}@google.com",
                      f"{rng.choice(WORDS).title()} {rng.choice(WORDS)} ({n})", starts,
                      rng.choice([30, 45, 60, 120]), tzid, people=rng.choice([0, 0, 2, 3, 5]),
                      text=rng.choice([0, 0, 150, 400, 900]))


def the_meeting(rng, now, title=None, starts=None):
    return full_event(rng, now, "the-users-meeting@bench", title or MEETING, starts or now + datetime.timedelta(hours=1),
                      30, "Europe/Berlin", people=5, text=500)


def personal_export(folder, now, size, name="personal.ics", series=None, key="personal", meeting=True):
    """A personal calendar of about `size` bytes as a calendar app exports it: six zones, hundreds
    of recurring series (attendees, descriptions, alarms, exceptions) and years of past single
    events, the user's meeting in an hour at a random place in the file."""
    rng = random.Random(f"{SEED}:{key}:{size}")
    count = series if series is not None else max(8, min(1400, int(size / 2**20 * 280)))
    events = [series_event(rng, now, n) for n in range(count)]
    used = sum(len(e) + 2 for e in events) + 6 * 700
    n = 0
    while used < size - 2000:
        events.append(past_event(rng, now, n))
        used += len(events[-1]) + 2
        n += 1
    rng.shuffle(events)
    if meeting:
        events.insert(rng.randrange(len(events) + 1), the_meeting(rng, now))
    write(folder, {name: export([vtimezone(z) for z, _ in ZONE_WEIGHTS] + events)})


def shape_personal_2mib(folder, now):
    personal_export(folder, now, int(2.4 * 2**20))


def shape_personal_6mib(folder, now):
    personal_export(folder, now, 6 * 2**20)


def shape_costly_300(folder, now):
    """300 invitations of 80–110 KB each: 16 costly every-minute rules counted from 1970 and past
    events with attendees and text to pad them; beside a personal calendar of about 109 KB."""
    rng = random.Random(f"{SEED}:costly")
    files = {}
    for f in range(300):
        size = rng.randrange(80_000, 110_000)
        parts = [vtimezone("Europe/Berlin")]
        parts += [raw_event(f"inv{f}-{i}", ["DTSTART:19700101T000000Z", "DURATION:PT1M",
                                             "RRULE:FREQ=MINUTELY;BYHOUR=0,4,8,12,16,20;BYMINUTE=0;COUNT=2000000000"])
                  for i in range(16)]
        used = sum(map(len, parts))
        n = 0
        while used < size:
            parts.append(past_event(rng, now, n))
            used += len(parts[-1]) + 2
            n += 1
        files[f"{rng.randrange(16**12):012x}-invitation.ics"] = export(parts, f"Invitation {f}")
    write(folder, files)
    personal_export(folder, now, 109_000)


KEPT_CHARS = 4_000_000  # the characters of titles and places the kept events of a folder may hold
TEAMS = ["Platform", "Payments", "Search", "Mobile", "Data", "Infra", "Growth", "Support", "Design", "Security"]


def daily_series_file(rng, now, count, meeting=False):
    """`count` daily series as a shared team calendar holds them, each with its place a video
    call's link, at times of day clear of the meeting, each series' title and place 161 or 162
    characters so that 990 files of 25 take the folder's kept characters to within a file's take
    (a 991st file of 25 takes it past them). With `meeting`, the 13th is the user's meeting an hour
    from now. The first 24 series are the same for any `count` from one seed."""
    events = []
    for i in range(count):
        starts = (now - datetime.timedelta(days=rng.randrange(10, 60))).replace(hour=0, minute=0, second=0) + \
            datetime.timedelta(minutes=clear_of_now(rng, now))
        uid = f"{rng.randrange(16**8):08x}-{i}"
        title = f"{rng.choice(TEAMS)} daily {uid}"
        if meeting and i == 12:
            starts, title = now + datetime.timedelta(hours=1) - datetime.timedelta(days=30), MEETING
        chars = (161 if i % 25 < 12 else 162) if i < 25 else 161 + i % 2
        link = "https://meet.example.com/"
        place = link + "".join(rng.choice("abcdefghijklmnopqrstuvwxyz") for _ in range(chars - len(title) - len(link)))
        events.append("\r\n".join(fold(line) for line in [
            "BEGIN:VEVENT", f"UID:{uid}@bench", f"SUMMARY:{title}", f"LOCATION:{place}", f"DTSTART:{starts.strftime(STAMP)}",
            "DURATION:PT30M", "RRULE:FREQ=DAILY", "END:VEVENT"]))
    return calendar(events)


def shared_with_user(folder, now, user_series, key):
    """990 shared team calendars (synced, one folder) beside the user's own calendar in a folder of
    its own that the walk reaches first."""
    rng = random.Random(f"{SEED}:{key}")
    assert 990 * 25 * 161.52 <= KEPT_CHARS < 991 * 25 * 161.52
    write(os.path.join(folder, "shared"),
          {f"{rng.randrange(16**32):032x}.ics": daily_series_file(rng, now, 25) for _ in range(990)})
    write(os.path.join(folder, "Personal"),
          {"personal.ics": daily_series_file(random.Random(f"{SEED}:{key}:user"), now, user_series, meeting=True)})


def shape_ties(folder, now):
    shared_with_user(folder, now, 25, "ties")


def shape_grows(folder, now):
    shared_with_user(folder, now, random.Random(f"{SEED}:grows-count").randrange(27, 31), "grows")


def shape_grows_live(folder, now):
    shared_with_user(folder, now, 24, "grows-live")


def grow_user_file(folder, now):
    """The user adds three to six daily series to the 24 of grows-live (the 24 kept as they were)."""
    count = random.Random(f"{SEED}:grows-live-count").randrange(27, 31)
    write(os.path.join(folder, "Personal"),
          {"personal.ics": daily_series_file(random.Random(f"{SEED}:grows-live:user"), now, count, meeting=True)})
    return count


def feed_event(rng, now, n, name):
    starts = (now - datetime.timedelta(days=rng.randrange(-365, 3 * 365))).replace(hour=0, minute=0, second=0) + \
        datetime.timedelta(minutes=clear_of_now(rng, now) // 5 * 5)
    return "\r\n".join(fold(line) for line in [
        "BEGIN:VEVENT", f"UID:{name}-{n}-{rng.randrange(16**10):010x}@feeds.example.org", f"DTSTAMP:{now.strftime(STAMP)}",
        f"DTSTART:{starts.strftime(STAMP)}", f"DTEND:{(starts + datetime.timedelta(minutes=rng.choice([90, 105, 120]))).strftime(STAMP)}",
        f"SUMMARY:{name.title()}: {rng.choice(WORDS).title()} vs {rng.choice(WORDS).title()}",
        f"LOCATION:{rng.choice(WORDS).title()} Arena\\, {rng.choice(['Berlin', 'Hamburg', 'Munich', 'Cologne'])}",
        "DESCRIPTION:" + description(rng, rng.choice([200, 350, 500])),
        f"URL:https://feeds.example.org/{name}/{n}", f"CATEGORIES:{rng.choice(WORDS)},{rng.choice(WORDS)}",
        "STATUS:CONFIRMED", "TRANSP:TRANSPARENT", "END:VEVENT"])


def shape_subscribed_100mib(folder, now):
    """50 subscribed calendars of about 2.1 MiB (feeds of single events from three years ago to one
    ahead), all named before the user's 3 MiB calendar."""
    rng = random.Random(f"{SEED}:subscribed")
    files = {}
    for f in range(50):
        name = f"{rng.choice(WORDS)}{f:02d}"
        parts, used, n = [], 0, 0
        while used < int(2.1 * 2**20):
            parts.append(feed_event(rng, now, n, name))
            used += len(parts[-1]) + 2
            n += 1
        files[f"calendar-subscribed-{f:02d}-{name}.ics"] = export(parts, name)
    write(folder, files)
    personal_export(folder, now, 3 * 2**20)


def sync_folder(folder, now, count, meeting_at, title=MEETING, starts=None):
    from zoneinfo import ZoneInfo

    berlin = zone("Europe/Berlin")
    local = ZoneInfo("Europe/Berlin")
    files, meeting_name = {}, None
    for f in range(count):
        start = now + datetime.timedelta(days=(f % 60) - 40, hours=3 + f % 7)
        name = f"{f * 7919 % 100000:05d}-event.ics" if count <= 100000 else f"{f:07d}-event.ics"
        if f == meeting_at:
            start, meeting_name = starts or now + datetime.timedelta(hours=1), name
        files[name] = sync_file(berlin, local, f, start, title if f == meeting_at else f"Synced {f}", 0)
    write(folder, files)
    return meeting_name


def sync_file(berlin, local, f, start, title, sequence):
    wall_start = start.astimezone(local).strftime("%Y%m%dT%H%M%S")
    end = (start + datetime.timedelta(minutes=30)).astimezone(local).strftime("%Y%m%dT%H%M%S")
    return calendar([berlin, "\r\n".join([
        "BEGIN:VEVENT", f"UID:sync-{f}@bench", f"DTSTAMP:2025010{1 + sequence % 9}T000000Z", f"SEQUENCE:{sequence}",
        f"SUMMARY:{title}", f"DTSTART;TZID=Europe/Berlin:{wall_start}", f"DTEND;TZID=Europe/Berlin:{end}",
        "ORGANIZER;CN=Organiser:mailto:organiser@example.org",
        "ATTENDEE;CUTYPE=INDIVIDUAL;ROLE=REQ-PARTICIPANT;PARTSTAT=ACCEPTED;CN=One:mailto:one@example.org",
        "ATTENDEE;CUTYPE=INDIVIDUAL;ROLE=REQ-PARTICIPANT;PARTSTAT=NEEDS-ACTION;CN=Two:mailto:two@example.org",
        "ATTENDEE;CUTYPE=INDIVIDUAL;ROLE=OPT-PARTICIPANT;PARTSTAT=TENTATIVE;CN=Three:mailto:three@example.org",
        "LOCATION:Meeting room", "END:VEVENT"])])


def shape_sync_30000(folder, now):
    sync_folder(folder, now, 30000, random.Random(f"{SEED}:sync").randrange(30000))


CHURN_FILES = 400
MOVED = "Moved meeting"


def shape_churn(folder, now):
    sync_folder(folder, now, CHURN_FILES, random.Random(f"{SEED}:churn").randrange(CHURN_FILES))


def shape_restart(folder, now):
    personal_export(folder, now, 400_000)
    personal_export(os.path.join(folder, "work"), now, 250_000, name="work.ics", key="work", meeting=False)


STANDUP = "Stand-up"
REVIEW = "Quarterly review"


def shape_standup(folder, now):
    rng = random.Random(f"{SEED}:standup")
    first = now + datetime.timedelta(hours=1) - datetime.timedelta(days=60)
    write(folder, {"personal.ics": export([vtimezone("Europe/Berlin"),
                                           full_event(rng, now, "standup@bench", STANDUP, first, 15, "Europe/Berlin",
                                                      "FREQ=DAILY", people=6, text=300),
                                           full_event(rng, now, "review@bench", REVIEW, now + datetime.timedelta(days=4),
                                                      60, "Europe/Berlin", people=8, text=800)])})


USER_FILE = {"personal-2mib": shape_personal_2mib, "personal-6mib": shape_personal_6mib, "costly-300": shape_costly_300,
             "ties": shape_ties, "grows": shape_grows, "grows-live": shape_grows_live,
             "subscribed-100mib": shape_subscribed_100mib, "sync-30000": shape_sync_30000, "churn": shape_churn,
             "restart": shape_restart, "standup": shape_standup}


def folder_size(folder):
    files, size = 0, 0
    for root, _, names in os.walk(folder):
        for name in names:
            files += 1
            size += os.path.getsize(os.path.join(root, name))
    return files, size


def up_next(tree, nodes=None):
    """What "Up next" says, in order: its rows and lines (the shown names after its heading)."""
    nodes = tree.nodes() if nodes is None else nodes
    names = [n["name"] for n in nodes if n["name"] and "showing" in n["states"]]
    if "Up next" not in names:
        return []
    after = names[names.index("Up next") + 1:]
    return after[:after.index("World clocks")] if "World clocks" in after else after[:6]


def start_load(count):
    return [subprocess.Popen([sys.executable, "-c", "while True: pass"]) for _ in range(count)]


def stop_load(processes):
    for process in processes:
        process.kill()
        process.wait()


class Churn(threading.Thread):
    """Rewrites 200 files a minute of each synced folder given (never the meeting's), each file
    given a new sequence number and a time moved by an hour, still clear of the meeting."""

    def __init__(self, folders, now):
        super().__init__(daemon=True)
        self.folders, self.now, self.stopped, self.rewrites = folders, now, threading.Event(), 0

    def run(self):
        from zoneinfo import ZoneInfo
        berlin, local = zone("Europe/Berlin"), ZoneInfo("Europe/Berlin")
        skip = random.Random(f"{SEED}:churn").randrange(CHURN_FILES)
        f = 0
        while not self.stopped.wait(60 / 200):
            f = (f + 1) % CHURN_FILES
            if f == skip:
                continue
            self.rewrites += 1
            start = self.now + datetime.timedelta(days=(f % 60) - 40, hours=3 + (f + self.rewrites) % 7)
            name = f"{f * 7919 % 100000:05d}-event.ics"
            for folder in self.folders:
                path = os.path.join(folder, name)
                with open(path + ".part", "w", encoding="utf-8") as handle:
                    handle.write(sync_file(berlin, local, f, start, f"Synced {f}", self.rewrites))
                os.replace(path + ".part", path)


def user_file(builds, shapes, seconds, minutes, now, load, again=False):
    from accessibility import Accessibility
    from harness import ScenarioFailure

    print(f"seed {SEED} (rerun these folders with --seed {SEED}); now {now.isoformat()}", flush=True)
    runs = []  # (label, shape or None, session)
    for label, path in builds:
        runs.append((label, None, start_accessible(path, f"{label}-empty", empty_folder, now)))
        for shape in shapes:
            runs.append((label, shape, start_accessible(path, f"{label}-{shape}", USER_FILE[shape], now)))
    sizes = {shape: folder_size(os.path.join(runs[1 + i][2].home, "calendars")) for i, shape in enumerate(shapes)}
    for shape, (files, size) in sizes.items():
        print(f"{shape}: {files} files, {size / 2**20:.1f} MiB", flush=True)
    loaders = start_load(load) if load else []
    churn = Churn([os.path.join(s.home, "calendars") for _, shape, s in runs if shape == "churn"], now)
    found_text = {"standup": STANDUP}
    try:
        time.sleep(5 if load else 0)
        print(f"load at launch: {load_average()}; {len(runs)} apps" + (f"; {load} busy processes" if load else ""), flush=True)
        apps, trees = {}, {}
        for label, shape, session in runs:
            apps[(label, shape)] = session.launch(accessible=True)
            trees[(label, shape)] = Accessibility(session)
        launched = time.monotonic()
        if churn.folders:
            churn.start()
        opened, listed, cpu, edits, grown = {}, {}, {}, {}, {}
        sessions = {(label, shape): session for label, shape, session in runs}

        waiting = {}  # what "Up next" said at the last read before the meeting was listed
        polls = {key: 0 for key in apps}  # the app's own threads' CPU while the tree was read, first 75 s

        def seen(key, text):
            began = cpu_ns(apps[key].pid)
            try:
                if key not in opened:
                    trees[key].press("Clock & Calendar", role="push button", timeout=10)
                    opened[key] = True
                nodes = trees[key].nodes()
                found = bool(trees[key].find(contains=text, nodes=nodes))
                if not found and key[1] is not None and key not in listed:
                    waiting[key] = (time.monotonic() - launched, up_next(trees[key], nodes))
                return found
            except (ScenarioFailure, OSError, ValueError):
                return False
            finally:
                if not cpu:
                    polls[key] += cpu_ns(apps[key].pid) - began

        def pending(key):
            label, shape = key
            if shape is None:
                return time.monotonic() - launched < 75
            if key not in listed:
                return time.monotonic() - launched < seconds
            if shape == "churn":
                return "shown" not in edits.get(key, {}) and time.monotonic() - edits[key]["at"] < 200
            if shape == "grows-live":
                return time.monotonic() - grown[key]["at"] < 90 and "gone" not in grown[key]
            return False

        while any(pending(key) for key in apps):
            for key in apps:
                if not pending(key):
                    continue
                label, shape = key
                if shape is None:
                    seen(key, MEETING)
                elif key not in listed:
                    if seen(key, found_text.get(shape, MEETING)):
                        listed[key] = time.monotonic() - launched
                        folder = os.path.join(sessions[key].home, "calendars")
                        if shape == "churn":
                            name = [n for n in os.listdir(folder)
                                    if MEETING in open(os.path.join(folder, n), encoding="utf-8").read()][0]
                            f = next(i for i in range(CHURN_FILES) if f"{i * 7919 % 100000:05d}" == name[:5])
                            from zoneinfo import ZoneInfo
                            with open(os.path.join(folder, name) + ".part", "w", encoding="utf-8") as handle:
                                handle.write(sync_file(zone("Europe/Berlin"), ZoneInfo("Europe/Berlin"), f,
                                                       now + datetime.timedelta(minutes=100), MOVED, 999))
                            os.replace(os.path.join(folder, name) + ".part", os.path.join(folder, name))
                            edits[key] = {"at": time.monotonic()}
                        if shape == "grows-live":
                            grown[key] = {"at": time.monotonic(), "count": grow_user_file(folder, now)}
                elif shape == "churn":
                    if seen(key, MOVED):
                        edits[key]["shown"] = time.monotonic() - edits[key]["at"]
                elif shape == "grows-live":
                    if not seen(key, MEETING):
                        grown[key]["gone"] = time.monotonic() - grown[key]["at"]
            if time.monotonic() - launched >= 75 and not cpu:
                cpu = {key: tree_ns(app.pid) for key, app in apps.items()}
            time.sleep(2 if not cpu else 1)
        if not cpu:
            time.sleep(max(0.0, 75 - (time.monotonic() - launched)))
            cpu = {key: tree_ns(app.pid) for key, app in apps.items()}
        windows = {key: [] for key in apps}
        for window in range(minutes):
            before = {key: tree_ns(app.pid) for key, app in apps.items()}
            time.sleep(60)
            for key, app in apps.items():
                windows[key].append(tree_ns(app.pid) - before[key])
            print(f"rest minute {window + 1} done, load {load_average()}", flush=True)
        rss = {key: rss_mib(app.pid) for key, app in apps.items()}
        peak = {key: rss_mib(app.pid, "VmHWM") for key, app in apps.items()}
        said, still = {}, {}
        for key in apps:
            try:
                said[key] = up_next(trees[key])
            except (ScenarioFailure, OSError, ValueError) as failure:
                said[key] = [f"(not read: {failure})"]
            still[key] = any({**found_text, "churn": MOVED}.get(key[1], MEETING) in s for s in said[key])
        elapsed = time.monotonic() - launched
        restarts = {}
        for key in apps:
            if key[1] == "restart" or (again and key[1] is not None):
                restarts[key] = restart(sessions[key], apps[key], trees[key], said[key])
        table = []
        for label, shape, session in runs:
            if shape is None:
                continue
            key, empty = (label, shape), (label, None)
            files, size = sizes[shape]
            goal = 5 + 0.0005 * files + 0.3 * size / 2**20
            net = [(a - b) / 1e6 for a, b in zip(windows[key], windows[empty])]
            log = apps[key].log()
            named = [line for line in log.splitlines() if "too costly" in line or "left out" in line]
            users = [line for line in named if "personal.ics" in line]
            blamed = (f" (the user's file named {len(users)} times: {users[0][-160:]})" if users else "") + \
                (f"; e.g. {named[0][-160:]}" if named else "")
            when = f"{listed[key]:.0f} s" if key in listed else f"NOT within {seconds} s"
            extra = ""
            if shape == "churn" and key in edits:
                extra = (f"; the meeting's file edited at {listed[key]:.0f} s: shown after {edits[key]['shown']:.0f} s"
                         if "shown" in edits[key] else f"; the meeting's file edited: NOT shown within 200 s") + \
                        f" ({churn.rewrites} rewrites so far)"
            if shape == "grows-live" and key in grown:
                extra = (f"; grown to {grown[key]['count']} series at {listed[key]:.0f} s: meeting "
                         + (f"GONE {grown[key]['gone']:.0f} s later" if "gone" in grown[key] else "still listed 90 s later"))
            if key in restarts:
                extra += "; " + restarts[key]
            if key in waiting:
                extra += f"; at {waiting[key][0]:.0f} s, before it was listed, Up next said: {' | '.join(waiting[key][1]) or '(nothing)'}"
            cells = {"listed": when, "still": "yes" if still[key] else "NO",
                     "cpu75": f"{(cpu[key] - polls[key]) / 1e9:.2f} s (goal {goal:.2f}; with the tree's reads "
                              f"{cpu[key] / 1e9:.2f}; empty folder {(cpu[empty] - polls[empty]) / 1e9:.2f})",
                     "rest": ", ".join(f"{v:+.0f}" for v in net) + " ms/min",
                     "peak": f"{peak[key] - peak[empty]:+.0f} MiB (now {rss[key] - rss[empty]:+.0f})",
                     "says": " | ".join(said[key])}
            print(f"{label} {shape}: meeting listed {when}, still listed at {elapsed:.0f} s: {cells['still']}; "
                  f"first 75 s, less what reading the tree cost the app, {cells['cpu75']}; at rest less the empty folder {cells['rest']}; peak RSS over the "
                  f"empty folder {cells['peak']}; Up next: {cells['says']}{extra}; log: too costly "
                  f"{log.count('too costly')}, left out {log.count('left out')}{blamed}; load {load_average()}", flush=True)
            table.append(f"| {shape} | {label} | {cells['listed']} | {cells['still']} | {cells['cpu75']} | "
                         f"{cells['rest']} | {cells['peak']} | {cells['says']}{extra} |")
        print("\n| shape | build | listed | still | CPU first 75 s | rest over empty | peak RSS over empty | Up next says |")
        print("|---|---|---|---|---|---|---|---|")
        print("\n".join(table), flush=True)
    finally:
        churn.stopped.set()
        stop_load(loaders)
        for _, _, session in runs:
            session.stop()
            shutil.rmtree(session.root, ignore_errors=True)
            shutil.rmtree(session.artifacts, ignore_errors=True)


def restart(session, app, tree, said):
    """Quits the app (SIGTERM), starts it again with nothing changed and gives the seconds until
    every row "Up next" listed before is listed again."""
    from accessibility import Accessibility
    from harness import ScenarioFailure

    rows = [s for s in said if ", " in s and any(c.isdigit() for c in s)]  # events, not lines
    if not rows:
        return "no rows listed, not started again"
    app.signal(signal.SIGTERM)
    quit_began = time.monotonic()
    try:
        app.process.wait(timeout=30)
    except subprocess.TimeoutExpired:
        return "NOT ended within 30 s of SIGTERM"
    quit_took = time.monotonic() - quit_began
    again = session.launch(accessible=True)
    began = time.monotonic()
    tree = Accessibility(session)
    opened, shown = False, []
    while time.monotonic() - began < 120:
        try:
            if not opened:
                tree.press("Clock & Calendar", role="push button", timeout=10)
                opened = True
            shown = up_next(tree)
            if rows and all(row in shown for row in rows):
                return (f"quit in {quit_took:.1f} s; started again: all {len(rows)} rows back after "
                        f"{time.monotonic() - began:.1f} s ({' | '.join(rows)})")
        except (ScenarioFailure, OSError, ValueError):
            pass
        time.sleep(0.25)
    again.kill()
    return f"quit in {quit_took:.1f} s; started again: rows NOT all back within 120 s (before {rows}, now {shown})"


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("mode", choices=["hostile", "never-ending", "rest", "many-past", "budget", "flood",
                                           "kill-reader", "time-to-list", "user-file"])
    parser.add_argument("--shapes", default=None, help="the budget or time-to-list mode's shapes, comma-separated")
    parser.add_argument("--seconds", type=int, default=None,
                        help="how long the flood mode rewrites its file (90), or time-to-list (240) or user-file (120) waits")
    parser.add_argument("--app", action="append", required=True, help="label=path of a kestrevane build")
    parser.add_argument("--minutes", type=int, default=5)
    parser.add_argument("--load", type=int, default=0,
                        help="user-file: busy processes started for the run and stopped after (16 on 8 cores)")
    parser.add_argument("--restart", action="store_true",
                        help="user-file: every shape is quit and started again at the end, as the restart shape is")
    parser.add_argument("--seed", type=int, default=None, help="user-file: the seed a run printed, for its folders again")
    parser.add_argument("--baseline", action="store_true",
                        help="also run each build with an empty calendar folder and give the difference")
    args = parser.parse_args()
    builds = [tuple(a.split("=", 1)) for a in args.app]
    if args.mode == "user-file":
        global SEED
        SEED = args.seed if args.seed is not None else SEED
        now = datetime.datetime.now(datetime.timezone.utc).replace(microsecond=0)
        shapes = [s for s in (args.shapes or ",".join(USER_FILE)).split(",") if s]
        user_file(builds, shapes, args.seconds or 120, args.minutes, now, args.load, args.restart)
        return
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
