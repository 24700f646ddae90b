#!/usr/bin/env python3
"""Writes a month of Claude Code and Codex session logs into a home folder, for measuring the
application beside real-sized logs (bench/one_hertz_cost.sh --logs). Deterministic (seeded).

    bench/generate_usage_logs.py HOME [--claude-files 2000] [--codex-files 300] [--days 30]

Claude Code logs go to HOME/.claude/projects/<project>/<session>.jsonl, Codex rollouts to
HOME/.codex/sessions/YYYY/MM/DD/rollout-*.jsonl; modification times spread over the last days,
with a few sessions of the last hour. Lines look like real sessions: user lines carry tool
results from a few bytes to a couple of hundred kilobytes with escaped newlines, quotes and
non-ASCII text, a second time under "toolUseResult" (Claude Code), so most bytes lie in long lines
without usage; assistant lines carry usage and sometimes long messages; streamed messages repeat
with growing output. Most sessions are short (a long tail of small files) and a few long ones hold
most of the bytes.
"""
import argparse
import json
import os
import random
import time
from datetime import datetime, timezone

WORDS = ("the build failed because src/main.cpp:42 expected ';' before '}' token — "
         "naïve café résumé 東京 \u00e9t\u00e9 \"quoted\" C:\\path\\to\\file\ttab ✓ ").split(" ")
CLAUDE_MODELS = ["claude-sonnet-4-5-20250929", "claude-opus-4-1-20250805", "claude-haiku-4-5"]


def prose(rng, size):
    out, n = [], 0
    while n < size:
        word = rng.choice(WORDS)
        if rng.random() < 0.08:
            word += "\n"
        out.append(word)
        n += len(word) + 1
    return " ".join(out)[:size]


def from_tail(rng, table):
    """A number from the first (share, low, high) row whose cumulative share passes a roll."""
    r = rng.random()
    for share, low, high in table:
        if r < share:
            return rng.randint(low, high)
    return rng.randint(table[-1][1], table[-1][2])


def tool_result_size(rng):
    return from_tail(rng, [(0.35, 2, 300), (0.75, 300, 4000), (0.92, 4000, 30000), (0.99, 30000, 100000),
                           (1.0, 100000, 250000)])


def session_turns(rng):
    """Turns of one session: most are short, a few long ones hold most of the bytes."""
    return from_tail(rng, [(0.55, 1, 3), (0.85, 4, 30), (1.0, 30, 120)])


def iso(seconds):
    return datetime.fromtimestamp(seconds, timezone.utc).strftime("%Y-%m-%dT%H:%M:%S.") + "%03dZ" % (int(seconds * 1000) % 1000)


def claude_session(rng, path, start, turns, project, counter):
    lines = []
    cwd = "/home/dev/code/" + project
    t = start
    for turn in range(turns):
        t += rng.uniform(5, 90)
        result = prose(rng, tool_result_size(rng))
        lines.append({"parentUuid": "p%d" % turn, "isSidechain": False, "userType": "external", "cwd": cwd,
                      "sessionId": "s", "version": "2.0.1", "type": "user", "timestamp": iso(t),
                      "message": {"role": "user", "content": [{"type": "tool_result", "tool_use_id": "toolu_%d" % turn,
                                                               "content": result}]},
                      "toolUseResult": {"stdout": result, "stderr": "", "interrupted": False, "isImage": False}})
        counter[0] += 1
        msg, req = "msg_%08d" % counter[0], "req_%08d" % counter[0]
        model = CLAUDE_MODELS[rng.randrange(3)]
        text = prose(rng, rng.choice([80, 400, 1500, 6000]))
        for output in (rng.randint(1, 20), rng.randint(50, 1500)):  # streamed, then grown
            usage = {"input_tokens": rng.randint(1, 4000), "cache_creation_input_tokens": rng.randint(0, 8000),
                     "cache_read_input_tokens": rng.randint(0, 90000),
                     "cache_creation": {"ephemeral_5m_input_tokens": 0, "ephemeral_1h_input_tokens": rng.randint(0, 2000)},
                     "output_tokens": output, "service_tier": "standard"}
            lines.append({"parentUuid": "p%d" % turn, "isSidechain": False, "userType": "external", "cwd": cwd,
                          "sessionId": "s", "version": "2.0.1", "gitBranch": "main", "requestId": req,
                          "type": "assistant", "uuid": "u%d" % turn, "timestamp": iso(t + 2),
                          "message": {"id": msg, "type": "message", "role": "assistant", "model": model,
                                      "content": [{"type": "text", "text": text}], "stop_reason": None, "usage": usage}})
    with open(path, "w", encoding="utf-8") as f:
        for line in lines:
            f.write(json.dumps(line, ensure_ascii=rng.random() < 0.5, separators=(",", ":")) + "\n")
    return t


