#!/usr/bin/env python3
"""The Memory panel's paging while a large file is written: with free memory and nothing swapped,
a file write is disk activity, not paging, so the panel's page-out rate stays under 1 MB/s.
Run by hand against the real app (Release build, not in CI: the write takes minutes on a busy disk):

    bench/paging_during_file_write.py [--app build/dev/app/kestrevane] [--mib 1200]
                                      [--app-before /path/to/older/kestrevane] [--folder /var/tmp]

In a private Xvfb display and D-Bus session (the end-to-end harness) it starts the app showing only
the memory item, opens the Memory panel with a click and waits for its first paging reading; then
it writes --mib MiB of zeros with `dd ... conv=fsync` into --folder (a disk, not a tmpfs) and, while
dd runs, reads the panel's "Paging" row through AT-SPI as a screen reader does (its description is
the shown rate text). It reports the largest page-out rate the panel showed and what /proc/vmstat
counted over the write: pgpgout (the block layer's writes), nr_vmscan_write (pages reclaim wrote
out) and pswpout (pages swapped out). With --app-before the older build is measured first in the
same way, for a before/after in one run.

Exit status 1 when the page-out rate shown reached 1 MB/s while reclaim wrote no page and nothing
was swapped out (then the machine did no paging, and the panel must not say it did).

Needs: Xvfb, dbus-daemon, xdotool, at-spi2-core and the system Python's pyatspi.
"""

import argparse
import os
import re
import subprocess
import sys
import tempfile
import time

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "tests", "e2e"))

from accessibility import Accessibility  # noqa: E402
from harness import LAUNCH_TIMEOUT, Session, only, quit_app, steady_geometry, wait_until  # noqa: E402

UNITS = {"KB/s": 1e3, "MB/s": 1e6, "GB/s": 1e9}
LIMIT = 1e6  # bytes per second


def vmstat(*names):
    values = {}
    with open("/proc/vmstat", encoding="ascii") as handle:
        for line in handle:
            name, _, value = line.partition(" ")
            if name in names:
                values[name] = int(value)
    return values


def page_out_rate(text):
    """Bytes per second of page-outs in the Paging row's text ("in 1 KB/s · out 317 MB/s", "None");
    None while the row has no reading yet ("—")."""
    if text.strip() == "None":
        return 0.0
    match = re.search(r"out ([0-9][0-9.,]*)\s*(KB/s|MB/s|GB/s)", text)
    if not match:
        return None
    return float(match.group(1).replace(",", "")) * UNITS[match.group(2)]


def paging_text(tree):
    rows = tree.find(name="Paging")
    return rows[0]["description"] if rows else None


def measure(app_path, label, mib, folder):
    session = Session(app_path, tempfile.mkdtemp(prefix="paging-file-write-"), label, state=only("mem")).start()
    target = os.path.join(folder, f"kestrevane-paging-probe-{os.getpid()}")
    try:
        app = session.launch(accessible=True)
        strip = session.wait_for_window("strip")
        frame = steady_geometry(session, strip, ("x", "width"), settle=1.0)
        session.click(strip, frame["width"] - 6, frame["height"] // 2)
        tree = Accessibility(session)
        # The rates need two samples more than 0.2 s apart: wait for the first shown figure.
        wait_until(lambda: page_out_rate(paging_text(tree) or "") is not None, LAUNCH_TIMEOUT,
                   "the Memory panel's first paging reading")
        counters = ("pgpgout", "nr_vmscan_write", "pswpout")
        before = vmstat(*counters)
        started = time.monotonic()
        writer = subprocess.Popen(["dd", "if=/dev/zero", f"of={target}", "bs=1M", f"count={mib}", "conv=fsync"],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        shown = []
        while writer.poll() is None:
            text = paging_text(tree)
            rate = page_out_rate(text or "")
            if rate is not None:
                shown.append((rate, text))
            time.sleep(1.0)
        seconds = time.monotonic() - started
        # The panel's window spans the last five seconds: read it once more after dd ended.
        text = paging_text(tree)
        if page_out_rate(text or "") is not None:
            shown.append((page_out_rate(text), text))
        after = vmstat(*counters)
        quit_app(app)
    finally:
        if os.path.exists(target):
            os.remove(target)
        session.stop()
    delta = {name: after[name] - before[name] for name in counters}
    highest = max(shown, default=(0.0, "none read"))
    print(f"{label}: {mib} MiB written in {seconds:.0f} s; the panel read {len(shown)} times; "
          f"highest page-out shown {highest[0] / 1e6:.2f} MB/s ({highest[1]!r}); /proc/vmstat over the write: "
          f"pgpgout +{delta['pgpgout'] / 1024:.0f} MiB, nr_vmscan_write +{delta['nr_vmscan_write']} pages, "
          f"pswpout +{delta['pswpout']} pages", flush=True)
    no_paging = delta["nr_vmscan_write"] == 0 and delta["pswpout"] == 0
    return shown, highest[0], no_paging


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--app", default=os.path.join(HERE, "..", "build", "dev", "app", "kestrevane"))
    parser.add_argument("--app-before")
    parser.add_argument("--mib", type=int, default=1200)
    parser.add_argument("--folder", default="/var/tmp")
    args = parser.parse_args()
    with open("/proc/loadavg", encoding="ascii") as handle:
        print(f"load: {handle.read().strip()}", flush=True)
    if args.app_before:
        measure(args.app_before, "before", args.mib, args.folder)
    shown, highest, no_paging = measure(args.app, "after", args.mib, args.folder)
    with open("/proc/loadavg", encoding="ascii") as handle:
        print(f"load: {handle.read().strip()}", flush=True)
    if not shown:
        print("FAIL: the panel showed no paging figure while dd ran")
        return 1
    if no_paging and highest >= LIMIT:
        print(f"FAIL: {highest / 1e6:.2f} MB/s of page-outs shown while nothing was paged out")
        return 1
    print("ok" if no_paging else "reclaim or swap wrote pages during the write: the figure is not judged")
    return 0


if __name__ == "__main__":
    sys.exit(main())
