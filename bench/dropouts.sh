#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Dropouts of playback through a real sound server: `tolvane-cli play` plays an 8 s tone on a
# PulseAudio null sink whose monitor is recorded, and the gaps of 2 ms or more of near-silence
# inside the tone are counted (a recorder that could not keep up loses data: the tone is shorter). Runs RUNS times on the machine as it is ("idle") and RUNS times
# while 2 x nproc busy loops run ("load"). Goal: no gap in any run.
# Usage: bench/dropouts.sh [BUILD_DIR] [RUNS]
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$top/build}" && pwd)
runs=${2:-10}
cli=$build/bin/tolvane-cli
work=$(mktemp -d)
busy=()

# shellcheck source=../scripts/pulse-null-sink.sh
source "$top/scripts/pulse-null-sink.sh"
stop_busy() {
    for pid in "${busy[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${busy[@]}"; do wait "$pid" 2>/dev/null || true; done
    busy=()
}
cleanup() {
    stop_busy
    stop_null_sink
    rm -rf "$work"
}
trap cleanup EXIT
start_null_sink

sox -n -r 44100 -c 2 -b 16 "$work/tone.wav" synth 8 sine 440 vol 0.5
lame --quiet -b 192 "$work/tone.wav" "$work/tone.mp3"

# Prints the number of gaps in a recording and their lengths in ms.
count_gaps() {
    python3 - "$1" <<'PY'
import array, sys
samples = array.array('h', open(sys.argv[1], 'rb').read())
frames = [max(abs(samples[i]), abs(samples[i + 1])) for i in range(0, len(samples) - 1, 2)]
loud = [i for i, value in enumerate(frames) if value > 1000]
if not loud:
    print("no tone recorded")
    sys.exit(0)
gaps, run = [], 0
for value in frames[loud[0]:loud[-1] + 1]:
    if value < 300:
        run += 1
        continue
    if run >= 88:  # 2 ms at 44100 Hz
        gaps.append(run)
    run = 0
print(f"{len(gaps)} gaps {' '.join(f'{g / 44.1:.1f}ms' for g in gaps)} (tone {(loud[-1] - loud[0]) / 44100:.2f} s)")
PY
}

play_runs() {
    local label=$1 total=0
    for run in $(seq 1 "$runs"); do
        parec -d "$TOLVANE_NULL_SINK.monitor" --latency-msec=20 --format=s16le --rate=44100 --channels=2 --raw \
            "$work/recording.raw" &
        local recorder=$!
        sleep 0.3
        ${PLAYER:-"$cli" play --quiet} "$work/tone.mp3"
        sleep 0.5
        kill "$recorder"
        wait "$recorder" 2>/dev/null || true
        local result
        result=$(count_gaps "$work/recording.raw")
        echo "$label run $run: $result"
        [[ $result =~ ^[0-9]+ ]] && total=$((total + BASH_REMATCH))
    done
    echo "$label: $total gaps in $runs runs (load average $(cut -d' ' -f1-3 /proc/loadavg))"
}

play_runs idle
for _ in $(seq 1 $((2 * $(nproc)))); do
    (while :; do :; done) &
    busy+=($!)
done
play_runs load
stop_busy
