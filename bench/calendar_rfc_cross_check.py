#!/usr/bin/python3
"""The calendar reader beside an independent reading of the same files (Debian's
python3-recurring-ical-events, itself not faultless: where the two differ, RFC 5545 decides).
Run by hand; it prints each file's occurrences as each reads them and marks where they differ:

    bench/calendar_rfc_cross_check.py --reader build/release/app/kestrevane-calendar-reader \
        --zone Europe/Berlin --from 2026-03-01 --to 2026-03-15 tests/fixtures/calendar/exporters/*.ics

Each occurrence is "start end title" in UTC (all-day ones from the local midnights of --zone).

Over many files (the real exporters' files in ../shared/corpora), --days N takes each file's own
window instead (N days from the UTC midnight before its earliest DTSTART) and --differing prints only
the files read differently; of an event the reader keeps only its soonest occurrences of (capped),
the library's later ones are not compared. Two readers' agreement, side by side:

    for r in before=/work/wt/base/build/release/app/kestrevane-calendar-reader after=build/release/app/kestrevane-calendar-reader; do
        bench/calendar_rfc_cross_check.py --reader ${r#*=} --zone Europe/Berlin --days 30 --differing ../shared/corpora/calendars-peer-tests/*.ics | tail -1
    done
"""
import argparse
import datetime as dt
import json
import re
import subprocess
import sys
import zoneinfo

import icalendar
import recurring_ical_events

REFERENCE = dt.datetime(2001, 1, 1, tzinfo=dt.timezone.utc)


def seconds(moment):
    return (moment - REFERENCE).total_seconds()


def utc_text(reference_seconds):
    return (REFERENCE + dt.timedelta(seconds=reference_seconds)).strftime("%m-%d %H:%M")


def by_reader(program, text, zone, start, end):
    request = b"KESTREVANE-CALENDAR 1\n"
    request += b"window %r %r\n" % (seconds(start), seconds(end))
    for name, value in (("zone", zone.encode()), ("email", b"")):
        request += name.encode() + b" %d\n" % len(value) + value
    request += b"job %d\n" % len(text) + text
    answer = subprocess.run([program], input=request, capture_output=True, check=True).stdout
    found, notes, capped = [], [], {}
    for line in answer.decode().splitlines():
        reply = json.loads(line)
        if "note" in reply:
            notes.append(reply["note"])
        if "event" in reply:
            times = reply["times"]
            if "cappedFrom" in reply:
                capped[reply["title"]] = max(capped.get(reply["title"], reply["cappedFrom"]), reply["cappedFrom"])
            for i in range(0, len(times), 2):
                # No end: it ends where it starts (RFC 5545 3.6.1), as the library gives it.
                end_text = utc_text(times[i + 1] if times[i + 1] is not None else times[i])
                found.append(f"{utc_text(times[i])} {end_text} {reply['title']}")
    return sorted(found), notes, capped


def by_library(text, zone, start, end, capped=None):
    local = zoneinfo.ZoneInfo(zone)
    calendar = icalendar.Calendar.from_ical(text)

    def instant(value):
        if isinstance(value, dt.datetime):
            return value if value.tzinfo else value.replace(tzinfo=local)
        return dt.datetime(value.year, value.month, value.day, tzinfo=local)

    found = []
    for event in recurring_ical_events.of(calendar).between(start, end):
        if str(event.get("STATUS", "")).upper() == "CANCELLED":
            continue
        begin = instant(event["DTSTART"].dt)
        finish = instant(event["DTEND"].dt) if "DTEND" in event else None
        title = str(event.get("SUMMARY", ""))
        if capped and title in capped and seconds(begin) > capped[title]:
            continue  # past what the reader keeps of it
        found.append(f"{utc_text(seconds(begin))} {utc_text(seconds(finish)) if finish else '-'} {title}")
    return sorted(found)


def own_window_start(text):
    """The UTC midnight before a file's earliest DTSTART (its events' own days)."""
    days = re.findall(rb"^DTSTART[^:\r\n]*:(\d{8})", text, re.MULTILINE)
    earliest = min((d for d in days if b"19000101" <= d <= b"99991231"), default=b"20260301")
    try:
        day = dt.datetime.strptime(earliest.decode(), "%Y%m%d")
    except ValueError:
        day = dt.datetime(2026, 3, 1)
    return day.replace(tzinfo=dt.timezone.utc) - dt.timedelta(days=1)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--reader", required=True)
    parser.add_argument("--zone", default="UTC")
    parser.add_argument("--from", dest="start")
    parser.add_argument("--to", dest="end")
    parser.add_argument("--days", type=int, help="each file's own window: N days from its earliest DTSTART's day")
    parser.add_argument("--differing", action="store_true", help="print only the files read differently")
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()
    if not args.days and not (args.start and args.end):
        parser.error("give --from and --to, or --days")
    differing = 0
    unread = 0
    for path in args.files:
        text = open(path, "rb").read()
        if args.days:
            start = own_window_start(text)
            end = start + dt.timedelta(days=args.days)
        else:
            start = dt.datetime.fromisoformat(args.start).replace(tzinfo=dt.timezone.utc)
            end = dt.datetime.fromisoformat(args.end).replace(tzinfo=dt.timezone.utc)
        reader, notes, capped = by_reader(args.reader, text, args.zone, start, end)
        try:
            library = by_library(text, args.zone, start, end, capped)
        except Exception as error:  # the library gives up on some files the reader reads
            print(f"== {path}: the library could not read it ({type(error).__name__}: {error})")
            unread += 1
            continue
        if args.differing and reader == library:
            continue
        print(f"== {path} ({args.zone}, {start:%Y-%m-%d} to {end:%Y-%m-%d})")
        for line in sorted(set(reader) | set(library)):
            mark = "  " if line in reader and line in library else ("R " if line in reader else " L")
            print(f"  {mark} {line}")
        for note in notes:
            print(f"  note: {note}")
        differing += reader != library
    print(f"{differing} of {len(args.files) - unread} files read differently (R: the reader only, L: the library only); "
          f"{unread} the library could not read")
    return 0


if __name__ == "__main__":
    sys.exit(main())
