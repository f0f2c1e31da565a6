#!/usr/bin/env bash
# Context help in the real program on a private X server, with real input:
# Shift+F1 and a click on the rotate tool's cell open the help window at that
# tool's page without choosing the tool; F1 on the highlighted "Show Grid" of
# the open View menu opens that command's page and does not show the grid;
# F1 in the drawing window opens the contents; Esc closes the help window; a
# damaged help file is told once in a message box and the program runs on.
# Usage: help.sh BIN_DIR SHOT_DIR
set -u
bin=$1
shots=${2:-$bin/screenshots}
mkdir -p "$shots"
. "$(dirname "$0")/lib.sh"

start_x 1280x1024

start_program

# The help window's id once its title names the page, else empty.
help_window() {
  local id="" title
  title=$(printf '%s' "$1" | sed 's/[][().*+?^$|\\]/\\&/g')
  for _ in $(seq 50); do
    id=$(xdotool search --onlyvisible --name "^Curvewise Help - $title\$" 2>/dev/null | head -1)
    [ -n "$id" ] && break
    sleep 0.1
  done
  echo "$id"
}
gone() {
  for _ in $(seq 50); do
    [ -z "$(xdotool search --onlyvisible --name '^Curvewise Help' 2>/dev/null)" ] && return 0
    sleep 0.1
  done
  return 1
}

# 1. Shift+F1 in the drawing window, then a click on the rotate tool's cell
#    (the toolbox sits 4 pixels inside the drawing window; cells 25 apart).
xdotool mousemove $((wx + 400)) $((wy + 300))
xdotool key shift+F1
sleep 0.3
xdotool mousemove $((wx + 36)) $((wy + 71 + 25 * 5)) click 1
hw=$(help_window 'Rotate tool')
[ -n "$hw" ] || fail "no help window with the rotate tool's page"
sleep 0.5
shot 10-help-tool
eval "$(xdotool getwindowgeometry --shell "$hw")"
text=$(dark 10-help-tool $((WIDTH - 280)) 120 $((X + 260)) $((Y + 40)))
more "$text" 0.01 || fail "the help window shows no page text (dark fraction $text)"
xdotool key Escape
gone || fail "Esc did not close the help window"

# 2. The View menu opened with the mouse; "Show Grid" highlighted; F1.
xdotool mousemove $((wx + 80)) $((wy + 10)) click 1
sleep 0.7
xdotool mousemove $((wx + 140)) $((wy + 119))
sleep 0.5
shot 12-menu-open
xdotool key F1
hw=$(help_window 'Show Grid (View menu)')
[ -n "$hw" ] || { shot 12-menu-f1; fail "F1 on Show Grid did not open its page"; }
sleep 0.5
shot 13-help-menu-item
# The grid stayed off: the drawing window's empty canvas holds no grid lines.
xdotool key Escape
gone || fail "Esc did not close the help window"
sleep 0.3
shot 14-no-grid
grid=$($magick "$shots/14-no-grid.png" -crop "300x200+$((wx + 400))+$((wy + 300))" +repage \
  -fill black +opaque white -format '%[fx:1-mean]' info:)
more 0.005 "$grid" || fail "Show Grid was carried out (non-white fraction $grid)"

# 3. F1 in the drawing window: the contents.
xdotool mousemove $((wx + 400)) $((wy + 300)) click 1
xdotool key F1
hw=$(help_window 'Curvewise Help Contents')
[ -n "$hw" ] || fail "F1 did not open the contents"
sleep 0.3
shot 15-contents
xdotool key Escape
gone || fail "Esc did not close the help window"
xdotool mousemove $((wx + 400)) $((wy + 300)) click 1
sleep 0.3
xdotool key ctrl+x
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "Ctrl+X did not close the program"
# 4. A damaged help file: F1 tells so in a message box, once; the program runs on.
mkdir -p "$tmp/prog"
cp "$bin/curvewise" "$bin/libglv.so" "$bin/CURVWISE.FON" "$tmp/prog/"
printf 'CWHELP 1\n.page 1 Contents\nA link to [[99|nowhere]]\n\x00\xff\xfe' >"$tmp/prog/cwhelp.hlp"
"$tmp/prog/curvewise" &
pid=$!
win=""
for _ in $(seq 300); do
  win=$(xdotool search --name '^Curvewise - Untitled$' 2>/dev/null | head -1)
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || fail "the copy with a damaged help file did not start"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$win")"
wx=$X wy=$Y
xdotool mousemove $((wx + 400)) $((wy + 300)) click 1
xdotool key F1
box=""
for _ in $(seq 50); do
  box=$(xdotool search --onlyvisible --name '^Help$' 2>/dev/null | head -1)
  [ -n "$box" ] && break
  sleep 0.1
done
[ -n "$box" ] || fail "no message about the damaged help file"
sleep 0.3
shot 16-damaged-help
xdotool key Return
sleep 0.5
kill -0 $pid 2>/dev/null || fail "the program ended after the damaged help file"
xdotool mousemove $((wx + 400)) $((wy + 300)) click 1
xdotool key F1
sleep 1
[ -z "$(xdotool search --onlyvisible --name '^Help$' 2>/dev/null)" ] ||
  fail "the same damaged file was told twice"
xdotool key ctrl+x
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "Ctrl+X did not close the copy"
echo "e2e help: ok"
