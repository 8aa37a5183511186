#!/usr/bin/env bash
# The Debian package as a user gets it: built by CPack, checked by lintian (no error), installed
# with dpkg -i where that is allowed (CI runs as root and sets CI), else unpacked into a temporary
# root; then the installed programs answer --version, their man pages render, the desktop files
# validate, and the installed program opens a PIX file named on its command line in a real window.
# Finally the package is removed again.
# usage: package_test.sh BUILD_DIR
set -uo pipefail
build=$1
work=$(mktemp -d)
chmod 755 "$work"
pids=()
installed=""
cleanup() {
    local i
    for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null; done
    wait 2>/dev/null
    [ -n "$installed" ] && dpkg -r pitwright >/dev/null 2>&1
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

cmake --build "$build" --target package >"$work/cpack.log" 2>&1 || { cat "$work/cpack.log"; fail "cpack"; }
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$build/CMakeCache.txt")
deb=$build/pitwright_${version}_$(dpkg --print-architecture).deb
[ -f "$deb" ] || fail "no package $deb"

# Dependencies come from the binaries: Qt, libpng and the C++ runtime at least.
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libqt6widgets6 libqt6multimedia6 libpng16-16 libstdc++6; do
    [[ $depends == *"$lib "* || $depends == *"$lib," || $depends == *"$lib" ]] || fail "Depends lacks $lib: $depends"
done
if command -v lintian >/dev/null; then
    lintian --fail-on error "$deb" >"$work/lintian.log" 2>&1 || { cat "$work/lintian.log"; fail "lintian reports errors"; }
fi

if [ "$(id -u)" = 0 ] && [ -n "${CI:-}" ]; then
    dpkg -i "$deb" >"$work/dpkg.log" 2>&1 || { cat "$work/dpkg.log"; fail "dpkg -i"; }
    installed=yes
    root=/
else
    root=$work/root
    dpkg-deb -x "$deb" "$root" || fail "dpkg-deb -x"
fi
usr=${root%/}/usr

for f in bin/pitwright bin/pitwright-cli share/pitwright/pitwr.dat share/pitwright/readme.txt \
         share/applications/pitwright.desktop share/icons/hicolor/scalable/apps/pitwright.svg \
         share/mime/packages/pitwright.xml share/metainfo/org.example.pitwright.metainfo.xml \
         share/man/man1/pitwright.1.gz share/man/man1/pitwright-cli.1.gz \
         share/bash-completion/completions/pitwright-cli share/doc/pitwright/copyright; do
    [ -f "$usr/$f" ] || fail "not in the package: /usr/$f"
done

out=$(env -u DISPLAY "$usr/bin/pitwright" --version) || fail "pitwright --version status"
[ "$out" = "pitwright $version" ] || fail "pitwright --version said: $out"
out=$("$usr/bin/pitwright-cli" --version) || fail "pitwright-cli --version status"
[ "$out" = "pitwright-cli $version" ] || fail "pitwright-cli --version said: $out"

for page in pitwright pitwright-cli; do
    MANWIDTH=80 man --warnings -l "$usr/share/man/man1/$page.1.gz" >"$work/$page.txt" 2>"$work/$page.err" ||
        fail "man -l $page"
    [ -s "$work/$page.err" ] && { cat "$work/$page.err"; fail "man -l $page warns"; }
    grep -q "^NAME" "$work/$page.txt" && grep -q "EXIT STATUS" "$work/$page.txt" || fail "$page.1 lacks its sections"
done
# Every command of the tool is in its page.
"$usr/bin/pitwright-cli" --help | sed -n 's/^.*pitwright-cli \([a-z-]*\)\( [a-z]*\)\?.*/\1\2/p' | sed 's/ [A-Z].*//' |
    sort -u | while read -r cmd; do
        pat=$(sed 's/ *$//; s/ /  */g' <<<"$cmd")  # justified lines may widen the blanks
        grep -q "^ *$pat\b" "$work/pitwright-cli.txt" || { echo "FAIL: pitwright-cli.1 lacks '$cmd'" >&2; exit 1; }
    done || exit 1

command -v desktop-file-validate >/dev/null &&
    { desktop-file-validate "$usr/share/applications/pitwright.desktop" || fail "desktop-file-validate"; }
command -v appstreamcli >/dev/null &&
    { appstreamcli validate --no-net "$usr/share/metainfo/org.example.pitwright.metainfo.xml" >/dev/null ||
        fail "appstreamcli validate"; }
# The MIME description compiles together with the common one and adds our names and magic.
mkdir -p "$work/mime/packages"
cp /usr/share/mime/packages/freedesktop.org.xml "$usr/share/mime/packages/pitwright.xml" "$work/mime/packages/"
update-mime-database "$work/mime" >"$work/mime.log" 2>&1 || { cat "$work/mime.log"; fail "update-mime-database"; }
grep -q 'application/x-roadwrath-pixelmap:\*\.pix' "$work/mime/globs2" || fail "no *.pix glob"
grep -aq 'application/x-roadwrath-pixelmap' "$work/mime/magic" || fail "no PIX magic"

# --- the installed program opens a PIX file named on its command line ---
"$usr/bin/pitwright-cli" make-demo "$work/game" >/dev/null || fail "make-demo"
cfg=$work/cfg
mkdir -p "$cfg/pitwright"
printf '%s\r\n' "$work/game" "$work" "$work" "$work" " 1" " 1" " 1" >"$cfg/pitwright/pitwr.ini"
exec 3< <(Xvfb -displayfd 1 -screen 0 1280x1024x24 -nolisten tcp 2>/dev/null)
pids+=($!)
read -r -t 20 dispnum <&3 || fail "Xvfb did not start"
export DISPLAY=:$dispnum QT_QPA_PLATFORM=xcb
unset WAYLAND_DISPLAY
matchbox-window-manager -use_titlebar no >/dev/null 2>&1 &
pids+=($!)
env XDG_CONFIG_HOME="$cfg" "$usr/bin/pitwright" "$work/game/data/pixelmap/CARS9.PIX" >"$work/app.log" 2>&1 &
app=$!
pids+=($app)
win=""
for _ in $(seq 150); do
    win=$(xdotool search --onlyvisible --name '^Pitwright \(PIX Editor\).*CARS9\.PIX' 2>/dev/null | head -1)
    [ -n "$win" ] && break
    kill -0 "$app" 2>/dev/null || { cat "$work/app.log" >&2; fail "the program ended"; }
    sleep 0.2
done
[ -n "$win" ] || { cat "$work/app.log" >&2; fail "no PIX editor showing CARS9.PIX"; }
kill "$app"
wait "$app" 2>/dev/null

if [ -n "$installed" ]; then
    dpkg -r pitwright >/dev/null 2>&1 || fail "dpkg -r"
    installed=""
    [ -e /usr/bin/pitwright ] && fail "/usr/bin/pitwright left after removal"
fi
echo "package test passed"
