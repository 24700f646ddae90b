#!/usr/bin/env bash
# What Now Playing costs, measured from outside on a private session bus, from /proc/<pid>/stat
# (user + system, all threads):
#   1. the media adapter streaming with no player on the bus (goal: no CPU between events);
#   2. the application with a stand-in player playing (its position moving on, as a real player's
#      does), with the Now Playing item shown and with it hidden (goal: shown costs at most 10 %
#      more). The media adapter each application runs is counted with it. The two applications run
#      side by side over the same window, so a busy machine weighs on both alike; each run prints
#      its figures and the ratio.
# Run by hand, not in CI:
#
#   bench/nowplaying_cost.sh                 # the Release build in build/release, 3 runs of 60 s
#   bench/nowplaying_cost.sh --seconds 30 --runs 5 --build build/test
#
# Build first: cmake -S . -B build/release -G Ninja -DCMAKE_BUILD_TYPE=Release &&
#   cmake --build build/release --target kestrevane kestrevane-media-adapter fake-mpris-player
# Without a DISPLAY the applications run on Qt's offscreen platform.
set -euo pipefail

seconds=60
runs=3
warmup=5
root="$(cd "$(dirname "$0")/.." && pwd)"
build="$root/build/release"
while [ $# -gt 0 ]; do
  case "$1" in
    --seconds) seconds=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --build) build=$(cd "$2" && pwd); shift 2 ;;
    -h|--help) sed -n '2,18p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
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
own_ticks() {  # user + system ticks of one process, all its threads
  local rest
  rest=$(sed 's/^.*) //' "/proc/$1/stat" 2>/dev/null) || { echo 0; return; }
  awk '{ print $12 + $13 }' <<<"$rest"
}
child_ticks() {  # the same for the children of a process that are alive
  local total=0 pid
  for pid in $(pgrep -P "$1" || true); do
    total=$((total + $(own_ticks "$pid")))
  done
  echo "$total"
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
sleep "$warmup"
before=$(own_ticks "$adapter_pid")
sleep "$seconds"
idle=$(($(own_ticks "$adapter_pid") - before))
kill "$adapter_pid"
echo "adapter, no player, ${seconds} s: $(seconds_of "$idle") s CPU"

mkfifo "$work/player-in"
"$player" bench <"$work/player-in" >/dev/null &
pids+=($!)
exec 3>"$work/player-in"
printf 'title Bench Song\nartist Band\nlength 600000000\nadvance\nplay\n' >&3

all='"dash","cpu","gpu","mem","dsk","diskIO","net","sen","gpuTemp","fan","bat","power","cc","cx","clk"'
started=
start_app() {  # start_app <name> <hidden list>: an application with a home of its own, its pid in $started
  local home="$work/$1"
  mkdir -p "$home/data/Kestrevane" "$home/config" "$home/cache" "$home/runtime"
  chmod 700 "$home/runtime"
  printf '{"schemaVersion":2,"order":["cpu","mus"],"hidden":[%s],"prefs":{"hasOnboarded":true}}' "$2" \
    >"$home/data/Kestrevane/state.json"
  HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache" \
    XDG_RUNTIME_DIR="$home/runtime" "$app" >/dev/null 2>&1 &
  started=$!
  pids+=("$started")
}
for run in $(seq "$runs"); do
  start_app "shown-$run" "$(sed 's/"cpu",//' <<<"$all")"
  shown_pid=$started
  start_app "hidden-$run" "$(sed 's/"cpu",//' <<<"$all"),\"mus\""
  hidden_pid=$started
  sleep "$warmup"
  shown_app=$(own_ticks "$shown_pid") shown_adapter=$(child_ticks "$shown_pid")
  hidden_app=$(own_ticks "$hidden_pid") hidden_adapter=$(child_ticks "$hidden_pid")
  sleep "$seconds"
  shown_app=$(($(own_ticks "$shown_pid") - shown_app)) shown_adapter=$(($(child_ticks "$shown_pid") - shown_adapter))
  hidden_app=$(($(own_ticks "$hidden_pid") - hidden_app))
  hidden_adapter=$(($(child_ticks "$hidden_pid") - hidden_adapter))
  kill "$shown_pid" "$hidden_pid"
  wait "$shown_pid" "$hidden_pid" 2>/dev/null || true
  shown=$((shown_app + shown_adapter)) hidden=$((hidden_app + hidden_adapter))
  echo "run $run, a player playing, ${seconds} s:" \
    "Now Playing shown $(seconds_of "$shown") s CPU (adapter $(seconds_of "$shown_adapter") s)," \
    "hidden $(seconds_of "$hidden") s CPU (adapter $(seconds_of "$hidden_adapter") s)," \
    "$(awk -v s="$shown" -v h="$hidden" 'BEGIN { if (h > 0) printf "shown / hidden %.3f", s / h; else print "no figure" }')"
done
echo "goal: shown / hidden at most 1.10"
