# Sourced by the scripts that show the real window on a display of their own (the screenshots, the
# screen-reader run, the Windows flavour). start_xvfb WIDTH HEIGHT starts Xvfb at a display number
# other programs rarely use, exports DISPLAY, sets XVFB_PID and returns once the server answers;
# it returns 1 when no server would start. Called again it replaces its own server (the machine is
# shared, and a server can go away). The caller kills XVFB_PID when it ends.
start_xvfb() {
  local width=$1 height=$2 n
  [ -n "${XVFB_PID:-}" ] && kill "$XVFB_PID" 2>/dev/null || true
  XVFB_PID=""
  for _ in $(seq 20); do
    n=$((200 + RANDOM % 800))
    [ -e "/tmp/.X$n-lock" ] && continue
    Xvfb ":$n" -screen 0 "${width}x${height}x24" -nolisten tcp >/dev/null 2>&1 &
    XVFB_PID=$!
    export DISPLAY=":$n"
    for _ in $(seq 100); do
      xdotool getmouselocation >/dev/null 2>&1 && return 0
      kill -0 "$XVFB_PID" 2>/dev/null || break
      sleep 0.1
    done
  done
  return 1
}
