#!/usr/bin/env bash
# Every way out of the real program with real input, read back by programs
# nobody here wrote. Three baselines get text (one sloped, one in red from
# the Color menu); File > Save As writes the document once with each type of
# the dialog's type list; each file has its ending and header and no
# temporary file is left. Ghostscript (EPS through its DOS header, and the
# Vectrix form), libwmf with librsvg (WMF), poppler (PDF) and librsvg (SVG)
# render the pictures, and ink_agree compares each with the drawing window at
# actual size (4/3 pixel a point, 96 pixels an inch); libtiff reads the EPS's
# preview, which is compared with Ghostscript's picture. Two elements are
# then Shift-clicked, copied by Ctrl+Ins and pasted by Shift+Ins; the
# document saved again holds their exact copies. File > Open brings the
# first native file back with the same pixels. Screenshots and renderings
# are kept.
# Usage: saveas.sh BIN_DIR SHOT_DIR
set -u
bin=$1
shots=${2:-$bin/screenshots}
mkdir -p "$shots"
shot_prefix=saveas- shot_wait=0.5
. "$(dirname "$0")/lib.sh"
# The program's own temporary files (the WMF recording) go here, so that
# what is left behind shows.
export TMPDIR=$tmp/temp
mkdir -p "$TMPDIR"
out=$tmp/out
mkdir -p "$out"

# A failure keeps the screen as it was.
fail() { import -window root "$shots/saveas-failed.png" 2>/dev/null; echo "FAIL: $*"; exit 1; }
for t in gs wmf2svg rsvg-convert pdftoppm convert compare python3; do
  command -v $t >/dev/null || fail "$t is not installed (tools/setup)"
done
[ -x "$bin/ink_agree" ] || fail "no $bin/ink_agree"

start_x 1280x1024

# The drawing window's part that holds the elements, as a grey PGM of its ink:
# right of the toolbox, between the page's edges, above the status bar.
screen_pgm() {  # SHOT OUT
  convert "$shots/saveas-$1.png" -crop "650x620+$((wx + 200))+$((wy + 100))" +repage \
    -colorspace gray -threshold 75% -depth 8 "$2"
}
# A rendering to the PGM that ink_agree reads. Ink is whatever is darker than
# a quarter grey: the renderers smooth edges, libwmf fills at half opacity,
# and red stays ink.
ink_pgm() { convert "$1" -colorspace gray -threshold 75% -depth 8 "$2"; }
# Nothing selected and no caret, so that two screens of one document compare
# equal: the line tool deselects, hiding and showing the rulers redraws all.
settle() {
  click_cell 2
  xdotool mousemove $((wx + 700)) $((wy + 700))
  sleep 0.3
  xdotool key ctrl+r
  sleep 0.5
  xdotool key ctrl+r
  sleep 0.8
}
# File > Save As, the type at INDEX of the dialog's list, NAME typed without
# an ending, OK. The dialog's title follows the type.
save_as() {  # INDEX TYPE NAME
  xdotool key alt+f
  sleep 0.3
  xdotool key a
  wait_window '^(Save As|Export)$' 10 >/dev/null || fail "$2: the Save As dialog did not appear"
  sleep 0.3
  xdotool key alt+t
  sleep 0.2
  for _ in 1 2 3 4 5 6 7; do xdotool key Up; sleep 0.05; done
  for _ in $(seq "$1"); do xdotool key Down; sleep 0.1; done
  local title=Export
  [ "$2" = CWL ] && title="Save As"
  wait_window "^$title\$" 5 >/dev/null || fail "$2: the dialog is not titled $title once the type is chosen"
  xdotool key alt+n
  sleep 0.2
  xdotool key ctrl+a
  xdotool type --delay 20 "$3"
  shot "02-dialog-$2"
  xdotool key Return
  wait_gone '^(Save As|Export)$' 10 || fail "$2: the dialog stayed"
  sleep 0.5
}
# The native document's elements as the program wrote them, one line each:
# the text, then the baseline's and top path's points (16.16 fixed-point
# points), then each character's record after its code.
native_elements() {
  python3 - "$1" <<'PY'
import struct, sys
d = open(sys.argv[1], 'rb').read()
at, els = 18, []
while at + 6 <= len(d):
    size, fn = struct.unpack_from('<IH', d, at)
    if size < 3 or fn == 0:
        break
    if fn == 0x0626 and struct.unpack_from('<H', d, at + 6)[0] == 15:
        n = struct.unpack_from('<H', d, at + 8)[0]
        data = d[at + 10:at + 10 + n]
        kind = struct.unpack_from('<H', data)[0] if n >= 2 else -1
        if kind == 5:
            els.append({'text': '', 'pts': [], 'chars': []})
        elif kind == 6 and els:
            x, y = struct.unpack_from('<ii', data, 2)
            els[-1]['pts'].append((x, y))
        elif kind == 7 and els:
            els[-1]['text'] += chr(data[2])
            els[-1]['chars'].append(data[3:].hex())
    at += size * 2
for e in els:
    print('%s|%s|%s' % (e['text'], ' '.join('%d,%d' % p for p in e['pts']), ' '.join(e['chars'])))
PY
}

