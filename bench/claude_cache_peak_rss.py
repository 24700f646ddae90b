#!/usr/bin/env python3
"""The peak resident memory and processor time of `kestrevane` at start with a usage cache that holds
more than a scan keeps, beside the same build's usual figures (no cache), for each build given, side
by side in one run. The shapes (--shape, repeatable; all by default):

  one-record-own    a Claude usage cache with one log's record whose `ids` hold --ids numbers
                    (60 M by default, 120 MB, under the file's 128 MiB cap), under the reader's root
  one-record-other  the same under another root (which a save would copy along)
  records-own       14 records of 1,000,000 distinct ids each (126 MB), under the reader's root
  records-other     60 records of 1,000,000 ids each (120 MB), under another root
  records-zone      the records of records-own, of another time zone
  ledger-other      a Codex cost ledger whose other root holds one rollout of 600,000 turns
  buckets-own       300 records of 400 days of 8 models each (960,000 day-model buckets, 97 MB), each
                    record within a log's bounds, under the reader's root
  buckets-other     the same under another root
  ledger-roots      a Codex cost ledger of the reader's own root (written first) and six other roots,
                    each one rollout of 190,000 turns (1.33 M turns, 121 MB)
  buckets-under     256 records of 64 days of 8 models under the reader's root: 131,072 buckets, as
                    many as a file holds (kept)
  ledger-under      a Codex cost ledger of the reader's own root and one other root of 200,000 turns
                    each: 400,000 turns, as many as a file holds (kept)
  other-under       a Claude usage cache whose one other root sits just under every bound of a file
                    (99,000 records; 2,097,000 ids, 130,972 claims, recent samples, days and
                    day-model buckets, each record within a log's bounds; 94 MB): kept
  ledger-huge       a Codex cost ledger whose other root holds one rollout with an unknown member of
                    120 MB (one text)

Every run's home holds one Claude Code log and one Codex session of the user's, of today.

Each run starts the app on its own private X server (Xvfb), D-Bus session and home (with an empty
~/.claude/projects and ~/.codex/sessions), waits for its first window and then until its processor
time stops growing (no more than 0.05 s of user + system time over 3 s), and reads VmHWM and VmRSS
from /proc/<pid>/status and the processor time of all its threads (and ended children) from
/proc/<pid>/stat; the builds alternate run by run. Run by hand, not in CI:

    bench/claude_cache_peak_rss.py --app before=/work/wt/base/build/release/app/kestrevane \\
        --app after=build/release/app/kestrevane --runs 2

Goal: each cache's peak under 64 MiB above the usual peak, its processor time under 2 s above the
usual, and the cache dropped with one line.

With --through-save every run is started at once and kept past the reader's periodic save (five
minutes on): each run's resident memory is read once it settled after start, its peak (VmHWM) is
then set back (clear_refs) and both logs get a line every 30 s, so that the save has something to
write; once both cache files were written again and the app settled, the peak and the processor
time since the start figures are read. Goal for other-under and ledger-huge: the peak at the save
under 64 MiB above the usual, resident under 16 MiB above the usual between saves, the processor
time of the save under 2 s above the usual.

    bench/claude_cache_peak_rss.py --through-save --shape other-under --shape ledger-huge \\
        --app before=/work/wt/base/build/release/app/kestrevane --app after=build/release/app/kestrevane
"""

import argparse
import os
import statistics
import subprocess
import sys
import time

from private_session import PrivateSession

SETTLE_SECONDS = 3.0
SETTLE_CPU = 0.05
LIMIT = 240  # seconds from launch; a run still busy then is read as it is

RECORD_TAIL = (b'],"inode":1,"mtime":0,"offset":0,"project":"p","projectResolved":false,"recent":[],'
               b'"size":0,"truncated":false}')


