#!/usr/bin/env bash
# Prints from the real program on a private X server to a print daemon of
# its own: a raw queue whose device writes each job to a file. A baseline
# gets "Print me", Ctrl+P opens the Print dialog, Enter prints; Ghostscript
# then reads the job as one page with ink. Then 99 copies are asked for and
# Cancel in the printing box is clicked while they go out: the run stops,
# the job being sent is cancelled in the daemon (none left pending, held or
# printing, no partial job on the device) and the window takes commands
# again. Screenshots are kept.
# Usage: print.sh BIN_DIR SHOT_DIR
set -u
bin=$1
shots=${2:-$bin/screenshots}
mkdir -p "$shots"
. "$(dirname "$0")/lib.sh"

fail() { echo "FAIL: $*"; [ -f "$tmp/cups/log/error_log" ] && tail -5 "$tmp/cups/log/error_log"; exit 1; }
command -v cupsd >/dev/null && command -v lpadmin >/dev/null || { echo "SKIP: no cupsd"; exit 0; }

# The print daemon: its own folder and socket.
c=$tmp/cups
mkdir -p $c/spool $c/cache $c/log $c/state $c/out $c/bin/backend
chmod 755 $tmp $c; chmod 1777 $c/out $c/spool
for x in /usr/lib/cups/*; do [ "$(basename $x)" = backend ] || ln -s $x $c/bin/; done
cat >$c/bin/backend/cwout <<'B'
#!/bin/sh
[ $# -eq 0 ] && { echo 'direct cwout "Unknown" "File"'; exit 0; }
out="${DEVICE_URI#cwout:}-$1"
if [ -n "$6" ]; then cat "$6" > "$out.tmp"; else cat > "$out.tmp"; fi
mv "$out.tmp" "$out"
B
chmod 755 $c/bin/backend/cwout
printf 'Listen %s/sock\nLogLevel warn\n<Location />\nOrder allow,deny\nAllow all\n</Location>\n<Policy default>\n<Limit All>\nOrder allow,deny\nAllow all\n</Limit>\n</Policy>\n' $c >$c/cupsd.conf
{
  echo "ServerRoot $c"; echo "RequestRoot $c/spool"; echo "TempDir $c/spool"
  echo "CacheDir $c/cache"; echo "StateDir $c/state"; echo "ErrorLog $c/log/error_log"
  echo "AccessLog $c/log/access_log"; echo "PageLog $c/log/page_log"
  echo "ServerBin $c/bin"; echo "DataDir /usr/share/cups"
  [ "$(id -u)" = 0 ] || { echo "User $(id -un)"; echo "SystemGroup $(id -gn)"; }
} >$c/cups-files.conf
cupsd -f -c $c/cupsd.conf -s $c/cups-files.conf &
export CUPS_SERVER=$c/sock
for _ in $(seq 100); do [ -S $c/sock ] && break; sleep 0.05; done
[ -S $c/sock ] || fail "the private cupsd did not start"
lpadmin -p test -E -v cwout:$c/out/job -m raw 2>/dev/null || fail "no test queue"
lpadmin -d test || fail "the test queue is not the default"

start_x 1280x1024

"$bin/curvewise" &
win=""
for _ in $(seq 300); do
  win=$(xdotool search --name '^Curvewise - Untitled$' 2>/dev/null | head -1)
  [ -n "$win" ] && break
  sleep 0.1
done
[ -n "$win" ] || fail "main window did not appear"
sleep 1
eval "$(xdotool getwindowgeometry --shell "$win")"
wx=$X wy=$Y

# The line tool, a baseline, the text.
xdotool mousemove $((wx + 36)) $((wy + 71 + 50)) click 1
sleep 0.3
y0=$((wy + 336)) x0=$((wx + 320)) x1=$((wx + 720))
drag $x0 $y0 $x1 $y0
xdotool type --delay 120 "Print me"
sleep 1

xdotool key ctrl+p
pd=""
for _ in $(seq 50); do pd=$(xdotool search --name '^Print$' 2>/dev/null | head -1); [ -n "$pd" ] && break; sleep 0.1; done
[ -n "$pd" ] || fail "the Print dialog did not open (is File > Print enabled?)"
sleep 0.5
shot print-01-dialog
xdotool key Return
job=""
for _ in $(seq 100); do job=$(ls $c/out/job-* 2>/dev/null | head -1); [ -n "$job" ] && break; sleep 0.1; done
[ -n "$job" ] || fail "no job reached the queue's device"
shot print-02-after
gs -q -dNOPAUSE -dBATCH -dSAFER -r36 -sDEVICE=pgmraw -sOutputFile=$tmp/page%d.pgm "$job" || fail "Ghostscript cannot read the job"
[ -f $tmp/page1.pgm ] && [ ! -f $tmp/page2.pgm ] || fail "the job is not one page"
convert $tmp/page1.pgm "$shots/print-03-page.png"
ink=$(convert $tmp/page1.pgm -threshold 50% -format '%[fx:1-mean]' info:)
awk -v a="$ink" 'BEGIN { exit !(a > 0) }' || fail "the printed page has no ink"
echo "OK: one page, ink $ink"

# 2. Cancel with real input. A second, longer line makes each copy slower.
xdotool mousemove $((wx + 36)) $((wy + 71 + 50)) click 1
sleep 0.3
drag $x0 $((y0 + 80)) $x1 $((y0 + 80))
xdotool type --delay 40 "Stop the run in the middle of its copies"
sleep 1
xdotool key ctrl+p
wait_window '^Print$' 5 >/dev/null || fail "the Print dialog did not open again"
sleep 0.5
xdotool type --delay 80 "99"
xdotool key Return
box=$(wait_window '^Printing$' 5) || fail "the printing box did not show"
eval "$(xdotool getwindowgeometry --shell "$box")"
# Cancel sits centred near the box's foot (46..60 of its 66 dialog units).
xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT * 80 / 100))
shot print-04-printing
xdotool click 1
for _ in $(seq 50); do xdotool search --name '^Printing$' >/dev/null 2>&1 || break; sleep 0.1; done
xdotool search --name '^Printing$' >/dev/null 2>&1 && fail "the printing box stayed after Cancel"
sleep 1
shot print-05-cancelled
left=$(lpstat -h $c/sock -o test 2>&1)
[ -z "$left" ] || fail "jobs left in the daemon after Cancel: $left"
files=$(ls $c/out/ | grep -vc tmp)
jobs=$(lpstat -h $c/sock -W completed -o test 2>/dev/null | wc -l)
[ "$files" -lt 100 ] || fail "all 99 copies came out despite Cancel"
for f in $c/out/job-*; do
  case $f in *.tmp) fail "a partial job on the device: $f" ;; esac
  tail -c 7 "$f" | grep -q '%%EOF' || fail "a job on the device is not whole: $f"
done
[ "$jobs" -gt "$files" ] || fail "no job was cancelled ($jobs finished, $files on the device)"
# The main window takes commands again: the Print dialog opens once more.
xdotool key ctrl+p
wait_window '^Print$' 5 >/dev/null || fail "the main window stayed disabled after Cancel"
xdotool key Escape
echo "OK: Cancel after $((files - 1)) of 99 copies, $((jobs - files)) job cancelled, none left in the daemon"
