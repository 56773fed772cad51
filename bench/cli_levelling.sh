#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Speed and peak memory of `tolvane-cli batch --to smp --normalize` over SONGS songs of SECONDS_PER_SONG
# seconds each (pink noise at different volumes, made here with sox and lame): the default number
# of gain programs at once (one per processor) against --jobs 1, and against mp3gain run file by
# file from a shell loop (what levelling alone costs, one file at a time). Every run starts from a
# fresh copy of the songs, since levelling changes them; the copy is not timed. For reference, the
# same mp3gain runs one per processor from xargs show the speed the machine allows. They run in
# turns, RUNS times each; the median and fastest times are shown, the speed-up of the default over
# --jobs 1, and the largest peak memory (resident set) of tolvane-cli in each mode. The machine's
# load while it ran is printed too: other work on the processors lowers the speed-up.
#
# Usage: bench/cli_levelling.sh [BIN_DIR]   (default build/bin; RUNS, SONGS, SECONDS_PER_SONG adjust)
set -euo pipefail
cd "$(dirname "$0")/.."
bin_dir=${1:-build/bin}
runs=${RUNS:-3}
songs=${SONGS:-64}
seconds=${SECONDS_PER_SONG:-60}
[ -x "$bin_dir/tolvane-cli" ] || { echo "no tolvane-cli in $bin_dir (build it first)" >&2; exit 1; }
command -v lame >/dev/null && command -v mp3gain >/dev/null && command -v sox >/dev/null &&
    [ -x /usr/bin/time ] || bash scripts/install-deps.sh

work=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
cp "$bin_dir/tolvane-cli" "$work/"
cli="$work/tolvane-cli"
"$cli" key >/dev/null
mp3gain=$(command -v mp3gain)

# The songs: pink noise from very quiet to loud, encoded in parallel.
mkdir "$work/songs"
seq 0 $((songs - 1)) | xargs -P "$(nproc)" -I{} sh -c '
    volume=$(awk "BEGIN { printf \"%.3f\", 0.05 + 0.75 * ({} % 16) / 15 }")
    sox -V1 -n -r 44100 -c 2 -b 16 "'"$work"'/song{}.wav" synth '"$seconds"' pinknoise vol "$volume"
    lame --quiet -b 128 "'"$work"'/song{}.wav" "'"$work"'/songs/song{}.mp3"
    rm "'"$work"'/song{}.wav"'

source bench/timing.sh
# Times a command over a fresh copy of the songs: "MICROSECONDS PEAK_KIB" of tolvane-cli (or the shell).
timed() {
    rm -rf "$work/run"
    cp -r "$work/songs" "$work/run"
    sync
    local start end
    start=$(date +%s%N)
    /usr/bin/time -o "$work/time" -f %M "$@" >/dev/null 2>"$work/err" || { cat "$work/err" >&2; exit 1; }
    end=$(date +%s%N)
    echo "$(((end - start) / 1000)) $(cat "$work/time")"
}
loop() { for f in "$work"/run/*.mp3; do "$mp3gain" -r -c "$f" >/dev/null 2>&1; done; }
# The same programs one per processor at once, with nothing else: what the machine allows.
fan_out() { printf '%s\0' "$work"/run/*.mp3 | xargs -0 -n 1 -P "$(nproc)" "$mp3gain" -r -c >/dev/null 2>&1; }
export -f loop fan_out
export work mp3gain

parallel=() serial=() shell=() fan=() parallel_kib=0 serial_kib=0
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
for ((run = 0; run < runs; ++run)); do
    read -r us _ < <(timed bash -c loop)
    shell+=("$us")
    read -r us _ < <(timed bash -c fan_out)
    fan+=("$us")
    read -r us kib < <(timed "$cli" batch --to smp --normalize --force --quiet --jobs 1 "$work/run")
    serial+=("$us") serial_kib=$((kib > serial_kib ? kib : serial_kib))
    read -r us kib < <(timed "$cli" batch --to smp --normalize --force --quiet "$work/run")
    parallel+=("$us") parallel_kib=$((kib > parallel_kib ? kib : parallel_kib))
done
load_after=$(cut -d' ' -f1-3 /proc/loadavg)

# The last run, with the default jobs, levelled and converted the songs.
cmp -s "$work/songs/song0.mp3" "$work/run/song0.mp3" && echo "warning: song0.mp3 was not levelled" >&2
[ "$(ls "$work"/run/*.smp | wc -l)" = "$songs" ] || echo "warning: not every song was converted" >&2

show() { # label, series
    printf '%-14s median %s, fastest %s\n' "$1:" "$(ms "$(tr ' ' '\n' <<<"$2" | median)")" \
        "$(ms "$(tr ' ' '\n' <<<"$2" | fastest)")"
}
echo "$songs songs of $seconds s, $runs runs, $(nproc) processors; load average before: $load_before, after: $load_after"
show "default jobs" "${parallel[*]}"
show "--jobs 1" "${serial[*]}"
show "shell loop" "${shell[*]}"
show "xargs -P $(nproc)" "${fan[*]}"
printf 'speed-up of the default over --jobs 1: median %s, fastest %s (goal >= %s)\n' \
    "$(ratio "$(tr ' ' '\n' <<<"${serial[*]}" | median)" "$(tr ' ' '\n' <<<"${parallel[*]}" | median)")" \
    "$(ratio "$(tr ' ' '\n' <<<"${serial[*]}" | fastest)" "$(tr ' ' '\n' <<<"${parallel[*]}" | fastest)")" \
    "$(awk -v n="$(nproc)" 'BEGIN { printf "%.1f", 0.7 * n }')"
echo "peak memory of tolvane-cli: default jobs $((parallel_kib / 1024)) MiB, --jobs 1 $((serial_kib / 1024)) MiB"
