#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The installed programs as a user without privileges runs them: "cmake --install" into a temporary
# DESTDIR, then tolvane-cli and the window program (offscreen, until its first start is complete)
# with a temporary HOME. Run as root, the programs run as the user "nobody".
# Usage: installed-programs.sh BUILD_DIR
set -euo pipefail
build=$1
# The installed tree must be readable by the other user whatever the caller's mask.
umask 022

work=$(mktemp -d)
window_pid=
cleanup() {
    if [ -n "$window_pid" ]; then kill -KILL "$window_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
chmod 755 "$work"

fail() {
    echo "FAIL: $*" >&2
    exit 1
}
expect_eq() { # what expected actual
    [ "$2" = "$3" ] || fail "$1: expected '$2', got '$3'"
}
mode() { stat -c %a "$1"; }

dest=$work/dest
DESTDIR=$dest cmake --install "$build" --prefix /usr >/dev/null
bin=$dest/usr/bin
# Every file of the install tree with its mode, size, time and content.
tree_state() { find "$1" -printf '%p %m %s %T@\n' | sort && find "$1" -type f -exec md5sum {} + | sort; }
install_before=$(tree_state "$dest")

home=$work/home
music=$work/music
mkdir "$home" "$music"
as_user=()
if [ "$(id -u)" = 0 ]; then
    chown nobody "$home" "$music"
    as_user=(setpriv --reuid=nobody --regid="$(id -g nobody)" --clear-groups)
fi
# A clean environment: only HOME and a PATH, so the XDG folders take their defaults.
environment=(env -i HOME="$home" PATH=/usr/bin:/bin LC_ALL=C.UTF-8 QT_QPA_PLATFORM=offscreen)
run() { "${as_user[@]}" "${environment[@]}" "$@"; }
config=$home/.config/tolvane
state=$home/.local/state/tolvane

# First use of tolvane-cli: the user's folder, the key file and the shipped languages.
expect_eq "key of a first start" "KIND=0
TIME=0
COUNT=0
KEY=0x3C,0x7E,0x14,0xA9" "$(run "$bin/tolvane-cli" key)"
expect_eq "mode of the user's folder" 700 "$(mode "$config")"
expect_eq "mode of the key file" 600 "$(mode "$config/HexKey.key")"
cmp "$dest/usr/share/tolvane/lang/eng.lan" "$config/eng.lan" || fail "eng.lan was not copied"
[ ! -e "$state" ] || fail "the command line wrote a log without debug mode"

# The command line speaks the locale's language while none is recorded (C: English).
expect_eq "message of an English locale" "tolvane-cli: missing.smp: The selected file does not exist." \
    "$(run "$bin/tolvane-cli" convert missing.smp 2>&1)"
expect_eq "message of a Spanish locale" "tolvane-cli: missing.smp: El archivo seleccionado no existe." \
    "$(run env LC_ALL=es_MX.UTF-8 "$bin/tolvane-cli" convert missing.smp 2>&1)"

# First start of the window program, ended by a signal once its files are written: the language
# comes from the locale, nothing is asked.
start_window() {
    # Started without a shell between, so that the signal reaches the program itself.
    "${as_user[@]}" "${environment[@]}" "$bin/tolvane" DEBUG >"$work/window.out" 2>&1 &
    window_pid=$!
    for _ in $(seq 200); do
        [ -e "$config/tolvane.ini" ] && [ -e "$config/spa.lan" ] && break
        sleep 0.1
    done
    sleep 1
    kill -TERM "$window_pid"
    local status=0
    wait "$window_pid" || status=$?
    window_pid=
    expect_eq "exit status of the window program (output: $(cat "$work/window.out"))" 0 "$status"
}
start_window
[ -f "$config/spa.lan" ] || fail "the window program wrote no spa.lan"
expect_eq "settings written at the first start" "[AUDIO]
DEVICE=-1
[LANGUAGE]
FILE=eng.lan" "$(tr -d '\r' <"$config/tolvane.ini")"
expect_eq "mode of the log folder" 700 "$(mode "$state")"
log=$(find "$state/LOGS" -name 'tolvane_*.log')
[ -n "$log" ] || fail "no log under $state/LOGS"
grep -q 'Termina el programa' "$log" || fail "the log has no closing line"

# A second start of either program changes nothing in the user's folder.
config_before=$(tree_state "$config")
sleep 1.1 # a rewrite would show in the times
run "$bin/tolvane-cli" key >/dev/null
start_window
expect_eq "the user's folder after a second start" "$config_before" "$(tree_state "$config")"

# Conversions both ways, messages in the language of the user's settings.
head -c 100000 /dev/urandom >"$music/song.mp3"
chown --reference="$music" "$music/song.mp3"
run "$bin/tolvane-cli" --quiet convert "$music/song.mp3"
run "$bin/tolvane-cli" convert --quiet --to mp3 "$music/song.smp" "$music/back.mp3"
cmp "$music/song.mp3" "$music/back.mp3" || fail "the round trip changed the file"
cmp -s "$music/song.mp3" "$music/song.smp" && fail "the scrambled file holds the plain bytes"
rm "$music/song.smp"
expect_eq "message in the recorded language" "The conversion has finished." \
    "$(run "$bin/tolvane-cli" batch --to smp "$music")"
printf '[AUDIO]\r\nDEVICE=-1\r\n[LANGUAGE]\r\nFILE=spa.lan\r\n' >"$config/tolvane.ini"
expect_eq "message in Spanish" "La conversión ha terminado." "$(run "$bin/tolvane-cli" batch --force --to smp "$music")"

# The shipped decoder plug-in is found under the prefix: a WAV file plays (on the no-sound device).
sox -n -r 44100 -c 2 "$music/tone.wav" synth 0.2 sine 440
run "$bin/tolvane-cli" --quiet play --device 0 "$music/tone.wav" || fail "the WAV file did not play"

# The gain program found on PATH (where Debian installs mp3gain) levels the MP3 side.
sox -n -r 44100 -c 2 "$music/loud.wav" synth 2 sine 440 gain -1
lame --quiet "$music/loud.wav" "$music/loud.mp3"
chown --reference="$music" "$music/loud.mp3"
cp "$music/loud.mp3" "$work/loud-before.mp3"
errors=$(run "$bin/tolvane-cli" --quiet convert --normalize "$music/loud.mp3" 2>&1) || fail "levelling failed: $errors"
expect_eq "messages of levelling" "" "$errors"
cmp -s "$music/loud.mp3" "$work/loud-before.mp3" && fail "mp3gain on PATH did not level the file"

# Through a link the program is where its real file is (installed); a copy in another "bin"
# folder without the shared files beside it runs portable and keeps its files beside itself.
mkdir -p "$work/links" "$work/copy/bin"
ln -s "$bin/tolvane-cli" "$work/links/tolvane-cli"
expect_eq "key through a link" "$(run "$bin/tolvane-cli" key)" "$(run "$work/links/tolvane-cli" key)"
[ ! -e "$work/links/HexKey.key" ] || fail "the linked program wrote beside the link"
cp "$bin/tolvane-cli" "$work/copy/bin/"
chown nobody "$work/copy/bin" 2>/dev/null || true
run "$work/copy/bin/tolvane-cli" key >/dev/null
[ -f "$work/copy/bin/HexKey.key" ] || fail "the portable copy did not keep its key beside itself"

# A user's folder that cannot be created: the error names it.
locked=$work/locked
mkdir -m 555 "$locked"
status=0
output=$(run env XDG_CONFIG_HOME="$locked" "$bin/tolvane-cli" key 2>&1) || status=$?
expect_eq "exit status without a user's folder" 1 "$status"
case "$output" in
"tolvane-cli: $locked/tolvane: Cannot create the folder. "*) ;;
*) fail "the error does not name the folder: $output" ;;
esac

expect_eq "the install tree" "$install_before" "$(tree_state "$dest")"
echo "installed programs: all checks passed"
