#!/usr/bin/env python3
"""What one cover costs the media adapter: a stand-in player on a private session bus plays a track
whose cover is COVER; the adapter (`kestrevane-media-adapter stream`) is started and timed until it
writes the track's line, which waits for the cover's decode. Per run it prints the wall time to
that line, the adapter's processor time until then (every thread's schedstat) and its peak
resident memory (VmHWM). Two adapters given with --before and --after run alternately, so both
see the same minutes of the machine; the load average is printed with every run. Run by hand:

  bench/artwork_cover.py --before OLD/app/kestrevane-media-adapter --after build/release/app/kestrevane-media-adapter \\
      --player build/release/tests/fake-mpris-player/fake-mpris-player --cover COVER [--runs 3]
"""

import argparse
import os
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from window_cost import cpu_ns  # noqa: E402


def peak_rss_mib(pid):
    with open(f"/proc/{pid}/status", encoding="ascii") as handle:
        for line in handle:
            if line.startswith("VmHWM:"):
                return int(line.split()[1]) / 1024
    return float("nan")


def run_adapter(adapter, env, title, limit):
    started = time.monotonic()
    process = subprocess.Popen([adapter, "stream"], env=env, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL)
    os.set_blocking(process.stdout.fileno(), False)
    seen = b""
    wall = None
    cpu = rss = float("nan")
    while time.monotonic() - started < limit:
        chunk = process.stdout.read() or b""
        seen += chunk
        if title.encode() in seen:
            wall = time.monotonic() - started
            cpu = cpu_ns(process.pid) / 1e9
            rss = peak_rss_mib(process.pid)
            break
        if process.poll() is not None:
            break
        time.sleep(0.002)
    process.kill()
    process.wait()
    return wall, cpu, rss


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n\n")[0])
    parser.add_argument("--before", required=True)
    parser.add_argument("--after", required=True)
    parser.add_argument("--player", required=True)
    parser.add_argument("--cover", required=True)
    parser.add_argument("--runs", type=int, default=3)
    parser.add_argument("--limit", type=float, default=120, help="seconds a run may take")
    options = parser.parse_args()

    with tempfile.TemporaryDirectory() as work:
        bus = subprocess.Popen(["dbus-daemon", "--session", "--nofork", "--print-address=1"],
                               stdout=subprocess.PIPE, text=True)
        address = bus.stdout.readline().strip()
        env = dict(os.environ, DBUS_SESSION_BUS_ADDRESS=address, HOME=work, QT_QPA_PLATFORM="offscreen")
        player = subprocess.Popen([options.player, "bench"], env=env, stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, text=True)
        try:
            player.stdout.readline()  # "ready"
            cover = "file://" + os.path.abspath(options.cover)
            player.stdin.write(f"art {cover}\ntitle Cover Bench\nartist Band\nplay\n")
            player.stdin.flush()
            for _ in range(4):
                player.stdout.readline()  # "ok …" for each command
            for run in range(options.runs):
                for name in ("before", "after"):
                    adapter = getattr(options, name)
                    wall, cpu, rss = run_adapter(adapter, env, "Cover Bench", options.limit)
                    load = os.getloadavg()[0]
                    shown = "no line" if wall is None else f"{wall * 1000:.0f} ms wall"
                    print(f"run {run + 1} {name:6}: {shown}, {cpu * 1000:.0f} ms CPU, peak RSS {rss:.1f} MiB, "
                          f"load {load:.1f}", flush=True)
        finally:
            player.stdin.close()
            player.wait(timeout=10)
            bus.kill()
            bus.wait()
    return 0


if __name__ == "__main__":
    sys.exit(main())
