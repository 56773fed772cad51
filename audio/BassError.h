// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

// A failure inside the layer, carrying the code that BASS_ErrorGetCode reports.
struct BassError {
    int code;
};
