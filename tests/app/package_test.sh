#!/usr/bin/env bash
# The Debian package as a user gets it: built by CPack, checked by lintian (no error), installed
# with dpkg -i where that is allowed (CI runs as root and sets CI), else unpacked into a temporary
# root; then the installed programs answer --version, their man pages render, the desktop files
# validate, and the installed program opens a PIX file named on its command line in a real window.
# Finally the package is removed again.
# usage: package_test.sh BUILD_DIR
set -uo pipefail
build=$1
source "$(dirname "$0")/../support/real_display.sh"
chmod 755 "$WORK"
installed=""
trap 'end_started; [ -n "$installed" ] && dpkg -r pitwright >/dev/null 2>&1' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }  # here a failed check ends the test at once

cmake --build "$build" --target package >"$WORK/cpack.log" 2>&1 || { cat "$WORK/cpack.log"; fail "cpack"; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb=$build/pitwright_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no package $deb"

# Dependencies come from the binaries: Qt, libpng and the C++ runtime at least.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libqt6multimedia6 libpng16-16 libstdc++6; do
    [[ $depends == *"$lib "* || $depends == *"$lib," || $depends == *"$lib" ]] || fail "Depends lacks $lib: $depends"
done
if command -v lintian >/dev/null; then
    lintian --fail-on error "$deb" >"$WORK/lintian.log" 2>&1 || { cat "$WORK/lintian.log"; fail "lintian reports errors"; }
fi

if [ "$(id -u)" = 0 ] && [ -n "${CI:-}" ]; then
    dpkg -i "$deb" >"$WORK/dpkg.log" 2>&1 || { cat "$WORK/dpkg.log"; fail "dpkg -i"; }
    installed=yes
    root=/
else
    root=$WORK/root
    dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x"
fi
usr=${root%/}/usr

for f in bin/pitwright bin/pitwright-cli share/pitwright/pitwr.dat share/pitwright/readme.txt \
         share/applications/pitwright.desktop share/icons/hicolor/scalable/apps/pitwright.svg \
         share/mime/packages/pitwright.xml share/metainfo/org.example.pitwright.metainfo.xml \
         share/man/man1/pitwright.1.gz share/man/man1/pitwright-cli.1.gz \
         share/bash-completion/completions/pitwright-cli share/doc/pitwright/copyright \
         bin/pitwright-thumbnailer share/thumbnailers/pitwright.thumbnailer share/man/man1/pitwright-thumbnailer.1.gz; do
    [ -f "$usr/$f" ] || fail "not in the package: /usr/$f"
done
# The image plugin goes where the system's Qt 6 looks for image formats.
qtplugins=$(qtpaths6 --query QT_INSTALL_PLUGINS) || fail "qtpaths6"
[ -f "${root%/}$qtplugins/imageformats/libpitwright_imageformat.so" ] ||
    fail "not in the package: $qtplugins/imageformats/libpitwright_imageformat.so"

out=$(env -u DISPLAY "$usr/bin/pitwright" --version) || fail "pitwright --version status"
[ "$out" = "pitwright $version" ] || fail "pitwright --version said: $out"
out=$("$usr/bin/pitwright-cli" --version) || fail "pitwright-cli --version status"
[ "$out" = "pitwright-cli $version" ] || fail "pitwright-cli --version said: $out"

for page in pitwright pitwright-cli pitwright-thumbnailer; do
    MANWIDTH=80 man --warnings -l "$usr/share/man/man1/$page.1.gz" >"$WORK/$page.txt" 2>"$WORK/$page.err" ||
        fail "man -l $page"
    [ -s "$WORK/$page.err" ] && { cat "$WORK/$page.err"; fail "man -l $page warns"; }
    grep -q "^NAME" "$WORK/$page.txt" && grep -q "EXIT STATUS" "$WORK/$page.txt" || fail "$page.1 lacks its sections"
done
# Every command of the tool is in its page.
"$usr/bin/pitwright-cli" --help | sed -n 's/^.*pitwright-cli \([a-z-]*\)\( [a-z]*\)\?.*/\1\2/p' | sed 's/ [A-Z].*//' |
    sort -u | while read -r cmd; do
        pat=$(sed 's/ *$//; s/ /  */g' <<<"$cmd")  # justified lines may widen the blanks
        grep -q "^ *$pat\b" "$WORK/pitwright-cli.txt" || { echo "FAIL: pitwright-cli.1 lacks '$cmd'" >&2; exit 1; }
    done || exit 1

command -v desktop-file-validate >/dev/null &&
    { desktop-file-validate "$usr/share/applications/pitwright.desktop" || fail "desktop-file-validate"; }
command -v appstreamcli >/dev/null &&
    { appstreamcli validate --no-net "$usr/share/metainfo/org.example.pitwright.metainfo.xml" >/dev/null ||
        fail "appstreamcli validate"; }
# The MIME description compiles together with the common one and adds our names and magic.
mkdir -p "$WORK/mime/packages"
cp /usr/share/mime/packages/freedesktop.org.xml "$usr/share/mime/packages/pitwright.xml" "$WORK/mime/packages/"
update-mime-database "$WORK/mime" >"$WORK/mime.log" 2>&1 || { cat "$WORK/mime.log"; fail "update-mime-database"; }
grep -q 'application/x-roadwrath-pixelmap:\*\.pix' "$WORK/mime/globs2" || fail "no *.pix glob"
grep -aq 'application/x-roadwrath-pixelmap' "$WORK/mime/magic" || fail "no PIX magic"
# The thumbnailer's entry runs the packaged program on every type it names, each one known.
entry=$usr/share/thumbnailers/pitwright.thumbnailer
grep -qx 'Exec=pitwright-thumbnailer -s %s %i %o' "$entry" || fail "thumbnailer Exec line: $(cat "$entry")"
types=$(sed -n 's/^MimeType=//p' "$entry" | tr ';' ' ')
[ -n "$types" ] || fail "the thumbnailer names no MIME type"
for t in $types; do grep -qx "$t" "$WORK/mime/types" || fail "the thumbnailer's type $t is no known MIME type"; done

# --- the installed program opens a PIX file named on its command line ---
"$usr/bin/pitwright-cli" make-demo "$WORK/game" >/dev/null || fail "make-demo"
# The packaged thumbnailer draws a demo animation's first frame (320 x 200) in 256 pixels.
"$usr/bin/pitwright-thumbnailer" -s 256 "$WORK/game/data/anim/CRASH24.FLI" "$WORK/crash.png" || fail "pitwright-thumbnailer"
[ "$(identify -format %wx%h "$WORK/crash.png")" = 256x160 ] || fail "thumbnail: $(identify "$WORK/crash.png")"
cfg=$WORK/cfg
mkdir -p "$cfg/pitwright"
printf '%s\r\n' "$WORK/game" "$WORK" "$WORK" "$WORK" " 1" " 1" " 1" >"$cfg/pitwright/pitwr.ini"
start_display
env XDG_CONFIG_HOME="$cfg" "$usr/bin/pitwright" "$WORK/game/data/pixelmap/CARS9.PIX" >"$WORK/app.log" 2>&1 &
app=$!
PIDS+=($app)
wait_window '^Pitwright \(PIX Editor\).*CARS9\.PIX' 30 || { cat "$WORK/app.log" >&2; fail "no PIX editor showing CARS9.PIX"; }
kill "$app"
wait "$app" 2>/dev/null

if [ -n "$installed" ]; then
    dpkg -r pitwright >/dev/null 2>&1 || fail "dpkg -r"
    installed=""
    [ -e /usr/bin/pitwright ] && fail "/usr/bin/pitwright left after removal"
fi
echo "package test passed"
