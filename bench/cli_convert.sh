#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# End-to-end speed of tolvane-cli against the plain copy tools, in one run:
#   convert: `tolvane-cli convert` of one large file against `cat` of the same file (and, for
#            reference, `dd` with 256 KiB reads and writes: cat copies inside the kernel with
#            copy_file_range, while a conversion must pass every byte through the program): a file
#            of random bytes, which the MP3 check gives up on at once, and one of real MP3 frames
#            (one song made with sox and lame, repeated), which it follows to the end;
#   replace: `tolvane-cli convert --force` over an existing destination, which flushes the new file
#            to disk before renaming it into place and the folder after, against the same `cat`;
#   batch:   `tolvane-cli batch` of many small files against `cp` of the same files;
#   memory:  peak resident size of `tolvane-cli convert` for two file sizes.
# Both sides of a comparison run in turns, RUNS times each, with a warm page cache; outputs are
# removed and the disk synced before every timed run, so each run writes new files. The median
# and the fastest run of each side are shown (on shared or virtual machines the fastest run is
# the steadier figure). Goals: convert <= 1.0 x cat (both files), batch <= 1.5 x cp, and a peak
# memory that does not grow with the file size.
#
# Usage: bench/cli_convert.sh [BIN_DIR]   (default build/bin; RUNS, BIG_MIB, FILES, FILE_KIB adjust)
set -euo pipefail
cd "$(dirname "$0")/.."
bin_dir=${1:-build/bin}
runs=${RUNS:-11}
big_mib=${BIG_MIB:-512}
files=${FILES:-1000}
file_kib=${FILE_KIB:-256}
[ -x "$bin_dir/tolvane-cli" ] || { echo "no tolvane-cli in $bin_dir (build it first)" >&2; exit 1; }
[ -x /usr/bin/time ] && command -v lame >/dev/null && command -v sox >/dev/null || bash scripts/install-deps.sh

work=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-bench.XXXXXX")
trap 'rm -rf "$work"' EXIT
# A program folder of its own, so the run reads and writes its own key file.
cp "$bin_dir/tolvane-cli" "$work/"
cli="$work/tolvane-cli"
"$cli" key >/dev/null

source bench/timing.sh

# Peak resident size, in KiB, of converting a file of the given size.
peak_kib() {
    local source="$work/peak.mp3"
    head -c "$(($1 * 1024 * 1024))" /dev/urandom >"$source"
    /usr/bin/time -f %M "$cli" convert --quiet --force "$source" "$work/peak.smp" 2>&1 >/dev/null | tail -n 1
    rm -f "$source" "$work/peak.smp"
}

run_cat() {
    rm -f "$work/big.cat"
    sync
    cat_times+=("$(elapsed sh -c 'cat "$1" >"$2"' sh "$big" "$work/big.cat")")
    rm -f "$work/big.cat"
}
run_dd() {
    rm -f "$work/big.dd"
    sync
    dd_times+=("$(elapsed dd if="$big" of="$work/big.dd" bs=256k status=none)")
    rm -f "$work/big.dd"
}
run_cli() {
    rm -f "$work/big.smp"
    sync
    cli_times+=("$(elapsed "$cli" convert --quiet "$big" "$work/big.smp")")
}
# Converts $big against cat and dd in turns: convert_against_cat LABEL (cat_times, dd_times and
# cli_times hold the times after).
convert_against_cat() {
    echo "== convert: one file of $big_mib MiB of $1, $runs runs =="
    cat "$big" >/dev/null
    cat_times=() dd_times=() cli_times=()
    # The order turns every run: a writer that follows another pays for the write-back of its files.
    for ((i = 0; i < runs; i++)); do
        case $((i % 3)) in
        0) run_cat; run_dd; run_cli ;;
        1) run_cli; run_cat; run_dd ;;
        2) run_dd; run_cli; run_cat ;;
        esac
    done
    compare convert 1.0 cat "${cat_times[*]}" tolvane-cli "${cli_times[*]}"
    compare "convert against dd" - dd "${dd_times[*]}" tolvane-cli "${cli_times[*]}"
    rm -f "$work/big.smp"
}
big="$work/big.mp3"

# Real MP3 frames: five minutes of a tone in noise at 128 kbit/s, repeated up to the size.
sox -R -n -r 44100 -c 2 "$work/song.wav" synth 312 sine 300 synth 312 pinknoise mix tremolo 3 60 vol 0.5
lame --quiet -b 128 "$work/song.wav" "$work/song.mp3"
rm "$work/song.wav"
song_bytes=$(stat -c %s "$work/song.mp3")
for ((i = 0; i * song_bytes < big_mib * 1024 * 1024; i++)); do cat "$work/song.mp3"; done >"$big"
truncate -s "$((big_mib * 1024 * 1024))" "$big"
rm "$work/song.mp3"
convert_against_cat "real MP3 frames"

head -c "$((big_mib * 1024 * 1024))" /dev/urandom >"$big"
convert_against_cat "random bytes"

echo "== replace: the same file over an existing destination (flushed), $runs runs =="
replace_times=()
for ((i = 0; i < runs; i++)); do
    [ -e "$work/big.smp" ] || "$cli" convert --quiet "$big" "$work/big.smp"
    sync
    replace_times+=("$(elapsed "$cli" convert --quiet --force "$big" "$work/big.smp")")
done
compare replace - cat "${cat_times[*]}" tolvane-cli "${replace_times[*]}"
rm -f "$big" "$work/big.smp" "$work/big.cat"

echo "== batch: $files files of $file_kib KiB, $runs runs =="
folder="$work/batch"
copies="$work/copies"
mkdir -p "$folder" "$copies"
for ((i = 0; i < files; i++)); do
    head -c "$((file_kib * 1024))" /dev/urandom >"$folder/track$i.mp3"
done
cat "$folder"/*.mp3 >/dev/null
cp_times=() batch_times=()
for ((i = 0; i < runs; i++)); do
    rm -f "$folder"/*.smp "$copies"/*
    sync
    cp_times+=("$(elapsed cp -t "$copies" "$folder"/*.mp3)")
    rm -f "$copies"/*
    sync
    batch_times+=("$(elapsed "$cli" batch --quiet --to smp "$folder")")
done
compare batch 1.5 cp "${cp_times[*]}" tolvane-cli "${batch_times[*]}"
rm -rf "$folder" "$copies"

echo "== peak memory of convert =="
for size in 16 "$big_mib"; do
    echo "$size MiB: $(peak_kib "$size") KiB"
done