"$bin/curvewise" &
pid=$!
win=$(wait_window '^Curvewise - Untitled$' 30) || fail "main window did not appear"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$win")"
wx=$X wy=$Y

# 1. Three elements: straight, sloped, and red from Color > Colors.
click_cell 2
drag $((wx + 300)) $((wy + 250)) $((wx + 700)) $((wy + 250))
xdotool type --delay 100 "Curvewise"
sleep 0.3
click_cell 2
drag $((wx + 300)) $((wy + 520)) $((wx + 650)) $((wy + 380))
xdotool type --delay 100 "Along a slope"
sleep 0.3
click_cell 2
drag $((wx + 300)) $((wy + 640)) $((wx + 750)) $((wy + 640))
xdotool key alt+c
sleep 0.4
xdotool key c
shot 01-colors
red=$(where 01-colors 255 0 0)
[ -n "$red" ] || fail "no red swatch in Color > Colors"
read -r rx ry <<<"$red"
xdotool mousemove "$rx" "$ry" click 1
sleep 0.4
xdotool type --delay 100 "Red letters"
settle
shot 01-drawn
[ -n "$(where 01-drawn 255 0 0)" ] || fail "the third element's letters are not red"
screen_pgm 01-drawn "$tmp/screen.pgm"

# 2. Save As with each type of the list; the native document last, so that
#    the exports are seen to leave the title alone.
expect=""
for entry in 1:EPS:eps 2:VX:vx 3:WMF:wmf 4:PDF:pdf 5:SVG:svg 0:CWL:cwl; do
  IFS=: read -r index type ending <<<"$entry"
  save_as "$index" "$type" "$out/art"
  f=$out/art.$ending
  # The file is written once the dialog has gone: wait for it to be complete.
  for _ in $(seq 100); do
    [ -s "$f" ] && ! ls -A "$out" | grep -q '^~CW' && break
    sleep 0.1
  done
  [ -s "$f" ] || fail "$type: art.$ending was not written ($(ls -A "$out" | tr '\n' ' '))"
  case $type in
    EPS) head -c 4 "$f" | od -An -tx1 | grep -q 'c5 d0 d3 c6' || fail "EPS: no DOS EPS header"
         tail -c +31 "$f" | head -c 23 | grep -q '^%!PS-Adobe-3.0 EPSF-3.0' || fail "EPS: no PostScript after the header" ;;
    VX)  head -c 23 "$f" | grep -q '^%!PS-Adobe-3.0 EPSF-3.0' || fail "VX: not plain EPS" ;;
    WMF) head -c 4 "$f" | od -An -tx1 | grep -q 'd7 cd c6 9a' || fail "WMF: no placeable header" ;;
    PDF) head -c 5 "$f" | grep -q '^%PDF-' || fail "PDF: no PDF header" ;;
    SVG) head -c 200 "$f" | grep -q '<svg' || fail "SVG: no svg element" ;;
    CWL) head -c 64 "$f" | grep -q 'Korvo Systems, Inc.' || fail "CWL: not a native document" ;;
  esac
  expect="$expect art.$ending"
  [ "$(ls -A "$out" | sort | tr '\n' ' ')" = "$(tr ' ' '\n' <<<"$expect" | sed '/^$/d' | sort | tr '\n' ' ')" ] ||
    fail "$type: the folder holds $(ls -A "$out" | tr '\n' ' ') (a temporary file left?)"
  [ -z "$(ls -A "$TMPDIR")" ] || fail "$type: temporary files left: $(ls -A "$TMPDIR" | tr '\n' ' ')"
  if [ "$type" = CWL ]; then
    wait_window '^Curvewise - art.cwl$' 10 >/dev/null || fail "the title does not name art.cwl"
  else
    wait_window '^Curvewise - Untitled$' 5 >/dev/null || fail "$type: the export changed the title"
  fi
done
shot 03-saved

# 3. The pictures as outside programs render them, against the screen.
r=$shots/saveas-render
gs -q -dNOPAUSE -dBATCH -dSAFER -dEPSCrop -r96 -dGraphicsAlphaBits=1 -dTextAlphaBits=1 \
  -sDEVICE=png16m -sOutputFile="$r-eps.png" "$out/art.eps" >"$tmp/gs.log" 2>&1 ||
  fail "Ghostscript cannot render the EPS: $(cat "$tmp/gs.log")"
