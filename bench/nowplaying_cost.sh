#!/usr/bin/env bash
# What Now Playing costs, measured from outside on a private session bus, from /proc/<pid>/stat
# (user + system, all threads):
#   1. the media adapter streaming with no player on the bus (goal: no CPU between events);
#   2. the application, with a stand-in player playing, with the Now Playing item shown and with it
#      hidden (goal: shown costs at most 10 % more). The adapter the app runs is counted with it.
# Run by hand, not in CI:
#
#   bench/nowplaying_cost.sh                 # the Release build in build/release
#   bench/nowplaying_cost.sh --seconds 30 --build build/test
#
# Build first: cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release &&
#   cmake --build build/release --target kestrevane kestrevane-media-adapter fake-mpris-player
# Without a DISPLAY the app runs on Qt's offscreen platform.
set -euo pipefail

seconds=60
warmup=5
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/release"
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    -h|--help) sed -n '2,14p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "unknown option: $1" >&2; exit 2 ;;
  esac
done
app="$build/app/kestrevane"
adapter="$build/app/kestrevane-media-adapter"
player="$build/tests/fake-mpris-player/fake-mpris-player"
for program in "$app" "$adapter" "$player"; do
  [ -x "$program" ] || { echo "not built: $program" >&2; exit 2; }
done

work=$(mktemp -d)
pids=()
cleanup() {
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  exec 3>&- 2>/dev/null || true
  wait 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

ticks_per_second=$(getconf CLK_TCK)
cpu_ticks() {  # user + system ticks of a process and its children that are alive
  local total=0 pid rest
  for pid in "$1" $(pgrep -P "$1" || true); do
    rest=$(sed 's/^.*) //' "/proc/$pid/stat" 2>/dev/null) || continue
    total=$((total + $(awk '{ print $12 + $13 }' <<<"$rest")))
  done
  echo "$total"
}
measure() {  # measure <pid>: ticks spent over the window after the warm-up
  sleep "$warmup"
  local before after
  before=$(cpu_ticks "$1")
  sleep "$seconds"
  after=$(cpu_ticks "$1")
  echo $((after - before))
}
seconds_of() { awk -v t="$1" -v hz="$ticks_per_second" 'BEGIN { printf "%.2f", t / hz }'; }

dbus-daemon --session --nofork --print-address=1 >"$work/bus" 2>/dev/null &
pids+=($!)
for _ in $(seq 50); do [ -s "$work/bus" ] && break; sleep 0.1; done
export DBUS_SESSION_BUS_ADDRESS=$(head -1 "$work/bus")
export HOME="$work/home" XDG_DATA_HOME="$work/data" XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache"
export QT_QPA_PLATFORM=${DISPLAY:+xcb}
export QT_QPA_PLATFORM=${QT_QPA_PLATFORM:-offscreen}
mkdir -p "$HOME" "$XDG_DATA_HOME/Kestrevane" "$XDG_CONFIG_HOME" "$XDG_CACHE_HOME"

"$adapter" stream >/dev/null &
adapter_pid=$!
pids+=($adapter_pid)
idle=$(measure "$adapter_pid")
kill "$adapter_pid"
echo "adapter, no player, ${seconds} s: $(seconds_of "$idle") s CPU"

mkfifo "$work/player-in"
"$player" bench <"$work/player-in" >/dev/null &
pids+=($!)
exec 3>"$work/player-in"
printf 'title Bench Song\nartist Band\nlength 600000000\nplay\n' >&3

all='"dash","cpu","gpu","mem","dsk","diskIO","net","sen","gpuTemp","fan","bat","power","cc","cx","clk"'
run_app() {  # run_app <hidden list>: ticks of the app (and its adapter) over the window
  printf '{"schemaVersion":2,"order":["cpu","mus"],"hidden":[%s],"prefs":{"hasOnboarded":true}}' "$1" \
    >"$XDG_DATA_HOME/Kestrevane/state.json"
  "$app" >/dev/null 2>&1 &
  local pid=$!
  pids+=($pid)
  local ticks
  ticks=$(measure "$pid")
  kill "$pid"
  wait "$pid" 2>/dev/null || true
  echo "$ticks"
}
shown=$(run_app "$(sed 's/"cpu",//' <<<"$all")")
hidden=$(run_app "$(sed 's/"cpu",//' <<<"$all"),\"mus\"")
echo "app with a player playing, Now Playing shown, ${seconds} s: $(seconds_of "$shown") s CPU"
echo "app with a player playing, Now Playing hidden, ${seconds} s: $(seconds_of "$hidden") s CPU"
awk -v s="$shown" -v h="$hidden" 'BEGIN { if (h > 0) printf "shown / hidden: %.3f (goal: at most 1.10)\n", s / h }'
