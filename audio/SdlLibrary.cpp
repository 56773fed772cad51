// SPDX-License-Identifier: GPL-3.0-or-later
#include "SdlLibrary.h"

#include "RunTimeLibrary.h"

namespace {
// Stays loaded for the life of the process: SDL keeps threads and state of its own.
const SdlLibrary* Load() {
    static SdlLibrary sdl;
    const bool loaded = LoadForProcess("libSDL2-2.0.so.0", [](void* library) {
        return Resolve(library, "SDL_InitSubSystem", sdl.InitSubSystem) &&
               Resolve(library, "SDL_QuitSubSystem", sdl.QuitSubSystem) &&
               Resolve(library, "SDL_GetNumAudioDevices", sdl.GetNumAudioDevices) &&
               Resolve(library, "SDL_GetAudioDeviceName", sdl.GetAudioDeviceName) &&
               Resolve(library, "SDL_OpenAudioDevice", sdl.OpenAudioDevice) &&
               Resolve(library, "SDL_CloseAudioDevice", sdl.CloseAudioDevice) &&
               Resolve(library, "SDL_PauseAudioDevice", sdl.PauseAudioDevice);
    });
    return loaded ? &sdl : nullptr;
}
} // namespace

const SdlLibrary* Sdl() {
    static const SdlLibrary* const sdl = Load();
    return sdl;
}
