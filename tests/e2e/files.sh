#!/usr/bin/env bash
# The document as a file in the real program with real input: two elements are
# drawn and typed on, Save As goes through the file dialog, the program quits
# and starts again with the file on the command line and shows the same
# drawing; a change, then New answered Cancel, No and (after Open) Yes; Revert
# brings the saved version back; metafiles of another program are refused and
# the program runs on untitled. Every step is kept as a screenshot.
# Usage: files.sh BIN_DIR SHOT_DIR
set -u
bin=$1
shots=${2:-$bin/screenshots}
mkdir -p "$shots"
shot_prefix=files- shot_wait=0.5
. "$(dirname "$0")/lib.sh"
fixtures=$(cd "$(dirname "$0")/../../.." && pwd)/shared/fixtures
[ -d "$fixtures" ] || fixtures=/work/shared/fixtures

start_x 1280x1024

# The drawing area of the last screenshot, cropped: NAME OUT
crop() { $magick "$shots/files-$1.png" -crop "640x360+$((wx + 140))+$((wy + 200))" +repage "$tmp/$2.png"; }
# Number of pixels that differ between two crops.
differ() { compare -metric AE "$tmp/$1.png" "$tmp/$2.png" null: 2>&1 | cut -d' ' -f1; }

quit() {
  xdotool key ctrl+x
  for _ in $(seq 100); do kill -0 $pid 2>/dev/null || return 0; sleep 0.1; done
  fail "the program did not close"
}
# A line element from x1 to x2 at height y, with text typed on it.
element() {  # x1 x2 y text
  click_cell 2
  drag $((wx + $1)) $((wy + $3)) $((wx + $2)) $((wy + $3))
  xdotool type --delay 120 "$4"
  sleep 0.5
}
# Nothing selected and no caret, so that two screens of one document compare equal.
settle() {
  # Choosing the line tool deselects everything; hiding and showing the rulers
  # then redraws the whole window, so no feedback of the editing is left on it.
  click_cell 2
  xdotool mousemove $((wx + 700)) $((wy + 640))
  sleep 0.3
  xdotool key ctrl+r
  sleep 0.5
  xdotool key ctrl+r
  sleep 0.8
}
# Waits for a message box: the newest visible window with that caption (the
# main window carries the same caption until its title is set).
question() {
  for _ in $(seq 100); do
    qwin=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | tail -1)
    if [ -n "$qwin" ]; then
      eval "$(xdotool getwindowgeometry --shell "$qwin" | sed 's/^/q/')"
      [ "$qWIDTH" -lt 700 ] && { sleep 0.3; return 0; }
    fi
    sleep 0.1
  done
  fail "no question '$1'"
}

# 1. Two elements typed on, Save As through the file dialog.
start_program
element 320 620 300 "Hi"
element 320 620 420 "Curve"
settle
shot 01-drawn
crop 01-drawn drawn
xdotool key alt+f
sleep 0.3
xdotool key a
dlg=$(wait_window '^Save As$' 10) || fail "the Save As dialog did not appear"
shot 02-save-as-dialog
xdotool type --delay 20 "$tmp/card"
xdotool key Return
wait_gone '^Save As$' 10 || fail "the Save As dialog stayed"
wait_window '^Curvewise - card.cwl$' 10 >/dev/null || fail "the title does not name card.cwl"
[ -s "$tmp/card.cwl" ] || fail "card.cwl was not written"
head -c 64 "$tmp/card.cwl" | grep -q 'Korvo Systems, Inc.' || fail "card.cwl is not a native document"
quit

# 2. Started again with the file on the command line: the same drawing.
start_program "$tmp/card.cwl" card.cwl
shot 03-reopened
crop 03-reopened reopened
d=$(differ drawn reopened)
[ "$d" = 0 ] || fail "the reopened document differs from the saved one in $d pixels"

# 3. A change, then New: Cancel keeps it, No drops it.
element 320 620 540 "more"
settle
shot 04-changed
crop 04-changed changed
[ "$(differ drawn changed)" != 0 ] || fail "the change does not show"
xdotool key ctrl+n
question '^Korvo Curvewise$'
shot 05-close-question
xdotool key Escape
wait_gone '^Korvo Curvewise$' 10 || fail "the question stayed after Cancel"
sleep 0.5
wait_window '^Curvewise - card.cwl$' 5 >/dev/null || fail "Cancel changed the title"
shot 06-cancelled
crop 06-cancelled cancelled
[ "$(differ changed cancelled)" = 0 ] || fail "Cancel changed the document"
xdotool key ctrl+n
question '^Korvo Curvewise$'
xdotool key alt+n
wait_window '^Curvewise - Untitled$' 10 >/dev/null || fail "No did not make a new document"
shot 07-new
more 0.01 "$(dark 07-new 640 360 $((wx + 140)) $((wy + 200)))" || fail "New left something drawn"

# 4. Open through the dialog, change, New answered Yes: the change is saved.
xdotool key ctrl+o
wait_window '^Open$' 10 >/dev/null || fail "the Open dialog did not appear"
shot 08-open-dialog
xdotool type --delay 20 "$tmp/card.cwl"
xdotool key Return
wait_window '^Curvewise - card.cwl$' 10 >/dev/null || fail "Open did not open card.cwl"
settle
shot 09-opened
crop 09-opened opened
[ "$(differ drawn opened)" = 0 ] || fail "the opened document differs from the saved one"
element 320 620 540 "more"
settle
shot 10-changed-again
crop 10-changed-again changed2
xdotool key ctrl+n
question '^Korvo Curvewise$'
xdotool key Return
wait_window '^Curvewise - Untitled$' 10 >/dev/null || fail "Yes did not go on to a new document"
quit
start_program "$tmp/card.cwl" card.cwl
shot 11-saved-change
crop 11-saved-change savedchange
[ "$(differ changed2 savedchange)" = 0 ] || fail "Yes did not save the change"

# 5. Revert to Saved brings the saved version back.
element 320 620 180 "gone"
settle
xdotool key alt+f
sleep 0.3
xdotool key v
question '^Korvo Curvewise$'
shot 12-revert-question
xdotool key Return
wait_gone '^Korvo Curvewise$' 10 || fail "the revert question stayed"
settle
shot 13-reverted
crop 13-reverted reverted
[ "$(differ savedchange reverted)" = 0 ] || fail "Revert did not bring the saved version back"
quit

# 6. Metafiles of another program are refused; the program runs on untitled.
for f in foreign-placeable.wmf foreign-plain.wmf; do
  "$bin/curvewise" "$fixtures/$f" &
  pid=$!
  question '^Korvo Curvewise$'
  shot "14-refused-$f"
  xdotool key Return
  wait_window '^Curvewise - Untitled$' 10 >/dev/null || fail "$f: the program does not run untitled"
  win=$(wait_window '^Curvewise - Untitled$' 5)
  eval "$(xdotool getwindowgeometry --shell "$win")"
  wx=$X wy=$Y
  quit
done
echo "e2e files: ok"
