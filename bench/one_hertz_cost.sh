#!/usr/bin/env bash
# The whole-process cost of sampling once a second, measured from outside: runs the application
# and btop (refreshing once a second) side by side with a few large processes in memory, and
# reports the CPU time each spent over the same window, from /proc/<pid>/stat (user + system, all
# threads, pool workers included). Run by hand, not in CI:
#
#   bench/one_hertz_cost.sh                      # the Release app in build/release, headless
#   bench/one_hertz_cost.sh --hogs 0             # on a quiet machine
#   bench/one_hertz_cost.sh --seconds 120 --hog-mb 1000 -- /path/to/kestrevane --some-flag
#   bench/one_hertz_cost.sh --logs /tmp/loghome    # beside a month of usage logs
#
# Everything after "--" is the command to measure; it must run the measured program itself (no
# wrapper such as xvfb-run: start the X server separately and pass DISPLAY instead). Without a
# DISPLAY the app runs on Qt's offscreen platform. The app gets an empty home and data folder, so
# it reads no usage logs and leaves the user's state alone. With --logs HOME it runs with that home
# instead, to read the usage logs there (.claude and .codex, written by bench/generate_usage_logs.py),
# and the window starts once the first scan has saved the Claude usage cache (caches warm).
#
# Needs: btop, tmux, python3 (for the large processes). Goal: the app at most half of btop's CPU.
# With perf installed (Debian linux-perf) it also reports each process's exact CPU time over the
# same window (perf stat task-clock). The /proc figures are counted in whole scheduler ticks, which
# can charge a process that wakes in step with the tick (btop does) noticeably more than it ran.
set -euo pipefail

seconds=60
warmup=5
hogs=3
hog_mb=500
logs=
root="$(cd "$(dirname "$0")/.." && pwd)"
command=()

usage() {
  sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'
  exit "${1:-0}"
}

while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --warmup) warmup=$2; shift 2 ;;
    --hogs) hogs=$2; shift 2 ;;
    --hog-mb) hog_mb=$2; shift 2 ;;
    --logs) logs=$2; shift 2 ;;
    -h|--help) usage 0 ;;
    --) shift; command=("$@"); break ;;
    *) echo "unknown option: $1" >&2; usage 2 ;;
  esac
