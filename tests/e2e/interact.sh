#!/usr/bin/env bash
# Drives the real program on a private X server with real mouse and keyboard
# input: the line tool draws a baseline, "Hi" is typed along it, the select
# tool drags the element, the rotate tool turns it by 90 degrees with Shift,
# the freehand tool draws a stroke, and Alt+Backspace undoes that stroke.
# Every step is checked on the screen and kept as a screenshot.
# Usage: interact.sh BIN_DIR SHOT_DIR
set -u
bin=$1
shots=${2:-$bin/screenshots}
mkdir -p "$shots"
. "$(dirname "$0")/lib.sh"

start_x 1280x1024

start_program

# The toolbox sits 4 pixels inside the drawing window's first corner; its cells
# are 25 pixels apart below the caption, in tool order.
cell() {  # tool number -> "x y" on the screen
  echo "$((wx + 36)) $((wy + 71 + 25 * $1))"
}

shot 00-start
# 1. The line tool: a baseline from (wx+320, wy+336) to (wx+620, wy+336), then "Hi".
click_cell 2
y0=$((wy + 336)) x0=$((wx + 320)) x1=$((wx + 620))
drag $x0 $y0 $x1 $y0
xdotool type --delay 150 "Hi"
sleep 1
shot 01-typed
glyphs=$(dark 01-typed 120 60 $x0 $((y0 - 62)))
more "$glyphs" 0.08 || fail "no glyphs above the line (dark fraction $glyphs)"

# 2. The select tool drags the element 100 pixels down.
click_cell 0
drag $((x0 + 150)) $y0 $((x0 + 150)) $((y0 + 100))
sleep 0.5
shot 02-moved
moved=$(dark 02-moved 120 60 $x0 $((y0 + 38)))
left=$(dark 02-moved 120 60 $x0 $((y0 - 62)))
more "$moved" 0.08 || fail "the glyphs did not arrive below (dark fraction $moved)"
more 0.02 "$left" || fail "the glyphs stayed where they were (dark fraction $left)"

# 3. The rotate tool turns it a quarter turn about the centre of its bounds, with Shift.
click_cell 5
cxr=$((x0 + 150)) cyr=$((y0 + 100 - 25))
drag $((cxr + 140)) $cyr $((cxr + 3)) $((cyr + 140)) shift
sleep 0.5
shot 03-rotated
upright=$(dark 03-rotated 70 260 $((cxr - 35)) $((cyr - 130)))
flat=$(dark 03-rotated 120 60 $x0 $((y0 + 38)))
more "$upright" 0.04 || fail "the element did not turn upright (dark fraction $upright)"
more 0.03 "$flat" || fail "the glyphs are still lying flat (dark fraction $flat)"

# 4. The freehand tool: a double click on the path cell turns it from line to freehand.
read -r px py <<<"$(cell 2)"
xdotool mousemove "$px" "$py" click --repeat 2 --delay 80 1
sleep 0.5
fx=$((wx + 300)) fy=$((wy + 600))
before=$(dark 03-rotated 320 80 $fx $((fy - 40)))
xdotool mousemove $fx $fy sleep 0.1 mousedown 1 sleep 0.1
for s in $(seq 1 30); do
  xdotool mousemove $((fx + s * 10)) $((fy + (s % 6 < 3 ? -s % 6 * 8 : (s % 6 - 6) * 8))) sleep 0.03
done
xdotool mouseup 1
sleep 1
shot 04-freehand
drawn=$(dark 04-freehand 320 80 $fx $((fy - 40)))
more "$drawn" "$before" || fail "no freehand path appeared ($before -> $drawn)"

# 5. Alt+Backspace undoes the stroke.
xdotool key alt+BackSpace
sleep 1
shot 05-undone
undone=$(dark 05-undone 320 80 $fx $((fy - 40)))
more "$(awk -v b="$before" 'BEGIN { print b + 0.005 }')" "$undone" ||
  fail "undo left the stroke (before $before, drawn $drawn, after undo $undone)"

# The document was changed: the close question is answered No.
xdotool key ctrl+x
for _ in $(seq 50); do
  q=$(xdotool search --onlyvisible --name '^Korvo Curvewise$' 2>/dev/null | tail -1)
  [ -n "$q" ] && break
  sleep 0.1
done
[ -n "$q" ] || fail "closing a changed document did not ask"
sleep 0.3
xdotool key alt+n
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "Ctrl+X did not close the program"
echo "e2e interact: ok"
