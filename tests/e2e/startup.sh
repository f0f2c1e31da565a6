#!/usr/bin/env bash
# Starts the real program on a private X server: the main window appears titled
# "Curvewise - Untitled" and is not blank; a second start is refused while the
# first keeps running; Ctrl+X closes it and CURVWISE.INI holds every key in the
# written order; without libglv.so the program refuses to start.
# Usage: startup.sh BIN_DIR SHOT_DIR
set -u
bin=$1
shots=${2:-$bin/screenshots}
mkdir -p "$shots"
. "$(dirname "$0")/lib.sh"

start_x 1280x1024

"$bin/curvewise" &
pid=$!
win=$(wait_window '^Curvewise - Untitled$' 30) || fail "main window did not appear"
sleep 1
import -window root "$shots/startup.png" || fail "no screenshot"
sd=$(identify -format '%[fx:standard_deviation]' "$shots/startup.png")
awk -v s="$sd" 'BEGIN { exit !(s > 0.02) }' || fail "screen is blank (deviation $sd)"
eval "$(xdotool getwindowgeometry --shell "$win")"
[ "$WIDTH" -gt 200 ] && [ "$HEIGHT" -gt 200 ] || fail "main window is ${WIDTH}x${HEIGHT}"

# A second instance shows the refusal and ends; the first stays.
"$bin/curvewise" &
second=$!
box=$(wait_window '^Korvo Curvewise$' 20) || fail "second instance showed no refusal"
import -window root "$shots/second-instance.png"
press "$box" Return
for _ in $(seq 100); do kill -0 $second 2>/dev/null || break; sleep 0.1; done
kill -0 $second 2>/dev/null && fail "second instance did not end"
# The server takes the ended program's box down a moment after it exits.
wait_gone '^Korvo Curvewise$' 10 || fail "the refusal stayed after the second instance ended"
kill -0 $pid 2>/dev/null || fail "first instance ended"

# Ctrl+X closes the program and writes the settings in order.
press "$win" ctrl+x
for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
kill -0 $pid 2>/dev/null && fail "Ctrl+X did not close the program"
ini=$XDG_CONFIG_HOME/curvewise/CURVWISE.INI
[ -f "$ini" ] || fail "no CURVWISE.INI"
keys=$(grep -o '^[A-Za-z]*=' "$ini" | tr -d '=' | tr '\n' ' ')
want="fspacingint fspacingfrac fMagnification funits fPalette fRulers fGrid fSnapToGrid fDraftMode moveThreshold Toolboxx Toolboxy fSmoothEdges "
[ "$keys" = "$want" ] || fail "keys in CURVWISE.INI: '$keys'"
grep -qi '^\[Defaults\]' "$ini" || fail "no [Defaults] section"

# Without the outline-font manager the program refuses to run.
mkdir -p "$tmp/noglv"
cp "$bin/curvewise" "$tmp/noglv/"
"$tmp/noglv/curvewise" &
noglv=$!
box=$(wait_window '^Korvo Curvewise$' 20) || fail "no refusal without libglv.so"
import -window root "$shots/no-glv.png"
press "$box" Return
for _ in $(seq 100); do kill -0 $noglv 2>/dev/null || break; sleep 0.1; done
kill -0 $noglv 2>/dev/null && fail "program without libglv.so did not end"
echo "e2e startup: ok"
