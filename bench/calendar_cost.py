#!/usr/bin/env python3
"""What a granted calendar folder costs the running app, for each build given, side by side in the
same minutes. Run by hand (Release builds, not in CI):

    bench/calendar_cost.py hostile --app before=/work/wt/base/build/release/app/kestrevane --app after=build/release/app/kestrevane
    bench/calendar_cost.py never-ending --app before=… --app after=… [--minutes 5]
    bench/calendar_cost.py rest --app before=… --app after=… [--minutes 5]
    bench/calendar_cost.py many-past --app before=… --app after=…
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
    parser.add_argument("mode", choices=["hostile", "never-ending", "rest", "many-past"])
    parser.add_argument("--app", action="append", required=True, help="label=path of a kestrevane build")
    parser.add_argument("--minutes", type=int, default=5)
    parser.add_argument("--baseline", action="store_true",
                        help="also run each build with an empty calendar folder and give the difference")
    args = parser.parse_args()
    builds = [tuple(a.split("=", 1)) for a in args.app]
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
