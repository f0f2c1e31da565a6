# What the real-program runs share; each sources it after `set -u`.

fail() { echo "FAIL: $*"; exit 1; }

# Starts a private X server with a screen of SIZE (default 1280x1024) and
# exports DISPLAY. The server picks a free display number itself, so runs
# side by side never meet on one. The caller's EXIT trap ends it with the
# other jobs.
start_x() {
  local size=${1:-1280x1024} numberFile
  numberFile=$(mktemp)
  Xvfb -displayfd 3 -screen 0 "${size}x24" -nolisten tcp 3>"$numberFile" >/dev/null 2>&1 &
  for _ in $(seq 100); do
    [ -s "$numberFile" ] && break
    sleep 0.1
  done
  DISPLAY=:$(tr -dc '0-9' <"$numberFile")
  rm -f "$numberFile"
  export DISPLAY
  for _ in $(seq 50); do xdpyinfo >/dev/null 2>&1 && break; sleep 0.1; done
  xdpyinfo >/dev/null 2>&1 || fail "no X server"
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
