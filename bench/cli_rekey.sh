#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Speed of `tolvane-cli rekey` over a folder against `tolvane-cli convert --force` of the same files
# one by one: rekey probes each file for both keys and rewrites it in place in one pass, so its time
# should stay close to one conversion per file. The files are copies of one scrambled MP3 of about
# 5 MB made by lame (five minutes at 128 kbit/s). Each run of rekey moves the files to the other of
# two keys (--from/--to), so every run re-scrambles all of them; each run of convert before it
# unscrambles every file (with --key, the key it has then) into an existing ".mp3" of its name. Both
# replace files the same way (flushed to disk before and after the rename). The sides run in turns,
# RUNS times each, with a warm page cache; the median and the fastest run are shown.
# Goal: rekey <= 1.1 x convert --force.
#
# Usage: bench/cli_rekey.sh [BIN_DIR]   (default build/bin; RUNS, FILES adjust)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/timing.sh
bin_dir=${1:-build/bin}
runs=${RUNS:-5}
files=${FILES:-200}
# A program folder of its own; the key in force is the first of the two keys.
program_folder "$bin_dir"
printf '[ROTATE]\r\nKIND=0\r\nTIME=0\r\nCOUNT=0\r\n[XOR]\r\nKEY=60,126,20,169\r\n' >"$work/HexKey.key"
cp "$work/HexKey.key" "$work/a.key"
printf '[ROTATE]\r\nKIND=1\r\nTIME=1\r\nCOUNT=3\r\n[XOR]\r\nKEY=1,255,16,200\r\n' >"$work/b.key"

# Five minutes of a tone in noise at 128 kbit/s (about 5 MB), scrambled with the key in force.
sox -R -n -r 44100 -c 2 "$work/song.wav" synth 312 sine 300 synth 312 pinknoise mix tremolo 3 60 vol 0.5
lame --quiet -b 128 "$work/song.wav" "$work/song.mp3"
rm "$work/song.wav"
"$cli" convert --quiet "$work/song.mp3" "$work/song.smp"
mkdir "$work/files"
for ((i = 0; i < files; ++i)); do
    cp "$work/song.smp" "$work/files/$i.smp"
    cp "$work/song.mp3" "$work/files/$i.mp3" # replaced by each run of convert --force
done
list=("$work"/files/*.smp)
cat "${list[@]}" >/dev/null # warm the page cache


convert_each() { # key file
    local file
    for file in "${list[@]}"; do "$cli" convert --quiet --force --key "$1" "$file"; done
}

convert_times=() rekey_times=() from=a to=b
for ((run = 0; run < runs; ++run)); do
    convert_times+=("$(elapsed convert_each "$work/$from.key")")
    rekey_times+=("$(elapsed "$cli" rekey --from "$work/$from.key" --to "$work/$to.key" "$work/files")")
    read -r from to <<<"$to $from"
done
"$cli" rekey --from "$work/$from.key" --to "$work/$to.key" "$work/files"
echo "$files files of $(stat -c %s "$work/song.smp") bytes, $runs runs:"
compare rekey 1.1 "convert" "${convert_times[*]}" "rekey" "${rekey_times[*]}"