def claude_records(path, root, records, ids, distinct, zone="UTC"):
    """A Claude cache (version and zone first, as the app writes it) whose one root holds `records`
    records of `ids` ids each: distinct numbers, or 7 over and over."""
    with open(path, "wb") as handle:
        handle.write(('{"timeZone":"' + zone + '","version":1,"roots":{"' + root + '":{').encode())
        block = b"7," * 1_000_000
        next_id = 10_000_000
        for record in range(records):
            handle.write((("," if record else "") + '"' + root + f'/-home-dev-p/{record}.jsonl":'
                          '{"byDayModel":[],"claims":[],"headEnd":0,"headOffset":0,"ids":[').encode())
            left = ids
            while left > 0:
                count = min(left, 1_000_000)
                if distinct:
                    handle.write(",".join(str(n) for n in range(next_id, next_id + count)).encode())
                    next_id += count
                else:
                    handle.write(block[:2 * count - 1])
                left -= count
                if left > 0:
                    handle.write(b",")
            handle.write(RECORD_TAIL)
        handle.write(b"}}}")


def codex_ledger(path, turns):
    """A Codex cost ledger whose other root holds one rollout of `turns` turns."""
    entry = b'{"id":"%015d","date":788000000.0,"model":"gpt-5","project":"p","recordedTokens":1.0}'
    with open(path, "wb") as handle:
        handle.write(b'{"version":2,"roots":{"/elsewhere/.codex/sessions":{"/elsewhere/.codex/sessions/r.jsonl":'
                     b'{"inode":1,"size":0,"offset":0,"modified":0.0,"model":"gpt-5","project":"p","entries":[')
        for start in range(0, turns, 100_000):
            handle.write(b",".join(entry % n for n in range(start, min(turns, start + 100_000))))
            if start + 100_000 < turns:
                handle.write(b",")
        handle.write(b'],"complete":true}}}}')


def claude_buckets(path, root, records, days, models):
    """A Claude cache (version and zone first) whose one root holds `records` records of `days` days of
    `models` models each: every record within a log's bounds."""
    tokens = b'{"cacheCreate":0,"cacheCreate1h":0,"cacheRead":0,"input":1,"output":1,"pricingComplete":true}'
    day_models = b"{" + b",".join(b'"m%d":' % model + tokens for model in range(models)) + b"}"
    with open(path, "wb") as handle:
        handle.write(('{"timeZone":"UTC","version":1,"roots":{"' + root + '":{').encode())
        for record in range(records):
            handle.write((("," if record else "") + '"' + root + f'/-home-dev-p/{record}.jsonl":'
                          '{"byDayModel":[').encode())
            handle.write(b",".join(b"%d," % (788000000 - 86400 * day) + day_models for day in range(days)))
            handle.write(b'],"claims":[],"headEnd":0,"headOffset":0,"ids":[' + RECORD_TAIL)
        handle.write(b"}}}")


def codex_roots(path, own, others, turns):
    """A Codex cost ledger of the root `own` (first) and `others` other roots, each one rollout of
    `turns` turns."""
    entry = b'{"id":"%015d","date":788000000.0,"model":"gpt-5","project":"p","recordedTokens":1.0}'
    with open(path, "wb") as handle:
        handle.write(b'{"version":2,"roots":{')
        for index, root in enumerate([own] + [f"/elsewhere-{n}/.codex" for n in range(others)]):
            handle.write((("," if index else "") + '"' + root + '":{"' + root + '/sessions/r.jsonl":'
                          '{"inode":1,"size":0,"offset":0,"modified":0.0,"model":"gpt-5","project":"p","entries":[')
                         .encode())
            for start in range(0, turns, 100_000):
                handle.write(b",".join(entry % (index * turns + n) for n in range(start, min(turns, start + 100_000))))
                if start + 100_000 < turns:
                    handle.write(b",")
            handle.write(b'],"complete":true}}')
        handle.write(b"}}")


