#!/usr/bin/env bash
# The fuzz flavour of ./test.sh: each libFuzzer target of build-fuzz (CMakePresets.json "fuzz")
# for GYVAR_FUZZ_SECONDS (default 15) from its corpus in tests/fuzz/corpus, two at a time. A crash
# fails the run and its reproducer is kept in build-fuzz/crashes/<target>.
# Usage: scripts/fuzz-flavour.sh        (after cmake --build --preset fuzz)
set -euo pipefail
cd "$(dirname "$0")/.."
ROOT=$(pwd)
SUPP="$ROOT/tests/sanitizers"
seconds=${GYVAR_FUZZ_SECONDS:-15}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
# The slow window target runs beside a fast one, so that two run at a time on two cores.
order=(fuzz_window_language fuzz_stream_decoder fuzz_config_import fuzz_ini_language)
failed=0
for ((i = 0; i < ${#order[@]}; i += 2)); do
  pids=()
  names=()
  for t in "${order[@]:i:2}"; do
    corpus=${t#fuzz_}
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
  for k in "${!pids[@]}"; do
    if wait "${pids[$k]}"; then
      echo "${names[$k]}: $(grep -Eo '^Done [0-9]+ runs in [0-9]+ second' "$work/${names[$k]}/log" || echo done)"
    else
      failed=1
      echo "${names[$k]}: FAILED"
      tail -n 60 "$work/${names[$k]}/log"
      keep="$ROOT/build-fuzz/crashes/${names[$k]}"
      mkdir -p "$keep" && cp -r "$work/${names[$k]}/artifacts/." "$keep/"
      echo "Reproducer kept in $keep (run: build-fuzz/tests/fuzz/${names[$k]} FILE)"
    fi
  done
done
exit "$failed"
