#!/usr/bin/env python3
"""The Codex cost ledger's first update against ccusage's Codex report, whole processes side by side
on one generated corpus, alternating in the same minutes. Run by hand (Release builds, not in CI):

    bench/codex_vs_ccusage.py --build before=/work/wt/base/build/release --build after=build/release \\
        --ccusage /work/scratch/ccusage/node_modules/@ccusage/ccusage-linux-x64/bin/ccusage

Each build runs `bench_log_readers_end_to_end --codex-full` (one first update in a fresh process, as
the application makes it at start); ccusage runs `ccusage codex daily --json --offline` with
CODEX_HOME at the same corpus (offline: no price fetch over the network in the figure). Each is
only timed: its output goes nowhere. CPU is the whole process's, every thread, user and kernel,
from wait4 when it ends (what its threads' schedstat held at their end). Every round runs each once,
in a rotating order, after one unmeasured warm-up run each (page cache warm).

The corpus is written once by the last build's bench_codex_rollout_corpus (dense by default: token
counts as densely as real months of rollouts carry them; --shape month for the sparser shape),
or reused with --corpus <folder> (one an earlier run kept with --keep). Pin it the same way for every process
beside other work, e.g. --cpus 4-7. Prints each round with the load average, then per process the
median and best GB per CPU-second, each build's median against ccusage's, and what each process
costs with nothing to read (start-up and exit).
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time


def load_average():
    with open("/proc/loadavg", encoding="ascii") as handle:
        return " ".join(handle.read().split()[:3])


def run(command, env, cpus):
    """Runs `command` to its end; returns (CPU seconds of the whole process, wall seconds, exit status)."""
    if cpus:
        command = ["taskset", "-c", cpus] + command
    started = time.monotonic()
    with open(os.devnull, "wb") as sink:
        process = subprocess.Popen(command, env=env, stdout=sink, stderr=sink)
        _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    wall = time.monotonic() - started
    return usage.ru_utime + usage.ru_stime, wall, process.returncode


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", action="append", required=True, metavar="NAME=DIR",
                        help="a Release build folder (holding bench/bench_log_readers_end_to_end)")
    parser.add_argument("--ccusage", required=True, help="the ccusage Linux binary")
    parser.add_argument("--corpus", help="a corpus folder kept by an earlier run (--keep) to reuse")
    parser.add_argument("--keep", action="store_true", help="keep the written corpus for --corpus")
    parser.add_argument("--megabytes", type=float, default=150)
    parser.add_argument("--shape", choices=["dense", "month"], default="dense")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--cpus", help="taskset CPU list for every measured process")
    args = parser.parse_args()

    builds = []
    for spec in args.build:
        name, _, folder = spec.partition("=")
        binary = os.path.join(folder, "bench", "bench_log_readers_end_to_end")
        if not os.access(binary, os.X_OK):
            sys.exit(f"no {binary}")
        builds.append((name, folder, binary))

    scratch = None
    if args.corpus:
        folder = args.corpus
        info = {"root": os.path.join(folder, ".codex")}
        with open(os.path.join(folder, "corpus.txt"), encoding="utf-8") as handle:
            info.update(dict(re.findall(r"(\w+)=(\S+)", handle.read())))
    else:
        scratch = tempfile.mkdtemp(prefix="codex-vs-ccusage-")
        folder = scratch
        writer = os.path.join(builds[-1][1], "bench", "bench_codex_rollout_corpus")
        line = subprocess.run([writer, folder, str(args.megabytes), args.shape], check=True,
                              capture_output=True, text=True).stdout
        with open(os.path.join(folder, "corpus.txt"), "w", encoding="utf-8") as handle:
            handle.write(line)
        info = dict(re.findall(r"(\w+)=(\S+)", line))
    root, now, size = info["root"], info["now"], float(info["bytes"])
    print(f"corpus {root}: {size / 1e6:.0f} MB, {info.get('usage_lines', '?')} token counts"
          f" ({float(info.get('usage_lines', 0)) / (size / 1e6):.0f} per MB), {info.get('rollouts', '?')} rollouts"
          f"{', pinned to CPUs ' + args.cpus if args.cpus else ''}")

    base_env = dict(os.environ, TZ="UTC")
    ccusage_env = dict(base_env, CODEX_HOME=root)
    runners = [(name, [binary, "--codex-full", root, "-", now, info["bytes"]], base_env)
               for name, _, binary in builds]
    runners.append(("ccusage", [args.ccusage, "codex", "daily", "--json", "--offline"], ccusage_env))

    for name, command, env in runners:  # warm-up, unmeasured
        _, _, status = run(command, env, args.cpus)
        if status != 0:
            sys.exit(f"{name} failed (exit {status}): {' '.join(command)}")

    rates = {name: [] for name, _, _ in runners}
    for round_index in range(args.rounds):
        order = runners[round_index % len(runners):] + runners[:round_index % len(runners)]
        parts = []
        load = load_average()
        for name, command, env in order:
            cpu, wall, status = run(command, env, args.cpus)
            if status != 0:
                sys.exit(f"{name} failed (exit {status})")
            rates[name].append(size / 1e9 / cpu)
            parts.append(f"{name} {cpu * 1e3:.0f} ms cpu ({wall * 1e3:.0f} wall) {size / 1e9 / cpu:.2f}")
        print(f"round {round_index + 1}, load {load}: " + "; ".join(parts))

    print(f"GB per CPU-second, median / best of {args.rounds} rounds (load now {load_average()}):")
    reference = statistics.median(rates["ccusage"])
    for name, values in rates.items():
        median = statistics.median(values)
        against = "" if name == "ccusage" else f"  = {median / reference:.2f}x ccusage"
        print(f"  {name:10s} {median:.3f} / {max(values):.3f}{against}")

    # What each process costs with nothing to read (an empty sessions folder): start-up and exit.
    empty = tempfile.mkdtemp(prefix="codex-vs-ccusage-empty-")
    os.makedirs(os.path.join(empty, ".codex", "sessions"))
    floors = []
    for name, command, env in runners:
        if name == "ccusage":
            command, env = command, dict(env, CODEX_HOME=os.path.join(empty, ".codex"))
        else:
            command = [command[0], "--codex-full", os.path.join(empty, ".codex")] + command[3:]
        costs = sorted(run(command, env, args.cpus)[0] for _ in range(3))
        floors.append(f"{name} {costs[1] * 1e3:.0f} ms")
    print("  with nothing to read (median of 3): " + ", ".join(floors))
    shutil.rmtree(empty)
    if scratch and args.keep:
        print(f"  corpus kept: --corpus {scratch}")
    elif scratch:
        shutil.rmtree(scratch)


if __name__ == "__main__":
    main()
