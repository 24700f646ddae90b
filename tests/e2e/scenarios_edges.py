"""Scenarios at the edges the app meets from outside: a small limit on open descriptors, and a
usage cache in the data folder that is costly to read."""

import os
import resource
import signal
import time

from accessibility import Accessibility
from harness import LAUNCH_TIMEOUT, QUIT_DEADLINE, only, scaled, wait_until

# A small descriptor limit, as `ulimit -n 64` sets it for everything started from that shell.
LOW_DESCRIPTOR_LIMIT = 64
# How long the app must keep sampling at that limit: past the moments its worker threads start
# (the process listings, the first footprints read) and several of its one-second ticks; stretched
# like every limit, as a busy machine slows the ticks.
SAMPLING_SPAN = 6.0


def descriptors(pid):
    return len(os.listdir(f"/proc/{pid}/fd"))


SESSION_low_descriptor_limit = {"state": only("cpu", "mem")}


def scenario_low_descriptor_limit(session):
    # The limit applies to the app alone: it is lowered here only while the app is started.
    soft, hard = resource.getrlimit(resource.RLIMIT_NOFILE)
    resource.setrlimit(resource.RLIMIT_NOFILE, (LOW_DESCRIPTOR_LIMIT, hard))
    try:
        app = session.launch(accessible=True)
    finally:
        resource.setrlimit(resource.RLIMIT_NOFILE, (soft, hard))
    session.wait_for_strip()
    tree = Accessibility(session)

    def cpu_reading():
        said = [node["description"] for node in tree.find(role="push button", name="CPU")]
        return said and "per cent" in said[0] and said[0]

    first = wait_until(cpu_reading, LAUNCH_TIMEOUT, "a CPU reading on the strip")
    sampled_at = time.monotonic()
    most = descriptors(app.pid)
    while time.monotonic() - sampled_at < scaled(SAMPLING_SPAN):
        assert app.running(), f"the app ended at the descriptor limit:\n{app.log()}"
        most = max(most, descriptors(app.pid))
        time.sleep(0.1)
    print(f"first reading {first!r}; at most {most} descriptors open under a limit of {LOW_DESCRIPTOR_LIMIT}")
    assert cpu_reading(), "the strip lost its CPU reading"
    app.signal(signal.SIGTERM)
    assert app.wait_exit(QUIT_DEADLINE) == 0, app.log()
    assert "Too many open files" not in app.log(), app.log()


# A Claude Code usage cache in its own shape near its bounds: 100,000 logs' records (as many as a
# scan keeps), each with two days of usage and 48 message ids, about 115 MiB under the file's 128 MiB
# cap. Its parse takes seconds (a minute under the sanitizers): a quit that waited for it, or a
# parse that did not stop at the quit, would keep the app past the quit's deadline.
COSTLY_CACHE_LOGS = 100_000


def costly_cache(root):
    tokens = '{"cacheCreate":1200,"cacheCreate1h":0,"cacheRead":50000,"input":300,"output":900,"pricingComplete":true}'
    ids = ",".join(str(4_000_000_000_000 + 7919 * k) for k in range(48))
    head = ('{"byDayModel":[787000000,{"claude-sonnet-4-5":' + tokens + '},787086400,{"claude-opus-4-1":' + tokens +
            '}],"claims":[],"headEnd":0,"headOffset":0,"ids":[' + ids + '],"inode":')
    tail = ',"mtime":787100000,"offset":4096,"project":"p","projectResolved":true,"recent":[],"size":4096,"truncated":false}'
    records = ",".join(f'"{root}/-home-tester-p/{index:06d}.jsonl":{head}{index}{tail}'
                       for index in range(COSTLY_CACHE_LOGS))
    return '{"roots":{"' + root + '":{' + records + '}},"timeZone":"UTC","version":1}'


SESSION_quit_while_a_costly_cache_is_read = {"state": only("cpu", "cc")}


def scenario_quit_while_a_costly_cache_is_read(session):
    projects = os.path.join(session.home, ".claude", "projects")
    os.makedirs(os.path.join(projects, "-home-tester-p"), exist_ok=True)
    cache = os.path.join(session.data_home, "Kestrevane", "claude-usage-cache.json")
    os.makedirs(os.path.dirname(cache), exist_ok=True)
    with open(cache, "w", encoding="utf-8") as handle:
        handle.write(costly_cache(projects))
    # The reader's first scan starts with the launch; the quit comes as soon as the strip is up.
    app = session.launch()
    session.wait_for_strip()
    app.signal(signal.SIGTERM)
    assert app.wait_exit(QUIT_DEADLINE) == 0, app.log()
    assert "left to finish on its own" not in app.log(), app.log()