def codex_session(rng, path, start, turns, index):
    model = "gpt-5-mini" if index % 5 == 0 else "gpt-5-codex"
    cwd = "/home/dev/project%d" % (index % 12)
    lines = [{"timestamp": iso(start), "type": "session_meta",
              "payload": {"id": "s%d" % index, "cwd": cwd, "originator": "codex_cli_rs", "cli_version": "0.50.0",
                          "instructions": prose(rng, 3000), "model": model}}]
    total = {"input_tokens": 0, "cached_input_tokens": 0, "output_tokens": 0, "reasoning_output_tokens": 0, "total_tokens": 0}
    t = start
    for turn in range(turns):
        t += rng.uniform(20, 200)
        ts = iso(t)
        lines.append({"timestamp": ts, "type": "turn_context", "payload": {"cwd": cwd, "approval_policy": "on-request",
                                                                            "model": model, "effort": "medium", "summary": "auto"}})
        lines.append({"timestamp": ts, "type": "response_item", "payload": {"type": "message", "role": "user",
                                                                             "content": [{"type": "input_text", "text": prose(rng, rng.randint(20, 800))}]}})
        for call in range(rng.randint(1, 4)):
            lines.append({"timestamp": ts, "type": "response_item",
                          "payload": {"type": "function_call", "name": "shell", "call_id": "call_%d_%d" % (turn, call),
                                      "arguments": json.dumps({"command": ["bash", "-lc", "rg -n todo src"]})}})
            lines.append({"timestamp": ts, "type": "response_item",
                          "payload": {"type": "function_call_output", "call_id": "call_%d_%d" % (turn, call),
                                      "output": prose(rng, tool_result_size(rng))}})
        lines.append({"timestamp": ts, "type": "event_msg", "payload": {"type": "agent_message", "message": prose(rng, rng.randint(100, 2000))}})
        last = {"input_tokens": rng.randint(8000, 48000), "output_tokens": rng.randint(200, 3200), "reasoning_output_tokens": 0}
        last["cached_input_tokens"] = int(last["input_tokens"] * 0.7)
        last["total_tokens"] = last["input_tokens"] + last["output_tokens"]
        for key in total:
            total[key] += last[key]
        lines.append({"timestamp": ts, "type": "event_msg",
                      "payload": {"type": "token_count",
                                  "info": {"total_token_usage": dict(total), "last_token_usage": last, "model_context_window": 272000},
                                  "rate_limits": {"primary": {"used_percent": float(turn % 100), "window_minutes": 300, "resets_at": int(t) + 9000},
                                                  "secondary": {"used_percent": float(turn // 3 % 100), "window_minutes": 10080, "resets_at": int(t) + 400000},
                                                  "plan_type": "pro"}}})
    with open(path, "w", encoding="utf-8") as f:
        for line in lines:
            f.write(json.dumps(line, ensure_ascii=rng.random() < 0.5, separators=(",", ":")) + "\n")
    return t


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("home")
    parser.add_argument("--claude-files", type=int, default=2000)
    parser.add_argument("--codex-files", type=int, default=300)
    parser.add_argument("--days", type=int, default=30)
    parser.add_argument("--seed", type=int, default=7)
    args = parser.parse_args()
    rng = random.Random(args.seed)
    now = time.time()
    counter = [0]
    total = 0
    for i in range(args.claude_files):
        project = "proj%d" % (i % 40)
        folder = os.path.join(args.home, ".claude", "projects", "-home-dev-code-" + project)
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, "%08x-session-%d.jsonl" % (rng.getrandbits(32), i))
        age = 1800 + rng.random() * args.days * 86400 if i >= 5 else 60 + i * 300
        end = claude_session(rng, path, now - age - 3600, session_turns(rng), project, counter)
        end = min(end, now - 30)
        os.utime(path, (end, end))
        total += os.path.getsize(path)
    claude_bytes, total = total, 0
    for i in range(args.codex_files):
        age = 1800 + rng.random() * args.days * 86400 if i >= 2 else 120 + i * 600
        start = now - age - 7200
        day = datetime.fromtimestamp(start, timezone.utc)
        folder = os.path.join(args.home, ".codex", "sessions", day.strftime("%Y"), day.strftime("%m"), day.strftime("%d"))
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, "rollout-%s-%08x.jsonl" % (day.strftime("%Y-%m-%dT%H-%M-%S"), rng.getrandbits(32)))
        end = min(codex_session(rng, path, start, session_turns(rng), i), now - 30)
        os.utime(path, (end, end))
        total += os.path.getsize(path)
    print("claude: %d files, %.0f MB; codex: %d files, %.0f MB" % (args.claude_files, claude_bytes / 1e6, args.codex_files, total / 1e6))


if __name__ == "__main__":
    main()
