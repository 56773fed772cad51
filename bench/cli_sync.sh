#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Speed and memory of `tolvane-cli sync`, three ways, each side in turns with a warm page cache:
#  - a sync of FILES_UNCHANGED small files (in 100 folders) that are all up to date, against
#    `rsync -a --dry-run` between the same sources and an up-to-date copy of them: both look at
#    each file on both sides and convert or copy nothing. Goal: sync <= 1.5 x rsync.
#  - a first sync of FILES_LARGE files of about 5 MB (copies of one MP3 made by lame) into an empty
#    folder, against `cp -r` of the same tree. Goal: sync <= 1.0 x cp.
#  - the peak memory (maximum resident set, /usr/bin/time) of a first and of an unchanged sync of
#    FILES_MEMORY small files in 1,000 folders. Goal: <= 64 MB.
# The median and the fastest of RUNS runs are shown.
#
# Usage: bench/cli_sync.sh [BIN_DIR]   (default build/bin; RUNS, FILES_UNCHANGED, FILES_LARGE,
# FILES_MEMORY adjust)
set -euo pipefail
cd "$(dirname "$0")/.."
source bench/timing.sh
bin_dir=${1:-build/bin}
runs=${RUNS:-5}
files_unchanged=${FILES_UNCHANGED:-10000}
files_large=${FILES_LARGE:-200}
files_memory=${FILES_MEMORY:-100000}
command -v rsync >/dev/null && [ -x /usr/bin/time ] || bash scripts/install-deps.sh
program_folder "$bin_dir"
printf '[ROTATE]\r\nKIND=0\r\nTIME=0\r\nCOUNT=0\r\n[XOR]\r\nKEY=60,126,20,169\r\n' >"$work/HexKey.key"

# count small files (1 KiB each) spread over folders subfolders of the folder given.
small_tree() { # folder count folders
    local folder=$1 count=$2 folders=$3 i
    local content
    content=$(head -c 1024 /dev/zero | tr '\0' x)
    for ((i = 0; i < folders; ++i)); do mkdir -p "$folder/d$i"; done
    for ((i = 0; i < count; ++i)); do printf '%s' "$content" >"$folder/d$((i % folders))/$i.mp3"; done
}

# Unchanged: both sides only look.
small_tree "$work/small" "$files_unchanged" 100
"$cli" sync --quiet "$work/small" "$work/small.smp"
rsync -a "$work/small/" "$work/small.copy/"
rsync_times=() sync_times=()
for ((run = 0; run < runs; ++run)); do
    rsync_times+=("$(elapsed rsync -a --dry-run "$work/small/" "$work/small.copy/")")
    sync_times+=("$(elapsed "$cli" sync --quiet "$work/small" "$work/small.smp")")
done
echo "$files_unchanged unchanged files, $runs runs:"
compare "unchanged sync" 1.5 "rsync -n" "${rsync_times[*]}" "sync" "${sync_times[*]}"
rm -rf "$work/small" "$work/small.smp" "$work/small.copy"

# First sync of large files against cp -r.
sox -R -n -r 44100 -c 2 "$work/song.wav" synth 312 sine 300 synth 312 pinknoise mix tremolo 3 60 vol 0.5
lame --quiet -b 128 "$work/song.wav" "$work/song.mp3"
rm "$work/song.wav"
for ((i = 0; i < files_large; ++i)); do
    mkdir -p "$work/large/d$((i % 10))"
    cp "$work/song.mp3" "$work/large/d$((i % 10))/$i.mp3"
done
cat "$work"/large/*/*.mp3 >/dev/null # warm the page cache
cp_times=() sync_times=()
for ((run = 0; run < runs; ++run)); do
    rm -rf "$work/large.copy" "$work/large.smp"
    cp_times+=("$(elapsed cp -r "$work/large" "$work/large.copy")")
    rm -rf "$work/large.copy"
    sync_times+=("$(elapsed "$cli" sync --quiet "$work/large" "$work/large.smp")")
done
echo "$files_large files of $(stat -c %s "$work/song.mp3") bytes, first sync, $runs runs:"
compare "first sync" 1.0 "cp -r" "${cp_times[*]}" "sync" "${sync_times[*]}"
rm -rf "$work/large" "$work/large.smp" "$work/large.copy"

# Peak memory over many files.
small_tree "$work/many" "$files_memory" 1000
peak() { /usr/bin/time -f %M "$@" 2>&1 >/dev/null | tail -n 1; }
first_kb=$(peak "$cli" sync --quiet "$work/many" "$work/many.smp")
unchanged_kb=$(peak "$cli" sync --quiet "$work/many" "$work/many.smp")
echo "$files_memory files: peak memory of the first sync $((first_kb / 1024)) MB, of an unchanged sync" \
    "$((unchanged_kb / 1024)) MB (goal <= 64 MB)"
