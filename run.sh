#!/usr/bin/env bash
# Installs what is missing, builds Gyvar and starts it attached to the virtual unit. Without a
# display it starts it under Xvfb, saves a screenshot to gyvar-screenshot.png and ends.
# Extra arguments go to the program (for a real cable: ./run.sh --port /dev/ttyUSB0).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/deps.sh

BUILD=${GYVAR_BUILD_DIR:-build}
cmake -S . -B "$BUILD" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build "$BUILD" -j "$(nproc)" --target gyvar

args=("$@")
[ ${#args[@]} -gt 0 ] || args=(--simulate=RAZO)

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
  exec "$BUILD/gyvar" "${args[@]}"
fi

echo "No display: starting Gyvar under Xvfb for a screenshot."
DISPLAY_NUM=${GYVAR_XVFB_DISPLAY:-:91}
Xvfb "$DISPLAY_NUM" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
XVFB_PID=$!
trap 'kill "$APP_PID" 2>/dev/null || true; kill "$XVFB_PID" 2>/dev/null || true' EXIT
sleep 1
DISPLAY="$DISPLAY_NUM" "$BUILD/gyvar" "${args[@]}" &
APP_PID=$!
sleep "${GYVAR_SCREENSHOT_DELAY:-6}"
DISPLAY="$DISPLAY_NUM" import -window root gyvar-screenshot.png
echo "Screenshot of the window saved to $(pwd)/gyvar-screenshot.png"
