#!/usr/bin/env bash
# Every figure of the program in one run, printed as it is measured:
#   1. start to window shown (median of RUNS starts under Xvfb, --port /nonexistent)
#   2. peak resident memory (VmHWM) after 10 s connected to --simulate=RAZO
#   3. CPU without a cable and connected (bench/link_cpu.sh); context switches and CPU attached
#      to a unit in its own process (bench/link_quiet.sh)
#   4. start to "Connected" and a save against its budget (link_timing)
#   5. decoding throughput of the record stream (decode_bench, Google Benchmark)
#   6. the soak result (run anew with SOAK_MINUTES=n, else quoted from bench/README.md)
#   7. the fuzzing hours (quoted from bench/README.md)
#
# Usage: bench/figures.sh [build-dir]      (default: build; configure it with -DGYVAR_BENCH=ON)
#   RUNS=10 SOAK_MINUTES=0 CPU_SECONDS=10 bench/figures.sh build
# Needs: Xvfb and xdotool for figure 1 (skipped without them).
set -euo pipefail

ROOT=$(cd "$(dirname "$0")/.." && pwd)
BUILD=${1:-build}
[[ "$BUILD" = /* ]] || BUILD="$ROOT/$BUILD"
RUNS=${RUNS:-10}
SOAK_MINUTES=${SOAK_MINUTES:-0}
CPU_SECONDS=${CPU_SECONDS:-10}
GYVAR="$BUILD/gyvar"
# Starts of this script take an instance name of their own: a Gyvar the user has open (or another
# run) would otherwise take each start as a second one, which only brings that window to the front
# and ends. bench/link_cpu.sh and bench/link_quiet.sh name their own starts.
export GYVAR_INSTANCE_NAME="gyvar-figures-$$"

echo "machine: $(nproc) cores, $(awk '/MemTotal/ {printf "%.0f GiB", $2/1048576}' /proc/meminfo)," \
     "$(. /etc/os-release && echo "$PRETTY_NAME"), load average $(cut -d' ' -f1-3 /proc/loadavg)"
type=$(grep -m1 '^CMAKE_BUILD_TYPE' "$BUILD/CMakeCache.txt" 2>/dev/null | cut -d= -f2 || true)
echo "build:   $BUILD (${type:-RelWithDebInfo, the project default})"
for t in gyvar bench/link_timing bench/decode_bench bench/soak bench/virtual_unit; do
  if [[ ! -x "$BUILD/$t" ]]; then
    echo "missing $BUILD/$t: cmake -S . -B $BUILD -G Ninja -DGYVAR_BENCH=ON && ninja -C $BUILD gyvar link_timing decode_bench soak virtual_unit" >&2
    exit 2
  fi
done

median() { sort -n | awk '{a[NR]=$1} END {if (NR==0) print "n/a"; else if (NR%2) print a[(NR+1)/2]; else print (a[NR/2]+a[NR/2+1])/2}'; }
now_ms() { echo $(( $(date +%s%N) / 1000000 )); }

# ---- 1. start to window shown ------------------------------------------------------------------
# A real X server (Xvfb) and a real window manager event: the time from just before exec until the
# program's top-level window "Gyvar" is mapped (viewable), as xdotool sees it. xdotool --sync polls
# only every half second, so the script polls itself: one xdotool search every 5 ms (each costs
# about 3 ms), giving a resolution of about 8 ms. Nothing answers on the port, so the scan that
# starts right after the window shows keeps no one waiting.
echo
echo "== 1. start to window shown (median of $RUNS, Xvfb, --port /nonexistent)"
if command -v Xvfb >/dev/null && command -v xdotool >/dev/null; then
  DISP=:$((90 + RANDOM % 100))
  Xvfb "$DISP" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  XVFB=$!
  trap 'kill $XVFB 2>/dev/null || true' EXIT
  for _ in $(seq 100); do DISPLAY=$DISP xdotool getmouselocation >/dev/null 2>&1 && break; sleep 0.05; done
  times=()
  for _ in $(seq "$RUNS"); do
    t0=$(now_ms)
    DISPLAY=$DISP QT_QPA_PLATFORM=xcb "$GYVAR" --only-ports --port /nonexistent >/dev/null 2>&1 &
    pid=$!
    shown=""
    for _ in $(seq 2000); do
      if DISPLAY=$DISP xdotool search --onlyvisible --pid "$pid" --name '^Gyvar$' >/dev/null 2>&1; then
        shown=$(( $(now_ms) - t0 ))
        break
      fi
      sleep 0.005
    done
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    [[ -n "$shown" ]] && times+=("$shown")
  done
  echo "  runs (ms): ${times[*]:-none}"
  echo "  median:    $(printf '%s\n' "${times[@]}" | median) ms"
  kill $XVFB 2>/dev/null || true
  trap - EXIT
else
  echo "  skipped: Xvfb or xdotool missing"
fi

# ---- 2. peak resident memory -------------------------------------------------------------------
echo
echo "== 2. peak resident memory after 10 s connected to --simulate=RAZO (offscreen)"
dir=$(mktemp -d)
QT_QPA_PLATFORM=offscreen "$GYVAR" --only-ports --simulate=RAZO >"$dir/out" 2>&1 &
pid=$!
sleep 10
if kill -0 "$pid" 2>/dev/null; then
  grep -E '^(VmHWM|VmRSS|Threads)' "/proc/$pid/status" | sed 's/^/  /'
  kill "$pid"; wait "$pid" 2>/dev/null || true
else
  echo "  the program ended early:"; sed 's/^/  /' "$dir/out"
fi
rm -rf "$dir"

# ---- 3. CPU ------------------------------------------------------------------------------------
echo
echo "== 3. CPU, no cable and connected (bench/link_cpu.sh, ${CPU_SECONDS} s each)"
"$ROOT/bench/link_cpu.sh" "$GYVAR" "$CPU_SECONDS" | sed 's/^/  /'

echo
echo "== 3b. context switches and CPU attached to a streaming unit, window idle (bench/link_quiet.sh)"
"$ROOT/bench/link_quiet.sh" "$BUILD" "$CPU_SECONDS" | sed 's/^/  /'

# ---- 4. link timing ----------------------------------------------------------------------------
echo
echo "== 4. start to \"Connected\" and a save against its budget (link_timing)"
"$BUILD/bench/link_timing" connect 11 2>/dev/null | sed 's/^/  /'
"$BUILD/bench/link_timing" save 5 2>/dev/null | sed 's/^/  /'

# ---- 5. decoding throughput --------------------------------------------------------------------
echo
echo "== 5. decoding throughput (decode_bench; the line carries 1920 bytes/s)"
"$BUILD/bench/decode_bench" --benchmark_min_time=1 2>/dev/null | sed 's/^/  /'

# ---- 6. soak -----------------------------------------------------------------------------------
echo
if [[ "$SOAK_MINUTES" != 0 ]]; then
  echo "== 6. soak, $SOAK_MINUTES min"
  "$BUILD/bench/soak" "$SOAK_MINUTES" | grep -v '^ *[0-9.]* min ' | sed 's/^/  /'
else
  echo "== 6. soak (quoted from bench/README.md; SOAK_MINUTES=10 runs it anew)"
  sed -n '/^## Soak/,/^## /p' "$ROOT/bench/README.md" | sed -n '/^```/,/^```/p' | grep -v '^```' | sed 's/^/  /'
fi

# ---- 7. fuzzing --------------------------------------------------------------------------------
echo
echo "== 7. fuzzing (quoted from bench/README.md)"
sed -n '/^## Fuzzing/,/^## /p' "$ROOT/bench/README.md" | grep '^| `fuzz' | awk -F'|' '{printf "  %-24s longest run %-6s inputs %s\n", $2, $3, $4}'
