#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Speed of `tolvane-cli check` of many files against `cat` of the same files: check reads the
# start of each file and windows spread over it (Mp3FileProbe.h), so its time should stay close to
# reading the files. The files are copies of one scrambled MP3 of about 5 MB made by lame (five
# minutes at 128 kbit/s); both sides run in turns, RUNS times each, with a warm page cache; the
# median and the fastest run are shown. Goal: check <= 1.5 x cat. Further lines: each file against
# three key files (the right one last), and one file alone (what starting the program costs).
#
# Usage: bench/cli_check.sh [BIN_DIR]   (default build/bin; RUNS, FILES adjust)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/timing.sh
bin_dir=${1:-build/bin}
runs=${RUNS:-11}
files=${FILES:-1000}
# A program folder of its own, with its own key file.
program_folder "$bin_dir"
"$cli" key >/dev/null
printf '[ROTATE]\r\nKIND=0\r\nTIME=0\r\nCOUNT=0\r\n[XOR]\r\nKEY=1,2,3\r\n' >"$work/one.key"
printf '[ROTATE]\r\nKIND=1\r\nTIME=1\r\nCOUNT=3\r\n[XOR]\r\nKEY=9\r\n' >"$work/two.key"

# Five minutes of a tone in noise at 128 kbit/s (about 5 MB), scrambled with the key in force.
sox -R -n -r 44100 -c 2 "$work/song.wav" synth 312 sine 300 synth 312 pinknoise mix tremolo 3 60 vol 0.5
lame --quiet -b 128 "$work/song.wav" "$work/song.mp3"
rm "$work/song.wav"
"$cli" convert --quiet "$work/song.mp3" "$work/song.smp"
mkdir "$work/files"
for ((i = 0; i < files; ++i)); do cp "$work/song.smp" "$work/files/$i.smp"; done
list=("$work"/files/*.smp)
cat "${list[@]}" >/dev/null # warm the page cache

show() { # label, series
    printf '%-26s median %s, fastest %s\n' "$1:" "$(ms "$(tr ' ' '\n' <<<"$2" | median)")" \
        "$(ms "$(tr ' ' '\n' <<<"$2" | fastest)")"
}

cat_times=() check_times=() keys_times=() start_times=()
for ((run = 0; run < runs; ++run)); do
    cat_times+=("$(elapsed cat "${list[@]}")")
    check_times+=("$(elapsed "$cli" check "${list[@]}")")
    keys_times+=("$(elapsed "$cli" check --key "$work/one.key" --key "$work/two.key" --key "$work/HexKey.key" \
        "${list[@]}")")
    start_times+=("$(elapsed "$cli" check "${list[0]}")")
done
"$cli" check "${list[@]}" | sed -n 1p
echo "$files files of $(stat -c %s "$work/song.smp") bytes, $runs runs:"
compare check 1.5 cat "${cat_times[*]}" "check" "${check_times[*]}"
show "tolvane-cli check, 3 keys" "${keys_times[*]}"
show "tolvane-cli check, 1 file" "${start_times[*]}"
