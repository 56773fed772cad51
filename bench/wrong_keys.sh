#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The wrong-key goal in full: makes the corpus of real MP3 files (tests/convert/make-mp3-corpus.sh,
# 57 files of 15 seconds by lame and shine) and, with MESSY=1, the messy corpus made from some of
# them and two sox songs (make-messy-mp3), and runs bench_wrong_keys on each, which prints, per file
# and in all, the share of near-miss keys (key lengths 1 to 64, every position, a random XOR and a
# random bit each; with ALL=1 every XOR and every bit) noticed by the converter and by check, and
# the false alarms on the genuine files. Goals: at least 99 % noticed, no false alarm.
#
# Usage: bench/wrong_keys.sh [BIN_DIR]   (default build/bin; ALL=1, MESSY=1, SECONDS_EACH adjust;
# MISSES=1 lists every near miss left unnoticed)
set -euo pipefail
cd "$(dirname "$0")/.."
bin_dir=${1:-build/bin}
for program in bench_wrong_keys shine-encode make-messy-mp3; do
    [ -x "$bin_dir/$program" ] || { echo "no $program in $bin_dir (build it first)" >&2; exit 1; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
bash tests/convert/make-mp3-corpus.sh "$work" "$bin_dir/shine-encode"
all=()
[ "${ALL:-0}" = 1 ] && all=(--all)
[ "${MISSES:-0}" = 1 ] && all+=(--misses)
"$bin_dir/bench_wrong_keys" "${all[@]}" "$work"/*.mp3 | sed "s|$work/||"
[ "${MESSY:-0}" = 1 ] || exit 0
mkdir "$work/songs" "$work/messy"
for name in cbr128-44k vbr5-22k-mono cbr8-8k-mono free200-44k crc128-44k vbr2-48k; do
    cp "$work"/*-"$name".mp3 "$work/songs/$name.mp3"
done
sox -R -n -r 32000 -c 2 "$work/songs/sox-32k.mp3" synth 6 pluck 220 pluck 330
sox -R -n -r 22050 -c 1 "$work/songs/sox-22k-mono.mp3" synth 6 pluck 220 pluck 330
"$bin_dir/make-messy-mp3" "$work/messy" "$work"/songs/*.mp3 >/dev/null
"$bin_dir/bench_wrong_keys" "${all[@]}" "$work"/messy/*.mp3 | sed "s|$work/messy/||"
