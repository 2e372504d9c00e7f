#!/usr/bin/env bash
# Installs what is missing, builds Gyvar and runs every test, then the same tests under the
# sanitizers and a short round of fuzzing. Any failure, sanitizer finding or fuzzer crash fails
# the run.
#
# GYVAR_FLAVOURS picks what runs (default: plain user windows asan tsan fuzz package, in this order):
#   plain  the normal build and every test                      (build dir: $GYVAR_BUILD_DIR or build)
#   user   the base, record, link, session and window tests (the program-start tests among them) again as the
#          unprivileged user nobody, on the plain build                  (a copy of it, see run_user)
#   wine   the core and its tests built for Windows (MinGW-w64), run under Wine, the serial tests
#          against the virtual unit through a COM port of a private Wine prefix   (build-wine)
#   windows  the core, gyvar-cli, the window and the installer built for Windows and tried under Wine:
#          the wine flavour's tests, the window's own tests, and the installer installed into a fresh
#          Wine prefix with the installed window driven against the unit (scripts/windows-flavour.sh;
#          without a Qt for Windows the window and installer are skipped, saying why)  (build-windows)
#   asan   every test under AddressSanitizer + UndefinedBehaviorSanitizer      (build-asan)
#   tsan   the threaded tests (link, base, window) under ThreadSanitizer        (build-tsan)
#   fuzz   each libFuzzer target for GYVAR_FUZZ_SECONDS (default 15), clang    (build-fuzz)
#   package  the Debian package (scripts/package.sh), lintian, and the programs and validators
#          run on the package unpacked into a temporary root                   (build-package)
#   a11y   only the run through the accessibility bus (label a11y; plain runs it as well)
# e.g. GYVAR_FLAVOURS=tsan ./test.sh
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh

ROOT=$(pwd)
JOBS=${GYVAR_JOBS:-$(nproc)}
FLAVOURS=${GYVAR_FLAVOURS:-plain user windows asan tsan fuzz package}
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

# The base, record, link, session and window tests again as the unprivileged user nobody. Root ignores device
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
USER_AREAS=(base record link session window)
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

run_wine() {
  # The Wine prefix lives in build-wine and is made by the first build (its time is printed); later
  # runs reuse it. Running as root with no display is fine: no Wine dialog can come up.
  configure build-wine -DCMAKE_TOOLCHAIN_FILE="$ROOT/cmake/mingw-w64.cmake" -DGYVAR_GUI=OFF \
    -DGYVAR_WARNINGS_AS_ERRORS=ON
  cmake --build build-wine -j "$JOBS"
  run_ctest --test-dir build-wine --output-on-failure -j "$JOBS" --timeout 300
}

