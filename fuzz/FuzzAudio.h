// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Bass.h"

#include <cstdint>
#include <vector>

// The layer started once for the whole run on the "no sound" device.
inline void StartLayerOnce() {
    static const bool started = BASS_Init(0, 44100, 0, nullptr, nullptr);
    if (!started)
        __builtin_trap();
}

// The next bytes of a decoding channel (16-bit stereo), up to limit; stops at the end or a failure.
inline std::vector<std::uint8_t> Decode(HSTREAM stream, std::size_t limit) {
    std::vector<std::uint8_t> bytes;
    std::uint8_t chunk[4096];
    while (bytes.size() < limit) {
        const std::uint32_t got = BASS_ChannelGetData(stream, chunk, sizeof chunk);
        if (got == 0 || got == ~std::uint32_t{0})
            break;
        bytes.insert(bytes.end(), chunk, chunk + got);
    }
    return bytes;
}
