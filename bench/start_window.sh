#!/usr/bin/env bash
# Start to window shown, gyvar beside a bare Qt window, in one run: RUNS starts of each, taken in
# turns (gyvar, bare, gyvar, ...) so that both see the same load, on one Xvfb server. Each figure is
# the time from just before the start to the MapNotify of the program's window (start_window).
# gyvar starts with no cable to find (--only-ports --port /nonexistent), an instance name, data
# and config folders of its own, and no language file: the program as a fresh install starts.
#
# BEFORE=path/to/another/gyvar adds a third program to the turns (an older build, for comparison).
#
# Usage: bench/start_window.sh [build-dir] [runs]   (defaults: build, 21; needs -DGYVAR_BENCH=ON,
#        Xvfb, xdotool, and dbus-daemon for a session bus). On a machine shared with other work, run it
#        as root under `chrt -f 10` so that both programs get the CPU when they ask for it (nice does
#        not order processes of different sessions; bench/README.md says more).
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-build}
[[ "$BUILD" = /* ]] || BUILD="$ROOT/$BUILD"
RUNS=${2:-21}
for t in gyvar bench/start_window bench/bare_window; do
  if [[ ! -x "$BUILD/$t" ]]; then
    echo "missing $BUILD/$t: cmake -S . -B $BUILD -G Ninja -DGYVAR_BENCH=ON && ninja -C $BUILD gyvar start_window bare_window" >&2
    exit 2
  fi
done
command -v Xvfb >/dev/null || { echo "Xvfb is needed" >&2; exit 2; }

median() { sort -n | awk '{a[NR]=$1} END {if (NR==0) print "n/a"; else if (NR%2) print a[(NR+1)/2]; else print (a[NR/2]+a[NR/2+1])/2}'; }

HOME_DIR=$(mktemp -d)
DISP=:$((90 + RANDOM % 100))
Xvfb "$DISP" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
XVFB=$!
trap 'kill $XVFB 2>/dev/null || true; rm -rf "$HOME_DIR"' EXIT
for _ in $(seq 100); do DISPLAY=$DISP xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.05; done

# A session bus as a desktop has one. Without it every Qt program (the bare window too) has D-Bus
# start one on the X display first (about 130 ms), which would drown what is measured here.
if command -v dbus-daemon >/dev/null; then
  eval "$(dbus-daemon --session --fork --print-address=1 --print-pid=1 | { read -r a; read -r p; echo "DBUS_SESSION_BUS_ADDRESS='$a' DBUS_PID=$p"; })"
  export DBUS_SESSION_BUS_ADDRESS
  trap 'kill $XVFB $DBUS_PID 2>/dev/null || true; rm -rf "$HOME_DIR"' EXIT
fi

export DISPLAY=$DISP QT_QPA_PLATFORM=xcb
export XDG_DATA_HOME=$HOME_DIR/data XDG_CONFIG_HOME=$HOME_DIR/config XDG_CACHE_HOME=$HOME_DIR/cache
export GYVAR_INSTANCE_NAME=gyvar-bench-start-$$
mkdir -m 700 "$HOME_DIR/runtime"
export XDG_RUNTIME_DIR=$HOME_DIR/runtime

# One start of each first, not counted: the files come into the page cache.
"$BUILD/bench/start_window" "$BUILD/gyvar" --only-ports --port /nonexistent >/dev/null
"$BUILD/bench/start_window" "$BUILD/bench/bare_window" >/dev/null

gyvar=() gyvarCpu=() bare=() bareCpu=() before=() beforeCpu=()
for _ in $(seq "$RUNS"); do
  if [[ -n "${BEFORE:-}" ]]; then
    read -r wall cpu < <("$BUILD/bench/start_window" "$BEFORE" --only-ports --port /nonexistent)
    before+=("$wall") beforeCpu+=("$cpu")
  fi
  read -r wall cpu < <("$BUILD/bench/start_window" "$BUILD/gyvar" --only-ports --port /nonexistent)
  gyvar+=("$wall") gyvarCpu+=("$cpu")
  read -r wall cpu < <("$BUILD/bench/start_window" "$BUILD/bench/bare_window")
  bare+=("$wall") bareCpu+=("$cpu")
done
g=$(printf '%s\n' "${gyvar[@]}" | median)
b=$(printf '%s\n' "${bare[@]}" | median)
gc=$(printf '%s\n' "${gyvarCpu[@]}" | median)
bc=$(printf '%s\n' "${bareCpu[@]}" | median)
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
echo "gyvar, wall (ms): ${gyvar[*]}"
echo "bare,  wall (ms): ${bare[*]}"
if [[ -n "${BEFORE:-}" ]]; then
  echo "before, wall (ms): ${before[*]}"
  awk -v w="$(printf '%s\n' "${before[@]}" | median)" -v c="$(printf '%s\n' "${beforeCpu[@]}" | median)" -v b="$b" -v n="$RUNS" \
    'BEGIN { printf "median of %d, the build before:  %.1f ms (ratio %.2f), CPU %.1f ms\n", n, w, w / b, c }'
fi
# Each turn's own ratio too: the two starts of a turn run a few milliseconds apart, so a machine
# whose speed drifts during the run (a shared host: the bare window took 13 to 20 ms within one
# hour here) moves both alike.
pr=$(for i in "${!gyvar[@]}"; do awk -v g="${gyvar[$i]}" -v b="${bare[$i]}" 'BEGIN { print g / b }'; done | median)
awk -v g="$g" -v b="$b" -v gc="$gc" -v bc="$bc" -v n="$RUNS" 'BEGIN {
  printf "median of %d, start to window shown: gyvar %.1f ms, bare Qt window %.1f ms, ratio %.2f (target at most 1.5)\n", n, g, b, g / b
  printf "median of %d, CPU time by then:      gyvar %.1f ms, bare Qt window %.1f ms, ratio %.2f\n", n, gc, bc, gc / bc }'
awk -v r="$pr" -v n="$RUNS" 'BEGIN { printf "median of %d turns, each turn gyvar / bare: %.2f\n", n, r }'
