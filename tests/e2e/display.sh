#!/usr/bin/env bash
# What the user sees on a real X server, with real input:
#  1. the pointer takes each tool's cursor over the drawing window (read back
#     from the X server by cursor_probe);
#  2. after a menu opened with the mouse is closed with Esc, Home and typing
#     reach the text at once, and Ctrl+Z takes them back;
#  3. camera mode shows the picture of another program lying behind the
#     window, and the snapshot paints it in grey under the canvas.
# Every step is kept as a screenshot.
# Usage: display.sh BIN_DIR SHOT_DIR
set -u
bin=$1
shots=${2:-$bin/screenshots}/display
mkdir -p "$shots"
. "$(dirname "$0")/lib.sh"
probe=$bin/cursor_probe

[ -x "$probe" ] || fail "no cursor_probe beside the program"

start_x 1280x1024

# Another program's picture, under where the main window will be: white with
# a black bar at screen (650..950, 600..750), below the text the run types.
$magick -size 1280x1024 xc:white -fill black -draw "rectangle 650,600 950,750" "$tmp/behind.png"
shown=
for _ in 1 2 3; do
  display -geometry +0+0 -borderwidth 0 "$tmp/behind.png" &
  wait_window 'behind.png' 5 >/dev/null && { shown=1; break; }
  kill $! 2>/dev/null
done
[ -n "$shown" ] || fail "the picture behind the window did not show"
sleep 0.5

start_program

mean() {  # mean grey level (0 black .. 1 white) of a shot in W H X Y
  $magick "$shots/$1.png" -crop "$2x$3+$4+$5" +repage -colorspace gray -format '%[fx:mean]' info:
}
# The pointer's image over the drawing window (name, size, hot spot, hash).
over=$((wx + 700)) overy=$((wy + 650))
cursor_here() { xdotool mousemove "$over" "$overy"; sleep 0.4; "$probe" | cut -d' ' -f2-; }

# ---- 1. cursors ----
arrow=$(xdotool mousemove $((wx + 400)) $((wy + 10)); sleep 0.4; "$probe" | cut -d' ' -f2-)
click_cell 0
select=$(cursor_here)
click_cell 2
cross=$(cursor_here)
y0=$((wy + 336)) x0=$((wx + 320)) x1=$((wx + 620))
drag $x0 $y0 $x1 $y0
text=$(cursor_here)
click_cell 3
zoom=$(cursor_here)
click_cell 5
rotate=$(cursor_here)
xdotool mousemove "$over" "$overy" key shift+F1
sleep 0.4
help=$("$probe" | cut -d' ' -f2-)
xdotool key Escape
sleep 0.3
shot 01-cursors
echo "cursors: arrow $arrow | select $select | cross $cross | text $text | zoom $zoom | rotate $rotate | help $help"
n=$(printf '%s\n' "$arrow" "$select" "$cross" "$text" "$zoom" "$rotate" "$help" | sort -u | wc -l)
[ "$n" -eq 7 ] || fail "the tools' cursors are not seven different pictures ($n)"

# ---- 2. Esc after a menu gives the keys back ----
click_cell 1
xdotool mousemove $((x0 + 40)) $((y0 - 20)) click 1
sleep 0.3
xdotool type --delay 120 "Hi"
sleep 0.8
shot 02-typed
before=$(dark 02-typed 300 70 $x0 $((y0 - 62)))
# The Edit menu opened with the mouse, closed with Esc, then Home and "QQ".
xdotool mousemove $((wx + 57)) $((wy + 8)) click 1
sleep 0.6
shot 03-menu
xdotool key Escape
sleep 0.4
xdotool key Home
xdotool type --delay 120 "QQ"
sleep 0.8
shot 04-after-menu
after=$(dark 04-after-menu 300 70 $x0 $((y0 - 62)))
more "$after" "$(awk -v b="$before" 'BEGIN { print b * 1.6 }')" ||
  fail "keys typed after Esc did not reach the text (dark fraction $before -> $after)"

# Ctrl+Z takes the typing back, as Alt+Backspace does.
xdotool key ctrl+z
sleep 0.8
shot 05-undone
undone=$(dark 05-undone 300 70 $x0 $((y0 - 62)))
more "$(awk -v b="$before" 'BEGIN { print b * 1.1 }')" "$undone" ||
  fail "Ctrl+Z did not undo the typing (dark fraction $after -> $undone, before $before)"

# ---- 3. camera mode ----
click_cell 0
# Where the bar of the picture behind lies inside the client area.
bx=700 by=640
canvas=$(dark 05-undone 100 60 $bx $by)
more 0.05 "$canvas" || fail "the canvas is not white where the picture will show ($canvas)"
click_cell 4
# The cut-out reaches the screen when the X server has redrawn what lies
# behind; on a busy machine that can take a while.
for _ in $(seq 20); do
  sleep 0.5
  shot 06-camera
  seen=$(dark 06-camera 100 60 $bx $by)
  edge=$(dark 06-camera 100 40 $bx $((by - 120)))
  more "$seen" 0.9 && more 0.05 "$edge" && break
done
more "$seen" 0.9 || fail "camera mode does not show the picture behind the window (dark $seen)"
more 0.05 "$edge" || fail "camera mode shows dark where the picture behind is white ($edge)"
xdotool mousemove $((wx + 300)) $((wy + 600)) click 1
sleep 1.5
shot 07-snapshot
grey=$(mean 07-snapshot 100 60 $bx $by)
white=$(mean 07-snapshot 100 40 $bx $((by - 120)))
more "$grey" 0.3 && more 0.7 "$grey" || fail "the snapshot is not grey where the picture was dark ($grey)"
more "$white" 0.9 || fail "the snapshot greyed what was white ($white)"

xdotool key ctrl+x
sleep 0.5
# Closing asks whether to save the typed text: no.
xdotool key n 2>/dev/null
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill $pid 2>/dev/null
echo "e2e display: ok"
