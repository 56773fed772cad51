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

// Starts the layer on the device at the mixing rate (BASS_Init) unless it runs already, so that a
// layer that could not start (no sound server then) starts once one is there. In debug mode ALSA's
// lines of the attempt and a failure's code go into the activity log. False when the layer could
// not start: BASS_ErrorGetCode tells why. Main thread only.
bool StartAudioLayer(int device, void* window);

// Whether a failure code of StartAudioLayer means that there is no sound output at all: no sound
// server and no device that could be opened.
bool NoSoundOutput(int code);

// Shutdown at the program's end: frees the layer (closing the files of user streams still
// open), then every plug-in.
void AudioShutdown();