def claude_under_bounds(path, root):
    """A Claude cache (version and zone first) whose one root holds just under every bound of a
    file, each record within a log's bounds: 2 records of 1,048,500 ids, 2 of 65,486 claims and 2 of
    65,486 recent samples, 328 records of up to 400 days of one model (130,972 days and buckets), and
    small records up to 99,000 in all."""
    tokens = b'{"cacheCreate":0,"cacheCreate1h":0,"cacheRead":0,"input":1,"output":1,"pricingComplete":true}'
    tail = b'"inode":1,"mtime":0,"offset":0,"project":"p","projectResolved":false,'
    days_left = 130_972
    with open(path, "wb") as handle:
        handle.write(('{"timeZone":"UTC","version":1,"roots":{"' + root + '":{').encode())
        for record in range(99_000):
            days = min(400, days_left) if record < 328 else 0
            days_left -= days
            parts = [b"," if record else b"", b'"', root.encode(), b"/-home-dev-q/%d.jsonl\":{\"byDayModel\":[" % record]
            parts.append(b",".join(b"%d,{\"m\":%s}" % (788000000 - 86400 * day, tokens) for day in range(days)))
            parts.append(b'],"claims":[')
            if record in (0, 1):
                parts.append(b",".join(b'%d,{"day":788000000,"model":"m","output":1}' % (record * 100_000 + n)
                                       for n in range(65_486)))
            parts.append(b'],"headEnd":0,"headOffset":0,"ids":[')
            if record in (2, 3):
                start = 10_000_000_000_000_000 + record * 2_000_000
                parts.append(",".join(str(n) for n in range(start, start + 1_048_500)).encode())
            parts.append(b"]," + tail + b'"recent":[')
            if record in (4, 5):
                parts.append(b",".join([b'{"date":788000000,"tokens":1}'] * 65_486))
            parts.append(b'],"size":0,"truncated":false}')
            handle.write(b"".join(parts))
        handle.write(b"}}}")


def codex_huge_member(path, megabytes):
    """A Codex cost ledger whose other root holds one rollout with an unknown member of `megabytes`
    MB."""
    with open(path, "wb") as handle:
        handle.write(b'{"version":2,"roots":{"/elsewhere/.codex/sessions":{"/elsewhere/.codex/sessions/r.jsonl":'
                     b'{"inode":1,"size":0,"offset":0,"modified":0.0,"model":"gpt-5","project":"p","note":"')
        block = b"x" * 1_000_000
        for _ in range(megabytes):
            handle.write(block)
        handle.write(b'","entries":[],"complete":true}}}}')


def claude_log_line(number):
    """One assistant line of now, with a message id of its own."""
    stamp = time.strftime("%Y-%m-%dT%H:%M:%S.000Z", time.gmtime())
    return ('{"type":"assistant","timestamp":"' + stamp + '","cwd":"/home/dev/p","sessionId":"s","requestId":"req_'
            + str(number) + '","message":{"id":"msg_' + str(number) + '","type":"message","role":"assistant",'
            '"model":"claude-sonnet-4-5","usage":{"input_tokens":100,"cache_creation_input_tokens":0,'
            '"cache_read_input_tokens":0,"output_tokens":20}}}\n')


def codex_token_line(total):
    stamp = time.strftime("%Y-%m-%dT%H:%M:%S.000Z", time.gmtime())
    return ('{"timestamp":"' + stamp + '","type":"event_msg","payload":{"type":"token_count","info":{"total_token_usage":'
            '{"input_tokens":' + str(total) + ',"cached_input_tokens":0,"output_tokens":100,"reasoning_output_tokens":0,'
            '"total_tokens":' + str(total + 100) + '},"last_token_usage":{"input_tokens":1000,"cached_input_tokens":0,'
            '"output_tokens":100,"reasoning_output_tokens":0,"total_tokens":1100}}}}\n')


