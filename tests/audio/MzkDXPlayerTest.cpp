// SPDX-License-Identifier: GPL-3.0-or-later
#include "MzkDXPlayer.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

TEST(LevelToDecibels, MapsLinearLevelsToTheMeterScale) {
    const std::pair<std::uint16_t, int> cases[] = {{0, 0},      {1, 0},      {2, 6},      {3, 9},     {100, 40},
                                                   {16384, 84}, {32768, 90}, {65535, 96}, {23170, 87}};
    for (const auto& [level, decibels] : cases)
        EXPECT_EQ(LevelToDecibels(level), decibels) << level;
}
