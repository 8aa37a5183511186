#!/bin/sh
# Runs the playback test ($1) against a PulseAudio server of its own: a null sink whose monitor the
# test records, on a private socket in a fresh directory. Ends only the server it started.
set -u
test_bin=$1
dir=$(mktemp -d "${TMPDIR:-/tmp}/pitwright-sound.XXXXXX") || exit 1
pa_pid=
finish() {
    if [ -n "$pa_pid" ]; then
        kill "$pa_pid" 2>/dev/null
        # Bounded wait for the server to go, then make sure.
        i=0
        while kill -0 "$pa_pid" 2>/dev/null && [ $i -lt 50 ]; do sleep 0.1; i=$((i + 1)); done
        kill -9 "$pa_pid" 2>/dev/null
    fi
    rm -rf "$dir"
}
trap finish EXIT
trap 'exit 1' INT TERM

# Its own home and runtime directory keep the server away from any user's sound set-up. As root
# the server warns that it is not meant to run so, and runs.
HOME=$dir XDG_RUNTIME_DIR=$dir XDG_CONFIG_HOME=$dir pulseaudio -n --daemonize=no --use-pid-file=no \
    --exit-idle-time=-1 --disallow-exit --disable-shm=yes --log-target=stderr \
    -L "module-null-sink sink_name=nullsink" \
    -L "module-native-protocol-unix socket=$dir/pa.sock auth-anonymous=1" >"$dir/pa.log" 2>&1 &
pa_pid=$!

PULSE_SERVER=unix:$dir/pa.sock
export PULSE_SERVER
i=0
until pactl info >/dev/null 2>&1; do
    i=$((i + 1))
    if [ $i -gt 100 ] || ! kill -0 "$pa_pid" 2>/dev/null; then
        echo "sound_e2e: the PulseAudio server did not start:" >&2
        cat "$dir/pa.log" >&2
        exit 1
    fi
    sleep 0.1
done

# The last test ends the server to see the window tell it.
PW_TEST_PULSE_PID=$pa_pid XDG_RUNTIME_DIR=$dir "$test_bin"
