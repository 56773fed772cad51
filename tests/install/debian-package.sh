#!/usr/bin/env bash
# The Debian package of the install layout: built by CPack from the build folder's configuration
# into a temporary folder, then its contents and fields are checked with dpkg-deb.
# Usage: debian-package.sh BUILD_DIR APP_ID
set -euo pipefail
build=$1
app_id=$2

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

cpack -G DEB -B "$work" --config "$build/CPackConfig.cmake" >"$work/cpack.log" 2>&1 || {
    cat "$work/cpack.log" >&2
    fail "cpack did not build the package"
}
packages=("$work"/*.deb)
[ ${#packages[@]} = 1 ] && [ -f "${packages[0]}" ] || fail "expected one package, found: ${packages[*]}"
package=${packages[0]}

contents=$(dpkg-deb -c "$package" | awk '{print $NF}')
for path in \
    ./usr/bin/tolvane \
    ./usr/bin/tolvane-cli \
    ./usr/lib/tolvane/plugins/bass_sndfile.so \
    ./usr/share/tolvane/lang/eng.lan \
    "./usr/share/applications/$app_id.desktop" \
    "./usr/share/icons/hicolor/scalable/apps/$app_id.svg" \
    "./usr/share/mime/packages/$app_id.xml" \
    "./usr/share/metainfo/$app_id.metainfo.xml" \
    ./usr/share/man/man1/tolvane.1 \
    ./usr/share/man/man1/tolvane-cli.1; do
    grep -qxF "$path" <<<"$contents" || fail "the package lacks $path"
done
# Nothing outside /usr, and no build outputs (tests, benchmarks, static libraries).
if grep -vE '^\./(usr/.*)?$' <<<"$contents"; then fail "files outside /usr"; fi
if grep -E 'test_|bench_|\.a$' <<<"$contents"; then fail "build outputs in the package"; fi

depends=$(dpkg-deb -f "$package" Depends)
# Computed by dpkg-shlibdeps from the linked libraries, plus the ones loaded at run time.
for library in libc6 libqt6core6 libqt6widgets6 libmpg123-0 libsndfile1 libsdl2-2.0-0; do
    grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done
[ "$(dpkg-deb -f "$package" Recommends)" = "mp3gain, fuse3, qt6-translations-l10n" ] ||
    fail "Recommends is not mp3gain, fuse3 and qt6-translations-l10n"
[ "$(dpkg-deb -f "$package" Package)" = tolvane ] || fail "wrong package name"
echo "debian package: all checks passed ($(basename "$package"))"