def write_rollout(sessions):
    """One Codex session of today with one turn, so that the ledger is updated and saved at start."""
    now = time.gmtime()
    folder = os.path.join(sessions, time.strftime("%Y/%m/%d", now))
    os.makedirs(folder)
    stamp = time.strftime("%Y-%m-%dT%H:%M:%S.000Z", now)
    lines = [
        '{"timestamp":"' + stamp + '","type":"session_meta","payload":{"id":"s","cwd":"/home/dev/p"}}',
        '{"timestamp":"' + stamp + '","type":"turn_context","payload":{"model":"gpt-5","cwd":"/home/dev/p"}}',
        '{"timestamp":"' + stamp + '","type":"event_msg","payload":{"type":"token_count","info":{"total_token_usage":'
        '{"input_tokens":1000,"cached_input_tokens":0,"output_tokens":100,"reasoning_output_tokens":0,'
        '"total_tokens":1100},"last_token_usage":{"input_tokens":1000,"cached_input_tokens":0,"output_tokens":100,'
        '"reasoning_output_tokens":0,"total_tokens":1100}}}}',
    ]
    name = "rollout-" + time.strftime("%Y-%m-%dT%H-%M-%S", now) + "-0199a000-0000-7000-8000-000000000000.jsonl"
    with open(os.path.join(folder, name), "w", encoding="utf-8") as handle:
        handle.write("\n".join(lines) + "\n")
    return os.path.join(folder, name)


def write_shape(shape, data, projects, ids, codex):
    claude = os.path.join(data, "claude-usage-cache.json")
    other = "/elsewhere/.claude/projects"
    if shape == "one-record-own":
        claude_records(claude, projects, 1, ids, False)
    elif shape == "one-record-other":
        claude_records(claude, other, 1, ids, False)
    elif shape == "records-own":
        claude_records(claude, projects, 14, 1_000_000, True)
    elif shape == "records-other":
        claude_records(claude, other, 60, 1_000_000, False)
    elif shape == "records-zone":
        claude_records(claude, projects, 14, 1_000_000, True, zone="Europe/Paris")
    elif shape == "ledger-other":
        codex_ledger(os.path.join(data, "codex-cost-ledger.json"), 600_000)
    elif shape == "buckets-own":
        claude_buckets(claude, projects, 300, 400, 8)
    elif shape == "buckets-other":
        claude_buckets(claude, other, 300, 400, 8)
    elif shape == "ledger-roots":
        codex_roots(os.path.join(data, "codex-cost-ledger.json"), codex, 6, 190_000)
    elif shape == "buckets-under":
        claude_buckets(claude, projects, 256, 64, 8)
    elif shape == "ledger-under":
        codex_roots(os.path.join(data, "codex-cost-ledger.json"), codex, 1, 200_000)
    elif shape == "other-under":
        claude_under_bounds(claude, other)
    elif shape == "ledger-huge":
        codex_huge_member(os.path.join(data, "codex-cost-ledger.json"), 120)


SHAPES = ("one-record-own", "one-record-other", "records-own", "records-other", "records-zone", "ledger-other",
          "buckets-own", "buckets-other", "ledger-roots", "buckets-under", "ledger-under", "other-under", "ledger-huge")


def cpu_seconds(pid):
    with open(f"/proc/{pid}/stat", encoding="utf-8") as handle:
        fields = handle.read().rsplit(")", 1)[1].split()
    return sum(int(field) for field in fields[11:15]) / os.sysconf("SC_CLK_TCK")


def memory(pid):
    figures = {}
    with open(f"/proc/{pid}/status", encoding="utf-8") as handle:
        for line in handle:
            name, _, value = line.partition(":")
            if name in ("VmHWM", "VmRSS"):
                figures[name] = int(value.split()[0]) / 1024  # MiB
    return figures


