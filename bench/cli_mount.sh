#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Speed of reading through the folder view of `tolvane-cli mount`, in one run:
#   cat:    `cat` of a large scrambled file through the view (unscrambled on the fly) against `cat`
#           of the converted file on disk, both read from a warm page cache. "first read" mounts a
#           fresh view for every run, so every byte goes through the view's conversion; "read
#           again" reads the same file in one view, whose converted pages the kernel keeps between
#           opens while the real file is unchanged.
#   floor:  `cat` of a file of the same size through bench_fuse_floor, a FUSE file system mounted
#           like the view whose reads return zeros without reading or converting anything (a
#           fresh mount for every run): what the kernel and libfuse alone cost per request and
#           page, the fastest any view can read on this machine.
#   seeks:  a player seeking: 64 KiB reads at random offsets (bench_seek_reads) through a fresh view
#           against the converted file on disk, and through a fresh do-nothing file system.
# Both sides run in turns, RUNS times each; the median and the fastest run are shown (on shared
# or virtual machines the fastest run is the steadier figure). Goal: cat through the view <= 2 x
# cat of the file on disk. Needs FUSE (/dev/fuse) and fusermount3.
#
# Usage: bench/cli_mount.sh [BIN_DIR]   (default build/bin; RUNS and BIG_MIB adjust)
set -euo pipefail
cd "$(dirname "$0")/.."
bin_dir=${1:-build/bin}
runs=${RUNS:-11}
big_mib=${BIG_MIB:-256}
for program in tolvane-cli bench_seek_reads bench_fuse_floor; do
    [ -x "$bin_dir/$program" ] || { echo "no $program in $bin_dir (build it first)" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-mount-bench.XXXXXX")
view="$work/view"
floor="$work/floor"
mount_pid=
unmount() {
    if [ -n "$mount_pid" ]; then
        kill -TERM "$mount_pid" 2>/dev/null || true
        wait "$mount_pid" || true
        mount_pid=
    fi
}
cleanup() {
    unmount
    for point in "$view" "$floor"; do
        if mountpoint -q "$point"; then fusermount3 -u -z "$point" || true; fi
    done
    rm -rf "$work"
}
trap cleanup EXIT
# A program folder of its own, so the run reads and writes its own key file.
cp "$bin_dir/tolvane-cli" "$work/"
cli="$work/tolvane-cli"
"$cli" key >/dev/null
mkdir "$work/music" "$view" "$floor"

# Starts a file system in the background and waits until it is mounted: mount_at POINT COMMAND...
mount_at() {
    local point=$1
    shift
    "$@" &
    mount_pid=$!
    for ((wait = 0; wait < 300; wait++)); do
        mountpoint -q "$point" && return
        sleep 0.02
    done
    echo "nothing was mounted at $point" >&2
    exit 1
}
mount_view() { mount_at "$view" "$cli" mount --quiet "$work/music" "$view"; }

source bench/timing.sh

echo "== cat: one file of $big_mib MiB, $runs runs =="
# Random bytes after a short chain of MPEG-1 layer III frame headers (128 kbit/s, 44.1 kHz, 417
# bytes a frame), so the file looks like MP3 to the converter.
frames=10
{
    for ((frame = 0; frame < frames; frame++)); do
        printf '\xff\xfb\x90\x64'
        head -c 413 /dev/urandom
    done
    head -c "$((big_mib * 1024 * 1024 - frames * 417))" /dev/urandom
} >"$work/plain.mp3"
"$cli" convert --quiet "$work/plain.mp3" "$work/music/big.smp"
"$cli" convert --quiet "$work/music/big.smp" "$work/big.mp3"
rm "$work/plain.mp3"
cat "$work/music/big.smp" "$work/big.mp3" >/dev/null
disk_times=() first_times=() again_times=() floor_times=()
for ((i = 0; i < runs; i++)); do
    disk_times+=("$(elapsed sh -c 'cat "$1" >/dev/null' sh "$work/big.mp3")")
    mount_view
    first_times+=("$(elapsed sh -c 'cat "$1" >/dev/null' sh "$view/big.mp3")")
    again_times+=("$(elapsed sh -c 'cat "$1" >/dev/null' sh "$view/big.mp3")")
    unmount
    mount_at "$floor" "$bin_dir/bench_fuse_floor" "$floor" "$((big_mib * 1024 * 1024))"
    floor_times+=("$(elapsed sh -c 'cat "$1" >/dev/null' sh "$floor/zeros")")
    unmount
done
echo "-- first read through the view"
compare "cat, first read" 2 disk "${disk_times[*]}" view "${first_times[*]}"
echo "-- read again"
compare "cat, read again" 2 disk "${disk_times[*]}" view "${again_times[*]}"
echo "-- floor: first read through a FUSE file system that does nothing"
compare "cat, floor" - disk "${disk_times[*]}" floor "${floor_times[*]}"

echo "== seeks: 1000 reads of 64 KiB at random offsets =="
mount_view
"$bin_dir/bench_seek_reads" --benchmark_repetitions=1 "$work/big.mp3" "$view/big.mp3" 2>/dev/null |
    grep SeekAndRead | sed "s|$work/||"
unmount
mount_at "$floor" "$bin_dir/bench_fuse_floor" "$floor" "$((big_mib * 1024 * 1024))"
"$bin_dir/bench_seek_reads" --benchmark_repetitions=1 "$floor/zeros" 2>/dev/null |
    grep SeekAndRead | sed "s|$work/||"
unmount
