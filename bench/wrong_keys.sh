#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The wrong-key goal in full: makes the corpus of real MP3 files (tests/convert/make-mp3-corpus.sh,
# 57 files of 15 seconds by lame and shine) and runs bench_wrong_keys on it, which prints, per file
# and in all, the share of near-miss keys (key lengths 1 to 64, every position, a random XOR and a
# random bit each; with ALL=1 every XOR and every bit) noticed by the converter and by check, and
# the false alarms on the genuine files. Goals: at least 99 % noticed, no false alarm.
#
# Usage: bench/wrong_keys.sh [BIN_DIR]   (default build/bin; ALL=1, SECONDS_EACH adjust)
set -euo pipefail
cd "$(dirname "$0")/.."
bin_dir=${1:-build/bin}
for program in bench_wrong_keys shine-encode; do
    [ -x "$bin_dir/$program" ] || { echo "no $program in $bin_dir (build it first)" >&2; exit 1; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
bash tests/convert/make-mp3-corpus.sh "$work" "$bin_dir/shine-encode"
all=()
[ "${ALL:-0}" = 1 ] && all=(--all)
"$bin_dir/bench_wrong_keys" "${all[@]}" "$work"/*.mp3 | sed "s|$work/||"
