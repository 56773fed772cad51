// SPDX-License-Identifier: GPL-3.0-or-later
#include "SdlLibrary.h"

#include "RunTimeLibrary.h"

#include <cstdarg>
#include <cstdio>
#include <deque>
#include <mutex>

namespace {
constexpr std::size_t KeptAlsaMessages = 32;

struct AlsaMessages {
    std::mutex mutex;
    std::deque<std::string> lines;
};

AlsaMessages& Collected() {
    static AlsaMessages messages;
    return messages;
}

// ALSA's error handler (snd_lib_error_handler_t): the line it would print, kept instead.
[[gnu::format(printf, 5, 6)]] void KeepAlsaMessage(const char* file, int line, const char* function, int error,
                                                   const char* format, ...) {
    char text[512];
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    std::string message = std::string("ALSA ") + (file ? file : "") + ':' + std::to_string(line) + ' ' +
                          (function ? function : "") + ": " + text;
    if (error != 0)
        message += " (error " + std::to_string(error) + ')';
    AlsaMessages& messages = Collected();
    const std::lock_guard lock(messages.mutex);
    messages.lines.push_back(std::move(message));
    if (messages.lines.size() > KeptAlsaMessages)
        messages.lines.pop_front();
}

// Loads ALSA's library (the one SDL's driver loads later) for the life of the process and sets its
// error handler; nothing when the system has no ALSA.
void SilenceAlsa() {
    using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
    LoadForProcess("libasound.so.2", [](void* library) {
        int (*setHandler)(Handler) = nullptr;
        return Resolve(library, "snd_lib_error_set_handler", setHandler) && setHandler(&KeepAlsaMessage) == 0;
    });
}

// Stays loaded for the life of the process: SDL keeps threads and state of its own.
const SdlLibrary* Load() {
    SilenceAlsa();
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

std::vector<std::string> TakeAlsaMessages() {
    AlsaMessages& messages = Collected();
    const std::lock_guard lock(messages.mutex);
    std::vector<std::string> taken(messages.lines.begin(), messages.lines.end());
    messages.lines.clear();
    return taken;
}

const SdlLibrary* Sdl() {
    static const SdlLibrary* const sdl = Load();
    return sdl;
}