run_windows() {
  GYVAR_RESULTS="$RESULTS" GYVAR_JOBS="$JOBS" scripts/windows-flavour.sh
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
  # lock (base), the synchronous tick and the pause around a save (window).
  configure build-tsan -DGYVAR_WARNINGS_AS_ERRORS=ON -DGYVAR_SANITIZE=thread
  cmake --build build-tsan -j "$JOBS" --target tests/link/all tests/base/all tests/window/all
  TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$SUPP/tsan.supp" \
    run_ctest --test-dir build-tsan --output-on-failure -j "$JOBS" --timeout 600 -L '^(link|base|window)$'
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

# The package as a pilot gets it: built in one command, checked by lintian, unpacked with dpkg -x
# and its programs and files tried there. Each check counts like a test in the closing summary.
run_package() {
  local log deb root
  log=$(mktemp)
  scripts/package.sh build-package 2>&1 | tee "$log"
  deb=$(tail -n 1 "$log")
  root=$(mktemp -d)
  chmod 755 "$root"
  local passed=0 failed=0
  check() {
    local name=$1
    shift
    if "$@" >"$log" 2>&1; then
      passed=$((passed + 1))
      echo "  passed  $name"
    else
      failed=$((failed + 1))
      echo "  FAILED  $name"
      sed 's/^/    /' "$log"
    fi
  }
  # The programs run as an ordinary user, so a file that only root may read fails here too.
  as_user() {
    if [ "$(id -u)" -eq 0 ]; then
      setpriv --reuid=nobody --regid=nogroup --clear-groups env HOME=/nonexistent "$@"
    else
      "$@"
    fi
  }
  # Without a display (a terminal over ssh), as a pilot might ask for them.
  no_display() { as_user env -u QT_QPA_PLATFORM -u DISPLAY -u WAYLAND_DISPLAY "$@"; }
  version_runs() {
    local out
    out=$(no_display "$root/usr/bin/gyvar" --version)
    echo "$out"
    [ "$out" = "Gyvar $(grep -Po '^project\(Gyvar VERSION \K[0-9.]+' CMakeLists.txt)" ]
  }
  lang_template_runs() {
    local out
    out=$(no_display "$root/usr/bin/gyvar" --lang-template)
    grep -qx '\[Main\]' <<<"$out" && grep -qx '\[CommonString\]' <<<"$out" && grep -q '^\.sbLoad\.Text=' <<<"$out"
  }
  cli_help_runs() { no_display "$root/usr/bin/gyvar-cli" --help; }
  man_pages_present() {
    local p
    for p in "$root"/usr/bin/*; do
      ls -l "$root/usr/share/man/man1/$(basename "$p").1.gz" || return 1
    done
  }
  icons_present() {
    local size
    grep -q "<svg " "$root/usr/share/icons/hicolor/scalable/apps/gyvar.svg" || return 1
    for size in 16 22 24 32 48 64 128 256; do
      identify -format '%m %wx%h\n' "$root/usr/share/icons/hicolor/${size}x${size}/apps/gyvar.png" | grep -qx "PNG ${size}x${size}" || return 1
    done
  }
  german_installed() { test -r "$root/usr/share/gyvar/lang/gyvar-deu.lng"; }

  # Errors fail; warnings and notes are shown.
  local lintian_rc=0
  lintian --tag-display-limit 0 --fail-on error "$deb" >"$log" 2>&1 || lintian_rc=$?
  grep -v 'running with root privileges' "$log" | sed 's/^/  lintian: /' || true
  check "lintian reports no errors" test "$lintian_rc" -eq 0
  dpkg -x "$deb" "$root"
  check "gyvar --version" version_runs
  check "gyvar --lang-template" lang_template_runs
  check "gyvar-cli --help" cli_help_runs
  check "desktop-file-validate" desktop-file-validate "$root"/usr/share/applications/*.desktop
  check "appstreamcli validate" appstreamcli validate --no-net "$root"/usr/share/metainfo/*.metainfo.xml
  check "a man page per program" man_pages_present
  check "icons: SVG and PNG sizes" icons_present
  check "language files installed" german_installed
  echo "  package: $deb ($(stat -c %s "$deb") bytes)"
  rm -rf "$root" "$log"
  local total=$((passed + failed))
  echo "$(( total > 0 ? 100 * passed / total : 0 ))% tests passed, $failed tests failed out of $total" | tee -a "$RESULTS"
  [ "$failed" -eq 0 ]
}

# The window under Xvfb read through the AT-SPI bus, on the plain build.
run_a11y() {
  local build=${GYVAR_BUILD_DIR:-build}
  [[ -f "$build/CMakeCache.txt" ]] || configure "$build" -DGYVAR_WARNINGS_AS_ERRORS=ON
  cmake --build "$build" -j "$JOBS" --target gyvar window_accessibility_test
  run_ctest --test-dir "$build" --output-on-failure -L '^a11y$' --timeout 300
}

for flavour in $FLAVOURS; do
  case $flavour in
    plain | user | wine | windows | asan | tsan | fuzz | package | a11y)
      echo "=== $flavour ==="
      timed "$flavour" "run_$flavour"
      ;;
    *)
      echo "Unknown flavour '$flavour' (plain, user, wine, windows, asan, tsan, fuzz, package, a11y)" >&2
      exit 2
      ;;
  esac
done
echo "=== wall time per flavour ==="
printf '%s\n' "${TIMES[@]}"
awk '/tests passed, [0-9]+ tests failed out of/ { failed += $4; total += $NF }
     /^[a-z]+: skipped/ { skips = skips "\n  " $0 }
     END { printf "Summary: %d passed, %d failed\n", total - failed, failed
           if (skips != "") printf "Skipped:%s\n", skips }' "$RESULTS"
