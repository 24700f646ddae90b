#!/usr/bin/python3
"""The calendar reader beside an independent reading of the same files (Debian's
python3-recurring-ical-events, itself not faultless: where the two differ, RFC 5545 decides).
Run by hand; it prints each file's occurrences as each reads them and marks where they differ:

    bench/calendar_rfc_cross_check.py --reader build/release/app/kestrevane-calendar-reader \
        --zone Europe/Berlin --from 2026-03-01 --to 2026-03-15 tests/fixtures/calendar/exporters/*.ics

Each occurrence is "start end title" in UTC (all-day ones from the local midnights of --zone).
"""
import argparse
import datetime as dt
import json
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
    found, notes = [], []
    for line in answer.decode().splitlines():
        reply = json.loads(line)
        if "note" in reply:
            notes.append(reply["note"])
        if "event" in reply:
            times = reply["times"]
            for i in range(0, len(times), 2):
                end_text = utc_text(times[i + 1]) if times[i + 1] is not None else "-"
                found.append(f"{utc_text(times[i])} {end_text} {reply['title']}")
    return sorted(found), notes


def by_library(text, zone, start, end):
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
        found.append(f"{utc_text(seconds(begin))} {utc_text(seconds(finish)) if finish else '-'} {title}")
    return sorted(found)


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--reader", required=True)
    parser.add_argument("--zone", default="UTC")
    parser.add_argument("--from", dest="start", required=True)
    parser.add_argument("--to", dest="end", required=True)
    parser.add_argument("files", nargs="+")
    args = parser.parse_args()
    start = dt.datetime.fromisoformat(args.start).replace(tzinfo=dt.timezone.utc)
    end = dt.datetime.fromisoformat(args.end).replace(tzinfo=dt.timezone.utc)
    differing = 0
    for path in args.files:
        text = open(path, "rb").read()
        reader, notes = by_reader(args.reader, text, args.zone, start, end)
        try:
            library = by_library(text, args.zone, start, end)
        except Exception as error:  # the library gives up on some files the reader reads
            print(f"== {path}: the library could not read it ({type(error).__name__}: {error})")
            library = []
        print(f"== {path} ({args.zone})")
        for line in sorted(set(reader) | set(library)):
            mark = "  " if line in reader and line in library else ("R " if line in reader else " L")
            print(f"  {mark} {line}")
        for note in notes:
            print(f"  note: {note}")
        differing += reader != library
    print(f"{differing} of {len(args.files)} files read differently (R: the reader only, L: the library only)")
    return 0


if __name__ == "__main__":
    sys.exit(main())
