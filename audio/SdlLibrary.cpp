#include "SdlLibrary.h"

#include <dlfcn.h>

namespace {
template <typename Function> bool Resolve(void* library, const char* name, Function& function) {
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

// Stays loaded for the life of the process: SDL keeps threads and state of its own.
const SdlLibrary* Load() {
    void* library = dlopen("libSDL2-2.0.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return nullptr;
    static SdlLibrary sdl;
    const bool complete = Resolve(library, "SDL_InitSubSystem", sdl.InitSubSystem) &&
                          Resolve(library, "SDL_QuitSubSystem", sdl.QuitSubSystem) &&
                          Resolve(library, "SDL_GetNumAudioDevices", sdl.GetNumAudioDevices) &&
                          Resolve(library, "SDL_GetAudioDeviceName", sdl.GetAudioDeviceName) &&
                          Resolve(library, "SDL_OpenAudioDevice", sdl.OpenAudioDevice) &&
                          Resolve(library, "SDL_CloseAudioDevice", sdl.CloseAudioDevice) &&
                          Resolve(library, "SDL_PauseAudioDevice", sdl.PauseAudioDevice) &&
                          Resolve(library, "SDL_QueueAudio", sdl.QueueAudio) &&
                          Resolve(library, "SDL_GetQueuedAudioSize", sdl.GetQueuedAudioSize);
    if (!complete) {
        dlclose(library);
        return nullptr;
    }
    return &sdl;
}
} // namespace

const SdlLibrary* Sdl() {
    static const SdlLibrary* const sdl = Load();
    return sdl;
}
