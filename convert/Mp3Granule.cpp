// SPDX-License-Identifier: GPL-3.0-or-later
#include "Mp3Granule.h"

#include "Mp3HuffmanTables.h"

#include <array>
#include <bit>
#include <cstring>
#include <vector>

namespace {
constexpr unsigned GranuleLines = 576;

// A decoding table for one Huffman code: the next FirstBits bits of the stream index its first
// level; an entry is a code's length with what follows it (sign bits, values of 15 that take extra
// bits), or, for longer codes, where a second level indexed by the bits after those begins and how
// many bits index it.
class Decoder {
public:
    static constexpr unsigned FirstBits = 10;

    // What a code stands for.
    struct Code {
        unsigned length;   // of the code
        unsigned signs;    // sign bits after it: one for each value that is not 0
        unsigned fifteens; // values of 15, each followed by extra bits in tables that have them
    };

    Decoder() = default;
    // Codes of values x * size + y (pairs) or of quadruples (size 0).
    Decoder(const Mp3Huffman::Code* codes, unsigned count, unsigned size) {
        unsigned longest = 0;
        for (unsigned i = 0; i < count; ++i)
            longest = std::max<unsigned>(longest, codes[i].length);
        m_entries.assign(1u << FirstBits, 0);
        // Second levels: one per first-level prefix of the longer codes, each indexed by as many
        // bits as the longest code has beyond the first level.
        const unsigned secondBits = longest > FirstBits ? longest - FirstBits : 0;
        for (unsigned value = 0; value < count; ++value) {
            const auto [bits, length] = codes[value];
            const std::uint32_t leaf = Leaf(value, length, size);
            if (length <= FirstBits) {
                const unsigned shift = FirstBits - length;
                for (unsigned fill = 0; fill < (1u << shift); ++fill)
                    m_entries[(bits << shift) | fill] = leaf;
                continue;
            }
            const unsigned prefix = bits >> (length - FirstBits);
            if (!(m_entries[prefix] & SecondLevel)) {
                m_entries[prefix] = SecondLevel | secondBits << 24 | std::uint32_t(m_entries.size());
                m_entries.resize(m_entries.size() + (1u << secondBits), 0);
            }
            const std::uint32_t base = m_entries[prefix] & 0xFFFFFF;
            const unsigned rest = length - FirstBits;
            const unsigned restBits = bits & ((1u << rest) - 1);
            const unsigned shift = secondBits - rest;
            for (unsigned fill = 0; fill < (1u << shift); ++fill)
                m_entries[base + ((restBits << shift) | fill)] = leaf;
        }
    }

    // The code that begins the 32 bits given.
    Code Decode(std::uint32_t next) const {
        std::uint32_t entry = m_entries[next >> (32 - FirstBits)];
        if (entry & SecondLevel) {
            const unsigned bits = (entry >> 24) & 0x7F;
            entry = m_entries[(entry & 0xFFFFFF) + ((next << FirstBits) >> (32 - bits))];
        }
        return {entry & 0xFF, (entry >> 8) & 7, entry >> 11};
    }

private:
    static constexpr std::uint32_t SecondLevel = 0x80000000u;
    static std::uint32_t Leaf(unsigned value, unsigned length, unsigned size) {
        unsigned signs = 0;
        unsigned fifteens = 0;
        if (size) {
            for (const unsigned v : {value / size, value % size}) {
                signs += v != 0;
                fifteens += v == 15;
            }
        } else {
            signs = unsigned(std::popcount(value));
        }
        return std::uint32_t(length) | signs << 8 | fifteens << 11;
    }

    std::vector<std::uint32_t> m_entries;
};

// A pair table as the side information names it: its codes, values per row, and extra bits
// (linbits) after a value of 15.
struct PairTable {
    const Decoder* decoder = nullptr; // none for table 0 (all values 0) and the tables 4 and 14 that do not exist
    unsigned linbits = 0;
};

struct Decoders {
    std::array<Decoder, 15> pairs;
    Decoder quadA;
    std::array<PairTable, 32> tables;

    Decoders() {
        using namespace Mp3Huffman;
        const struct {
            const Code* codes;
            unsigned size;
        } codes[15] = {{Table1, 2},  {Table2, 3},   {Table3, 3},   {Table5, 4},   {Table6, 4},
                       {Table7, 6},  {Table8, 6},   {Table9, 6},   {Table10, 8},  {Table11, 8},
                       {Table12, 8}, {Table13, 16}, {Table15, 16}, {Table16, 16}, {Table24, 16}};
        for (unsigned i = 0; i < 15; ++i)
            pairs[i] = Decoder(codes[i].codes, codes[i].size * codes[i].size, codes[i].size);
        quadA = Decoder(QuadTableA, 16, 0);
        constexpr unsigned Plain[] = {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 15};
        for (unsigned i = 0; i < 13; ++i)
            tables[Plain[i]] = {&pairs[i], 0};
        constexpr unsigned Linbits16[8] = {1, 2, 3, 4, 6, 8, 10, 13};
        constexpr unsigned Linbits24[8] = {4, 5, 6, 7, 8, 9, 11, 13};
        for (unsigned i = 0; i < 8; ++i) {
            tables[16 + i] = {&pairs[13], Linbits16[i]};
            tables[24 + i] = {&pairs[14], Linbits24[i]};
        }
    }
};

const Decoders& TheDecoders() {
    static const Decoders decoders;
    return decoders;
}

// Bits of a byte span, most significant first; bits past its end read as 0.
class BitStream {
public:
    BitStream(std::span<const std::uint8_t> bytes, std::size_t position) : m_bytes(bytes), m_position(position) {}

