#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Draws the level meter, the rounded panel, the message window and the progress window offscreen
# and writes their pictures into docs/ (shown in the README).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake -S docs/screenshots -B build-screenshots -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build-screenshots --target screenshots
QT_QPA_PLATFORM=offscreen build-screenshots/screenshots docs
