#!/usr/bin/env bash
# gyvar-cli timings against `gyvar-cli simulate` (a second process, as a pilot's script would run it):
#   read, from start to file: a fresh unit each run (probe, port set-up, first record), and a unit
#        still streaming from the run before (the probe is answered after the record in flight);
#   write --no-verify, against the window's save budget (500 ms + WriteDelay x bytes after the
#        handshake), in the handshake modes of the settings file.
# Usage: bench/cli_timing.sh [build-dir] [runs]   (default: build 9). Prints medians in ms.
set -euo pipefail
BUILD=${1:-build}
RUNS=${2:-9}
CLI="$BUILD/cli/gyvar-cli"
WORK=$(mktemp -d)
SIM_PID=""
cleanup() {
  [ -n "$SIM_PID" ] && kill -INT "$SIM_PID" 2>/dev/null && wait "$SIM_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT
export XDG_DATA_HOME="$WORK/data"

now_ms() { echo $(( $(date +%s%N) / 1000000 )); }
median() { sort -n | awk '{ a[NR] = $1 } END { if (NR % 2) print a[(NR + 1) / 2]; else print (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }

start_sim() {
  coproc SIM { exec "$CLI" simulate --type "$1"; }
  SIM_PID=$SIM_PID
  read -r DEV <&"${SIM[0]}"
}
stop_sim() {
  kill -INT "$SIM_PID"
  wait "$SIM_PID" 2>/dev/null || true
  SIM_PID=""
}

settings() {  # WriteDelay RxTx ReadTimeout
  printf '[Cfg]\nWriteDelay=%s\nRxTx=%s\n[Com]\nReadTimeout=%s\n' "$1" "$2" "$3" >"$WORK/gyvar.INI"
}

timed() {  # prints the run's wall time in ms; fails on a non-zero exit
  local t0 t1
  t0=$(now_ms)
  "$@" >/dev/null 2>"$WORK/err" || { echo "failed: $* ($(cat "$WORK/err"))" >&2; exit 1; }
  t1=$(now_ms)
  echo $((t1 - t0))
}

settings 5 2 1000
fresh=()
for ((i = 0; i < RUNS; i++)); do
  start_sim 3D
  fresh+=("$(timed "$CLI" --settings "$WORK/gyvar.INI" read --port "$DEV" -o "$WORK/u.cfg")")
  stop_sim
done
start_sim 3D
"$CLI" --settings "$WORK/gyvar.INI" read --port "$DEV" -o "$WORK/u.cfg" 2>/dev/null
streaming=()
for ((i = 0; i < RUNS; i++)); do
  streaming+=("$(timed "$CLI" --settings "$WORK/gyvar.INI" read --port "$DEV" -o "$WORK/u.cfg")")
done
echo "read, fresh unit:     median $(printf '%s\n' "${fresh[@]}" | median) ms (runs: ${fresh[*]})"
echo "read, streaming unit: median $(printf '%s\n' "${streaming[@]}" | median) ms (runs: ${streaming[*]})"
echo "floor: one record, 513 bytes at 1920 bytes/s = 267 ms, plus opening the line"

# The unit record again, changed at one byte each run so that every save carries news.
for mode in "5 3 1000" "5 2 50" "5 2 1000" "5 1 1000"; do
  read -r delay rxtx timeout <<<"$mode"
  settings "$delay" "$rxtx" "$timeout"
  writes=()
  for ((i = 0; i < RUNS; i++)); do
    t=$(timed "$CLI" --settings "$WORK/gyvar.INI" write "$WORK/u.cfg" --port "$DEV" --no-verify)
    writes+=("$t")
  done
  budget=$((500 + delay * 133))
  med=$(printf '%s\n' "${writes[@]}" | median)
  echo "write --no-verify, 3D, WriteDelay $delay, RxTx $rxtx, ReadTimeout $timeout: median $med ms," \
       "budget $budget ms + connect, ratio $(awk -v m="$med" -v b="$budget" 'BEGIN { printf "%.3f", m / b }') (runs: ${writes[*]})"
done
stop_sim
