# Sourced by the scripts that drive the real program in real windows. Gives each a temporary
# folder of its own ($WORK), a display of its own (start_display), and ends what the script
# started ($PIDS, in reverse order) and removes $WORK when it exits (end_started, the EXIT trap).
# `fail` notes a failed check and goes on; the script ends with status $FAILED. Below, what the
# scripts drive the program with: start_app, wait_window, wait_gone, wait_exit and check_log.
# Exits with status 77 (skipped) when Xvfb, the window manager or xdotool is not installed.

for tool in Xvfb matchbox-window-manager xdotool; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 77; }
done

WORK=$(mktemp -d "${TMPDIR:-/tmp}/pw-$(basename "$0" .sh).XXXXXX")
PIDS=()
end_started() {
    local i
    for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do kill "${PIDS[i]}" 2>/dev/null; done
    for ((i = ${#PIDS[@]} - 1; i >= 0; i--)); do wait "${PIDS[i]}" 2>/dev/null; done
    rm -rf "$WORK"
}
trap end_started EXIT
FAILED=0
fail() { echo "FAIL: $*"; FAILED=1; }

# Xvfb picks a free display number and tells it through a file descriptor; the window manager
# follows, since without one showMaximized() is ignored. The program then runs there through xcb.
start_display() {
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$WORK/display" 2>"$WORK/xvfb.log" &
    PIDS+=($!)
    for _ in $(seq 200); do [ -s "$WORK/display" ] && break; sleep 0.1; done
    [ -s "$WORK/display" ] || { echo "FAIL: Xvfb did not start"; cat "$WORK/xvfb.log"; exit 1; }
    export DISPLAY=:$(head -n1 "$WORK/display") QT_QPA_PLATFORM=xcb
    unset WAYLAND_DISPLAY
    matchbox-window-manager -use_titlebar no >/dev/null 2>&1 &
    PIDS+=($!)
    sleep 1
}

# True once the command after $1 succeeds, tried every 0.2 seconds; false after $1 seconds.
poll() {
    local end=$((SECONDS + $1))
    shift
    while ((SECONDS < end)); do
        "$@" && return 0
        sleep 0.2
    done
    return 1
}
window_shown() {
    WINDOW=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n1)
    [ -n "$WINDOW" ]
}
no_window() { [ -z "$(xdotool search --onlyvisible --name "$1" 2>/dev/null)" ]; }
process_ended() {
    kill -0 "$1" 2>/dev/null && return 1
    wait "$1"
    EXIT_STATUS=$?
    return 0
}
# True once a visible window's title matches the regular expression $1, its id then in WINDOW;
# false after $2 seconds.
wait_window() { WINDOW=""; poll "$2" window_shown "$1"; }
# True once no visible window's title matches $1; false if one still does after $2 seconds.
wait_gone() { poll "$2" no_window "$1"; }
# Waits up to $2 seconds for process $1 to end; sets EXIT_STATUS, or false if it is still running.
wait_exit() { poll "$2" process_ended "$1"; }
# Starts the program in folder $1 with the arguments that follow; sets APP, and APP_LOG to the
# file that takes its output ($1/app.log).
start_app() {
    local dir=$1
    shift
    APP_LOG=$dir/app.log
    "$dir/pitwright" "$@" >"$APP_LOG" 2>&1 &
    APP=$!
    PIDS+=("$APP")
}
# A sanitizer build reports its findings on stderr; they fail the check whatever the status.
check_log() {  # LOG WHAT
    if grep -qE "Sanitizer|runtime error:" "$1"; then
        fail "$2: sanitizer report"
        cat "$1"
    fi
}
