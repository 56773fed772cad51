#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Every source file of the repository (the files git tracks or would add) names its licence in one
# of its first two lines (the first may be a "#!" line or an XML declaration):
# "SPDX-License-Identifier: GPL-3.0-or-later". The AppStream data is CC0-1.0, as AppStream asks of
# metadata. Left out: binary and data files (pictures, sound, fuzz inputs, language files that the
# programs copy byte for byte), documentation, the repository's dot files and the Debian metadata
# that debian/copyright covers.
# Usage: spdx-headers.sh SOURCE_DIR
set -euo pipefail
cd "$1"

is_source() {
    case $1 in
    *.cpp | *.h | *.h.in | *.cmake | */CMakeLists.txt | CMakeLists.txt | *.sh | *.py | *.supp | *.ui | *.qrc | \
        *.xml | *.svg | *.desktop | *.1) return 0 ;;
    fuzz/corpus/*) return 1 ;;
    esac
    # Scripts without an extension (.ci/run, debian/rules, debian/tests/*).
    [ "$(head -c 2 "$1")" = '#!' ]
}

licence_of() {
    case $1 in
    dist/*.metainfo.xml) echo CC0-1.0 ;;
    *) echo GPL-3.0-or-later ;;
    esac
}

missing=()
checked=0
while IFS= read -r -d '' file; do
    [ -f "$file" ] && is_source "$file" || continue
    checked=$((checked + 1))
    head -n 2 "$file" | grep -qE "SPDX-License-Identifier: $(licence_of "$file")( |\$)" || missing+=("$file")
done < <(git ls-files -z --cached --others --exclude-standard)

if ((${#missing[@]})); then
    echo "FAIL: these files lack the line \"SPDX-License-Identifier: <licence>\" at the top:" >&2
    printf '  %s\n' "${missing[@]}" >&2
    exit 1
fi
((checked > 100)) || { echo "FAIL: only $checked source files found in $PWD" >&2; exit 1; }
echo "licence headers: $checked source files, all with their SPDX line"
