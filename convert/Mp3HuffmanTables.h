// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>

// The Huffman codes of MPEG audio layer III (Mp3HuffmanTables.cpp).
namespace Mp3Huffman {
// A code sits right-aligned in the low length bits of bits and is read most significant bit first.
struct Code {
    std::uint32_t bits;
    std::uint8_t length;
};

// A pair table of size values per row holds size * size codes, with the pair x, y at x * size + y.
extern const Code Table1[4];
extern const Code Table2[9];
extern const Code Table3[9];
extern const Code Table5[16];
extern const Code Table6[16];
extern const Code Table7[36];
extern const Code Table8[36];
extern const Code Table9[36];
extern const Code Table10[64];
extern const Code Table11[64];
extern const Code Table12[64];
extern const Code Table13[256];
extern const Code Table15[256];
extern const Code Table16[256];
extern const Code Table24[256];
// The index holds the quadruple's four bits, and each set bit takes one sign bit.
extern const Code QuadTableA[16];
} // namespace Mp3Huffman
