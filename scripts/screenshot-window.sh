#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the window program under a virtual X server, in a temporary program folder with a
# language recorded and a stand-in gain program (so the normalise option shows), and saves a
# picture of its main window into docs/. Takes the program from $BUILD_DIR (default build/),
# building it first when it is missing.
#
#   LANGUAGE_FILE=path/eng.lan  the language file to copy in and record (default: the Spanish
#                               "spa.lan" that the program writes itself)
#   SCALE=2                     the display scale (QT_SCALE_FACTOR), default 1
#   PICTURE=docs/name.png       where to save; default docs/main-window[-<language>][-<scale>x].png
set -euo pipefail

# Inside the X server: start the program, wait for its window to paint, take the picture of the
# program's main window, then end the program with SIGTERM as closing its window would.
if [ "${1:-}" = --inside ]; then
    folder="$2" picture="$3"
    "$folder/tolvane" &
    pid=$!
    # The language file is written while the window is being created; then give it time to paint.
    for _ in $(seq 100); do
        if [ -f "$folder/spa.lan" ]; then
            break
        fi
        sleep 0.1
    done
    sleep 2
    # The program's largest top-level window is the main window (there is no window manager).
    window=$(xwininfo -root -children |
        awk '/\("tolvane" / { split($0, f, " "); size = $0; sub(/.*\) +/, "", size); split(size, d, "[x+]");
                               if (d[1] * d[2] > best) { best = d[1] * d[2]; id = $1 } } END { print id }')
    if [ -z "$window" ]; then
        echo "no window of the program found" >&2
        kill -TERM "$pid"
        exit 1
    fi
    timeout 20 import -window "$window" "$picture"
    kill -TERM "$pid"
    wait "$pid"
    exit
fi

cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
scale="${SCALE:-1}"
language="${LANGUAGE_FILE:-}"
if [ ! -x "$build/bin/tolvane" ]; then
    bash scripts/build.sh
fi
folder="$(mktemp -d)"
trap 'rm -rf "$folder"' EXIT
cp "$build/bin/tolvane" "$folder/"
name=main-window
recorded=spa.lan
if [ -n "$language" ]; then
    recorded="$(basename "$language")"
    cp "$language" "$folder/$recorded"
    if [ "$recorded" != spa.lan ]; then
        name="$name-${recorded%.lan}"
    fi
fi
if [ "$scale" != 1 ]; then
    name="$name-${scale}x"
fi
picture="${PICTURE:-docs/$name.png}"
printf '[AUDIO]\r\nDEVICE=0\r\n[LANGUAGE]\r\nFILE=%s\r\n' "$recorded" >"$folder/tolvane.ini"
touch "$folder/mp3gain"
mkdir -p "$(dirname "$picture")"

width=$(awk -v s="$scale" 'BEGIN { print int(800 * s) }')
height=$(awk -v s="$scale" 'BEGIN { print int(600 * s) }')
QT_QPA_PLATFORM=xcb QT_SCALE_FACTOR="$scale" xvfb-run -a -n "$((200 + RANDOM % 500))" -e /dev/stderr \
    -s "-screen 0 ${width}x${height}x24" \
    bash scripts/screenshot-window.sh --inside "$folder" "$(realpath -m "$picture")"
echo "Saved $picture"
