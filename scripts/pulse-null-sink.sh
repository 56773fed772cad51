# SPDX-License-Identifier: GPL-3.0-or-later
# Functions to start and stop a private PulseAudio server whose only output is a null sink.
# Source this file; start_null_sink exports PULSE_SERVER, XDG_RUNTIME_DIR and TOLVANE_NULL_SINK.

start_null_sink() {
    TOLVANE_PULSE_DIR=$(mktemp -d)
    chmod 700 "$TOLVANE_PULSE_DIR"
    export XDG_RUNTIME_DIR=$TOLVANE_PULSE_DIR
    export TOLVANE_NULL_SINK=tolvane_null
    pulseaudio -n --daemonize=no --exit-idle-time=-1 --disallow-exit \
        --load=module-native-protocol-unix \
        --load="module-null-sink sink_name=$TOLVANE_NULL_SINK" \
        >"$TOLVANE_PULSE_DIR/pulse.log" 2>&1 &
    TOLVANE_PULSE_PID=$!
    export PULSE_SERVER="unix:$XDG_RUNTIME_DIR/pulse/native"
    for _ in $(seq 1 100); do
        if pactl info >/dev/null 2>&1; then
            export SDL_AUDIODRIVER=pulseaudio
            return 0
        fi
        sleep 0.1
    done
    echo "warning: the PulseAudio null sink did not start" >&2
    cat "$TOLVANE_PULSE_DIR/pulse.log" >&2 || true
    return 1
}

stop_null_sink() {
    if [ -n "${TOLVANE_PULSE_PID:-}" ]; then
        kill "$TOLVANE_PULSE_PID" 2>/dev/null || true
        wait "$TOLVANE_PULSE_PID" 2>/dev/null || true
    fi
    [ -n "${TOLVANE_PULSE_DIR:-}" ] && rm -rf "$TOLVANE_PULSE_DIR"
}
