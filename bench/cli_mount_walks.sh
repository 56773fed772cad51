#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Speed of walking the folder view of `tolvane-cli mount` as music servers and taggers do, against
# the same commands run directly on the real folder in the same run:
#   find:        `find` of a library of FOLDERS folders of FILES files each (".smp" files, shown as
#                ".mp3", and a few others)
#   find -type f the same, keeping files only
#   ls -l:       `ls -l` of one folder of FILES files
# Each command runs RUNS times on each side in turns; the view's runs start after its names and
# attributes have aged out of the kernel's cache (over a second), so every run asks the view again.
# Then the peak memory of the mount process after WALKS walks that examine every entry
# (`ls -lR`, `find -type f`, `find`), its memory at the start, and its memory once the kernel has
# forgotten the names (caches dropped) and the view its nodes.
# Goals: each walk <= 3 x the real folder; peak memory <= 64 MiB, for ten folders of 10,000 files
# and for one folder of 100,000 (FOLDERS=1 FILES=100000). Needs FUSE and fusermount3; dropping the
# caches needs root (skipped otherwise).
#
# Usage: bench/cli_mount_walks.sh [BIN_DIR]   (default build/bin; RUNS, WALKS, FOLDERS and FILES adjust)
set -euo pipefail
cd "$(dirname "$0")/.."
bin_dir=${1:-build/bin}
runs=${RUNS:-7}
walks=${WALKS:-30}
folders=${FOLDERS:-10}
files=${FILES:-10000}
[ -x "$bin_dir/tolvane-cli" ] || { echo "no tolvane-cli in $bin_dir (build it first)" >&2; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/tolvane-walk-bench.XXXXXX")
view="$work/view"
mount_pid=
cleanup() {
    if [ -n "$mount_pid" ]; then
        kill -TERM "$mount_pid" 2>/dev/null || true
        wait "$mount_pid" || true
    fi
    if mountpoint -q "$view"; then fusermount3 -u -z "$view" || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
cp "$bin_dir/tolvane-cli" "$work/"
cli="$work/tolvane-cli"
"$cli" key >/dev/null
mkdir "$work/music" "$view"

echo "== a library of $folders folders of $files files =="
for ((folder = 0; folder < folders; folder++)); do
    mkdir "$work/music/album$folder"
    (
        cd "$work/music/album$folder"
        # Mostly scrambled songs of a few bytes, some cover pictures and notes.
        seq -f "song %05g.smp" 1 $((files - files / 10)) | xargs -d '\n' touch
        seq -f "cover %05g.jpg" 1 $((files / 20)) | xargs -d '\n' touch
        seq -f "notes %05g.txt" 1 $((files / 10 - files / 20)) | xargs -d '\n' touch
    )
done
"$cli" mount --quiet "$work/music" "$view" &
mount_pid=$!
for ((wait = 0; wait < 300; wait++)); do
    mountpoint -q "$view" && break
    sleep 0.02
done
mountpoint -q "$view" || { echo "nothing was mounted at $view" >&2; exit 1; }
memory() { awk -v field="$1" '$1 == field":" { printf "%.1f MiB", $2 / 1024 }' "/proc/$mount_pid/status"; }
echo "mount process at the start: $(memory VmRSS)"

source bench/timing.sh

# walk NAME COMMAND...: the command with {} replaced by the folder walked, on both sides.
walk() {
    local name=$1
    shift
    local disk_times=() view_times=() run
    "${@//\{\}/$work/music}" >/dev/null
    for ((run = 0; run < runs; run++)); do
        disk_times+=("$(elapsed "${@//\{\}/$work/music}")")
        sleep 1.2
        view_times+=("$(elapsed "${@//\{\}/$view}")")
    done
    echo "-- $name"
    compare "$name" 3 folder "${disk_times[*]}" view "${view_times[*]}"
}
walk "find" find {}
walk "find -type f" find {} -type f
walk "ls -l of $files files" ls -l {}/album0

echo "== memory after $walks walks =="
for ((run = 0; run < walks; run++)); do
    case $((run % 3)) in
    0) ls -lR "$view" >/dev/null ;;
    1) find "$view" -type f >/dev/null ;;
    2) find "$view" >/dev/null ;;
    esac
done
echo "mount process: now $(memory VmRSS), peak $(memory VmHWM) (goal <= 64 MiB)"
if [ -w /proc/sys/vm/drop_caches ]; then
    # The kernel forgets the names it holds and tells the view, which frees their nodes.
    sync
    echo 2 >/proc/sys/vm/drop_caches
    ls "$view" >/dev/null
    echo "mount process once the kernel forgot the names: $(memory VmRSS)"
fi
