#!/usr/bin/env bash
# Installs what is missing, builds Gyvar and runs every test, then the same tests under the
# sanitizers and a short round of fuzzing. Any failure, sanitizer finding or fuzzer crash fails
# the run.
#
# Each flavour is a CMake preset (CMakePresets.json: configure, build and test presets of the same
# name) and a set of ctest labels; this script only runs them in turn and counts what ctest wrote.
# GYVAR_FLAVOURS picks what runs (default: plain user windows asan tsan fuzz package, in this order):
#   plain  the normal build and every test                      (build dir: $GYVAR_BUILD_DIR or build)
#   user   the base, record, link, session and window tests (the program-start tests among them) again as the
#          unprivileged user nobody, in the plain build, which nobody is given    (build, see run_user)
#   wine   the core and its tests built for Windows (MinGW-w64), run under Wine, the serial tests
#          against the virtual unit through a COM port of a private Wine prefix   (build-wine)
#   windows  the core, gyvar-cli, the window and the installer built for Windows and tried under Wine:
#          the wine flavour's tests, the window's own tests, and the installer installed into a fresh
#          Wine prefix with the installed window driven against the unit (scripts/windows-flavour.sh;
#          without a Qt for Windows the window and installer are skipped, saying why)  (build-windows)
#   asan   every test under AddressSanitizer + UndefinedBehaviorSanitizer      (build-asan)
#   tsan   the threaded tests (link, base, window) under ThreadSanitizer        (build-tsan)
#   fuzz   each libFuzzer target for GYVAR_FUZZ_SECONDS (default 15), clang (scripts/fuzz-flavour.sh)
#                                                                              (build-fuzz)
#   package  the Debian package (scripts/package.sh), then its checks as tests: lintian, and the
#          programs and validators run on the package unpacked into a temporary root  (build-package)
#   a11y   only the run through the accessibility bus (label a11y; plain runs it as well)
# e.g. GYVAR_FLAVOURS=tsan ./test.sh
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh

ROOT=$(pwd)
JOBS=${GYVAR_JOBS:-$(nproc)}
FLAVOURS=${GYVAR_FLAVOURS:-plain user windows asan tsan fuzz package}

# Each ctest run leaves its JUnit file here (<flavour>.xml), a flavour's own script its count lines
# (<flavour>.txt); scripts/test-summary.py adds them up at the end.
RESULTS=$(mktemp -d)
trap 'rm -rf "$RESULTS"' EXIT
declare -a TIMES=()
timed() {
  local name=$1 start=$SECONDS
  shift
  "$@"
  TIMES+=("$name: $((SECONDS - start)) s")
}
# Builds and tests one preset; a build folder other than the preset's comes as a second argument.
build_and_test() {
  local preset=$1 dir=${2:-}
  if [[ -n "$dir" ]]; then
    cmake --preset "$preset" -B "$dir"
    cmake --build "$dir" -j "$JOBS"
    ctest --preset "$preset" --test-dir "$dir" -j "$JOBS" --output-junit "$RESULTS/$preset.xml"
  else
    cmake --preset "$preset"
    cmake --build --preset "$preset" -j "$JOBS"
    ctest --preset "$preset" -j "$JOBS" --output-junit "$RESULTS/$preset.xml"
  fi
}

run_plain() { build_and_test plain "${GYVAR_BUILD_DIR:-}"; }

# The base, record, link, session and window tests again as the unprivileged user nobody. Root
# ignores file and device permissions and a serial port's exclusive-use flag, so faults there cannot
# show in a root run, and CI runs as root.
#
# They run in place in the plain build, which nobody is given first (chown): ctest writes its logs
# into the tree it runs, and the tests write their files there. nobody gets a clean environment
# with a home, runtime and temporary folder of its own inside that build, no supplementary groups
# and no capabilities. Started as an ordinary user already, the plain run was this run, and there
# is nothing to switch to.
run_user() {
  if [[ $(id -u) -ne 0 ]]; then
    echo "already running as $(id -un): the plain flavour ran these tests unprivileged"
    return 0
  fi
  local build=${GYVAR_BUILD_DIR:-build}
  if [[ -n "${GYVAR_BUILD_DIR:-}" ]]; then
    [[ -f "$build/CMakeCache.txt" ]] || cmake --preset user -B "$build"
    cmake --build "$build" -j "$JOBS"
  else
    [[ -f "$build/CMakeCache.txt" ]] || cmake --preset user
    cmake --build --preset user -j "$JOBS"
  fi
  build=$(cd "$build" && pwd -P)
  local -a as_nobody=(setpriv --reuid=nobody --regid=nogroup --clear-groups --inh-caps=-all)
  local own="$build/nobody"
  rm -rf "$own"
  mkdir -p "$own/home" "$own/run" "$own/tmp"
  chown -R nobody:nogroup "$build"
  chmod 700 "$own/run"
  if ! "${as_nobody[@]}" sh -c 'test -r "$1" && "$2" --version >/dev/null' sh "$ROOT/CMakePresets.json" "$build/gyvar"; then
    echo "user: nobody cannot read $ROOT or run programs in $build (a folder of mode 700 above it, or" \
         "a file system mounted noexec): clone the repository where nobody can reach it" >&2
    return 1
  fi
  local rc=0
  "${as_nobody[@]}" env -i PATH="$PATH" LANG="${LANG:-C.UTF-8}" HOME="$own/home" USER=nobody \
    LOGNAME=nobody XDG_RUNTIME_DIR="$own/run" TMPDIR="$own/tmp" \
    ctest --preset user --test-dir "$build" -j "$JOBS" --output-junit "$own/user.xml" || rc=$?
  cp "$own/user.xml" "$RESULTS/user.xml" 2>/dev/null || true
  return "$rc"
}

# The Wine prefix lives in build-wine and is made by the first build (its time is printed); later
# runs reuse it. Running as root with no display is fine: no Wine dialog can come up.
run_wine() { build_and_test wine; }

run_windows() {
  GYVAR_RESULTS="$RESULTS/windows.txt" GYVAR_JOBS="$JOBS" scripts/windows-flavour.sh
}

run_asan() { build_and_test asan; }

# Only the programs with threads of their own: the receive thread and port (link), the data lock
# (base), the synchronous tick and the pause around a save (window).
run_tsan() { build_and_test tsan; }

run_fuzz() {
  cmake --preset fuzz
  cmake --build --preset fuzz -j "$JOBS"
  scripts/fuzz-flavour.sh
}

# The package as a pilot gets it: built in one command, then checked by the package preset's tests.
run_package() {
  scripts/package.sh build-package
  ctest --preset package -j "$JOBS" --output-junit "$RESULTS/package.xml"
}

# The window under Xvfb read through the AT-SPI bus, on the plain build.
run_a11y() {
  local dir=${GYVAR_BUILD_DIR:-}
  if [[ -n "$dir" ]]; then
    [[ -f "$dir/CMakeCache.txt" ]] || cmake --preset plain -B "$dir"
    cmake --build "$dir" -j "$JOBS" --target gyvar window_accessibility_test
    ctest --preset a11y --test-dir "$dir" --output-junit "$RESULTS/a11y.xml"
  else
    [[ -f build/CMakeCache.txt ]] || cmake --preset plain
    cmake --build --preset a11y -j "$JOBS"
    ctest --preset a11y --output-junit "$RESULTS/a11y.xml"
  fi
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
scripts/test-summary.py "$RESULTS"