class Run:
    def __init__(self, app, shape, ids):
        self.session = PrivateSession("kestrevane-cache-rss-")
        self.root, self.env, self.processes = self.session.root, self.session.env, self.session.processes
        projects = os.path.join(self.root, "home", ".claude", "projects")
        os.makedirs(os.path.join(projects, "-home-dev-p"))
        self.claude_log = os.path.join(projects, "-home-dev-p", "s.jsonl")
        self.lines = 1
        with open(self.claude_log, "w", encoding="utf-8") as handle:
            handle.write(claude_log_line(self.lines))
        self.rollout = write_rollout(os.path.join(self.root, "home", ".codex", "sessions"))
        data = os.path.join(self.root, "data", "Kestrevane")
        self.caches = [os.path.join(data, name) for name in ("claude-usage-cache.json", "codex-cost-ledger.json")]
        os.makedirs(data, mode=0o700)
        write_shape(shape, data, projects, ids, os.path.join(self.root, "home", ".codex"))
        self.log = open(os.path.join(self.root, "app.log"), "w+", encoding="utf-8")
        self.started = time.monotonic()
        self.app = subprocess.Popen([app], env=self.env, stdout=self.log, stderr=subprocess.STDOUT)

    def measure(self):
        """(VmHWM MiB, VmRSS MiB, CPU seconds, seconds to settle, whether the cache was dropped)."""
        self.wait_window()
        last = cpu_seconds(self.app.pid)
        while time.monotonic() - self.started < LIMIT:
            time.sleep(SETTLE_SECONDS)
            now = cpu_seconds(self.app.pid)
            if now - last <= SETTLE_CPU:
                break
            last = now
        figures = memory(self.app.pid)
        self.log.flush()
        self.log.seek(0)
        dropped = sum(1 for line in self.log if "usage cache dropped" in line or "cost ledger dropped" in line)
        return figures["VmHWM"], figures["VmRSS"], cpu_seconds(self.app.pid), time.monotonic() - self.started, dropped

    def wait_window(self):
        while '("kestrevane" "kestrevane")' not in subprocess.run(["xwininfo", "-root", "-tree"], env=self.env,
                                                                  capture_output=True, text=True).stdout:
            if self.app.poll() is not None or time.monotonic() - self.started > LIMIT:
                raise SystemExit("the app showed no window")
            time.sleep(0.05)

    def settled(self):
        last = cpu_seconds(self.app.pid)
        while True:
            time.sleep(SETTLE_SECONDS)
            now = cpu_seconds(self.app.pid)
            if now - last <= SETTLE_CPU:
                return now
            last = now

    def written(self):
        return [os.stat(path).st_mtime_ns if os.path.exists(path) else 0 for path in self.caches]

    def append_lines(self):
        self.lines += 1
        with open(self.claude_log, "a", encoding="utf-8") as handle:
            handle.write(claude_log_line(self.lines))
        with open(self.rollout, "a", encoding="utf-8") as handle:
            handle.write(codex_token_line(1000 * self.lines))

    def stop(self):
        if self.app.poll() is None:
            self.app.terminate()
            try:
                self.app.wait(timeout=30)
            except subprocess.TimeoutExpired:
                self.app.kill()
                self.app.wait()
        self.session.stop()


