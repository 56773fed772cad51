// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// The meter value of a linear level (0 to 65535): 20 log10(level / 32768) + 90 rounded to the
// nearest integer (halves to even), never below 0; 0 for 0.
int LevelToDecibels(std::uint16_t level);

// Start-up of the audio layer, before the layer is initialised: loads every "bass*.so" of the
// shipped plug-ins' folder (the program's folder when portable) as a plug-in, silently. In debug mode the folder named
// by the environment variable TOLVANE_PLUGIN_DIR is searched instead (nothing when it is unset).
void AudioStartup(bool debugMode);

// Shutdown at the program's end: frees the layer (closing the files of user streams still
// open), then every plug-in.
void AudioShutdown();
