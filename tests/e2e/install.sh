#!/usr/bin/env bash
# Installs the build into a private folder (DESTDIR and another prefix) and
# checks what the desktop needs: the layout, the link and the relative run
# path, the entry (desktop-file-validate), the document type known by name and
# by content (update-mime-database and xdg-mime in a private data folder), the
# installed program starting and finding its font manager, and the Debian
# package holding the same layout.
# Usage: install.sh BUILD_DIR
set -u
build=$1
. "$(dirname "$0")/lib.sh"

dest=$tmp/dest
prefix=/opt/curvewise-test
DESTDIR=$dest cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install failed"
root=$dest$prefix
for f in bin/curvewise lib/curvewise/curvewise lib/curvewise/libglv.so lib/curvewise/CURVWISE.FON \
         lib/curvewise/cwhelp.hlp share/applications/curvewise.desktop \
         share/mime/packages/curvewise.xml share/man/man1/curvewise.1 \
         share/icons/hicolor/scalable/apps/curvewise.svg \
         share/icons/hicolor/48x48/apps/curvewise.png share/icons/hicolor/256x256/apps/curvewise.png; do
  [ -e "$root/$f" ] || fail "installed tree lacks $f"
done
[ "$(readlink "$root/bin/curvewise")" = ../lib/curvewise/curvewise ] || fail "bin/curvewise is not a relative link"
readelf -d "$root/lib/curvewise/curvewise" | grep -q 'R.*PATH.*\[\$ORIGIN\]' || fail "run path is not \$ORIGIN"
readelf -d "$root/lib/curvewise/curvewise" | grep -q "$build" && fail "run path names the build folder"
identify -format '%wx%h' "$root/share/icons/hicolor/48x48/apps/curvewise.png" | grep -qx 48x48 || fail "48 px icon has the wrong size"
"$root/bin/curvewise" --version | grep -q '^Curvewise ' || fail "installed --version"
man -l "$root/share/man/man1/curvewise.1" >/dev/null 2>&1 || fail "manual page does not format"

desktop-file-validate "$root/share/applications/curvewise.desktop" || fail "desktop entry does not validate"

# The document type: by its name and, renamed, by its content.
data=$tmp/data
mkdir -p "$data/mime/packages"
cp "$root/share/mime/packages/curvewise.xml" "$data/mime/packages/"
update-mime-database "$data/mime" || fail "update-mime-database"
# A document the installed program saves itself, from one of the seed documents.
src=$(cd "$(dirname "$0")/../.." && pwd)/fuzz/corpus/native_doc/two-elements.cwl
doc=$tmp/card.cwl
XDG_CONFIG_HOME=$tmp/export-config "$root/bin/curvewise" --export "$doc" "$src" || fail "the installed program could not save a document"
cp "$doc" "$tmp/renamed-without-extension"
for f in "$doc" "$tmp/renamed-without-extension"; do
  t=$(XDG_DATA_HOME=$data XDG_DATA_DIRS=$data:/usr/share xdg-mime query filetype "$f" 2>/dev/null)
  [ "$t" = application/x-curvewise ] || fail "xdg-mime names $f as '$t'"
done

# The installed program starts and finds libglv.so beside itself (without it
# the refusal box would stand instead of the titled window).
export XDG_CONFIG_HOME=$tmp/config XDG_RUNTIME_DIR=$tmp/run
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export QT_QPA_PLATFORM=xcb
start_x 1024x768
"$root/bin/curvewise" &
pid=$!
ok=""
for _ in $(seq 300); do
  xdotool search --name '^Curvewise - Untitled$' >/dev/null 2>&1 && { ok=1; break; }
  sleep 0.1
done
kill $pid 2>/dev/null
[ -n "$ok" ] || fail "the installed program did not start"

# The Debian package holds the same layout and names its dependencies.
(cd "$build" && cpack -G DEB -B "$tmp/pkg" >/dev/null 2>&1) || fail "cpack failed"
deb=$(ls "$tmp"/pkg/curvewise_*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "no package made"
listing=$(dpkg -c "$deb")
for f in ./usr/bin/curvewise ./usr/lib/curvewise/curvewise ./usr/lib/curvewise/libglv.so \
         ./usr/lib/curvewise/CURVWISE.FON ./usr/lib/curvewise/cwhelp.hlp \
         ./usr/share/applications/curvewise.desktop ./usr/share/mime/packages/curvewise.xml \
         ./usr/share/icons/hicolor/scalable/apps/curvewise.svg ./usr/share/man/man1/curvewise.1; do
  grep -q " $f\( \|$\)" <<<"$listing" || fail "package lacks $f"
done
deps=$(dpkg-deb -f "$deb" Depends)
for d in libqt6widgets6 libfreetype6 libfontconfig1 fonts-urw-base35; do
  grep -q "$d" <<<"$deps" || fail "package does not depend on $d ($deps)"
done
echo "install checks passed"
