#!/usr/bin/env bash
# Drives the real program on a private X server: the line tool draws a
# baseline, "Copy me" is typed along it, the select tool picks the element,
# Ctrl+Ins copies it, and a second client (xclip) finds the PostScript, the
# PNG and the WMF of the picture on the clipboard; Ghostscript renders the
# PostScript. Copy chosen from the Edit menu with Ctrl held puts the picture
# without the records, and pasting it shows why nothing came. Shift+Del then cuts the element away and Shift+Ins pastes it
# back; a second copy of the program pastes the native records that xclip
# serves. Screenshots and the rendered pictures are kept.
# Usage: output.sh BIN_DIR SHOT_DIR
set -u
bin=$1
shots=${2:-$bin/screenshots}
mkdir -p "$shots"
. "$(dirname "$0")/lib.sh"

command -v xclip >/dev/null || fail "xclip is not installed (tools/setup)"

start_x 1280x1024

start_program

# 1. A baseline and the text along it.
click_cell 2
y0=$((wy + 336)) x0=$((wx + 320)) x1=$((wx + 720))
drag $x0 $y0 $x1 $y0
xdotool type --delay 120 "Copy me"
sleep 1
shot out-01-typed
glyphs=$(dark out-01-typed 300 60 $x0 $((y0 - 62)))
more "$glyphs" 0.05 || fail "no glyphs above the line (dark fraction $glyphs)"

# 2. The select tool picks the element; Ctrl+Ins copies it.
click_cell 0
xdotool mousemove $((x0 + 60)) $((y0 - 20)) click 1
sleep 0.5
xdotool key ctrl+Insert
sleep 1.5
targets=$(xclip -selection clipboard -o -t TARGETS 2>/dev/null)
for t in application/postscript image/png image/x-wmf application/x-korvo-vx3; do
  grep -qx "$t" <<<"$targets" || fail "the clipboard does not offer $t (it offers: $(tr '\n' ' ' <<<"$targets"))"
done
xclip -selection clipboard -o -t application/postscript >"$tmp/clip.ps" || fail "no PostScript from xclip"
head -c 23 "$tmp/clip.ps" | grep -q '%!PS-Adobe-3.0 EPSF-3.0' || fail "the PostScript has no EPS header"
gs -q -dNOPAUSE -dBATCH -dSAFER -dEPSCrop -r144 -sDEVICE=png16m -sOutputFile="$shots/out-02-clipboard-gs.png" \
  "$tmp/clip.ps" >"$tmp/gs.log" 2>&1 || fail "Ghostscript could not render the clipboard's PostScript: $(cat "$tmp/gs.log")"
ink=$($magick "$shots/out-02-clipboard-gs.png" -colorspace gray -threshold 50% -format '%[fx:1-mean]' info:)
more "$ink" 0.05 || fail "Ghostscript drew no ink from the clipboard's PostScript ($ink)"
xclip -selection clipboard -o -t image/png >"$shots/out-03-clipboard.png" || fail "no PNG from xclip"
pink=$($magick "$shots/out-03-clipboard.png" -colorspace gray -threshold 50% -format '%[fx:1-mean]' info:)
more "$pink" 0.05 || fail "the clipboard's PNG holds no ink ($pink)"
xclip -selection clipboard -o -t image/x-wmf >"$tmp/clip.wmf" || fail "no WMF from xclip"
wmf2svg -o "$tmp/clip.svg" "$tmp/clip.wmf" || fail "libwmf could not read the clipboard's WMF"
grep -q '<polygon\|<path' "$tmp/clip.svg" || fail "the clipboard's WMF draws nothing"

# 2b. Copy chosen from the Edit menu with Ctrl held down: the picture alone,
#     without the records that would paste it back. The normal copy's own
#     picture carries them; xclip shows the same picture targets either way.
sig='Korvo Systems, Inc.'
xclip -selection clipboard -o -t application/x-curvewise-metafilepict >"$tmp/normal.bin" ||
  fail "the normal copy offers no picture of its own"
