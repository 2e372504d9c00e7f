#!/usr/bin/env bash
# The window as a screen reader meets it: the real program under Xvfb, on a session bus of its own
# with the AT-SPI bus (the one Orca reads), attached to its built-in virtual unit. a11y_bus.py then
# drives it with real key presses (xdotool) and reads it through python3-pyatspi: the unit loaded
# from the keyboard, Tab reaching the radio buttons and sliders of every page, every focusable
# control named, no two sliders sharing a name, Close and Minimise focusable push buttons. Last, the
# window test's announcement cases run on the same bus, where Qt's accessibility bridge is active.
#
# Usage: a11y_bus.sh GYVAR_BINARY WINDOW_TEST_BINARY
# Exits 77 (skipped) when a tool is missing; scripts/deps.sh installs them all.
set -euo pipefail
GYVAR=$1
WINDOW_TEST=$2
HERE=$(cd "$(dirname "$0")" && pwd)

# The Debian python, which has pyatspi; never a python of a private installation on the PATH.
PYTHON=/usr/bin/python3
LAUNCHER=/usr/libexec/at-spi-bus-launcher
for tool in dbus-run-session Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "a11y bus: $tool missing" >&2; exit 77; }
done
[ -x "$LAUNCHER" ] || { echo "a11y bus: $LAUNCHER missing" >&2; exit 77; }
"$PYTHON" -c 'import pyatspi' 2>/dev/null || { echo "a11y bus: python3-pyatspi missing" >&2; exit 77; }

if [ -z "${GYVAR_A11Y_INSIDE:-}" ]; then
  # Everything below runs on a private session bus, ended with the run.
  exec env GYVAR_A11Y_INSIDE=1 dbus-run-session -- "$0" "$@"
fi

WORK=$(mktemp -d)
XVFB_PID="" APP_PID="" LAUNCHER_PID=""
cleanup() {
  [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null || true
  [ -n "$LAUNCHER_PID" ] && kill "$LAUNCHER_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

source "$HERE/../../../scripts/xvfb-display.sh"
start_xvfb 1024 768 || { echo "a11y bus: Xvfb did not start" >&2; exit 1; }

"$LAUNCHER" --launch-immediately >"$WORK/launcher.log" 2>&1 &
LAUNCHER_PID=$!

# Private folders, no settings or language of the machine's, never the machine's serial ports: the
# virtual unit's device first, then names that do not exist.
mkdir -p "$WORK/prog" "$WORK/config" "$WORK/data" "$WORK/none" "$WORK/ports" "$WORK/run"
chmod 700 "$WORK/run"
cp "$GYVAR" "$WORK/prog/gyvar"
ports=""
for i in $(seq 30); do ports+="${ports:+:}$WORK/ports/none$i"; done
export XDG_CONFIG_HOME="$WORK/config" XDG_CONFIG_DIRS="$WORK/none" XDG_DATA_HOME="$WORK/data" XDG_RUNTIME_DIR="$WORK/run"
export GYVAR_INSTANCE_NAME="gyvar-a11y-$$" GYVAR_PORTS="$ports" LC_ALL=C.UTF-8
export QT_QPA_PLATFORM=xcb QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_ACCESSIBILITY=1 NO_AT_BRIDGE=0

"$WORK/prog/gyvar" --simulate=RAZO >"$WORK/app.log" 2>&1 &
APP_PID=$!
WID=""
for _ in $(seq 300); do
  WID=$(xdotool search --onlyvisible --pid "$APP_PID" --name '^Gyvar$' 2>/dev/null | head -n 1 || true)
  [ -n "$WID" ] && break
  sleep 0.1
done
if [ -z "$WID" ]; then
  echo "a11y bus: the window did not show" >&2
  cat "$WORK/app.log" >&2
  exit 1
fi

status=0
"$PYTHON" "$HERE/a11y_bus.py" "$WID" || status=1
kill "$APP_PID" 2>/dev/null || true
wait "$APP_PID" 2>/dev/null || true
APP_PID=""

# The announcements, seen by the window test where the bridge is active.
"$WINDOW_TEST" --gtest_filter='*Announced*' --gtest_also_run_disabled_tests 2>&1 | tee "$WORK/announce.log" || status=1
if grep -q "SKIPPED" "$WORK/announce.log" && ! grep -q "\[  PASSED  \] 2 tests" "$WORK/announce.log"; then
  echo "a11y bus: the accessibility bridge was not active for the announcement tests" >&2
  status=1
fi
exit "$status"
