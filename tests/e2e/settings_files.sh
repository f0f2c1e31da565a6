#!/usr/bin/env bash
# The real program on a private X server with the settings files people keep:
# a CURVWISE.INI that is a link into a dotfiles folder and holds a 10 MB line
# and a section after it is written through the link at quit, every byte it
# did not change kept; a second start without XDG_RUNTIME_DIR is still
# refused; a read-only CURVWISE.INI is left exactly as it was.
# Usage: settings_files.sh BIN_DIR SHOT_DIR
set -u
bin=$1
shots=${2:-$bin/screenshots}
mkdir -p "$shots"
. "$(dirname "$0")/lib.sh"
mkdir -p "$XDG_CONFIG_HOME/curvewise" "$tmp/dotfiles"

start_x 1280x1024

start() {
  "$bin/curvewise" &
  pid=$!
  win=$(wait_window '^Curvewise - Untitled$' 30) || fail "main window did not appear"
  sleep 0.5
}
quit() {
  press "$win" ctrl+x
  for _ in $(seq 100); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  kill -0 $pid 2>/dev/null && fail "Ctrl+X did not close the program"
}

ini=$XDG_CONFIG_HOME/curvewise/CURVWISE.INI
real=$tmp/dotfiles/curvwise.ini
{
  printf '[Defaults]\nfGrid=1\nfunits=3\n'
  head -c $((10 << 20)) /dev/zero | tr '\0' 'x'
  printf '\n[Later]\nkept=1\n'
} >"$real"
ln -s "$real" "$ini"
size=$(stat -c %s "$real")

start
# A second copy that has no runtime folder meets the same lock.
env -u XDG_RUNTIME_DIR "$bin/curvewise" &
second=$!
box=$(wait_window '^Korvo Curvewise$' 20) || fail "second copy without XDG_RUNTIME_DIR was not refused"
press "$box" Return
for _ in $(seq 100); do kill -0 $second 2>/dev/null || break; sleep 0.1; done
kill -0 $second 2>/dev/null && fail "second copy did not end"
quit

[ -L "$ini" ] || fail "the link to the settings was replaced by a file"
grep -q '^\[Later\]$' "$real" && grep -q '^kept=1$' "$real" || fail "the section after the long line was lost"
grep -q '^funits=3$' "$real" || fail "units not kept"
grep -q '^Toolboxx=' "$real" || fail "the settings were not written through the link"
now=$(stat -c %s "$real")
[ "$now" -gt "$size" ] && [ "$now" -lt $((size + 400)) ] || fail "file went from $size to $now bytes"

# A read-only settings file stays exactly as it is.
rm "$ini"
printf '[Defaults]\nfGrid=1\n' >"$ini"
chmod 0444 "$ini"
cp -p "$ini" "$tmp/before.ini"
start
quit
cmp -s "$ini" "$tmp/before.ini" || fail "the read-only settings file was changed"
[ "$(stat -c %a "$ini")" = 444 ] || fail "the read-only settings file was replaced"
echo "e2e settings files: ok"
