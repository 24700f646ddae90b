#!/usr/bin/env python3
"""The calendar reader's CPU time on one file of many capped events (each recurs more often in the
week than the reader keeps, so each gets its text kept to be read again), for each reader given,
side by side in the same minutes. The work per event should not grow with the file's events.

    bench/calendar_reader_capped.py --reader before=/work/wt/base/build/release/app/kestrevane-calendar-reader \
        --reader after=build/release/app/kestrevane-calendar-reader [--events 1000,4000,16000,33228]

Each event is a five-minute rule of its own UID (with --moved, and a moved instance beside it); the
reader runs once per file and build (CPU time: user and system of the reader process, from the OS).
"""
import argparse
import datetime as dt
import os
import resource
import subprocess
import sys
import time

REFERENCE = dt.datetime(2001, 1, 1, tzinfo=dt.timezone.utc)


def calendar(events, moved):
    parts = [b"BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//bench//capped//EN\r\n"]
    for i in range(events):
        uid = b"capped-%d" % i
        parts.append(b"BEGIN:VEVENT\r\nUID:" + uid + b"\r\nSUMMARY:Capped %d\r\n" % i +
                     b"DTSTART:20260301T000000Z\r\nDURATION:PT1M\r\nRRULE:FREQ=MINUTELY;INTERVAL=5\r\nEND:VEVENT\r\n")
        if moved:
            parts.append(b"BEGIN:VEVENT\r\nUID:" + uid + b"\r\nRECURRENCE-ID:20260301T001000Z\r\n"
                         b"SUMMARY:Moved\r\nDTSTART:20260301T001100Z\r\nDURATION:PT1M\r\nEND:VEVENT\r\n")
    parts.append(b"END:VCALENDAR\r\n")
    return b"".join(parts)


def request(text):
    start = (dt.datetime(2026, 3, 2, tzinfo=dt.timezone.utc) - REFERENCE).total_seconds()
    head = b"KESTREVANE-CALENDAR 1\nwindow %r %r\n" % (start, start + 8 * 86400)
    head += b"zone 3\nUTC" + b"email 0\n"
    return head + b"job %d\n" % len(text) + text


def cpu_seconds(program, data):
    before = resource.getrusage(resource.RUSAGE_CHILDREN)
    result = subprocess.run([program], input=data, capture_output=True)
    after = resource.getrusage(resource.RUSAGE_CHILDREN)
    if result.returncode != 0:
        raise SystemExit(f"{program} failed: {result.stderr.decode()}")
    capped = result.stdout.count(b'"cappedFrom"')
    return (after.ru_utime - before.ru_utime) + (after.ru_stime - before.ru_stime), capped


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--reader", action="append", required=True, help="name=path")
    parser.add_argument("--events", default="1000,4000,16000,33228")
    parser.add_argument("--moved", action="store_true", help="a moved instance beside each event")
    args = parser.parse_args()
    readers = [r.split("=", 1) for r in args.reader]
    print(f"load: {os.getloadavg()[0]:.2f} {os.getloadavg()[1]:.2f} {os.getloadavg()[2]:.2f}   "
          f"{time.strftime('%H:%M:%S', time.gmtime())} UTC")
    print(f"{'events':>8} " + " ".join(f"{name + ' s':>12} {name + ' us/event':>16}" for name, _ in readers) + "  capped")
    for events in [int(n) for n in args.events.split(",")]:
        data = request(calendar(events, args.moved))
        row = f"{events:>8} "
        capped_counts = []
        for _, program in readers:
            seconds, capped = cpu_seconds(program, data)
            capped_counts.append(capped)
            row += f"{seconds:>12.2f} {seconds / events * 1e6:>16.1f} "
        print(row + " " + "/".join(str(c) for c in capped_counts), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
