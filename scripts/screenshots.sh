#!/usr/bin/env bash
# Takes the pictures of docs/guide.md from the real window under Xvfb, attached to the virtual unit:
# the about panel, the six pages, the "not found" popup and the German window. Run it again after any
# change to the layout, then look at every picture before committing it.
#
# Usage: scripts/screenshots.sh [build-dir] [out-dir]      (default: build, docs/screenshots)
#   GYVAR_SCREENSHOT_SCALE=2   the window at 200 % (QT_SCALE_FACTOR), on a screen twice as large
#   GYVAR_SCREENSHOT_EXACT=1   keep the pictures as taken (no palette), to compare two builds
#
# The program never sees the machine's serial ports here: every one of the 31 port places is taken by
# the virtual unit or by a device name that does not exist in a private folder, so the system's own
# ports never make the list and nothing is opened but a pseudo-terminal. Settings and language files
# come from private folders too, never from the machine's own.
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/deps.sh

BUILD=${1:-build}
OUT=${2:-docs/screenshots}
[ -f "$BUILD/CMakeCache.txt" ] || cmake -S . -B "$BUILD" -G Ninja >/dev/null
cmake --build "$BUILD" -j "${GYVAR_JOBS:-$(nproc)}" --target gyvar
mkdir -p "$OUT"

WORK=$(mktemp -d)
XVFB_PID=""
APP_PID=""
cleanup() {
  [ -n "$APP_PID" ] && kill "$APP_PID" 2>/dev/null || true
  [ -n "$XVFB_PID" ] && kill "$XVFB_PID" 2>/dev/null || true
  rm -rf "$WORK"
}
trap cleanup EXIT

# A copy that stands alone, so no settings file beside the build's program can count.
mkdir -p "$WORK/prog" "$WORK/config" "$WORK/data" "$WORK/none" "$WORK/ports"
cp "$BUILD/gyvar" "$WORK/prog/gyvar"
export XDG_CONFIG_HOME="$WORK/config" XDG_CONFIG_DIRS="$WORK/none" XDG_DATA_HOME="$WORK/data"
export GYVAR_INSTANCE_NAME="gyvar-screenshots-$$"
unset QT_QPA_PLATFORM
export QT_QPA_PLATFORM=xcb LC_ALL=C.UTF-8
SCALE=${GYVAR_SCREENSHOT_SCALE:-1}
export QT_SCALE_FACTOR=$SCALE

# Device names that do not exist: n of them fill the port places after the named ones.
absent_ports() {
  local n=$1 i list=""
  for ((i = 1; i <= n; i++)); do list+="${list:+:}$WORK/ports/none$i"; done
  echo "$list"
}

# A display of our own, started again should it go away.
source scripts/xvfb-display.sh
display() { start_xvfb $((1024 * SCALE)) $((768 * SCALE)) || { echo "screenshots: Xvfb did not start" >&2; exit 1; }; }
display

WID=""
start() {
  kill -0 "$XVFB_PID" 2>/dev/null && xdotool getmouselocation >/dev/null 2>&1 || display
  "$WORK/prog/gyvar" "$@" >"$WORK/log" 2>&1 &
  APP_PID=$!
  WID=""
  for _ in $(seq 300); do
    WID=$(xdotool search --onlyvisible --pid "$APP_PID" --name '^Gyvar$' 2>/dev/null | head -n 1 || true)
    [ -n "$WID" ] && break
    sleep 0.1
  done
  if [ -z "$WID" ]; then
    echo "screenshots: the window did not show" >&2
    cat "$WORK/log" >&2
    exit 1
  fi
}
stop() {
  kill "$APP_PID" 2>/dev/null || true
  wait "$APP_PID" 2>/dev/null || true
  APP_PID=""
}