grep -qaF "$sig" "$tmp/normal.bin" || fail "the normal copy's picture carries no records"
xdotool keydown ctrl sleep 0.3
xdotool mousemove $((wx + 56)) $((wy + 8)) click 1 sleep 0.8
shot out-02b-edit-menu-with-ctrl
xdotool mousemove $((wx + 90)) $((wy + 75)) sleep 0.3 click 1 sleep 0.5
xdotool keyup ctrl
sleep 1
ptargets=$(xclip -selection clipboard -o -t TARGETS 2>/dev/null)
for t in application/postscript image/png image/x-wmf; do
  grep -qx "$t" <<<"$ptargets" || fail "Copy with Ctrl does not offer $t (it offers: $(tr '\n' ' ' <<<"$ptargets"))"
done
xclip -selection clipboard -o -t image/x-wmf >"$tmp/picture.wmf" || fail "no WMF after Copy with Ctrl"
grep -qaF "$sig" "$tmp/picture.wmf" && fail "Copy with Ctrl put the records on the clipboard"
xclip -selection clipboard -o -t application/x-curvewise-metafilepict 2>/dev/null | grep -qaF "$sig" &&
  fail "Copy with Ctrl put the records in the program's own picture"
wmf2svg -o "$tmp/picture.svg" "$tmp/picture.wmf" || fail "libwmf could not read the picture of Copy with Ctrl"
grep -q '<polygon\|<path\|<polyline' "$tmp/picture.svg" || fail "the picture of Copy with Ctrl draws nothing"
# Pasting it back is refused with a message; the element stays selected.
xdotool key shift+Insert
box=$(wait_window '^Korvo Curvewise$' 5) || fail "pasting the bare picture showed no message"
shot out-02c-bare-picture-refused
press "$box" Return
sleep 0.5
# Ctrl+Ins again: the elements go back on the clipboard for the steps below.
xdotool mousemove $((x0 + 60)) $((y0 - 20)) click 1 sleep 0.5 key ctrl+Insert
sleep 1

# 3. Shift+Del cuts the element away.
xdotool key shift+Delete
sleep 1
shot out-04-cut
gone=$(dark out-04-cut 300 60 $x0 $((y0 - 62)))
more 0.01 "$gone" || fail "the element is still there after Cut ($gone)"
xclip -selection clipboard -o -t application/postscript | head -c 23 | grep -q '%!PS-Adobe' ||
  fail "Cut left no PostScript on the clipboard"

xclip -selection clipboard -o -t application/x-curvewise-metafilepict >"$tmp/native.bin" ||
  fail "the clipboard offers no native picture"

# 4. Shift+Ins pastes the element back.
xdotool key shift+Insert
sleep 1
shot out-05-pasted
back=$(dark out-05-pasted 1000 700 $((wx + 20)) $((wy + 60)))
more "$back" 0.003 || fail "Paste brought nothing back ($back)"

quit() {
  xdotool key ctrl+x
  # A changed document asks first; No leaves without saving.
  for _ in $(seq 50); do
    box=$(xdotool search --name '^Korvo Curvewise$' 2>/dev/null | head -1)
    [ -n "$box" ] && break
    sleep 0.1
  done
  [ -n "$box" ] && press "$box" n
  for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  kill -0 $pid 2>/dev/null && fail "Ctrl+X did not close the program"
}
quit

# 5. A second copy of the program pastes what another client (xclip) now
#    serves: the native records rebuild the element.
xclip -selection clipboard -i -t application/x-curvewise-metafilepict "$tmp/native.bin" &
sleep 0.5
"$bin/curvewise" &
pid=$!
for _ in $(seq 300); do
  win=$(xdotool search --name '^Curvewise - Untitled$' 2>/dev/null | head -1)
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || fail "the second copy did not appear"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$win")"
wx=$X wy=$Y
shot out-06-second
empty=$(dark out-06-second 1000 700 $((wx + 60)) $((wy + 60)))
click_cell 0
xdotool mousemove $((wx + 600)) $((wy + 600)) click 1  # the drawing window takes the keys
sleep 0.3
xdotool key shift+Insert
sleep 1.5
shot out-07-second-pasted
pasted=$(dark out-07-second-pasted 1000 700 $((wx + 60)) $((wy + 60)))
more "$pasted" "$(awk -v e="$empty" 'BEGIN { print e + 0.003 }')" ||
  fail "the second copy pasted nothing from xclip ($empty -> $pasted)"
quit
echo "e2e output: ok"
