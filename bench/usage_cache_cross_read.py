#!/usr/bin/env python3
"""Whether two builds read each other's usage caches: for each ordered pair (writer, reader) of the
builds given, one private session (Xvfb, D-Bus, an empty home) with a generated month of Claude Code
and Codex logs (bench/generate_usage_logs.py, small) and, in the data folder, a Claude usage cache
and a Codex cost ledger holding one other root each. The writer runs until both caches were saved
and it settled, and is ended with SIGTERM; one new line is then added to a Claude log and to a
rollout of today, and the reader runs on the same folders until it saved both again. Printed: what
each file holds after each build (per root: logs or rollouts, and the sum of every token count in
it) and the lines either build said about the caches. The reader read the writer's files when it
said nothing about dropping them, its own root's totals are the writer's plus the new lines', and
the other roots are as they were. Run by hand:

    bench/usage_cache_cross_read.py --app before=/work/wt/base/build/release/app/kestrevane \\
        --app after=build/release/app/kestrevane
"""

import argparse
import json
import os
import subprocess
import sys
import time

from claude_cache_peak_rss import claude_log_line, codex_token_line, cpu_seconds
from private_session import PrivateSession

HERE = os.path.dirname(os.path.abspath(__file__))
CLAUDE_OTHER = "/elsewhere/.claude/projects"
CODEX_OTHER = "/elsewhere/.codex/sessions"
TOKENS = '{"cacheCreate":1,"cacheCreate1h":0,"cacheRead":2,"input":3,"output":4,"pricingComplete":true}'


def seed_caches(data):
    """A Claude cache and a Codex ledger of one other root each (the app adds its own)."""
    record = ('{"byDayModel":[788000000,{"m":' + TOKENS + '}],"claims":[],"headEnd":0,"headOffset":0,"ids":[7],'
              '"inode":1,"mtime":0,"offset":0,"project":"p","projectResolved":false,"recent":[],"size":0,'
              '"truncated":false}')
    with open(os.path.join(data, "claude-usage-cache.json"), "w", encoding="utf-8") as handle:
        handle.write('{"timeZone":"UTC","version":1,"roots":{"' + CLAUDE_OTHER + '":{"' + CLAUDE_OTHER +
                     '/p/a.jsonl":' + record + '}}}')
    rollout = ('{"inode":1,"size":2,"offset":2,"modified":0.0,"model":"m","project":"p","entries":[{"id":'
               '"000000000000001","date":788000000.0,"model":"m","project":"p","recordedTokens":5.0}],'
               '"complete":true,"inheritsHistory":false}')
    with open(os.path.join(data, "codex-cost-ledger.json"), "w", encoding="utf-8") as handle:
        handle.write('{"version":2,"roots":{"' + CODEX_OTHER + '":{"' + CODEX_OTHER + '/r.jsonl":' + rollout + '}}}')


def totals(data):
    """Per root of each cache: (records, the sum of every token count)."""
    found = {}
    with open(os.path.join(data, "claude-usage-cache.json"), encoding="utf-8") as handle:
        claude = json.load(handle)
    for root, records in claude["roots"].items():
        tokens = 0.0
        for record in records.values():
            days = record["byDayModel"]
            for models in days[1::2]:
                for counts in models.values():
                    tokens += sum(value for key, value in counts.items() if key != "pricingComplete")
        found["claude " + root] = (len(records), tokens)
    with open(os.path.join(data, "codex-cost-ledger.json"), encoding="utf-8") as handle:
        codex = json.load(handle)
    for root, rollouts in codex["roots"].items():
        tokens = sum(entry["recordedTokens"] for rollout in rollouts.values() for entry in rollout["entries"])
        found["codex " + root] = (len(rollouts), tokens)
    return found


def newest(folder, suffix):
    paths = [os.path.join(where, name) for where, _, names in os.walk(folder) for name in names if name.endswith(suffix)]
    return max(paths, key=os.path.getmtime)


def run_until_saved(app, session, data, log_path, since):
    """Runs `app` until both caches were written after `since` (mtime in ns) and it settled."""
    caches = [os.path.join(data, name) for name in ("claude-usage-cache.json", "codex-cost-ledger.json")]
    with open(log_path, "w", encoding="utf-8") as log:
        process = subprocess.Popen([app], env=session.env, stdout=log, stderr=subprocess.STDOUT)
        try:
            deadline = time.monotonic() + 600
            while not all(os.path.exists(path) and os.stat(path).st_mtime_ns > since for path in caches):
                if process.poll() is not None or time.monotonic() > deadline:
                    raise SystemExit(f"{app}: the caches were not saved")
                time.sleep(0.5)
            last = cpu_seconds(process.pid)
            while True:
                time.sleep(3)
                now = cpu_seconds(process.pid)
                if now - last <= 0.05:
                    break
                last = now
        finally:
            process.terminate()
            process.wait(timeout=60)
    with open(log_path, encoding="utf-8") as log:
        return [line.strip() for line in log if "cache" in line or "ledger" in line]


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--app", action="append", required=True, help="label=path, twice")
    options = parser.parse_args()
    builds = [(label, os.path.abspath(path)) for label, _, path in (given.partition("=") for given in options.app)]
    for writer in builds:
        for reader in builds:
            if writer == reader:
                continue
            session = PrivateSession("kestrevane-cross-read-")
            try:
                home, data = session.path("home"), session.path("data", "Kestrevane")
                subprocess.run([sys.executable, os.path.join(HERE, "generate_usage_logs.py"), home, "--claude-files",
                                "200", "--codex-files", "40", "--days", "10"], check=True, stdout=subprocess.DEVNULL)
                os.makedirs(data, mode=0o700)
                seed_caches(data)
                said = run_until_saved(writer[1], session, data, session.path("writer.log"), 0)
                written = totals(data)
                since = max(os.stat(os.path.join(data, name)).st_mtime_ns
                            for name in ("claude-usage-cache.json", "codex-cost-ledger.json"))
                with open(newest(os.path.join(home, ".claude", "projects"), ".jsonl"), "a", encoding="utf-8") as log:
                    log.write(claude_log_line(900001))
                with open(newest(os.path.join(home, ".codex", "sessions"), ".jsonl"), "a", encoding="utf-8") as log:
                    log.write(codex_token_line(10_000_000))
                said += run_until_saved(reader[1], session, data, session.path("reader.log"), since)
                read = totals(data)
                print(f"written by {writer[0]}, read and saved again by {reader[0]}:")
                for root in sorted(set(written) | set(read)):
                    print(f"  {root:<60} {str(written.get(root)):>24} -> {str(read.get(root)):>24}")
                for line in said:
                    print(f"  said: {line[:140]}")
            finally:
                session.stop()
    return 0


if __name__ == "__main__":
    sys.exit(main())
