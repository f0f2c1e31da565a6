#!/usr/bin/env bash
# Drives the program's dialogs on a private X server with real keys and mouse:
# the start-up about box, Font Size (a refused size, then 96 points that the
# typed text then shows), Kerning, Type Specs, Font, Preferences (a refused
# grid, then points; the rulers and CURVWISE.INI follow) and the Help menu's
# about box. Every dialog and message is kept as a screenshot.
# Usage: dialogs.sh BIN_DIR SHOT_DIR
set -u
bin=$1
shots=${2:-$bin/screenshots}/dialogs
mkdir -p "$shots"
. "$(dirname "$0")/lib.sh"

start_x 1280x1024

# Waits for a window of that exact title; echoes its id.
wait_for() {
  for _ in $(seq 50); do
    w=$(xdotool search --onlyvisible --name "^$1\$" 2>/dev/null | head -1)
    [ -n "$w" ] && { echo "$w"; return 0; }
    sleep 0.1
  done
  return 1
}
gone() {
  for _ in $(seq 50); do
    xdotool search --onlyvisible --name "^$1\$" >/dev/null 2>&1 || return 0
    sleep 0.1
  done
  return 1
}
# A message box (caption "Korvo Curvewise") is up: keep it, answer it.
message() {
  box=$(wait_for "Korvo Curvewise") || fail "no message after $1"
  sleep 0.3
  shot "$1"
  xdotool key Return
  gone "Korvo Curvewise" || fail "the message after $1 did not close"
  sleep 0.3
}

"$bin/curvewise" &
pid=$!
# The start-up about box shows first, over the disabled main window.
sleep 1.5
shot 00-about-startup
win=""
for _ in $(seq 100); do
  win=$(xdotool search --name '^Curvewise - Untitled$' 2>/dev/null | head -1)
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || fail "the main window did not come after the about box"
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$win")"
wx=$X wy=$Y
xdotool windowactivate --sync "$win" 2>/dev/null || true

# 1. Font Size: 601 is refused with its message, 96 goes through.
xdotool key ctrl+shift+s
d=$(wait_for "Font Size") || fail "Font Size did not open"
sleep 0.3
shot 01-font-size
xdotool type --delay 80 "601"
xdotool key Return
message 02-font-size-refused
wait_for "Font Size" >/dev/null || fail "Font Size closed on a refused size"
xdotool type --delay 80 "96"
xdotool key Return
gone "Font Size" || fail "Font Size did not close on 96"

# A baseline with the line tool; the text typed on it is 96 points high.
read -r cx cy <<<"$(cell 2)"
xdotool mousemove "$cx" "$cy" click 1
sleep 0.3
y0=$((wy + 500)) x0=$((wx + 300)) x1=$((wx + 800))
xdotool mousemove $x0 $y0 sleep 0.1 mousedown 1 sleep 0.1
for s in 1 2 3 4 5 6 7 8; do xdotool mousemove $((x0 + (x1 - x0) * s / 8)) $y0 sleep 0.05; done
xdotool mouseup 1
sleep 0.5
xdotool type --delay 150 "Hi"
sleep 1
shot 03-typed-96
tall=$(dark 03-typed-96 140 50 $x0 $((y0 - 120)))
more "$tall" 0.05 || fail "the text is not 96 points tall (dark fraction $tall above 70 pixels)"

# 2. Kerning on the selected text: 10.5 em is refused, 1 em goes through.
xdotool key ctrl+a
sleep 0.3
xdotool key ctrl+shift+k
wait_for "Kerning" >/dev/null || fail "Kerning did not open"
sleep 0.3
shot 04-kerning
xdotool type --delay 80 "10.5"
xdotool key Return
message 05-kerning-refused
xdotool key BackSpace
xdotool key Return
sleep 0.5
xdotool type --delay 80 "1"
xdotool key Return
gone "Kerning" || fail "Kerning did not close on 1 em"
sleep 0.8
shot 06-kerned

# 3. Type Specs: the style boxes by mouse-free keys; Bold by its mnemonic.
xdotool key ctrl+t
wait_for "Type Specs" >/dev/null || fail "Type Specs did not open"
sleep 0.3
shot 07-typespecs
xdotool key alt+b
sleep 0.3
shot 08-typespecs-bold
xdotool key Escape
gone "Type Specs" || fail "Esc did not close Type Specs"

# 4. Font: the faces of the font list.
xdotool key ctrl+shift+f
wait_for "Font" >/dev/null || fail "Font did not open"
sleep 0.3
shot 09-font
xdotool key Escape
gone "Font" || fail "Esc did not close Font"

# 5. Preferences from the View menu: a grid of 0.05 inch is refused; Points and 18 go through.
xdotool key alt+v
sleep 0.3
xdotool key p
wait_for "Preferences" >/dev/null || fail "Preferences did not open"
sleep 0.3
shot 10-preferences
xdotool key Tab
xdotool type --delay 80 "0.05"
xdotool key Return
message 11-preferences-refused
xdotool key shift+Tab
sleep 0.2
xdotool key Down
sleep 0.3
shot 12-preferences-points
xdotool key Tab
xdotool type --delay 80 "36"
xdotool key Tab
xdotool type --delay 80 "7"
xdotool key Return
gone "Preferences" || fail "Preferences did not close"
sleep 0.5
shot 13-rulers-in-points

# 6. The Help menu's about box: its last item; a key closes it.
xdotool key alt+h
sleep 0.3
xdotool key Up Return
sleep 1
shot 14-about-help
xdotool key space
sleep 0.5
shot 15-about-closed

xdotool key ctrl+x
sleep 0.5
# Leaving asks to save the changed document: no.
if xdotool search --onlyvisible --name '^Korvo Curvewise$' >/dev/null 2>&1; then
  xdotool key n
fi
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "Ctrl+X did not close the program"
ini=$XDG_CONFIG_HOME/curvewise/CURVWISE.INI
grep -qi '^funits=2' "$ini" || fail "the ruler unit did not reach CURVWISE.INI: $(cat "$ini")"
grep -qi '^moveThreshold=7' "$ini" || fail "the threshold did not reach CURVWISE.INI"
grep -qi '^fspacingint=0' "$ini" && grep -qi '^fspacingfrac=-32768' "$ini" ||
  fail "36 points (half an inch) did not reach CURVWISE.INI: $(cat "$ini")"
echo "e2e dialogs: ok"
