// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <atomic>
#include <cstdint>

// The peak levels of the last blocks a channel played, written by the mixing thread and read
// by any thread without a lock. A level packs left (bits 0-15) and right (bits 16-31), 0 to 32768.
class LevelHistory {
public:
    void Record(std::uint64_t block, std::uint32_t level);
    // The highest left and right levels of the blocks first to last; 0 for blocks not recorded.
    std::uint32_t Peak(std::uint64_t first, std::uint64_t last) const;

private:
    static constexpr std::size_t Size = 64; // more than the output's lead and the device's buffer
    std::array<std::atomic<std::uint64_t>, Size> m_entries{};
};

// The level of one channel's sample values (full scale 1.0), 0 to 32768.
std::uint32_t SampleLevel(float peak);
