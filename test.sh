#!/usr/bin/env bash
# Installs what is missing, builds Gyvar and runs every test, then the same tests under the
# sanitizers and a short round of fuzzing. Any failure, sanitizer finding or fuzzer crash fails
# the run.
#
# GYVAR_FLAVOURS picks what runs (default: all five, in this order):
#   plain  the normal build and every test                      (build dir: $GYVAR_BUILD_DIR or build)
#   user   the link, window and app tests (the program-start tests among them) again as the
#          unprivileged user nobody, on the plain build                  (a copy of it, see run_user)
#   asan   every test under AddressSanitizer + UndefinedBehaviorSanitizer      (build-asan)
#   tsan   the threaded tests (link, app, window) under ThreadSanitizer         (build-tsan)
#   fuzz   each libFuzzer target for GYVAR_FUZZ_SECONDS (default 15), clang    (build-fuzz)
# e.g. GYVAR_FLAVOURS=tsan ./test.sh
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh

ROOT=$(pwd)
JOBS=${GYVAR_JOBS:-$(nproc)}
FLAVOURS=${GYVAR_FLAVOURS:-plain user asan tsan fuzz}
SUPP="$ROOT/tests/sanitizers"
export QT_QPA_PLATFORM=offscreen

declare -a TIMES=()
# Every ctest run's closing line is kept, so the run ends with one count over all flavours.
RESULTS=$(mktemp)
declare -a SCRATCH=()
cleanup() {
  rm -f "$RESULTS"
  local d
  for d in "${SCRATCH[@]}"; do rm -rf "$d"; done
}
trap cleanup EXIT
# Runs a command (ctest, or ctest behind setpriv) and keeps its output for the summary.
run_logged() {
  "$@" 2>&1 | tee -a "$RESULTS"
}
run_ctest() {
  run_logged ctest "$@"
}
timed() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  TIMES+=("$name: $((SECONDS - start)) s")
}

configure() {
  local dir=$1
  shift
  cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@"
}

run_plain() {
  local build=${GYVAR_BUILD_DIR:-build}
  configure "$build" -DGYVAR_WARNINGS_AS_ERRORS=ON
  cmake --build "$build" -j "$JOBS"
  run_ctest --test-dir "$build" --output-on-failure -j "$JOBS" --timeout 300
}

# The link, window and app tests again as the unprivileged user nobody. Root ignores device
# permissions and a serial port's exclusive-use flag, so faults there cannot show in a root run,
# and CI runs as root.
#
# The plain build is reused, not rebuilt. It cannot be run in place: ctest writes its logs into the
# tree it runs, which nobody may not write, and CI may clone under /root (mode 700), which nobody
# cannot even pass through. So it runs from a copy in a temporary folder that nobody owns, under a
# parent that nobody can pass and execute programs from (checked, not assumed: /tmp may be noexec):
# - only what the run needs is copied: the program, the test programs of the three areas (an area
#   is a folder under tests/, also its label) and ctest's *.cmake files;
# - ctest's files hold absolute paths into the build tree (includes, commands, working folders);
#   they are text, and every occurrence of the build path is rewritten to the copy's;
# - the one absolute path compiled into a test, the program that the program-start tests launch,
#   is handed to them in GYVAR_BINARY, which they prefer to the built-in path;
# - nobody gets a clean environment with a home, runtime and temporary folder of its own inside
#   the copy, no supplementary groups and no capabilities.
# Started as an ordinary user already, the plain run was this run, and there is nothing to switch to.
USER_AREAS=(link window app)
run_user() {
  if [[ $(id -u) -ne 0 ]]; then
    echo "already running as $(id -un): the plain flavour ran these tests unprivileged"
    return 0
  fi
  local build=${GYVAR_BUILD_DIR:-build}
  [[ -f "$build/CMakeCache.txt" ]] || configure "$build" -DGYVAR_WARNINGS_AS_ERRORS=ON
  cmake --build "$build" -j "$JOBS"
  # The path as CMake wrote it into its files (it may differ from `pwd` by a symbolic link).
  build=$(sed -n 's/^CMAKE_CACHEFILE_DIR:INTERNAL=//p' "$build/CMakeCache.txt")

  local -a as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups --inh-caps=-all)
  local base stage=""
  for base in "${TMPDIR:-/tmp}" /tmp /var/tmp /dev/shm; do
    [[ -d "$base" ]] || continue
    local try
    try=$(mktemp -d "$base/gyvar-user.XXXXXX") || continue
    SCRATCH+=("$try")
    cp /bin/true "$try/probe"
    chown -R nobody:nogroup "$try"
    if (cd / && "${as_nobody[@]}" "$try/probe"); then
      stage=$(cd "$try" && pwd -P)
      break
    fi
  done
  if [[ -z "$stage" ]]; then
    echo "user: no temporary folder where nobody can run programs (tried ${TMPDIR:-/tmp} /tmp /var/tmp /dev/shm)" >&2
    return 1
  fi

  local copy="$stage/build"
  mkdir -p "$copy" "$stage/home" "$stage/run" "$stage/tmp"
  (cd "$build" && find . -name CMakeFiles -prune -o -name '*_autogen' -prune -o -name Testing -prune \
      -o -name '*.cmake' -type f -print0 | xargs -0 cp --parents -t "$copy")
  cp "$build/gyvar" "$copy/"
  local area
  for area in "${USER_AREAS[@]}"; do
    (cd "$build" && find "tests/$area" -maxdepth 1 -type f -perm -u+x -print0 | xargs -0 -r cp --parents -t "$copy")
  done
  FROM="$build" TO="$copy" find "$copy" -name '*.cmake' -type f \
    -exec perl -pi -e 's/\Q$ENV{FROM}\E/$ENV{TO}/g' {} +
  chown -R nobody:nogroup "$stage"
  chmod 700 "$stage/run"

  local labels
  labels="^($(IFS='|'; echo "${USER_AREAS[*]}"))\$"
  (cd "$stage" && run_logged "${as_nobody[@]}" env -i PATH="$PATH" LANG="${LANG:-C.UTF-8}" \
      HOME="$stage/home" USER=nobody LOGNAME=nobody XDG_RUNTIME_DIR="$stage/run" TMPDIR="$stage/tmp" \
      QT_QPA_PLATFORM=offscreen GYVAR_BINARY="$copy/gyvar" \
      ctest --test-dir "$copy" --output-on-failure -j "$JOBS" --timeout 300 -L "$labels")
}

