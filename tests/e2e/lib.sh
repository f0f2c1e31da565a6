# What the real-program runs share; each sources it after `set -u`.

fail() { echo "FAIL: $*"; exit 1; }

# Starts a private X server with a screen of SIZE (default 1280x1024) and
# exports DISPLAY. The number is drawn at random from a range no desktop
# uses; when another run took the same number a moment earlier, its server
# keeps it, ours ends, and another number is tried. The caller's EXIT trap
# ends the server with the other jobs.
start_x() {
  local size=${1:-1280x1024} n server
  for _ in $(seq 20); do
    n=$((100 + RANDOM % 800))
    { [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ]; } && continue
    Xvfb :$n -screen 0 "${size}x24" -nolisten tcp >/dev/null 2>&1 &
    server=$!
    export DISPLAY=:$n
    for _ in $(seq 50); do
      kill -0 $server 2>/dev/null || break
      xdpyinfo >/dev/null 2>&1 && return 0
      sleep 0.1
    done
    kill $server 2>/dev/null
  done
  fail "no X server"
}

# The first window whose name matches PATTERN, waiting up to SECONDS.
wait_window() {
  for _ in $(seq $(($2 * 10))); do
    w=$(xdotool search --name "$1" 2>/dev/null | head -1)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  return 1
}

# "a > b" for two numbers of the awk kind.
more() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a > b) }'; }

# The toolbox cell of tool N on the screen, "x y", and a click on it; wx, wy
# are the main window's screen position as xdotool gives it.
cell() { echo "$((wx + 36)) $((wy + 71 + 25 * $1))"; }
click_cell() { read -r cx cy <<<"$(cell "$1")"; xdotool mousemove "$cx" "$cy" click 1; sleep 0.3; }
