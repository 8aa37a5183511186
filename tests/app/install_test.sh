#!/usr/bin/env bash
# Installs the build into a temporary prefix and runs the installed program as a user who cannot
# write to it: with no pitwr.ini anywhere, the Default Settings window opens, and its OK writes
# pitwr.ini into that user's configuration directory, not beside the program.
# usage: install_test.sh BUILD_DIR
set -uo pipefail
build=$1
work=$(mktemp -d)
chmod 755 "$work"
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null; done
    wait 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

prefix=$work/prefix
cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install"
for f in bin/pitwright bin/pitwright-cli share/pitwright/pitwr.dat share/pitwright/readme.txt \
         share/applications/pitwright.desktop share/icons/hicolor/scalable/apps/pitwright.svg; do
    [ -f "$prefix/$f" ] || fail "not installed: $f"
done
[ "$(stat -c %s "$prefix/share/pitwright/pitwr.dat")" = 3692 ] || fail "pitwr.dat size"
for f in bin/pitwright-thumbnailer share/thumbnailers/pitwright.thumbnailer share/man/man1/pitwright-thumbnailer.1.gz; do
    [ -f "$prefix/$f" ] || fail "not installed: $f"
done
# The image plugin lies in Qt's plugins folder under the prefix (lib/<multiarch>/qt6/plugins here).
[ -n "$(find "$prefix/lib" -path '*/qt6/plugins/imageformats/libpitwright_imageformat.so' 2>/dev/null)" ] ||
    fail "the image plugin is not under $prefix/lib/.../qt6/plugins/imageformats"

# The installed thumbnailer finds pitwr.dat in the prefix's share/pitwright and writes nothing but
# its picture: the 64 x 40 first frame, twice its size in 128 pixels, is 128 x 80.
"$prefix/bin/pitwright-cli" make-demo "$work/game" >/dev/null || fail "make-demo"
pixdir=$work/game/data/pixelmap
before=$(ls -A "$pixdir")
env XDG_CONFIG_HOME="$work/no-settings" "$prefix/bin/pitwright-thumbnailer" -s 128 "$pixdir/CARS9.PIX" "$work/cars9.png" ||
    fail "pitwright-thumbnailer on CARS9.PIX"
[ "$(identify -format %wx%h "$work/cars9.png")" = 128x80 ] || fail "thumbnail size $(identify "$work/cars9.png")"
[ "$(ls -A "$pixdir")" = "$before" ] || fail "the thumbnailer wrote beside its input"

# --version and --help need no display.
out=$(env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM= "$prefix/bin/pitwright" --version) || fail "--version status"
[[ $out =~ ^pitwright\ [0-9]+\.[0-9]+ ]] || fail "--version said: $out"
env -u DISPLAY "$prefix/bin/pitwright" --help | grep -q '^Usage: pitwright' || fail "--help"
out=$("$prefix/bin/pitwright-cli" --version) || fail "cli --version status"
[[ $out =~ ^pitwright-cli\ [0-9]+\.[0-9]+ ]] || fail "cli --version said: $out"
# --help for the whole tool and for one command: that command's usage lines only, on stdout.
"$prefix/bin/pitwright-cli" --help | grep -q '^Exit status' || fail "cli --help"
out=$("$prefix/bin/pitwright-cli" wav --help) || fail "cli wav --help status"
[ "$(grep -c 'pitwright-cli wav ' <<<"$out")" = "$(grep -c . <<<"$out")" ] || fail "wav --help said: $out"
out=$("$prefix/bin/pitwright-cli" pix export -h) || fail "cli pix export -h status"
[[ $out == "usage: pitwright-cli pix export "* ]] && [ "$(grep -c . <<<"$out")" = 1 ] || fail "pix export -h said: $out"
"$prefix/bin/pitwright-cli" nosuch --help 2>/dev/null && fail "help for an unknown command succeeded"

# Somebody other than the owner of the install: as root, the unprivileged 'nobody'.
cfg=$work/cfg
mkdir -p "$cfg/home"
as_user=()
if [ "$(id -u)" = 0 ]; then
    chown -R nobody "$cfg"
    as_user=(setpriv --reuid=nobody --regid=nogroup --clear-groups --)
fi

# A display of our own with the window manager the program is used under.
exec 3< <(Xvfb -displayfd 1 -screen 0 1024x768x24 -ac -nolisten tcp 2>/dev/null)
pids+=($!)
read -r -t 20 dispnum <&3 || fail "Xvfb did not start"
export DISPLAY=:$dispnum
matchbox-window-manager -use_titlebar no >/dev/null 2>&1 &
pids+=($!)

env HOME="$cfg/home" XDG_CONFIG_HOME="$cfg" QT_QPA_PLATFORM=xcb \
    "${as_user[@]}" "$prefix/bin/pitwright" >"$work/app.log" 2>&1 &
app=$!
pids+=($app)

win=""
for _ in $(seq 100); do
    win=$(xdotool search --onlyvisible --name '^Default Settings$' 2>/dev/null | head -1)
    [ -n "$win" ] && break
    kill -0 "$app" 2>/dev/null || { cat "$work/app.log" >&2; fail "the program ended"; }
    sleep 0.2
done
[ -n "$win" ] || fail "no Default Settings window"

# OK is the default button; Tab moves on from a list, which keeps Return for itself.
ini=$cfg/pitwright/pitwr.ini
for _ in $(seq 40); do
    xdotool windowactivate --sync "$win" >/dev/null 2>&1 || xdotool windowfocus "$win" 2>/dev/null
    xdotool key Return
    sleep 0.5
    [ -f "$ini" ] && break
    xdotool key Tab
done
[ -f "$ini" ] || { cat "$work/app.log" >&2; fail "pitwr.ini was not written to $ini"; }
[ "$(tr -cd '\n' < "$ini" | wc -c)" = 7 ] || fail "pitwr.ini has not seven lines"
[ -e "$prefix/bin/pitwr.ini" ] && fail "pitwr.ini written beside the program"
[ "$(stat -c %a "$cfg/pitwright")" = 700 ] || fail "configuration directory not private"
kill -0 "$app" 2>/dev/null || fail "the program ended after OK"
echo "install test passed"
