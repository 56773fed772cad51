#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Debian packages needed to build, run and test the project; only what is missing.
set -euo pipefail
packages=(
    build-essential g++ cmake ninja-build pkg-config debhelper lintian
    qt6-base-dev qt6-base-dev-tools libqt6svg6 qt6-translations-l10n
    libsdl2-dev libpulse-dev libmpg123-dev libsndfile1-dev libswresample-dev
    libgtest-dev libgmock-dev libbenchmark-dev libshine-dev
    lame mp3gain sox libsox-fmt-mp3 pulseaudio pulseaudio-utils
    desktop-file-utils appstream dpkg-dev file libfuse3-dev fuse3
    xvfb xauth x11-apps x11-utils imagemagick time strace rsync
    clang libclang-rt-14-dev ccache
)
missing=()
for p in "${packages[@]}"; do
    if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q '^install ok installed$'; then
        missing+=("$p")
    fi
done
if ((${#missing[@]})); then
    echo "Installing: ${missing[*]}"
    sudo_cmd=()
    if [ "$(id -u)" != 0 ]; then sudo_cmd=(sudo); fi
    "${sudo_cmd[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi
