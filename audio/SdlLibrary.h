// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <SDL.h>
#include <string>
#include <vector>

// The SDL2 audio functions the output uses, loaded from the system's SDL2 library the first time
// a real output device is opened. Programs that never play to a device (the command-line
// conversions, the "no sound" device) do not pay for loading SDL and the libraries it pulls in.
struct SdlLibrary {
    decltype(&SDL_InitSubSystem) InitSubSystem;
    decltype(&SDL_QuitSubSystem) QuitSubSystem;
    decltype(&SDL_GetNumAudioDevices) GetNumAudioDevices;
    decltype(&SDL_GetAudioDeviceName) GetAudioDeviceName;
    decltype(&SDL_OpenAudioDevice) OpenAudioDevice;
    decltype(&SDL_CloseAudioDevice) CloseAudioDevice;
    decltype(&SDL_PauseAudioDevice) PauseAudioDevice;
};

// The loaded functions, or nullptr when SDL2 cannot be loaded. Loaded once; thread-safe. ALSA,
// which SDL's ALSA driver loads, is kept from printing its errors on standard error: they are
// collected for TakeAlsaMessages instead.
const SdlLibrary* Sdl();

// ALSA's error lines since the last call, oldest first (at most the last few dozen). Thread-safe:
// ALSA reports on the thread that calls it, SDL's own threads included.
std::vector<std::string> TakeAlsaMessages();
