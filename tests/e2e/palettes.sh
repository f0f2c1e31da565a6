#!/usr/bin/env bash
# The Color menus and palettes in the real program on a private X server, with
# real keys: the Colors sub-menu shows the current palette's sixteen swatches
# in two columns; a palette chosen from Color > Palettes changes them; the
# Palette dialog makes, saves, edits and removes a palette, and CWPALETT.INI
# follows. Every step is kept as a screenshot.
# Usage: palettes.sh BIN_DIR SHOT_DIR
set -u
bin=$1
shots=${2:-$bin/screenshots}
mkdir -p "$shots"
shot_prefix=palettes- shot_wait=0.4
. "$(dirname "$0")/lib.sh"
ini=$XDG_CONFIG_HOME/curvewise/CWPALETT.INI

start_x 1280x1024

key() { for k in "$@"; do xdotool key "$k"; sleep 0.35; done; }

# A palette file as a user may bring it: Standard and one more.
mkdir -p "$XDG_CONFIG_HOME/curvewise"
{
  printf '[Palette Names]\n0=Standard\n1=Warm\n[Warm]\nPalette Method=CMYK\n'
  printf '0=C.0,Y.50,M.100,K.0\n'
  for i in $(seq 1 15); do printf '%d=C.0,Y.%d,M.0,K.0\n' "$i" $((i * 6)); done
} >"$ini"

"$bin/curvewise" &
pid=$!
win=$(wait_window '^Curvewise - Untitled$' 30) || fail "main window did not appear"
sleep 5  # the about box closes by itself
xdotool windowactivate --sync "$win" 2>/dev/null; sleep 0.5
grep -q '^\[Standard\]' "$ini" || fail "Standard was not stored"

# 1. Color > Colors: red in the first column, maroon beside it in the second.
key alt+c c
shot 01-colors
red=$(where 01-colors 255 0 0); maroon=$(where 01-colors 128 0 0)
[ -n "$red" ] && [ -n "$maroon" ] || fail "no red and maroon swatches"
read -r rx ry <<<"$red"; read -r mx my <<<"$maroon"
[ "$mx" -gt $((rx + 10)) ] || fail "maroon ($maroon) is not in a column right of red ($red)"
[ $((my - ry)) -lt 4 ] && [ $((ry - my)) -lt 4 ] || fail "red and maroon are not on one row"
key Escape Escape Escape

# 2. Color > Palettes > Warm: the swatches show Warm.
key alt+c p
shot 02-palettes
key Down Return
sleep 0.5
key alt+c c
shot 03-colors-warm
[ -n "$(where 03-colors-warm 255 128 0)" ] || fail "the Warm palette's orange is not shown"
[ -z "$(where 03-colors-warm 255 0 0)" ] || fail "Standard's red still shown"
key Escape Escape Escape

# 3. Color > Palettes > Other...: the Palette dialog on the current palette.
open_dialog() {
  key alt+c p Up Return
  wait_window '^Palette$' 10 >/dev/null || fail "the Palette dialog did not open"
  sleep 0.5
}
answer() {  # a message box: wait for it, keep a screenshot, press a key
  wait_window '^Korvo Curvewise$' 10 >/dev/null || fail "no message box for $1"
  shot "$1"
  key "$2"
}
key alt+c p Return  # back to Standard
open_dialog
shot 04-dialog
red=$(where 04-dialog 255 0 0); green=$(where 04-dialog 0 255 0)
[ -n "$red" ] && [ -n "$green" ] || fail "no swatches in the dialog"
read -r rx ry <<<"$red"; read -r gx gy <<<"$green"
step=$((gx - rx))
# Make a palette: a name, red's cyan to 40, Save.
key ctrl+a; xdotool type --delay 60 "Sunset glow"
xdotool mousemove "$rx" "$ry" click 1; sleep 0.4
key alt+c ctrl+a; xdotool type --delay 60 "40"
key alt+s
sleep 0.5
shot 05-saved
grep -q '^\[Sunset\]' "$ini" || fail "Sunset was not saved"
grep -q '^2=C.40,Y.100,M.100,K.0' "$ini" || fail "red's cyan was not saved: $(cat "$ini")"
grep -q '=Sunset$' "$ini" || fail "Sunset has no number"
# Bad input leaves the file as it is: letters in an edit are replaced.
key alt+c ctrl+a; xdotool type --delay 60 "x!"
sleep 0.3
shot 06-bad-input
key Return  # OK: the working palette becomes current
sleep 0.5
key alt+c c
shot 07-colors-sunset
[ -n "$(where 07-colors-sunset 153 0 0)" ] || fail "the edited red is not in the Colors menu"
key Escape Escape Escape

# 4. Switch to Standard from the menu; Sunset is listed.
key alt+c p
shot 08-palettes
key Return
key alt+c c
shot 09-colors-standard
[ -n "$(where 09-colors-standard 255 0 0)" ] || fail "Standard's red is not back"
key Escape Escape Escape

# 5. Edit Sunset: another existing name asks first.
open_dialog
key ctrl+a; xdotool type --delay 60 "Sunset"
xdotool mousemove $((rx - 2 * step)) "$ry" click 1; sleep 0.4
key alt+b ctrl+a; xdotool type --delay 60 "30"
key alt+s
shot 10-before; answer 10-overwrite Return
sleep 0.5
grep -q '^0=C.100,Y.100,M.100,K.30' "$ini" || fail "black's edit was not saved: $(cat "$ini")"

# 6. Remove Sunset.
key ctrl+a; xdotool type --delay 60 "Sunset"
key alt+r
answer 11-remove Return
sleep 0.5
shot 12-removed
grep -q 'Sunset' "$ini" && fail "Sunset is still in the file: $(cat "$ini")"
key Escape
sleep 0.5
eval "$(xdotool getwindowgeometry --shell "$win")"
xdotool mousemove $((X + 600)) $((Y + 500)) click 1; sleep 0.5
key alt+c p
shot 13-palettes-after
key Escape Escape Escape
grep -q '^\[Standard\]' "$ini" && grep -q '^\[Warm\]' "$ini" || fail "other palettes were lost"

echo "palettes: ok"
