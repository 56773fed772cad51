#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The installed window program under a virtual X server, as a dock or task switcher on X11 sees it:
# its window's class is the desktop entry's StartupWMClass, and its icon is the installed icon
# (replaced here by a plain red one, to tell it from the copy built into the program). The
# desktop file name that Wayland takes as the app id is checked by the window program's tests.
# Usage: installed-window.sh BUILD_DIR APP_ID
set -euo pipefail
build=$1
app_id=$2

work=$(mktemp -d)
xvfb_pid=
window_pid=
cleanup() {
    for pid in $window_pid $xvfb_pid; do
        kill -KILL "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
    done
    rm -rf "$work"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}
expect_eq() { # what expected actual
    [ "$2" = "$3" ] || fail "$1: expected '$2', got '$3'"
}

prefix=$work/dest/usr
DESTDIR=$work/dest cmake --install "$build" --prefix /usr >/dev/null
entry=$prefix/share/applications/$app_id.desktop
entry_value() { sed -n "s/^$1=//p" "$entry"; }
icon=$prefix/share/icons/hicolor/scalable/apps/$(entry_value Icon).svg
[ -f "$icon" ] || fail "the desktop entry's icon $icon is not installed"
echo '<svg xmlns="http://www.w3.org/2000/svg" width="16" height="16"><rect width="16" height="16" fill="#f00"/></svg>' >"$icon"

# The X server picks a free display itself and writes its number.
Xvfb -displayfd 3 -screen 0 800x600x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
for _ in $(seq 100); do
    [ -s "$work/display" ] && break
    sleep 0.1
done
[ -s "$work/display" ] || fail "the X server did not start: $(cat "$work/xvfb.log")"
export DISPLAY=:$(cat "$work/display")

# A user whose settings record a language, so the main window opens without the language chooser.
home=$work/home
mkdir -p "$home/.config/tolvane"
printf '[AUDIO]\r\nDEVICE=0\r\n[LANGUAGE]\r\nFILE=eng.lan\r\n' >"$home/.config/tolvane/tolvane.ini"
# A clean environment, but for the sanitizer build's settings when the suite runs under one. Leak
# and strict string checks are off for this run only: the X11 platform plug-in's libraries keep
# allocations to the end (libdbus) and hand strndup buffers without a final zero (libxkbcommon-x11);
# the same program's own code is checked fully by the offscreen tests.
sanitizer_settings=()
[ -n "${ASAN_OPTIONS:-}" ] && sanitizer_settings+=("ASAN_OPTIONS=$ASAN_OPTIONS:detect_leaks=0:strict_string_checks=0")
[ -n "${UBSAN_OPTIONS:-}" ] && sanitizer_settings+=("UBSAN_OPTIONS=$UBSAN_OPTIONS")
env -i HOME="$home" PATH=/usr/bin:/bin LC_ALL=C.UTF-8 DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb \
    "${sanitizer_settings[@]}" "$prefix/bin/tolvane" >"$work/window.out" 2>&1 &
window_pid=$!

# The program's largest top-level window is the main window (there is no window manager).
window=
for _ in $(seq 100); do
    window=$(xwininfo -root -children |
        awk '/\("tolvane" / { size = $0; sub(/.*\) +/, "", size); split(size, d, "[x+]");
                               if (d[1] * d[2] > best) { best = d[1] * d[2]; id = $1 } } END { print id }')
    [ -n "$window" ] && xwininfo -id "$window" | grep -q 'Map State: IsViewable' && break
    window=
    sleep 0.1
done
[ -n "$window" ] || fail "no window of the program (output: $(cat "$work/window.out"))"

property() { xprop -id "$window" -notype "$@" | sed 's/^[^=]*= *//'; }
class=$(property WM_CLASS | awk -F'"' '{ print $4 }')
expect_eq "the window's class" "$(entry_value StartupWMClass)" "$class"
# _NET_WM_ICON: width, height and the ARGB pixels of each size; every pixel of the first is red.
read -ra icon_data <<<"$(property -f _NET_WM_ICON 32c _NET_WM_ICON | tr -d ',')"
((${#icon_data[@]} > 2)) || fail "the window has no icon"
pixels=$((icon_data[0] * icon_data[1]))
((pixels > 0 && ${#icon_data[@]} >= pixels + 2)) || fail "the window's icon is malformed"
red=$(printf '%s\n' "${icon_data[@]:2:pixels}" | grep -cx 4294901760 || true)
expect_eq "red pixels of the window's ${icon_data[0]}x${icon_data[1]} icon" "$pixels" "$red"

kill -TERM "$window_pid"
status=0
wait "$window_pid" || status=$?
window_pid=
[ "$status" = 0 ] || cat "$work/window.out" >&2
expect_eq "exit status of the window program" 0 "$status"
echo "installed window: all checks passed"