def through_save(builds, kinds):
    """Every (build, cache) run at once, kept past the periodic save."""
    runs = {(label, kind): Run(path, kind, 0) for kind in kinds for label, path in builds}
    figures = {}
    try:
        for run in runs.values():
            run.wait_window()
        start = {}
        for key, run in runs.items():
            cpu = run.settled()
            start[key] = (memory(run.app.pid), cpu, run.written())
            with open(f"/proc/{run.app.pid}/clear_refs", "w", encoding="utf-8") as handle:
                handle.write("5")  # the peak starts again from what is resident now
        pending = set(runs)
        last_lines = 0.0
        deadline = time.monotonic() + 600
        while pending and time.monotonic() < deadline:
            if time.monotonic() - last_lines >= 30:
                for key in pending:
                    runs[key].append_lines()
                last_lines = time.monotonic()
            for key in list(pending):
                run = runs[key]
                if all(now != then for now, then in zip(run.written(), start[key][2])):
                    run.settled()
                    run.log.flush()
                    run.log.seek(0)
                    said = [line.strip() for line in run.log if "dropped" in line or "left out" in line]
                    sizes = [os.path.getsize(path) / 1e6 for path in run.caches]
                    figures[key] = (start[key][0], start[key][1], memory(run.app.pid), cpu_seconds(run.app.pid),
                                    sizes, said)
                    pending.discard(key)
            time.sleep(1)
    finally:
        for run in runs.values():
            run.stop()
    load = os.getloadavg()
    print(f"usage caches through the periodic save, all runs at once; load {load[0]:.1f} {load[1]:.1f} {load[2]:.1f} "
          f"on {os.cpu_count()} cores")
    print(f"{'build':<10} {'cache':<13} {'start peak':>11} {'above usual':>12} {'start CPU':>10} {'above usual':>12} "
          f"{'resident':>9} {'above usual':>12} {'save peak':>10} {'above usual':>12} {'CPU start→save':>15} "
          f"{'above usual':>12}  files after (MB)")
    for label, _ in builds:
        usual = figures.get((label, "none"))
        for kind in kinds:
            got = figures.get((label, kind))
            if got is None:
                print(f"{label:<10} {kind:<13} (no save within 10 minutes)")
                continue
            (start_mem, start_cpu, save_mem, save_cpu, sizes, said) = got
            cpu = save_cpu - start_cpu
            start_above = start_mem["VmHWM"] - usual[0]["VmHWM"] if usual else float("nan")
            start_cpu_above = start_cpu - usual[1] if usual else float("nan")
            rss_above = start_mem["VmRSS"] - usual[0]["VmRSS"] if usual else float("nan")
            peak_above = save_mem["VmHWM"] - usual[2]["VmHWM"] if usual else float("nan")
            cpu_above = cpu - (usual[3] - usual[1]) if usual else float("nan")
            print(f"{label:<10} {kind:<13} {start_mem['VmHWM']:>7.0f} MiB {start_above:>8.0f} MiB {start_cpu:>8.2f} s "
                  f"{start_cpu_above:>10.2f} s {start_mem['VmRSS']:>5.0f} MiB {rss_above:>8.0f} MiB "
                  f"{save_mem['VmHWM']:>6.0f} MiB {peak_above:>8.0f} MiB {cpu:>13.2f} s {cpu_above:>10.2f} s  "
                  f"{' '.join(f'{size:.1f}' for size in sizes)}")
            for line in said:
                print(f"{'':<24}{line[:150]}")
    return 0


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--app", action="append", required=True, help="[label=]path of a kestrevane binary")
    parser.add_argument("--runs", type=int, default=2)
    parser.add_argument("--ids", type=int, default=60_000_000, help="numbers in the one record's ids")
    parser.add_argument("--shape", action="append", choices=SHAPES, help="the caches to start with (all by default)")
    parser.add_argument("--through-save", action="store_true", help="keep every run past the periodic save")
    options = parser.parse_args()
    builds = []
    for given in options.app:
        label, _, path = given.rpartition("=")
        builds.append((label or path, os.path.abspath(path)))
    kinds = ("none",) + tuple(options.shape or SHAPES)
    if options.through_save:
        return through_save(builds, kinds)
    figures = {(label, kind): [] for label, _ in builds for kind in kinds}
    for _ in range(options.runs):
        for kind in kinds:
            for label, path in builds:
                run = Run(path, kind, options.ids)
                try:
                    figures[(label, kind)].append(run.measure())
                finally:
                    run.stop()
    load = os.getloadavg()
    print(f"usage caches at start, {options.runs} runs each; load {load[0]:.1f} {load[1]:.1f} {load[2]:.1f} "
          f"on {os.cpu_count()} cores")
    print(f"{'build':<10} {'cache':<17} {'peak (VmHWM)':>13} {'above usual':>12} {'resident':>9} {'CPU':>8} "
          f"{'above usual':>12} {'settled':>8} {'drop lines':>10}")
    for label, _ in builds:
        usual = statistics.median(run[0] for run in figures[(label, "none")])
        usual_cpu = statistics.median(run[2] for run in figures[(label, "none")])
        for kind in kinds:
            runs = figures[(label, kind)]
            peak = statistics.median(run[0] for run in runs)
            cpu = statistics.median(run[2] for run in runs)
            print(f"{label:<10} {kind:<17} {peak:>9.0f} MiB {peak - usual:>8.0f} MiB "
                  f"{statistics.median(run[1] for run in runs):>5.0f} MiB "
                  f"{cpu:>6.2f} s {cpu - usual_cpu:>10.2f} s {statistics.median(run[3] for run in runs):>6.1f} s "
                  f"{' '.join(str(run[4]) for run in runs):>10}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
