#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package as a distribution builds it: "dpkg-buildpackage -us -uc" on a copy of the
# source tree (the files git tracks or would add, as in a fresh clone), then the package's
# contents, fields and hardening, lintian, and the package's own smoke test on its unpacked programs.
# Usage: debian-package.sh SOURCE_DIR APP_ID VERSION
set -euo pipefail
source_dir=$1
app_id=$2
version=$3

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

tree=$work/tolvane-$version
mkdir "$tree"
git -C "$source_dir" ls-files -z --cached --others --exclude-standard | (
    cd "$source_dir"
    while IFS= read -r -d '' file; do
        if [ -e "$file" ]; then printf '%s\0' "$file"; fi
    done
) | (cd "$source_dir" && xargs -0 cp --parents -t "$tree")

(cd "$tree" && DEB_BUILD_OPTIONS="parallel=4" dpkg-buildpackage -us -uc) >"$work/build.log" 2>&1 || {
    tail -n 80 "$work/build.log" >&2
    fail "dpkg-buildpackage did not build the package"
}
arch=$(dpkg-architecture -qDEB_HOST_ARCH)
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
package=$work/tolvane_${version}_$arch.deb
changes=$work/tolvane_${version}_$arch.changes
[ -f "$package" ] || fail "no $(basename "$package"); built: $(cd "$work" && echo *.deb)"

contents=$(dpkg-deb -c "$package" | awk '{print $NF}')
plugins=./usr/lib/$multiarch/tolvane/plugins
for path in \
    ./usr/bin/tolvane \
    ./usr/bin/tolvane-cli \
    "$plugins/bass_sndfile.so" \
    ./usr/share/tolvane/lang/eng.lan \
    "./usr/share/applications/$app_id.desktop" \
    "./usr/share/icons/hicolor/scalable/apps/$app_id.svg" \
    "./usr/share/mime/packages/$app_id.xml" \
    "./usr/share/metainfo/$app_id.metainfo.xml" \
    ./usr/share/man/man1/tolvane.1.gz \
    ./usr/share/man/man1/tolvane-cli.1.gz \
    ./usr/share/doc/tolvane/copyright \
    ./usr/share/doc/tolvane/changelog.gz; do
    grep -qxF "$path" <<<"$contents" || fail "the package lacks $path"
done
# Nothing outside /usr, and no build outputs (tests, benchmarks, static libraries).
if grep -vE '^\./(usr/.*)?$' <<<"$contents"; then fail "files outside /usr"; fi
if grep -E 'test_|bench_|fuzz_|\.a$' <<<"$contents"; then fail "build outputs in the package"; fi

expect_field() { # field expected
    local actual
    actual=$(dpkg-deb -f "$package" "$1")
    [ "$actual" = "$2" ] || fail "$1: expected '$2', got '$actual'"
}
expect_field Package tolvane
expect_field Version "$version"
expect_field Recommends "mp3gain, fuse3"
depends=$(dpkg-deb -f "$package" Depends)
# The linked libraries come from dpkg-shlibdeps; the libraries and Qt plug-ins loaded at run time
# are listed by hand.
for library in libc6 libqt6core6 libqt6widgets6 libmpg123-0 libsndfile1 libfuse3-3 \
    libsdl2-2.0-0 libpulse0 qt6-qpa-plugins libqt6svg6 qt6-translations-l10n; do
    grep -qE "(^|, )$library( |,|$)" <<<"$depends" || fail "Depends lacks $library: $depends"
done

# Hardening of every program and the plug-in: full RELRO (read-only relocations bound at start),
# the stack protector, the fortified libc calls in the programs, PIE programs, the plug-in a
# module linked against libc.
unpacked=$work/unpacked
dpkg-deb -x "$package" "$unpacked"
for elf in "$unpacked/usr/bin/tolvane" "$unpacked/usr/bin/tolvane-cli" "$unpacked/${plugins#./}/bass_sndfile.so"; do
    name=${elf#"$unpacked"}
    headers=$(readelf -W --program-headers --dynamic "$elf")
    symbols=$(readelf -W --dyn-syms "$elf")
    grep -q GNU_RELRO <<<"$headers" || fail "$name has no RELRO segment"
    grep -qE '\(FLAGS\) +.*BIND_NOW' <<<"$headers" || fail "$name is not bound at start (BINDNOW)"
    grep -q ' __stack_chk_fail' <<<"$symbols" || fail "$name has no stack protector"
    case $name in
    */bin/*)
        grep -qE '\(FLAGS_1\) +.*PIE' <<<"$headers" || fail "$name is not a PIE"
        grep -qE ' __[a-z0-9_]+_chk(@|$)' <<<"$(grep -v __stack_chk_fail <<<"$symbols")" ||
            fail "$name calls no fortified function"
        ;;
    *) grep -qF '[libc.so.6]' <<<"$headers" || fail "$name is not linked against libc" ;;
    esac
done

# No error, warning or informational tag; one accepted would be overridden, with its reason, in
# debian/tolvane.lintian-overrides.
lintian --display-info --fail-on error,warning,info "$changes" >"$work/lintian.log" 2>&1 || {
    cat "$work/lintian.log" >&2
    fail "lintian reports tags"
}

PATH="$unpacked/usr/bin:$PATH" "$tree/debian/tests/smoke" || fail "the smoke test failed"
echo "debian package: all checks passed ($(basename "$package"))"
