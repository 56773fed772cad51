#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The first start of the installed window program under an English and a Spanish locale: installs
# build/ ($BUILD_DIR) into a temporary folder, starts the program there under a virtual X server
# with a new home (nothing recorded), and saves the whole screen as docs/first-start-eng.png and
# docs/first-start-spa.png: the window in the locale's language, and no dialog.
set -euo pipefail

# Inside the X server: start the program, wait until its first start has recorded the language and
# the window has painted, take the picture of the screen, then end the program.
if [ "${1:-}" = --inside ]; then
    program="$2" config="$3" picture="$4"
    "$program" &
    pid=$!
    for _ in $(seq 100); do
        if grep -qs '^FILE=' "$config/tolvane.ini"; then
            break
        fi
        sleep 0.1
    done
    sleep 2
    timeout 20 import -window root "$picture"
    kill -TERM "$pid"
    wait "$pid"
    exit
fi

cd "$(dirname "$0")/.."
build="${BUILD_DIR:-build}"
if [ ! -x "$build/bin/tolvane" ]; then
    bash scripts/build.sh tolvane bass_sndfile
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
DESTDIR="$work/dest" cmake --install "$build" --prefix /usr >/dev/null
for locale in en_US.UTF-8 es_MX.UTF-8; do
    case "$locale" in es*) name=spa ;; *) name=eng ;; esac
    home="$work/home-$name"
    mkdir -p "$home"
    picture="docs/first-start-$name.png"
    env -i HOME="$home" PATH=/usr/bin:/bin LANG="$locale" QT_QPA_PLATFORM=xcb \
        xvfb-run -a -n "$((200 + RANDOM % 500))" -e /dev/stderr -s "-screen 0 640x400x24" \
        bash scripts/screenshot-first-start.sh --inside "$work/dest/usr/bin/tolvane" "$home/.config/tolvane" \
        "$(realpath -m "$picture")"
    echo "Saved $picture"
done
