// SPDX-License-Identifier: GPL-3.0-or-later
#include "MzkDXPlayer.h"
#include "AudioErrorText.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

TEST(LevelToDecibels, MapsLinearLevelsToTheMeterScale) {
    const std::pair<std::uint16_t, int> cases[] = {{0, 0},      {1, 0},      {2, 6},      {3, 9},     {100, 40},
                                                   {16384, 84}, {32768, 90}, {65535, 96}, {23170, 87}};
    for (const auto& [level, decibels] : cases)
        EXPECT_EQ(LevelToDecibels(level), decibels) << level;
}

TEST(AudioErrorText, DescribesTheLayersCodes) {
    const std::pair<int, const char*> cases[] = {
        {-1, "some other mystery problem"},
        {0, "all is OK"},
        {2, "can't open the file"},
        {8, "BASS_Init has not been successfully called"},
        {38, "the channel is/isn't a \"decoding channel\""},
        {41, "unsupported file format"},
        {46, "the device is busy"},
        {10, "Unknown"},
        {47, "Unknown"},
        {-2, "Unknown"},
    };
    for (const auto& [code, text] : cases)
        EXPECT_EQ(AudioErrorText(code), QString::fromLatin1(text)) << code;
}
