#!/usr/bin/env bash
# Leaving an editor with edits not saved, in real windows (Xvfb with the matchbox window manager),
# driven by the keyboard:
#  - the FLI editor on CRASH24.FLI: Delete takes frame 1; File > Exit asks "Unsaved Changes";
#    Return (No, the default) keeps the program and the editor; Exit again and Yes (Alt+Y) ends
#    the program with status 0, and the file keeps its 24 frames;
#  - the same editor with nothing unsaved: File > Exit ends the program at once, asking nothing.
# Usage: leave_with_edits.sh BIN_DIR   (the folder with pitwright, pitwright-cli and pitwr.dat)
# Exit status 77 (skipped) when Xvfb, the window manager or xdotool is not installed.
set -u
BIN_DIR=$1
source "$(dirname "$0")/../support/real_display.sh"
start_display

APP_DIR=$WORK/app
mkdir -p "$APP_DIR"
cp "$BIN_DIR/pitwright" "$BIN_DIR/pitwr.dat" "$APP_DIR/"
"$BIN_DIR/pitwright-cli" make-demo "$WORK/game" >/dev/null || { echo "FAIL: make-demo"; exit 1; }
printf '%s\r\n' "$WORK/game" "$WORK" "$WORK" "$WORK" " 1" " 1" " 3" >"$APP_DIR/pitwr.ini"
CRASH=$WORK/game/data/anim/CRASH24.FLI
frames() { "$BIN_DIR/pitwright-cli" fli info "$CRASH" | sed -n 's/^Frames = \([0-9]*\)$/\1/p'; }
EDITOR='^Pitwright \(FLI Editor\).*CRASH24\.FLI$'

# File > Exit from the keyboard: the menu bar's File menu, then its last item.
exit_by_menu() {
    xdotool windowactivate --sync "$WINDOW" >/dev/null 2>&1
    xdotool key alt+f
    sleep 0.5
    xdotool key Up Return
}

# --- with an edit not saved ---
start_app "$APP_DIR" "$CRASH"
if ! wait_window "$EDITOR" 60; then
    fail "the FLI editor did not open CRASH24.FLI"
else
    editor=$WINDOW
    sleep 1
    xdotool windowactivate --sync "$editor" >/dev/null 2>&1
    xdotool key Delete  # the frame shown, frame 1, goes
    sleep 0.5
    exit_by_menu
    if ! wait_window '^Unsaved Changes$' 20; then
        fail "Exit after a deleted frame asked nothing"
    else
        sleep 0.5
        xdotool key Return  # No, the default
        wait_gone '^Unsaved Changes$' 10 || fail "the question stays after No"
        sleep 1
        kill -0 "$APP" 2>/dev/null || fail "No ended the program"
        WINDOW=$editor
        window_shown "$EDITOR" || fail "No closed the editor"
        exit_by_menu
        if wait_window '^Unsaved Changes$' 20; then
            sleep 0.5
            xdotool key alt+y
            if wait_exit "$APP" 20; then
                [ "$EXIT_STATUS" -eq 0 ] || fail "Yes: the program ended with status $EXIT_STATUS"
                echo "Exit with a frame deleted: asked; No stayed, Yes ended the program"
            else
                fail "Yes: the program still runs 20 s later"
            fi
        else
            fail "the second Exit asked nothing"
        fi
    fi
fi
check_log "$APP_LOG" "an edit not saved"
[ "$(frames)" = 24 ] || fail "CRASH24.FLI has $(frames) frames after leaving without saving"

# --- nothing unsaved: Exit ends the program at once ---
start_app "$APP_DIR" "$CRASH"
if wait_window "$EDITOR" 60; then
    sleep 1
    exit_by_menu
    if wait_exit "$APP" 20; then
        [ "$EXIT_STATUS" -eq 0 ] || fail "nothing unsaved: status $EXIT_STATUS"
        echo "Exit with nothing unsaved: ended at once"
    else
        fail "nothing unsaved: the program still runs 20 s after Exit; windows: $(xdotool search --onlyvisible --name . getwindowname %@ | tr '\n' '|')"
    fi
else
    fail "the FLI editor did not open CRASH24.FLI the second time"
fi
check_log "$APP_LOG" "nothing unsaved"
exit "$FAILED"
