#!/usr/bin/env python3
"""The calendar reader's CPU time on one file of many capped events (each recurs more often in the
week than the reader keeps, so each gets its text kept to be read again), for each reader given,
side by side in the same minutes. The work per event should not grow with the file's events.

    bench/calendar_reader_capped.py --reader before=/work/wt/base/build/release/app/kestrevane-calendar-reader \
        --reader after=build/release/app/kestrevane-calendar-reader [--events 1000,4000,16000,33228]

Each event is a five-minute rule of its own UID (with --moved, and a moved instance beside it); the
reader runs once per file and build (CPU time: user and system of the reader process, from the OS).

With --shapes, the folders bench/calendar_cost.py gives the app (its hostile, never-ending, ordinary
and many-past folders and its budget shapes: fault1, counted, ..., bound-early) are read instead,
each folder by one run of each reader with every file a job of its own (the app's window from now,
8 days; no slices), --runs times each, builds taking turns; the median CPU time is given:

    bench/calendar_reader_capped.py --reader before=… --reader after=… --shapes all [--runs 5]

CPU time on a busy machine varies by tens of percent from run to run; --instructions gives instead
the instructions each reader runs (valgrind's callgrind, once each: the same on every run, whatever
the load; some fifty times slower).
"""
import argparse
import datetime as dt
import os
import resource
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))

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


def folders():
    """The folders of bench/calendar_cost.py by name."""
    sys.path.insert(0, HERE)
    import calendar_cost  # noqa: E402  (the e2e harness it imports is not used here)
    return {"hostile": calendar_cost.hostile_folder, "never-ending": calendar_cost.never_ending_folder,
            "ordinary": calendar_cost.ordinary_folder, "many-past": calendar_cost.many_past_folder,
            **calendar_cost.SHAPES}


def folder_request(fill, now):
    """One request reading every file `fill` writes, each a job, over the app's window from `now`."""
    with tempfile.TemporaryDirectory() as folder:
        fill(folder, now)
        paths = sorted(os.path.join(root, name) for root, _, names in os.walk(folder)
                       for name in names if name.endswith(".ics"))
        start = (now - REFERENCE).total_seconds()
        data = [b"KESTREVANE-CALENDAR 1\nwindow %r %r\n" % (start, start + 8 * 86400), b"zone 3\nUTC", b"email 0\n"]
        size = 0
        for path in paths:
            with open(path, "rb") as handle:
                text = handle.read()
            if len(text) > 8 * 1024 * 1024:
                continue
            size += len(text)
            data.append(b"job %d\n" % len(text) + text)
        return b"".join(data), len(paths), size


def run_shapes(readers, names, runs, measure):
    known = folders()
    now = dt.datetime.now(dt.timezone.utc).replace(microsecond=0)
    unit = " Ginstr" if measure is instructions else " s"
    print(f"{'shape':>20} {'files':>6} {'MiB':>6} " + " ".join(f"{name + unit:>14}" for name, _ in readers) + "  capped events")
    for name in (known if names == "all" else names.split(",")):
        data, files, size = folder_request(known[name], now)
        times = {label: [] for label, _ in readers}
        capped = {}
        for _ in range(runs):
            for label, program in readers:
                figure, capped[label] = measure(program, data)
                times[label].append(figure / 1e9 if measure is instructions else figure)
        cells = " ".join(f"{sorted(times[label])[len(times[label]) // 2]:>14.4f}" for label, _ in readers)
        print(f"{name:>20} {files:>6} {size / 2**20:>6.1f} {cells}  " + "/".join(str(capped[l]) for l, _ in readers),
              flush=True)


def instructions(program, data):
    """The instructions `program` runs on `data` (callgrind), and the capped events it answers."""
    result = subprocess.run(["valgrind", "--tool=callgrind", "--callgrind-out-file=/dev/null", program],
                            input=data, capture_output=True)
    if result.returncode != 0:
        raise SystemExit(f"{program} failed: {result.stderr.decode()[-2000:]}")
    collected = [line for line in result.stderr.decode().splitlines() if "Collected" in line]
    return int(collected[-1].split()[-1]), result.stdout.count(b'"cappedFrom"')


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
    parser.add_argument("--shapes", help="calendar_cost.py's folders to read instead (comma-separated, or all)")
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--instructions", action="store_true", help="count instructions (callgrind), once each")
    args = parser.parse_args()
    readers = [r.split("=", 1) for r in args.reader]
    print(f"load: {os.getloadavg()[0]:.2f} {os.getloadavg()[1]:.2f} {os.getloadavg()[2]:.2f}   "
          f"{time.strftime('%H:%M:%S', time.gmtime())} UTC")
    if args.shapes:
        run_shapes(readers, args.shapes, 1 if args.instructions else args.runs,
                   instructions if args.instructions else cpu_seconds)
        print(f"load after: {os.getloadavg()[0]:.2f} {os.getloadavg()[1]:.2f} {os.getloadavg()[2]:.2f}   "
              f"{time.strftime('%H:%M:%S', time.gmtime())} UTC")
        return 0
    units = (" Ginstr", " instr/event") if args.instructions else (" s", " us/event")
    print(f"{'events':>8} " + " ".join(f"{name + units[0]:>12} {name + units[1]:>16}" for name, _ in readers) + "  capped")
    for events in [int(n) for n in args.events.split(",")]:
        data = request(calendar(events, args.moved))
        row = f"{events:>8} "
        capped_counts = []
        for _, program in readers:
            if args.instructions:
                count, capped = instructions(program, data)
                capped_counts.append(capped)
                row += f"{count / 1e9:>12.4f} {count / events:>16.0f} "
                continue
            seconds, capped = cpu_seconds(program, data)
            capped_counts.append(capped)
            row += f"{seconds:>12.2f} {seconds / events * 1e6:>16.1f} "
        print(row + " " + "/".join(str(c) for c in capped_counts), flush=True)
    return 0


if __name__ == "__main__":
    sys.exit(main())
