#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# How long `tolvane-cli play --device 0` (the "no sound" device, which plays in real time) takes for
# a two-second tone, plain and scrambled, against the same program given a file it cannot play (what
# starting and ending the program cost). Goal: playing <= 2 s + that cost + 0.1 s: the file is heard
# in its own time and the program ends with it. RUNS times each, in turns; median and fastest.
#
# Usage: bench/cli_play.sh [BIN_DIR]   (default build/bin; RUNS adjusts)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/timing.sh
bin_dir=${1:-build/bin}
runs=${RUNS:-5}
program_folder "$bin_dir"
"$cli" key >/dev/null
sox -R -n -r 44100 -c 2 "$work/tone.wav" synth 2 sine 440 vol 0.5
lame --quiet -b 128 "$work/tone.wav" "$work/tone.mp3"
"$cli" convert --to smp "$work/tone.mp3" "$work/tone.smp" >/dev/null
head -c 8192 /dev/zero | tr '\0' 'Z' >"$work/noise.mp3"

start_cost="" plain="" scrambled=""
for _ in $(seq "$runs"); do
    start_cost+=" $(elapsed "$cli" play --device 0 "$work/noise.mp3" 2>/dev/null || true)"
    plain+=" $(elapsed "$cli" play --device 0 "$work/tone.mp3")"
    scrambled+=" $(elapsed "$cli" play --device 0 "$work/tone.smp")"
done
cost=$(tr ' ' '\n' <<<"$start_cost" | sed '/^$/d' | median)
echo "start and end of the program: median $(ms "$cost")"
for side in plain scrambled; do
    times=$(tr ' ' '\n' <<<"${!side}" | sed '/^$/d')
    printf '%-10s median %s, fastest %s (goal <= %s)\n' "$side:" "$(ms "$(median <<<"$times")")" \
        "$(ms "$(fastest <<<"$times")")" "$(ms $((2000000 + cost + 100000)))"
done
