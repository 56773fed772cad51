// SPDX-License-Identifier: GPL-3.0-or-later
#include "MzkDXPlayer.h"

#include "Bass.h"
#include "ProgramFolder.h"
#include "SdlLibrary.h"
#include "mzkDebugUtils.h"

#include <QDir>
#include <QFile>
#include <algorithm>
#include <cmath>

int LevelToDecibels(std::uint16_t level) {
    if (level == 0)
        return 0;
    const double decibels = std::nearbyint(20.0 * std::log10(level / 32768.0)) + 90.0;
    return std::max(0, static_cast<int>(decibels));
}

void AudioStartup(bool debugMode) {
    // A normal run passes bare names, which the layer looks up in the shipped plug-ins' folder; a debug
    // run passes full names, so that the plug-ins of its own folder are the ones loaded.
    const QString folder =
        debugMode ? qEnvironmentVariable("TOLVANE_PLUGIN_DIR") : ShippedFolder(ShippedFiles::Plugins);
    if (folder.isEmpty())
        return;
    const QDir dir(folder);
    const QStringList names =
        dir.entryList({QStringLiteral("bass*.so")}, QDir::AllEntries | QDir::Hidden | QDir::System, QDir::Unsorted);
    for (const QString& name : names)
        BASS_PluginLoad(QFile::encodeName(debugMode ? dir.filePath(name) : name).constData(), 0);
}

bool StartAudioLayer(int device, void* window) {
    const bool started = BASS_Init(device, 44100, 0, window, nullptr);
    const int code = BASS_ErrorGetCode();
    const std::vector<std::string> alsa = TakeAlsaMessages();
    if (IsDebugMode()) {
        for (const std::string& line : alsa)
            LogLine(QString::fromStdString(line));
        if (!started && code != BASS_ERROR_ALREADY)
            LogLine(QStringLiteral("BASS_Init(%1): error code %2").arg(device).arg(code));
    }
    return started || code == BASS_ERROR_ALREADY;
}

bool NoSoundOutput(int code) {
    return code == BASS_ERROR_DRIVER;
}

void AudioShutdown() {
    BASS_Free();
    BASS_PluginFree(0);
}