# The window's rectangle, or with MARGIN pixels more on every side (for a popup beside a button).
shoot() {
  local name=$1 margin=${2:-0} X Y WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$WID" | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
  local x=$((X - margin)) y=$((Y - margin))
  ((x < 0)) && x=0
  ((y < 0)) && y=0
  import -window root -crop "$((WIDTH + 2 * margin))x$((HEIGHT + 2 * margin))+$x+$y" +repage "$WORK/$name.png"
}
# A palette of 256 colours, without dithering, keeps the window's flat colours exact and the file small;
# without time stamps, a picture that did not change stays the same file.
keep() {
  local name=$1
  if [ -n "${GYVAR_SCREENSHOT_EXACT:-}" ]; then
    cp "$WORK/$name.png" "$OUT/$name.png"
    return
  fi
  convert "$WORK/$name.png" +dither -colors 256 -strip -define png:exclude-chunks=date,time "PNG8:$OUT/$name.png"
  echo "  $OUT/$name.png ($(stat -c %s "$OUT/$name.png") bytes)"
}
same() { cmp -s "$WORK/$1.png" "$WORK/$2.png"; }
# Places are given in the window's own units; the screen has SCALE pixels for each.
click() { xdotool mousemove --window "$WID" "$(($1 * SCALE))" "$(($2 * SCALE))" click 1; }

# Fixed places of the window (784 x 576): the Load button ("Load ") in the button bar, and a point
# on the page control's tab strip, over its first tab.
LOAD_X=126 LOAD_Y=192
TABS_X=200 TABS_Y=60

echo "== connected to a virtual RAZO unit"
export GYVAR_PORTS
GYVAR_PORTS=$(absent_ports 30)   # the places after the virtual unit's
start --simulate=RAZO
sleep "${GYVAR_SCREENSHOT_DELAY:-4}"
shoot about
keep about
# Load shows the pages once the link is up; try again while the about panel still shows.
for _ in $(seq 20); do
  click "$LOAD_X" "$LOAD_Y"
  sleep 1.5
  shoot page1
  same page1 about || break
done
if same page1 about; then
  echo "screenshots: Load did not show the pages (no link to the virtual unit?)" >&2
  exit 1
fi
pages=(mounting servo control tail-gyro advance razo)
cp "$WORK/page1.png" "$WORK/${pages[0]}.png"
keep "${pages[0]}"
# One notch of the mouse wheel over the tab strip is one page on.
for i in 1 2 3 4 5; do
  xdotool mousemove --window "$WID" "$((TABS_X * SCALE))" "$((TABS_Y * SCALE))" click 5
  sleep 0.8
  shoot "${pages[$i]}"
  if same "${pages[$i]}" "${pages[$((i - 1))]}"; then
    echo "screenshots: page ${pages[$i]} did not show" >&2
    exit 1
  fi
  keep "${pages[$i]}"
done
stop

echo "== no cable: the scan ends with the not-found popup"
GYVAR_PORTS=$(absent_ports 31)
start
popup=""
for _ in $(seq 200); do
  popup=$(xdotool search --onlyvisible --pid "$APP_PID" 2>/dev/null | grep -vx "$WID" | head -n 1 || true)
  [ -n "$popup" ] && break
  sleep 0.05
done
if [ -z "$popup" ]; then
  echo "screenshots: no popup after the scan" >&2
  exit 1
fi
sleep 0.3
shoot not-found 0
keep not-found
stop

echo "== the German window, found through the per-user folders"
mkdir -p "$WORK/config/gyvar" "$WORK/data/gyvar/lang"
printf '[Gui]\nLanguage=gyvar-deu.lng\n' >"$WORK/config/gyvar/gyvar.INI"
cp lang/gyvar-deu.lng "$WORK/data/gyvar/lang/"
GYVAR_PORTS=$(absent_ports 30)
start --simulate=RAZO
sleep "${GYVAR_SCREENSHOT_DELAY:-4}"
shoot german-about
for _ in $(seq 20); do
  click "$LOAD_X" "$LOAD_Y"
  sleep 1.5
  shoot german
  same german german-about || break
done
keep german
stop
echo "Done: look at every picture before committing it."
