// SPDX-License-Identifier: GPL-3.0-or-later
#include "BassError.h"
#include "Decoder.h"
#include "Plugins.h"

std::unique_ptr<Decoder> OpenDecoder(SourceCursor& cursor, std::string_view extension) {
    const auto plugins = LoadedPlugins();
    // With named true this tries the plug-ins that claim the extension, and with false the others,
    // so across the two passes each plug-in is tried once. The cursor is rewound before every
    // attempt because a refused open can leave it anywhere, and a pass gives up when the rewind
    // fails.
    const auto tryPlugins = [&](bool named) -> std::unique_ptr<Decoder> {
        for (const auto& plugin : plugins) {
            if (plugin->HandlesExtension(extension) != named)
                continue;
            if (cursor.Seek(0, SEEK_SET) != 0)
                return nullptr;
            if (auto decoder = OpenPluginDecoder(plugin, cursor))
                return decoder;
        }
        return nullptr;
    };
    if (auto decoder = tryPlugins(true))
        return decoder;
    // MP3 is tried between the two passes, after a rewind of its own.
    if (cursor.Seek(0, SEEK_SET) == 0)
        if (auto decoder = OpenMp3Decoder(cursor))
            return decoder;
    if (auto decoder = tryPlugins(false))
        return decoder;
    throw BassError{BASS_ERROR_FILEFORM};
}