    std::size_t Position() const { return m_position; }
    void Skip(unsigned bits) { m_position += bits; }

    // The next 32 bits, without taking them.
    std::uint32_t Peek() const {
        const std::size_t first = m_position >> 3;
        std::uint64_t word = 0;
        if (first + sizeof word <= m_bytes.size()) {
            std::memcpy(&word, m_bytes.data() + first, sizeof word);
            if constexpr (std::endian::native == std::endian::little)
                word = __builtin_bswap64(word);
        } else {
            for (std::size_t i = 0; i < sizeof word; ++i)
                word = word << 8 | (first + i < m_bytes.size() ? m_bytes[first + i] : 0u);
        }
        return std::uint32_t((word << (m_position & 7)) >> 32);
    }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_position;
};

// Whether the bits from the stream's position to end are stuffing: all ones or all zeros.
bool Stuffing(BitStream bits, std::size_t end) {
    const std::uint32_t first = bits.Peek() >> 31 ? ~0u : 0u;
    for (; bits.Position() < end; bits.Skip(32)) {
        const std::size_t count = std::min<std::size_t>(end - bits.Position(), 32);
        if ((bits.Peek() ^ first) >> (32 - count))
            return false;
    }
    return true;
}

// Scale-factor band boundaries of long blocks (in values) by sample rate, where regions begin.
const unsigned* LongBands(unsigned sampleRate) {
    static constexpr unsigned Bands44[23] = {0,  4,  8,   12,  16,  20,  24,  30,  36,  44,  52, 62,
                                             74, 90, 110, 134, 162, 196, 238, 288, 342, 418, 576};
    static constexpr unsigned Bands48[23] = {0,  4,  8,   12,  16,  20,  24,  30,  36,  42,  50, 60,
                                             72, 88, 106, 128, 156, 190, 230, 276, 330, 384, 576};
    static constexpr unsigned Bands32[23] = {0,  4,   8,   12,  16,  20,  24,  30,  36,  44,  54, 66,
                                             82, 102, 126, 156, 194, 240, 296, 364, 448, 550, 576};
    static constexpr unsigned Bands22[23] = {0,   6,   12,  18,  24,  30,  36,  44,  54,  66,  80, 96,
                                             116, 140, 168, 200, 238, 284, 336, 396, 464, 522, 576};
    static constexpr unsigned Bands24[23] = {0,   6,   12,  18,  24,  30,  36,  44,  54,  66,  80, 96,
                                             114, 136, 162, 194, 232, 278, 332, 394, 464, 540, 576};
    static constexpr unsigned Bands8[23] = {0,   12,  24,  36,  48,  60,  72,  88,  108, 132, 160, 192,
                                            232, 280, 336, 400, 476, 566, 568, 570, 572, 574, 576};
    switch (sampleRate) {
    case 44100:
        return Bands44;
    case 48000:
        return Bands48;
    case 32000:
        return Bands32;
    case 24000:
        return Bands24;
    case 8000:
        return Bands8;
    default: // 22050, 16000, 12000, 11025
        return Bands22;
    }
}
} // namespace

bool Mp3GranuleDecodes(std::span<const std::uint8_t> mainData, std::size_t startBit, const Mp3Granule& granule,
                       unsigned sampleRate) {
    const Decoders& decoders = TheDecoders();
    const std::size_t end = startBit + granule.part23Length;
    BitStream bits(mainData, startBit + granule.scaleFactorBits);
    if (bits.Position() > end || granule.bigValues * 2 > GranuleLines)
        return false;
    // The big-values region in up to three regions, each with its table.
    unsigned region1 = 0;
    unsigned region2 = 0;
    const unsigned* bands = LongBands(sampleRate);
    if (granule.windowSwitching) {
        // Short blocks: the first three short bands; long ones: the first eight bands.
        region1 = granule.blockType == 2 ? (sampleRate == 8000 ? 72 : 36) : bands[8];
        region2 = GranuleLines;
    } else {
        region1 = bands[std::min(granule.region0Count + 1, 22u)];
        region2 = bands[std::min(granule.region0Count + granule.region1Count + 2, 22u)];
    }
    const unsigned lines = granule.bigValues * 2;
    for (unsigned line = 0; line < lines; line += 2) {
        const unsigned select = granule.tables[line < region1 ? 0 : line < region2 ? 1 : 2];
        if (select == 0)
            continue;
        const PairTable& table = decoders.tables[select];
        if (!table.decoder)
            return false;
        const Decoder::Code code = table.decoder->Decode(bits.Peek());
        bits.Skip(code.length + code.signs + code.fifteens * table.linbits);
        if (bits.Position() > end)
            return false;
    }
    // The count1 region: quadruples of values -1 to 1 up to the end of the granule's bits.
    for (unsigned line = lines; bits.Position() < end; line += 4) {
        // Decoders skip the bits past the last value; encoders write them only as stuffing (shine:
        // ones).
        if (line >= GranuleLines)
            return Stuffing(bits, end);
        Decoder::Code code{4, 0, 0};
        if (granule.count1Table)
            code.signs = unsigned(std::popcount(15 - (bits.Peek() >> 28)));
        else
            code = decoders.quadA.Decode(bits.Peek());
        // Decoders drop a last code that reaches the end: some encoders write one (decoders know
        // them as "overread"), so it is taken for the end whatever its bits; sign bits past the end
        // are stuffing or a fault.
        if (bits.Position() + code.length >= end)
            return true;
        if (bits.Position() + code.length + code.signs > end) {
            bits.Skip(code.length);
            return Stuffing(bits, end);
        }
        bits.Skip(code.length + code.signs);
    }
    return bits.Position() == end;
}