done
if [ ${#command[@]} -eq 0 ]; then
  command=("$root/build/release/app/kestrevane")
fi
if [ ! -x "${command[0]}" ] && ! command -v "${command[0]}" >/dev/null 2>&1; then
  echo "not found: ${command[0]} (build it first: cmake -S . -B build/release -G Ninja" \
       "-DCMAKE_BUILD_TYPE=Release -DKESTREVANE_TESTS=OFF -DKESTREVANE_BENCH=OFF && cmake --build build/release)" >&2
  exit 2
fi
for tool in btop tmux python3; do
  command -v "$tool" >/dev/null 2>&1 || { echo "needs $tool (apt-get install $tool)" >&2; exit 2; }
done

work=$(mktemp -d)
socket="kestrevane-bench-$$"
pids=()
cleanup() {
  tmux -L "$socket" kill-server 2>/dev/null || true
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

ticks_per_second=$(getconf CLK_TCK)

# User plus system time of a process in clock ticks (fields 14 and 15 of its stat line).
cpu_ticks() {
  local rest
  rest=$(sed 's/^.*) //' "/proc/$1/stat") || return 1
  awk '{ print $12 + $13 }' <<<"$rest"
}

resident_mib() {
  awk '/^VmRSS:/ { printf "%.0f", $2 / 1024 }' "/proc/$1/status"
}

anonymous_mib() {
  awk '/^RssAnon:/ { printf "%.1f", $2 / 1024 }' "/proc/$1/status"
}

# The large processes: each holds hog_mb of touched pages until killed.
for ((i = 0; i < hogs; i++)); do
  python3 -c "import time; b = b'\\x01' * ($hog_mb << 20); time.sleep(1e9)" &
  pids+=($!)
done
for pid in "${pids[@]}"; do
  until [ "$(resident_mib "$pid" 2>/dev/null || echo 0)" -ge "$hog_mb" ]; do sleep 0.2; done
done

# btop with its own configuration: one refresh a second.
mkdir -p "$work/config/btop"
printf 'update_ms = 1000\n' >"$work/config/btop/btop.conf"
tmux -L "$socket" new-session -d -x 200 -y 50 \
  "exec env XDG_CONFIG_HOME='$work/config' TERM=xterm-256color btop"
btop_pid=$(tmux -L "$socket" list-panes -F '#{pane_pid}')

# The application, with an empty home.
mkdir -p "$work/home" "$work/data" "$work/runtime"
chmod 700 "$work/runtime"
home="$work/home"
if [ -n "$logs" ]; then home=$(cd "$logs" && pwd); fi
platform=${QT_QPA_PLATFORM:-}
if [ -z "$platform" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then platform=offscreen; fi
HOME="$home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/home/.config" \
  XDG_RUNTIME_DIR="$work/runtime" QT_QPA_PLATFORM="$platform" \
  "${command[@]}" >"$work/app.log" 2>&1 &
app_pid=$!
pids+=("$app_pid")

sleep "$warmup"
if [ -n "$logs" ]; then
  until [ -n "$(find "$work/data" -name 'claude-usage-cache.json' 2>/dev/null)" ]; do
    [ -d "/proc/$app_pid" ] || break
    sleep 1
  done
  sleep 10
fi
for pid in "$app_pid" "$btop_pid"; do
  [ -d "/proc/$pid" ] || { echo "process $pid ended early; app log:" >&2; cat "$work/app.log" >&2; exit 1; }
done
exact=
if command -v perf >/dev/null 2>&1; then exact=1; fi
count_exactly() { # pid file: the task clock of every thread of pid over the window, in ms
  perf stat -e task-clock -x , -p "$1" -o "$2" -- sleep "$seconds" >/dev/null 2>&1 || true
}
task_ms() { awk -F, '/task-clock/ { print $1 }' "$1" 2>/dev/null; }
app_start=$(cpu_ticks "$app_pid")
btop_start=$(cpu_ticks "$btop_pid")
if [ -n "$exact" ]; then
  count_exactly "$app_pid" "$work/app.task" &
  app_counter=$!
  count_exactly "$btop_pid" "$work/btop.task" &
  btop_counter=$!
fi
sleep "$seconds"
if [ -n "$exact" ]; then wait "$app_counter" "$btop_counter" || true; fi
app_end=$(cpu_ticks "$app_pid")
btop_end=$(cpu_ticks "$btop_pid")
app_rss=$(resident_mib "$app_pid")
app_anon=$(anonymous_mib "$app_pid")
btop_rss=$(resident_mib "$btop_pid")

report() { # name ticks rss
  awk -v name="$1" -v t="$2" -v hz="$ticks_per_second" -v s="$seconds" -v rss="$3" \
    'BEGIN { printf "%-6s %6.2f s CPU in %d s = %5.2f %% of one core, RSS %d MiB\n", name, t / hz, s, t / hz / s * 100, rss }'
}
echo "one-hertz cost: ${seconds} s after ${warmup} s warm-up, ${hogs} processes of ${hog_mb} MiB," \
     "$(nproc) CPUs, load $(cut -d' ' -f1-3 /proc/loadavg)"
echo "command: ${command[*]}"
report app $((app_end - app_start)) "$app_rss"
echo "app anonymous memory $app_anon MiB${logs:+ (with the logs in $logs)}"
report btop $((btop_end - btop_start)) "$btop_rss"
awk -v a=$((app_end - app_start)) -v b=$((btop_end - btop_start)) \
  'BEGIN { if (b > 0) printf "app / btop = %.2f (goal: at most 0.50)\n", a / b; else print "btop used no measurable CPU" }'
if [ -n "$exact" ]; then
  app_ms=$(task_ms "$work/app.task")
  btop_ms=$(task_ms "$work/btop.task")
  if [ -n "$app_ms" ] && [ -n "$btop_ms" ]; then
    awk -v a="$app_ms" -v b="$btop_ms" -v s="$seconds" \
      'BEGIN { printf "exact (perf task-clock): app %.4f %%, btop %.4f %% of one core", a / s / 10, b / s / 10
               if (b > 0) printf ", app / btop = %.3f", a / b
               printf "\n" }'
  else
    echo "exact (perf task-clock): not counted (perf could not attach; see kernel.perf_event_paranoid)"
  fi
fi
