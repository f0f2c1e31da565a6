# What the real-program runs share; each sources it after `set -u`.

fail() { echo "FAIL: $*"; exit 1; }

# Starts a private X server with a screen of SIZE (default 1280x1024) and
# exports DISPLAY. The number is drawn at random from 300-999, which neither
# a desktop nor the screenshot tool uses. When another run starts a server
# with the same number at the same moment, only one of them gets it: the
# display is ours when the lock file names our server, else another number
# is tried. The server never resets: a reset when its last client leaves
# (the probe below, or a program that just ended) drops a client that is
# connecting at that moment, and the program would never show. Keys go to
# windows through press, which gives the window the focus first: with no
# reset, the focus of a window that went away is not put back. The caller's
# EXIT trap ends the server with the other jobs.
start_x() {
  local size=${1:-1280x1024} n server
  for _ in $(seq 20); do
    n=$((300 + RANDOM % 700))
    { [ -e /tmp/.X11-unix/X$n ] || [ -e /tmp/.X$n-lock ]; } && continue
    Xvfb :$n -screen 0 "${size}x24" -nolisten tcp -noreset >/dev/null 2>&1 &
    server=$!
    export DISPLAY=:$n
    for _ in $(seq 50); do
      kill -0 $server 2>/dev/null || break
      if xdpyinfo >/dev/null 2>&1; then
        # The server that answers must be ours: one started beside us with
        # the same number may have answered while ours was still failing.
        [ "$(tr -d ' \n' </tmp/.X$n-lock 2>/dev/null)" = "$server" ] && return 0
        break
      fi
      sleep 0.1
    done
    kill $server 2>/dev/null
  done
  fail "no X server"
}

# WINDOW KEY...: the keys pressed in that window, which is given the focus
# first (there is no window manager to activate it). They go through the
# keyboard, not as events sent to the window: a key that closes the window
# would make the sending fail before the keys after it were let go, and a
# Ctrl still held would reach whatever has the focus next.
press() {
  xdotool windowactivate --sync "$1" 2>/dev/null || xdotool windowfocus "$1" 2>/dev/null
  shift
  xdotool key "$@"
}

# The first shown window whose name matches PATTERN, waiting up to SECONDS.
wait_window() {
  for _ in $(seq $(($2 * 10))); do
    w=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  return 1
}

# Waits up to SECONDS until no shown window's name matches PATTERN.
wait_gone() {
  for _ in $(seq $(($2 * 10))); do
    xdotool search --onlyvisible --name "$1" >/dev/null 2>&1 || return 0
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

# ---- what every run of the program sets up when it sources this file ----

# A private folder for the run, removed at the end with every job the run
# started; settings and runtime folders of its own, so that nothing of the
# user's desktop is read or changed; the toolkit on the X server.
tmp=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null; wait 2>/dev/null; rm -rf "$tmp"' EXIT
export XDG_CONFIG_HOME=$tmp/config XDG_RUNTIME_DIR=$tmp/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb
magick=/usr/bin/convert

# Screenshots go to $shots (the caller sets it) as ${shot_prefix}NAME.png;
# shot_wait seconds pass first, for the screen to settle.
shot_prefix=${shot_prefix:-}
shot_wait=${shot_wait:-0}
shot() { sleep "$shot_wait"; import -window root "$shots/$shot_prefix$1.png"; }
# SHOT W H X Y: the fraction of dark pixels in that rectangle of a screenshot.
dark() {
  $magick "$shots/$shot_prefix$1.png" -crop "$2x$3+$4+$5" +repage -colorspace gray -threshold 50% \
    -format '%[fx:1-mean]' info:
}
# SHOT R G B: the centre "x y" of the pixels of exactly that colour in a
# screenshot, or nothing when there are no more than 20.
where() {
  $magick "$shots/$shot_prefix$1.png" -depth 8 rgb:- | python3 -c '
import sys
w, want = 1280, bytes(int(v) for v in sys.argv[1:4])
data = sys.stdin.buffer.read()
xs = ys = n = 0
at = data.find(want)
while at >= 0:
    if at % 3 == 0:
        p = at // 3
        xs += p % w; ys += p // w; n += 1
    at = data.find(want, at + 1)
if n > 20:
    print(xs // n, ys // n)
' "$2" "$3" "$4"
}

# Starts "$bin/curvewise" [DOCUMENT] and waits for its main window, titled
# "Curvewise - TITLE" (Untitled by default); sets pid, win and the window's
# screen position wx, wy.
start_program() {
  if [ -n "${1:-}" ]; then "$bin/curvewise" "$1" & else "$bin/curvewise" & fi
  pid=$!
  win=$(wait_window "^Curvewise - ${2:-Untitled}\$" 30) || fail "main window '${2:-Untitled}' did not appear"
  sleep 1
  eval "$(xdotool getwindowgeometry --shell "$win")"
  wx=$X wy=$Y
}

# x1 y1 x2 y2 [KEY]: a drag with the left button in eight steps, KEY (such as
# shift) held down through it.
drag() {
  xdotool mousemove "$1" "$2" sleep 0.1
  [ -n "${5:-}" ] && xdotool keydown "$5"
  xdotool mousedown 1 sleep 0.1
  for s in 1 2 3 4 5 6 7 8; do
    xdotool mousemove $(($1 + ($3 - $1) * s / 8)) $(($2 + ($4 - $2) * s / 8)) sleep 0.05
  done
  xdotool mouseup 1 sleep 0.2
  [ -n "${5:-}" ] && xdotool keyup "$5"
  sleep 0.3
}
