// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

// What the side information of an MPEG audio layer III frame says of one granule of one channel.
struct Mp3Granule {
    unsigned part23Length = 0; // bits of scale factors and Huffman codes
    unsigned scaleFactorBits = 0;
    unsigned bigValues = 0;         // value pairs of the big-values region
    unsigned tables[3] = {0, 0, 0}; // Huffman table of each region
    unsigned region0Count = 0;
    unsigned region1Count = 0;
    bool windowSwitching = false;
    unsigned blockType = 0;   // with window switching: 1 start, 2 short, 3 stop
    unsigned count1Table = 0; // 0 table A, 1 table B
};

// Whether the Huffman codes of a granule, starting startBit bits into mainData after its scale
// factors, decode into at most 576 values and end exactly where the granule's bits end, or are
// followed by stuffing up to there (all ones or all zeros: after the last value, or where the sign
// bits of a last code would run past the end); a last code that itself reaches the end is dropped,
// as decoders drop it. A granule whose bits were changed mostly fails: a changed code
// puts the decoder out of step and, although Huffman codes fall back into step after a while, the
// changed values and codes make it end elsewhere. sampleRate (Hz) chooses the region boundaries.
bool Mp3GranuleDecodes(std::span<const std::uint8_t> mainData, std::size_t startBit, const Mp3Granule& granule,
                       unsigned sampleRate);