gs -q -dNOPAUSE -dBATCH -dSAFER -dEPSCrop -r96 -dGraphicsAlphaBits=1 -dTextAlphaBits=1 \
  -sDEVICE=png16m -sOutputFile="$r-vx.png" "$out/art.vx" >"$tmp/gs.log" 2>&1 ||
  fail "Ghostscript cannot render the Vectrix form: $(cat "$tmp/gs.log")"
pdftoppm -r 96 -aa no -aaVector no -png -singlefile "$out/art.pdf" "$r-pdf" 2>"$tmp/pdf.log" ||
  fail "poppler cannot render the PDF: $(cat "$tmp/pdf.log")"
rsvg-convert -b white -o "$r-svg.png" "$out/art.svg" 2>"$tmp/svg.log" ||
  fail "librsvg cannot render the SVG: $(cat "$tmp/svg.log")"
wmf2svg -o "$tmp/wmf.svg" "$out/art.wmf" >"$tmp/wmf.log" 2>&1 || fail "libwmf cannot read the WMF: $(cat "$tmp/wmf.log")"
# libwmf stretches what is drawn over the whole picture: drawn at 96 pixels
# an inch it is as wide and high as the drawing's extent in the metafile
# (its polygons, in the header's units an inch).
read -r ww wh <<<"$(python3 - "$out/art.wmf" <<'PY'
import struct, sys
d = open(sys.argv[1], 'rb').read()
inch = struct.unpack_from('<H', d, 14)[0]
at, xs, ys = 22 + 18, [], []
while at + 6 <= len(d):
    size, fn = struct.unpack_from('<IH', d, at)
    if size < 3 or fn == 0:
        break
    if fn == 0x0324:  # Polygon
        n = struct.unpack_from('<h', d, at + 6)[0]
        p = struct.unpack_from('<%dh' % (2 * n), d, at + 8)
        xs += p[0::2]; ys += p[1::2]
    elif fn == 0x0538:  # PolyPolygon
        n = struct.unpack_from('<h', d, at + 6)[0]
        total = sum(struct.unpack_from('<%dh' % n, d, at + 8))
        p = struct.unpack_from('<%dh' % (2 * total), d, at + 8 + 2 * n)
        xs += p[0::2]; ys += p[1::2]
    at += size * 2
print(round((max(xs) - min(xs)) * 96 / inch), round((max(ys) - min(ys)) * 96 / inch))
PY
)"
[ "${ww:-0}" -gt 0 ] || fail "the WMF draws no polygons"
rsvg-convert -b white -w "$ww" -h "$wh" -o "$r-wmf.png" "$tmp/wmf.svg" 2>"$tmp/svg.log" ||
  fail "librsvg cannot render libwmf's SVG: $(cat "$tmp/svg.log")"

# The EPS's preview, as libtiff reads it, against Ghostscript at its scale
# (one pixel a point).
python3 - "$out/art.eps" "$tmp/preview.tif" <<'PY' || fail "the EPS's preview is not where its header says"
import struct, sys
d = open(sys.argv[1], 'rb').read()
at, n = struct.unpack_from('<II', d, 20)
if not n or at + n > len(d):
    sys.exit(1)
open(sys.argv[2], 'wb').write(d[at:at + n])
PY
tiffinfo "$tmp/preview.tif" >"$tmp/tiff.log" 2>&1 || fail "libtiff cannot read the preview: $(cat "$tmp/tiff.log")"
grep -qi 'warning\|error' "$tmp/tiff.log" && fail "libtiff complains about the preview: $(cat "$tmp/tiff.log")"
convert "$tmp/preview.tif" "$shots/saveas-render-preview.png"
ink_pgm "$tmp/preview.tif" "$tmp/preview.pgm"
gs -q -dNOPAUSE -dBATCH -dSAFER -dEPSCrop -r72 -dGraphicsAlphaBits=1 -dTextAlphaBits=1 \
  -sDEVICE=png16m -sOutputFile="$tmp/gs72.png" "$out/art.eps" >/dev/null 2>&1 || fail "Ghostscript at 72 dpi"
ink_pgm "$tmp/gs72.png" "$tmp/gs72.pgm"
res=$("$bin/ink_agree" "$tmp/gs72.pgm" "$tmp/preview.pgm") || fail "preview: nothing to compare"
read -r _ exact _ near _ <<<"$res"
echo "EPS preview against Ghostscript: $res"
more "$exact" 0.7 || fail "preview: only $exact of the ink agrees exactly with Ghostscript's"
more "$near" 0.98 || fail "preview: only $near of the ink agrees within a pixel with Ghostscript's"

