// SPDX-License-Identifier: GPL-3.0-or-later
#include "Levels.h"

#include <algorithm>
#include <cmath>

namespace {
// An entry holds the block number + 1 (so an empty entry matches no block) and the level.
std::uint64_t Tag(std::uint64_t block) {
    // The tag of block 0 is 1, so a zero-initialised entry, whose tag is 0, matches block 0 only
    // if it was really recorded. The tag keeps 32 bits.
    return (block + 1) & 0xFFFFFFFFu;
}
} // namespace

void LevelHistory::Record(std::uint64_t block, std::uint32_t level) {
    // The tag and the level go into one 64-bit atomic store, so a reader on another thread sees
    // both from the same write.
    m_entries[block % Size].store(Tag(block) << 32 | level, std::memory_order_relaxed);
}

std::uint32_t LevelHistory::Peak(std::uint64_t first, std::uint64_t last) const {
    std::uint32_t left = 0;
    std::uint32_t right = 0;
    for (std::uint64_t block = first; block <= last; ++block) {
        const std::uint64_t entry = m_entries[block % Size].load(std::memory_order_relaxed);
        // Skips slots never written and slots a block Size later has overwritten.
        if (entry >> 32 != Tag(block))
            continue;
        left = std::max(left, static_cast<std::uint32_t>(entry & 0xFFFFu));
        right = std::max(right, static_cast<std::uint32_t>(entry >> 16 & 0xFFFFu));
    }
    return right << 16 | left;
}

std::uint32_t SampleLevel(float peak) {
    // The value is clamped before scaling: 0.5 gives 16384, and 1.0 or more gives 32768.
    return static_cast<std::uint32_t>(std::lround(std::clamp(peak, 0.0f, 1.0f) * 32768.0f));
}
