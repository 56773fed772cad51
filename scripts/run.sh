#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds what the window program needs (the program and its decoder plug-in) and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh tolvane bass_sndfile
exec build/bin/tolvane "$@"