first=""
for type in eps vx wmf pdf svg; do
  ink_pgm "$r-$type.png" "$tmp/$type.pgm"
  res=$("$bin/ink_agree" "$tmp/screen.pgm" "$tmp/$type.pgm" "$tmp/$type-screen.pgm") ||
    fail "$type: nothing to compare"
  read -r _ exact _ near _ ox oy _ <<<"$res"
  echo "$type against the screen: $res"
  more "$exact" 0.7 || fail "$type: only $exact of the ink agrees exactly with the screen"
  more "$near" 0.98 || fail "$type: only $near of the ink agrees within a pixel with the screen"
  # The pictures that place the exported area's corner at their own put the
  # ink at one place of the screen, give or take the pixel of a rasterizer.
  [ "$type" = wmf ] && continue
  if [ -z "$first" ]; then
    first="$ox $oy"
  else
    read -r fx fy <<<"$first"
    [ $((ox - fx)) -le 1 ] && [ $((fx - ox)) -le 1 ] && [ $((oy - fy)) -le 1 ] && [ $((fy - oy)) -le 1 ] ||
      fail "$type: the exported area's corner is at $ox $oy on the screen, the EPS's at $first"
  fi
done

# 4. Two elements Shift-clicked, Ctrl+Ins, Shift+Ins: the copies.
click_cell 0
xdotool mousemove $((wx + 360)) $((wy + 230)) click 1
sleep 0.4
xdotool keydown shift mousemove $((wx + 475)) $((wy + 435)) click 1 keyup shift
sleep 0.5
shot 04-two-selected
xdotool key ctrl+Insert
sleep 1
xdotool key shift+Insert
sleep 1
settle
shot 05-pasted
screen_pgm 05-pasted "$tmp/pasted.pgm"
before=$(convert "$tmp/screen.pgm" -format '%[fx:1-mean]' info:)
after=$(convert "$tmp/pasted.pgm" -format '%[fx:1-mean]' info:)
more "$after" "$(awk -v b="$before" 'BEGIN { print b * 1.3 }')" || fail "Paste drew little new ink ($before -> $after)"
save_as 0 CWL "$out/pasted"
wait_window '^Curvewise - pasted.cwl$' 10 >/dev/null || fail "the title does not name pasted.cwl"
native_elements "$out/art.cwl" >"$tmp/art.txt"
native_elements "$out/pasted.cwl" >"$tmp/pasted.txt"
[ "$(wc -l <"$tmp/art.txt")" = 3 ] || fail "art.cwl holds $(wc -l <"$tmp/art.txt") elements, not 3"
[ "$(wc -l <"$tmp/pasted.txt")" = 5 ] || fail "after Paste the document holds $(wc -l <"$tmp/pasted.txt") elements, not 5"
cut -d'|' -f1 "$tmp/pasted.txt" | tr '\n' '/' | grep -qx 'Curvewise/Along a slope/Red letters/Curvewise/Along a slope/' ||
  fail "the texts after Paste: $(cut -d'|' -f1 "$tmp/pasted.txt" | tr '\n' '/')"
# The copies are the originals moved, all their points by one offset, with
# the same characters (face, size, colour, kern).
python3 - "$tmp/pasted.txt" <<'PY' || fail "the pasted elements are not exact copies"
import sys
els = [l.rstrip('\n').split('|') for l in open(sys.argv[1])]
moves = set()
for orig, copy in ((els[0], els[3]), (els[1], els[4])):
    if orig[2] != copy[2]:
        sys.exit('characters differ: %s' % orig[0])
    a = [tuple(map(int, p.split(','))) for p in orig[1].split()]
    b = [tuple(map(int, p.split(','))) for p in copy[1].split()]
    if len(a) != len(b) or not a:
        sys.exit('points differ in number: %s' % orig[0])
    for p, q in zip(a, b):
        moves.add((q[0] - p[0], q[1] - p[1]))
if len(moves) != 1 or moves == {(0, 0)}:
    sys.exit('the copies are not moved by one offset: %s' % sorted(moves))
dx, dy = moves.pop()
print('pasted: two exact copies moved by %.3f %.3f points' % (dx / 65536.0, dy / 65536.0))
PY

# 5. File > Open brings art.cwl back with the same pixels.
xdotool key ctrl+o
wait_window '^Open$' 10 >/dev/null || fail "the Open dialog did not appear"
xdotool type --delay 20 "$out/art.cwl"
xdotool key Return
wait_window '^Curvewise - art.cwl$' 10 >/dev/null || fail "Open did not open art.cwl"
settle
shot 06-opened
convert "$shots/saveas-01-drawn.png" -crop "650x620+$((wx + 200))+$((wy + 100))" +repage "$tmp/drawn.png"
convert "$shots/saveas-06-opened.png" -crop "650x620+$((wx + 200))+$((wy + 100))" +repage "$tmp/opened.png"
d=$(compare -metric AE "$tmp/drawn.png" "$tmp/opened.png" null: 2>&1 | cut -d' ' -f1)
[ "$d" = 0 ] || fail "the opened document differs from the drawn one in $d pixels"
echo "e2e saveas: ok"