run_asan() {
  configure build-asan -DGYVAR_WARNINGS_AS_ERRORS=ON -DGYVAR_SANITIZE=address
  cmake --build build-asan -j "$JOBS"
  ASAN_OPTIONS="halt_on_error=1:detect_leaks=1:strict_init_order=1:check_initialization_order=1" \
  UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
  LSAN_OPTIONS="suppressions=$SUPP/lsan.supp:print_suppressions=0" \
    run_ctest --test-dir build-asan --output-on-failure -j "$JOBS" --timeout 600
}

run_tsan() {
  # Only the programs with threads of their own: the receive thread and port (link), the data
  # lock (app), the synchronous tick and the pause around a save (window).
  configure build-tsan -DGYVAR_WARNINGS_AS_ERRORS=ON -DGYVAR_SANITIZE=thread
  cmake --build build-tsan -j "$JOBS" --target tests/link/all tests/app/all tests/window/all
  TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$SUPP/tsan.supp" \
    run_ctest --test-dir build-tsan --output-on-failure -j "$JOBS" --timeout 600 -L '^(link|app|window)$'
}

run_fuzz() {
  configure build-fuzz -DCMAKE_CXX_COMPILER=clang++ -DGYVAR_FUZZ=ON -DBUILD_TESTING=OFF
  cmake --build build-fuzz -j "$JOBS" --target tests/fuzz/all
  local seconds=${GYVAR_FUZZ_SECONDS:-15}
  local work
  work=$(mktemp -d)
  # The slow window target runs beside a fast one, so that two run at a time on two cores.
  local -a order=(fuzz_window_language fuzz_stream_decoder fuzz_config_import fuzz_ini_language)
  local failed=0 i
  for ((i = 0; i < ${#order[@]}; i += 2)); do
    local -a pids=() names=()
    local t
    for t in "${order[@]:i:2}"; do
      local corpus=${t#fuzz_}
      mkdir -p "$work/$t/corpus" "$work/$t/artifacts"
      cp "tests/fuzz/corpus/$corpus"/* "$work/$t/corpus/"
      ( cd "$work/$t" &&
        LSAN_OPTIONS="suppressions=$SUPP/lsan.supp:print_suppressions=0" \
        UBSAN_OPTIONS="halt_on_error=1:print_stacktrace=1" \
          "$ROOT/build-fuzz/tests/fuzz/$t" -max_total_time="$seconds" -timeout=60 \
          -artifact_prefix="$work/$t/artifacts/" corpus >"$work/$t/log" 2>&1 ) &
      pids+=($!)
      names+=("$t")
    done
    local k
    for k in "${!pids[@]}"; do
      if wait "${pids[$k]}"; then
        echo "${names[$k]}: $(grep -Eo '^Done [0-9]+ runs in [0-9]+ second' "$work/${names[$k]}/log" || echo done)"
      else
        failed=1
        echo "${names[$k]}: FAILED"
        tail -n 60 "$work/${names[$k]}/log"
        local keep="$ROOT/build-fuzz/crashes/${names[$k]}"
        mkdir -p "$keep" && cp -r "$work/${names[$k]}/artifacts/." "$keep/"
        echo "Reproducer kept in $keep (run: build-fuzz/tests/fuzz/${names[$k]} FILE)"
      fi
    done
  done
  rm -rf "$work"
  return "$failed"
}

for flavour in $FLAVOURS; do
  case $flavour in
    plain | user | asan | tsan | fuzz)
      echo "=== $flavour ==="
      timed "$flavour" "run_$flavour"
      ;;
    *)
      echo "Unknown flavour '$flavour' (plain, user, asan, tsan, fuzz)" >&2
      exit 2
      ;;
  esac
done
echo "=== wall time per flavour ==="
printf '%s\n' "${TIMES[@]}"
awk '/tests passed, [0-9]+ tests failed out of/ { failed += $4; total += $NF }
     END { printf "Summary: %d passed, %d failed\n", total - failed, failed }' "$RESULTS"
