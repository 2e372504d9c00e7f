#!/usr/bin/env bash
# How often the whole program wakes, and what it costs, while a unit streams and nobody touches the
# window: context switches a second summed over all its threads (voluntary + involuntary, from
# /proc/PID/task/*/status) and CPU time in percent of one core (from /proc/PID/task/*/schedstat,
# nanoseconds, so a 0.1 % figure is not lost in the 10 ms clock ticks of /proc/PID/stat).
#   (c) attached: the program with --port on a virtual unit running in a process of its own
#       (bench/virtual_unit), as with a real cable. This is the program's own figure.
#   (d) simulated: --simulate=RAZO, the unit's thread inside the program and counted with it.
# Each case runs RUNS times (default 5), each a fresh program (and unit) measured over SECS seconds
# after WARMUP seconds; a run counts only if the program read the stream meanwhile (rchar of
# /proc/PID/io grew by at least 1000 bytes a second; the line carries 1920). The median is printed
# with the runs, and each thread's switches a second in the last run.
# Usage: bench/link_quiet.sh [build-dir] [seconds]      (defaults: build, 10)
set -euo pipefail

BUILD=${1:-build}
SECS=${2:-10}
RUNS=${RUNS:-5}
WARMUP=${WARMUP:-5}
GYVAR="$BUILD/gyvar"
UNIT="$BUILD/bench/virtual_unit"
for f in "$GYVAR" "$UNIT"; do
  if [[ ! -x "$f" ]]; then
    echo "missing $f: cmake -S . -B $BUILD -G Ninja -DGYVAR_BENCH=ON && ninja -C $BUILD gyvar virtual_unit" >&2
    exit 2
  fi
done

# "switches cpu_ns" of the whole process: sums over its threads.
sample() {
  local t switches=0 ns=0 v n
  for t in /proc/"$1"/task/*; do
    v=$(awk '/^(voluntary|nonvoluntary)_ctxt_switches/ { s += $2 } END { print s + 0 }' "$t/status" 2>/dev/null) || continue
    n=$(cut -d' ' -f1 "$t/schedstat" 2>/dev/null) || continue
    switches=$((switches + v))
    ns=$((ns + n))
  done
  echo "$switches $ns"
}

# Per thread: "name voluntary involuntary", to see who wakes and who is only pushed aside.
threads() {
  local t
  for t in /proc/"$1"/task/*; do
    printf '%s %s\n' "$(tr ' ' '_' <"$t/comm")" \
      "$(awk '/^voluntary_ctxt_switches/ { v = $2 } /^nonvoluntary_ctxt_switches/ { n = $2 } END { print v + 0, n + 0 }' "$t/status")"
  done
}

median() { sort -n | awk '{a[NR]=$1} END { if (NR % 2) print a[(NR+1)/2]; else print (a[NR/2]+a[NR/2+1])/2 }'; }

rchar() { awk '/^rchar/ { print $2 }' "/proc/$1/io"; }

# One run: prints "switches_per_second cpu_percent", or nothing when the program never connected.
run_once() {
  local dir=$1 attach=$2
  local -a args=(--simulate=RAZO)
  local unitpid=""
  if [[ $attach == unit ]]; then
    # A unit of its own for every run: one that already streams would not answer the next probe.
    "$UNIT" RAZO >"$dir/unit" &
    unitpid=$!
    for _ in $(seq 100); do [[ -s "$dir/unit" ]] && break; sleep 0.05; done
    args=(--port "$(head -n1 "$dir/unit")")
  fi
  # An instance name of its own: another Gyvar running on the machine would otherwise take this
  # start as a second one, and it would end at once.
  QT_QPA_PLATFORM=offscreen GYVAR_INSTANCE_NAME="gyvar-quiet-$$-$RANDOM" "$GYVAR" "${args[@]}" >"$dir/out" 2>&1 &
  local pid=$!
  sleep "$WARMUP"
  if ! kill -0 "$pid" 2>/dev/null; then
    echo "  the program ended early; left out. Its output:" >&2
    sed 's/^/    /' "$dir/out" >&2
    [[ -z $unitpid ]] || { kill "$unitpid" 2>/dev/null || true; wait "$unitpid" 2>/dev/null || true; }
    return 0
  fi
  local a b r0 r1
  a=$(sample "$pid")
  r0=$(rchar "$pid")
  threads "$pid" >"$dir/threads0"
  sleep "$SECS"
  b=$(sample "$pid")
  r1=$(rchar "$pid")
  threads "$pid" >"$dir/threads1"
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  if [[ -n $unitpid ]]; then
    kill "$unitpid" 2>/dev/null || true
    wait "$unitpid" 2>/dev/null || true
  fi
  if ((r1 - r0 < 1000 * SECS)); then
    echo "  a run did not connect (read $((r1 - r0)) bytes); left out" >&2
    return 0
  fi
  set -- $a $b
  awk -v s0="$1" -v c0="$2" -v s1="$3" -v c1="$4" -v secs="$SECS" \
    'BEGIN { printf "%.1f %.3f\n", (s1 - s0) / secs, (c1 - c0) / 1e9 / secs * 100 }'
}

measure() {
  local label=$1 attach=$2
  local dir
  dir=$(mktemp -d)
  local -a cs=() cpu=()
  local i line
  for ((i = 0; i < RUNS; ++i)); do
    line=$(run_once "$dir" "$attach")
    [[ -n $line ]] || continue
    cs+=("${line% *}")
    cpu+=("${line#* }")
  done
  printf '%s\n' "$label"
  printf '  context switches a second: median %s   runs: %s   (target < 50)\n' \
    "$(printf '%s\n' "${cs[@]}" | median)" "${cs[*]}"
  printf '  CPU, %% of one core:        median %s   runs: %s   (target < 0.3)\n' \
    "$(printf '%s\n' "${cpu[@]}" | median)" "${cpu[*]}"
  printf '  threads of the last run, switches a second (voluntary+involuntary):'
  paste -d' ' "$dir/threads0" "$dir/threads1" |
    awk -v secs="$SECS" '{ printf " %s %.1f+%.1f;", $1, ($5 - $2) / secs, ($6 - $3) / secs }'
  echo
  rm -rf "$dir"
}

echo "machine: $(nproc) cores, load average $(cut -d' ' -f1-3 /proc/loadavg); $RUNS runs of $SECS s each"
measure "(c) attached to a virtual unit in its own process (--port):" unit
measure "(d) --simulate=RAZO (the unit's thread counted with the program):" sim
