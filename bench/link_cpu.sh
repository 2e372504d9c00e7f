#!/usr/bin/env bash
# CPU time the gyvar program uses over a wall-clock window, read from /proc/PID/stat (utime+stime):
#   (a) no cable:   --port /nonexistent, the scan finds nothing and the receive thread stays paused
#   (b) simulated:  --simulate=RAZO, a virtual unit streams at the line rate
# Usage: bench/link_cpu.sh [path/to/gyvar] [seconds]   (defaults: build/gyvar, 10)
set -euo pipefail

BIN=${1:-build/gyvar}
SECS=${2:-10}
WARMUP=${WARMUP:-3}
TICK=$(getconf CLK_TCK)

if [[ ! -x "$BIN" ]]; then
  echo "no program at $BIN (build the gyvar target, or pass its path)" >&2
  exit 2
fi

# utime + stime in clock ticks; the fields after the command name, which may hold spaces.
ticks() {
  local stat
  stat=$(cat "/proc/$1/stat") || return 1
  stat=${stat##*) }
  set -- $stat
  echo $(( ${12} + ${13} ))
}

measure() {
  local label=$1 target=$2
  shift 2
  local dir
  dir=$(mktemp -d)
  # An instance name of its own: a Gyvar the user has open (or another run) would otherwise take
  # this start as a second one, which only brings that window to the front and ends.
  QT_QPA_PLATFORM=offscreen GYVAR_INSTANCE_NAME="gyvar-cpu-$$-$RANDOM" "$BIN" "$@" >"$dir/out" 2>&1 &
  local pid=$!
  sleep "$WARMUP"
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "$label: the program ended early; its output:" >&2
    cat "$dir/out" >&2
    rm -rf "$dir"
    return 1
  fi
  local t0 t1
  t0=$(ticks "$pid")
  sleep "$SECS"
  t1=$(ticks "$pid")
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  rm -rf "$dir"
  awk -v d=$(( t1 - t0 )) -v hz="$TICK" -v s="$SECS" -v l="$label" -v t="$target" \
    'BEGIN { p = d / hz / s * 100; printf "%-28s %6.2f %% of one core over %s s (target < %s %%) %s\n", l, p, s, t, (p < t ? "ok" : "OVER") }'
}

measure "(a) no cable, paused:" 0.5 --only-ports --port /nonexistent
measure "(b) --simulate=RAZO:" 3 --only-ports --simulate=RAZO
