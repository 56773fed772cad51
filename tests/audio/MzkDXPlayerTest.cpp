// SPDX-License-Identifier: GPL-3.0-or-later
#include "MzkDXPlayer.h"
#include "Bass.h"
#include "TestSupport.h"
#include "mzkDebugUtils.h"

#include <QFile>
#include <gtest/gtest.h>

TEST(LevelToDecibels, MapsLinearLevelsToTheMeterScale) {
    const std::pair<std::uint16_t, int> cases[] = {{0, 0},      {1, 0},      {2, 6},      {3, 9},     {100, 40},
                                                   {16384, 84}, {32768, 90}, {65535, 96}, {23170, 87}};
    for (const auto& [level, decibels] : cases)
        EXPECT_EQ(LevelToDecibels(level), decibels) << level;
}

// Without a sound server or device the layer does not start and says there is no output; in debug
// mode ALSA's own lines and the layer's reason go into the activity log (not to standard error).
TEST(StartAudioLayer, WithoutAnyOutputItFailsAndTheDebugLogTellsWhy) {
    TempProgramFolder folder;
    WriteAll(folder.File(QStringLiteral("empty.conf")), "");
    const ScopedEnvironment pulse("PULSE_SERVER", "unix:/nonexistent/tolvane/native");
    const ScopedEnvironment driver("SDL_AUDIODRIVER", "alsa");
    const ScopedEnvironment alsa("ALSA_CONFIG_PATH", QFile::encodeName(folder.File(QStringLiteral("empty.conf"))));
    InitDebugMode({QStringLiteral("DEBUG")});
    const bool started = StartAudioLayer(-1, nullptr);
    const int code = BASS_ErrorGetCode();
    InitDebugMode({});
    EXPECT_FALSE(started);
    EXPECT_TRUE(NoSoundOutput(code)) << code;
    const QString log = QString::fromLocal8Bit(ReadAll(LogFilePath(QDateTime::currentDateTime())));
    EXPECT_TRUE(log.contains(QStringLiteral(": ALSA "))) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral(": BASS_Init(-1): error code %1").arg(code))) << log.toStdString();

    // Once the layer runs, starting it again is no failure.
    ASSERT_TRUE(StartAudioLayer(0, nullptr));
    EXPECT_TRUE(StartAudioLayer(0, nullptr));
    EXPECT_TRUE(BASS_Free());
}
