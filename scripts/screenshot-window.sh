#!/usr/bin/env bash
# Starts the window program under a virtual X server, in a temporary program folder with the
# Spanish language recorded and a stand-in gain program (so the normalise option shows), and saves
# a picture of its main window to docs/main-window.png. Takes the program from $BUILD_DIR
# (default build/), building it first when it is missing.
set -euo pipefail

# Inside the X server: start the program, wait for its window to paint, take the picture,
# then end the program with SIGTERM as closing its window would.
if [ "${1:-}" = --inside ]; then
    folder="$2" picture="$3" title="Convertidor SMP <-> MP3"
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
    timeout 20 import -window "$title" "$picture"
    kill -TERM "$pid"
    wait "$pid"
    exit
fi

cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
if [ ! -x "$build/bin/tolvane" ]; then
    bash scripts/build.sh
fi
folder="$(mktemp -d)"
trap 'rm -rf "$folder"' EXIT
cp "$build/bin/tolvane" "$folder/"
printf '[AUDIO]\r\nDEVICE=0\r\n[LANGUAGE]\r\nFILE=spa.lan\r\n' >"$folder/tolvane.ini"
touch "$folder/mp3gain"
mkdir -p docs

QT_QPA_PLATFORM=xcb xvfb-run -a -n "$((200 + RANDOM % 500))" -e /dev/stderr -s "-screen 0 800x600x24" \
    bash scripts/screenshot-window.sh --inside "$folder" "$PWD/docs/main-window.png"
echo "Saved docs/main-window.png"
