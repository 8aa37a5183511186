#!/usr/bin/env bash
# Files named on the command line, in real windows (Xvfb with the matchbox window manager):
#  - a PIX file opens in the PIX editor and an FLI animation in the FLI editor, loaded (the editors
#    name the loaded file in their title); a WAV opens the sound replacer;
#  - a damaged PIX file gives the Load dialog's message, and after Return the editor stays, empty;
#    a PIX file that is not there gives "ERROR LOADING PIX FILE";
#  - the start-up's own messages come first: without pitwr.dat, "File Access Error" and the end.
# A sanitizer report in any run's output fails the check too.
# Usage: open_files.sh BIN_DIR   (the folder with pitwright, pitwright-cli and pitwr.dat)
# Exit status 77 (skipped) when Xvfb, the window manager or xdotool is not installed.
set -u
BIN_DIR=$1
source "$(dirname "$0")/../support/real_display.sh"
start_display

titles() { xdotool search --onlyvisible --name . getwindowname %@ 2>/dev/null | tr '\n' '|'; }

# A portable copy with settings that point at a demo game tree.
APP_DIR=$WORK/app
mkdir -p "$APP_DIR"
cp "$BIN_DIR/pitwright" "$BIN_DIR/pitwr.dat" "$APP_DIR/"
"$BIN_DIR/pitwright-cli" make-demo "$WORK/game" || { echo "FAIL: make-demo"; exit 1; }
printf '%s\r\n' "$WORK/game" "$WORK" "$WORK" "$WORK" " 1" " 1" " 2" >"$APP_DIR/pitwr.ini"  # starts the sound replacer
head -c 300 "$WORK/game/data/pixelmap/CARS9.PIX" >"$WORK/damaged.pix"
cp "$WORK/game/data/anim/CRASH24.FLI" "$WORK/crash.dat"  # an animation told by content alone

stop_app() {  # WHAT: ends the program started last and checks its log
    kill "$APP" 2>/dev/null
    wait "$APP" 2>/dev/null
    check_log "$APP_LOG" "$1"
}

check_open() {  # FILE TITLE_REGEX WHAT
    start_app "$APP_DIR" "$1"
    if wait_window "$2" 60; then
        echo "$3: opened"
    else
        fail "$3: no window '$2'; windows: $(titles)"
        cat "$APP_LOG"
    fi
    stop_app "$3"
}
check_open "$WORK/game/data/pixelmap/CARS9.PIX" '^Pitwright \(PIX Editor\).*/CARS9\.PIX$' "PIX file"
check_open "$WORK/crash.dat" '^Pitwright \(FLI Editor\).*/crash\.dat$' "FLI file named .dat"
check_open "$WORK/game/data/sound/BEEP.WAV" '^Pitwright \(WAV Editor\)' "WAV file"

# A damaged file: the Load dialog's message, then the editor without a document.
start_app "$APP_DIR" "$WORK/damaged.pix"
if ! wait_window '^Load PIX File$' 60; then
    fail "damaged PIX: no message; windows: $(titles)"
else
    sleep 1
    box=$(xdotool search --onlyvisible --name '^Load PIX File$' | tail -n1)
    xdotool windowactivate --sync "$box" >/dev/null 2>&1
    xdotool key Return
    wait_gone '^Load PIX File$' 15 || fail "damaged PIX: the dialog stays after the message"
    wait_window '^Pitwright \(PIX Editor\).*https' 5 || fail "damaged PIX: no empty PIX editor; windows: $(titles)"
    kill -0 "$APP" 2>/dev/null || fail "damaged PIX: the program ended"
    echo "damaged PIX: message, then the empty editor"
fi
stop_app "damaged PIX"

start_app "$APP_DIR" "$WORK/not-there.pix"
wait_window '^ERROR LOADING PIX FILE$' 60 && echo "missing PIX: ERROR LOADING PIX FILE" ||
    fail "missing PIX: no \"ERROR LOADING PIX FILE\"; windows: $(titles)"
stop_app "missing PIX"

# The start-up's messages first: without pitwr.dat the program ends before any file is opened.
NODAT=$WORK/nodat
mkdir -p "$NODAT"
cp "$BIN_DIR/pitwright" "$NODAT/"
start_app "$NODAT" "$WORK/game/data/pixelmap/CARS9.PIX"
if wait_window '^File Access Error$' 60; then
    sleep 0.5
    xdotool key Return
    if ! wait_exit "$APP" 20; then
        fail "no pitwr.dat: the program still runs"
    else
        [ "$EXIT_STATUS" -ne 0 ] || fail "no pitwr.dat: status 0"
        echo "no pitwr.dat: File Access Error, then the end"
    fi
else
    fail "no pitwr.dat: no \"File Access Error\"; windows: $(titles)"
fi
stop_app "no pitwr.dat"
exit "$FAILED"
