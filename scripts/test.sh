#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the project and runs every test with CTest. A private PulseAudio server with a null sink
# is started for the tests of the real audio output path and stopped again at the end.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
source scripts/pulse-null-sink.sh
start_null_sink
trap stop_null_sink EXIT
export QT_QPA_PLATFORM=offscreen
ctest --test-dir build --output-on-failure --parallel "$(nproc)" "$@"
