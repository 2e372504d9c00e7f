#!/usr/bin/env bash
# Installs what is missing, builds Gyvar and runs every test, then the same tests under the
# sanitizers and a short round of fuzzing. Any failure, sanitizer finding or fuzzer crash fails
# the run.
#
# GYVAR_FLAVOURS picks what runs (default: all five, in this order):
#   plain  the normal build and every test                      (build dir: $GYVAR_BUILD_DIR or build)
#   wine   the core and its tests built for Windows (MinGW-w64), run under Wine, the serial tests
#          against the virtual unit through a COM port of a private Wine prefix   (build-wine)
#   asan   every test under AddressSanitizer + UndefinedBehaviorSanitizer      (build-asan)
#   tsan   the threaded tests (link, app, window) under ThreadSanitizer         (build-tsan)
#   fuzz   each libFuzzer target for GYVAR_FUZZ_SECONDS (default 15), clang    (build-fuzz)
# e.g. GYVAR_FLAVOURS=tsan ./test.sh
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh

ROOT=$(pwd)
JOBS=${GYVAR_JOBS:-$(nproc)}
FLAVOURS=${GYVAR_FLAVOURS:-plain wine asan tsan fuzz}
SUPP="$ROOT/tests/sanitizers"
export QT_QPA_PLATFORM=offscreen

declare -a TIMES=()
# Every ctest run's closing line is kept, so the run ends with one count over all flavours.
RESULTS=$(mktemp)
trap 'rm -f "$RESULTS"' EXIT
run_ctest() {
  ctest "$@" 2>&1 | tee -a "$RESULTS"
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

run_wine() {
  # The Wine prefix lives in build-wine and is made by the first build (its time is printed); later
  # runs reuse it. Running as root with no display is fine: no Wine dialog can come up.
  configure build-wine -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" -DGYVAR_GUI=OFF \
    -DGYVAR_WARNINGS_AS_ERRORS=ON
  cmake --build build-wine -j "$JOBS"
  run_ctest --test-dir build-wine --output-on-failure -j "$JOBS" --timeout 300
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
    plain | wine | asan | tsan | fuzz)
      echo "=== $flavour ==="
      timed "$flavour" "run_$flavour"
      ;;
    *)
      echo "Unknown flavour '$flavour' (plain, wine, asan, tsan, fuzz)" >&2
      exit 2
      ;;
  esac
done
echo "=== wall time per flavour ==="
printf '%s\n' "${TIMES[@]}"
awk '/tests passed, [0-9]+ tests failed out of/ { failed += $4; total += $NF }
     END { printf "Summary: %d passed, %d failed\n", total - failed, failed }' "$RESULTS"
