#!/usr/bin/env bash
# Start-up message boxes in real windows (Xvfb with the matchbox window manager), driven by the
# keyboard as a user would drive them:
#  - with pitwr.dat missing or one byte short, "File Access Error" shows, and after Return the
#    program ends by itself with a non-zero status;
#  - with a pitwr.ini that cannot be written (here a directory of that name), the start-up Default
#    Settings window opens; a directory that went away, entered from its list by keyboard, gives
#    "ERROR ACCESSING DIRECTORY", and OK gives "Settings Not Saved": both answer Return. The
#    editor then opens, and File > EXIT ends the program with status 0.
# Usage: startup_boxes.sh BIN_DIR   (the folder that holds pitwright and pitwr.dat)
# Exit status 77 (skipped) when Xvfb, the window manager or xdotool is not installed.
set -u

BIN_DIR=$1
source "$(dirname "$0")/../support/real_display.sh"
start_display

make_bin() {  # make_bin NAME: a fresh copy of the program's folder, without pitwr.dat and pitwr.ini
    mkdir -p "$WORK/$1"
    cp "$BIN_DIR/pitwright" "$WORK/$1/"
    echo "$WORK/$1"
}

# --- 1. a missing or damaged pitwr.dat ends the program after OK ---
for case in missing short; do
    dir=$(make_bin "dat-$case")
    [ "$case" = short ] && head -c 3691 "$BIN_DIR/pitwr.dat" >"$dir/pitwr.dat"
    start_app "$dir"
    if ! wait_window "^File Access Error$" 60; then
        fail "pitwr.dat $case: no \"File Access Error\" box"
        continue
    fi
    sleep 0.5  # mapped is not yet focused
    xdotool key Return
    if ! wait_exit "$APP" 20; then
        fail "pitwr.dat $case: the program still runs 20 s after OK"
        continue
    fi
    if [ "$EXIT_STATUS" -eq 0 ]; then fail "pitwr.dat $case: the program ended with status 0"; fi
    if [ "$EXIT_STATUS" -gt 128 ]; then fail "pitwr.dat $case: the program died of signal $((EXIT_STATUS - 128))"; fi
    check_log "$APP_LOG" "pitwr.dat $case"
    echo "pitwr.dat $case: ended by itself with status $EXIT_STATUS"
done

# --- 2. boxes over the start-up Default Settings window answer ---
dir=$(make_bin settings)
cp "$BIN_DIR/pitwr.dat" "$dir/"
mkdir "$dir/pitwr.ini"  # missing as a file, and impossible to write
mkdir "$dir/gone"
start_app "$dir"
if ! wait_window "^Default Settings$" 60; then
    fail "no Default Settings window at start-up"
else
    sleep 0.5
    eval "$(xdotool getwindowgeometry --shell "$WINDOW")"  # X Y WIDTH HEIGHT of the 560 x 560 window
    # Into the Game Path list (its first entry, the root it shows), then down to this folder by
    # typing each name and Return, as the ReadMe tells users to move; a directory that went away
    # meanwhile gives "ERROR ACCESSING DIRECTORY", which must answer Return.
    xdotool mousemove $((X + 120)) $((Y + 134)) click 1
    sleep 0.7
    IFS=/ read -ra parts <<<"${dir#/}"
    for part in "${parts[@]}"; do
        xdotool type --delay 1 "$part"  # one burst: the list joins keys that come close together
        sleep 0.2
        xdotool key Return
        sleep 0.7  # the list starts a new search after a pause
    done
    rmdir "$dir/gone"
    xdotool type --delay 1 gone
    sleep 0.2
    xdotool key Return
    if ! wait_window "^ERROR ACCESSING DIRECTORY$" 10; then
        fail "no \"ERROR ACCESSING DIRECTORY\" box for a directory that went away"
    else
        sleep 0.5
        xdotool key Return
        wait_gone "^ERROR ACCESSING DIRECTORY$" 10 || fail "the \"ERROR ACCESSING DIRECTORY\" box does not answer Return"
    fi
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT - 43)) click 1  # OK under the tabs
    if ! wait_window "^Settings Not Saved$" 20; then
        fail "no \"Settings Not Saved\" box after OK"
    else
        sleep 0.5
        xdotool key Return
        if ! wait_gone "^Settings Not Saved$" 10; then
            fail "the \"Settings Not Saved\" box does not answer Return"
        elif ! wait_window '^Pitwright \(PIX Editor\)' 30; then
            fail "no PIX editor after the settings"
        else
            sleep 3  # the splash closes two seconds after the editor opens
            xdotool key alt+f
            sleep 0.5
            xdotool key Up Return  # the last item of the File menu: EXIT
            if ! wait_exit "$APP" 20; then
                fail "the program still runs after File > EXIT"
            else
                [ "$EXIT_STATUS" -eq 0 ] || fail "File > EXIT ended the program with status $EXIT_STATUS"
                echo "settings box answered; EXIT ended the program with status $EXIT_STATUS"
            fi
        fi
    fi
fi
check_log "$APP_LOG" "settings"

exit "$FAILED"
