// SPDX-License-Identifier: GPL-3.0-or-later
#include "Mp3Sniffer.h"

#include "Mp3Granule.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <optional>
#include <string_view>

namespace {
using Header = Mp3Sniffer::Header;

constexpr std::size_t HeaderSize = 4;
constexpr std::size_t CrcSize = 2;
constexpr std::size_t Id3HeaderSize = 10;
constexpr std::size_t Id3v1Size = 128;
constexpr std::size_t ApeFooterSize = 32;
// The longest frame: free format at 640 kbit/s and 32 kHz.
constexpr std::size_t MaxFrameLength = 144 * 640000 / 32000 + 1;
// How far back a frame's main data may begin before the frame's own (9 bits in MPEG-1).
constexpr std::size_t MaxMainDataBegin = 511;
// Bytes added to what the carried bytes hold at a time while a look needs more of them.
constexpr std::size_t CarryStep = 4 * 1024;

// Layer III bit rates in kbit/s by bit-rate index 1 to 14: MPEG-1; MPEG-2 and 2.5.
constexpr unsigned BitRates[2][14] = {
    {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
    {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
};
constexpr unsigned Mpeg1SampleRates[3] = {44100, 48000, 32000};

bool Mpeg1(const Header& header) {
    return header.version == 3;
}

unsigned Channels(const Header& header) {
    return header.mode == 3 ? 1 : 2;
}

bool HasCrc(const Header& header) {
    return (header.flags & 0x100) == 0; // the protection bit is 0 when a CRC follows
}

unsigned SampleRate(const Header& header) {
    return Mpeg1SampleRates[header.sampleRateIndex] >> (Mpeg1(header) ? 0 : header.version == 2 ? 1 : 2);
}

// Bytes of a frame without padding at a bit-rate index from 1 to 14.
std::size_t FrameBytes(const Header& header, unsigned bitRateIndex) {
    const unsigned bitRate = BitRates[Mpeg1(header) ? 0 : 1][bitRateIndex - 1] * 1000u;
    return (Mpeg1(header) ? 144 : 72) * bitRate / SampleRate(header);
}

// Where the side information begins in a frame.
std::size_t SideInfoOffset(const Header& header) {
    return HeaderSize + (HasCrc(header) ? CrcSize : 0);
}

// Bytes of header, CRC and side information at the start of a frame.
std::size_t FrameStart(const Header& header) {
    const std::size_t sideInfo = Mpeg1(header) ? (Channels(header) == 1 ? 17 : 32) : (Channels(header) == 1 ? 9 : 17);
    return SideInfoOffset(header) + sideInfo;
}

// The frame header at p (four bytes), when they are a valid layer III one. Layers I and II are
// left out: they are not MP3, and a file scrambled by a bit rotation alone shows layer III headers
// as layer I or II ones.
std::optional<Header> ParseHeader(const std::uint8_t* p) {
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0)
        return std::nullopt;
    Header header;
    header.version = (p[1] >> 3) & 3u;
    const unsigned layer = (p[1] >> 1) & 3u;
    header.bitRateIndex = p[2] >> 4;
    header.sampleRateIndex = (p[2] >> 2) & 3u;
    header.padding = (p[2] >> 1) & 1u;
    header.mode = p[3] >> 6;
    header.modeExtension = (p[3] >> 4) & 3u;
    const unsigned emphasis = p[3] & 3u;
    if (header.version == 1 || layer != 1 || header.bitRateIndex == 15 || header.sampleRateIndex == 3 || emphasis == 2)
        return std::nullopt;
    header.flags = (p[1] & 1u) << 8 | (p[2] & 1u) << 4 | (p[3] & 0x0Fu);
    if (header.bitRateIndex != 0)
        header.length = FrameBytes(header, header.bitRateIndex);
    return header;
}

// Whether a frame may follow the first one: all but the bit rate, the padding and the mode extension
// stay; a free-format stream stays free format.
bool Alike(const Header& header, const Header& first) {
    return header.version == first.version && header.sampleRateIndex == first.sampleRateIndex &&
           header.mode == first.mode && header.flags == first.flags &&
           (header.bitRateIndex == 0) == (first.bitRateIndex == 0);
}

// Reads bits from the most significant one on.
// Reads bits of side information (at most 32 bytes), from the most significant one on.
class BitReader {
public:
    static constexpr std::size_t MaxBytes = 32;
    BitReader(const std::uint8_t* bytes, std::size_t size) { std::memcpy(m_bytes.data(), bytes, size); }
    // Up to 25 bits.
    unsigned Read(unsigned count) {
        std::uint32_t word = 0;
        std::memcpy(&word, m_bytes.data() + (m_bit >> 3), sizeof word);
        if constexpr (std::endian::native == std::endian::little)
            word = __builtin_bswap32(word);
        const unsigned value = unsigned((word << (m_bit & 7)) >> (32 - count));
        m_bit += count;
        return value;
    }

private:
    std::array<std::uint8_t, MaxBytes + sizeof(std::uint32_t)> m_bytes{}; // zeros past the side information
    std::size_t m_bit = 0;
};

// What the side information says: how far back the main data begins, and each granule of each
// channel in the order of the main data.
struct SideInfo {
    unsigned mainDataBegin = 0;
    unsigned bits = 0; // of all granules
    std::array<Mp3Granule, 4> granules;
    unsigned granuleCount = 0;
};

// Scale-factor lengths of MPEG-1 by scalefac_compress.
constexpr unsigned ScaleFactorLengths[16][2] = {{0, 0}, {0, 1}, {0, 2}, {0, 3}, {3, 0}, {1, 1}, {1, 2}, {1, 3},
                                                {2, 1}, {2, 2}, {2, 3}, {3, 1}, {3, 2}, {3, 3}, {4, 2}, {4, 3}};

// Bits of the scale factors of an MPEG-1 granule. In the second granule of long blocks, the groups of
// bands whose scfsi bit is set reuse the first granule's and take no bits.
unsigned Mpeg1ScaleFactorBits(unsigned compress, unsigned blockType, bool mixed, unsigned granule, unsigned scfsi) {
    const unsigned first = ScaleFactorLengths[compress][0];
    const unsigned second = ScaleFactorLengths[compress][1];
    if (blockType == 2)
        return (mixed ? 17 : 18) * first + 18 * second;
    if (granule == 0)
        return 11 * first + 10 * second;
    constexpr unsigned GroupBands[4] = {6, 5, 5, 5};
    unsigned bits = 0;
    for (unsigned group = 0; group < 4; ++group) {
        if (!(scfsi & (8u >> group)))
            bits += GroupBands[group] * (group < 2 ? first : second);
    }
    return bits;
}

// Bits of the scale factors of an MPEG-2 or 2.5 granule: four groups of bands, each length and
// band count told by scalefac_compress, the block type and, for the right channel of intensity
// stereo, that.
unsigned LsfScaleFactorBits(unsigned compress, unsigned blockType, bool mixed, bool intensityRight) {
    static constexpr unsigned Bands[6][3][4] = {
        {{6, 5, 5, 5}, {9, 9, 9, 9}, {6, 9, 9, 9}},       {{6, 5, 7, 3}, {9, 9, 12, 6}, {6, 9, 12, 6}},
        {{11, 10, 0, 0}, {18, 18, 0, 0}, {15, 18, 0, 0}}, {{7, 7, 7, 0}, {12, 12, 12, 0}, {6, 15, 12, 0}},
        {{6, 6, 6, 3}, {12, 9, 9, 6}, {6, 12, 9, 6}},     {{8, 8, 5, 0}, {15, 12, 9, 0}, {6, 18, 9, 0}},
    };
    unsigned lengths[4] = {0, 0, 0, 0};
    unsigned kind = 0;
    if (!intensityRight) {
        if (compress < 400) {
            lengths[0] = (compress >> 4) / 5;
            lengths[1] = (compress >> 4) % 5;
            lengths[2] = (compress & 15) >> 2;
            lengths[3] = compress & 3;
            kind = 0;
        } else if (compress < 500) {
            compress -= 400;
            lengths[0] = (compress >> 2) / 5;
            lengths[1] = (compress >> 2) % 5;
            lengths[2] = compress & 3;
            kind = 1;
        } else {
            compress -= 500;
            lengths[0] = compress / 3;
            lengths[1] = compress % 3;
            kind = 2;
        }
    } else {
        compress >>= 1;
        if (compress < 180) {
            lengths[0] = compress / 36;
            lengths[1] = (compress % 36) / 6;
            lengths[2] = (compress % 36) % 6;
            kind = 3;
        } else if (compress < 244) {
            compress -= 180;
            lengths[0] = (compress & 63) >> 4;
            lengths[1] = (compress & 15) >> 2;
            lengths[2] = compress & 3;
            kind = 4;
        } else {
            compress -= 244;
            lengths[0] = compress / 3;
            lengths[1] = compress % 3;
            kind = 5;
        }
    }
    const unsigned block = blockType == 2 ? (mixed ? 2 : 1) : 0;
    unsigned bits = 0;
    for (unsigned group = 0; group < 4; ++group)
        bits += lengths[group] * Bands[kind][block][group];
    return bits;
}

// The side information at p (after the header and CRC), when it is sane: big values within a
// granule, a block type with window switching, Huffman tables that exist, and room for the scale
// factors within each granule's bits.
std::optional<SideInfo> ParseSideInfo(const std::uint8_t* p, const Header& header) {
    BitReader bits(p, FrameStart(header) - SideInfoOffset(header));
    const bool mpeg1 = Mpeg1(header);
    const unsigned channels = Channels(header);
    // Intensity stereo codes the right channel's scale factors apart in MPEG-2 and 2.5.
    const bool intensity = header.mode == 1 && (header.modeExtension & 1);
    SideInfo info;
    info.mainDataBegin = bits.Read(mpeg1 ? 9 : 8);
    bits.Read(mpeg1 ? (channels == 1 ? 5 : 3) : channels); // private bits
    unsigned scfsi[2] = {0, 0};
    if (mpeg1) {
        for (unsigned channel = 0; channel < channels; ++channel)
            scfsi[channel] = bits.Read(4);
    }
    for (unsigned granule = 0; granule < (mpeg1 ? 2u : 1u); ++granule) {
        for (unsigned channel = 0; channel < channels; ++channel) {
            Mp3Granule& g = info.granules[info.granuleCount++];
            g.part23Length = bits.Read(12);
            g.bigValues = bits.Read(9);
            bits.Read(8); // global gain
            const unsigned compress = bits.Read(mpeg1 ? 4 : 9);
            bool mixed = false;
            g.windowSwitching = bits.Read(1) != 0;
            if (g.windowSwitching) {
                g.blockType = bits.Read(2);
                mixed = bits.Read(1) != 0;
                g.tables[0] = bits.Read(5);
                g.tables[1] = bits.Read(5);
                bits.Read(3 * 3); // subblock gains
                if (g.blockType == 0)
                    return std::nullopt;
            } else {
                for (unsigned& table : g.tables)
                    table = bits.Read(5);
                g.region0Count = bits.Read(4);
                g.region1Count = bits.Read(3);
            }
            bits.Read(mpeg1 ? 2 : 1); // preflag (MPEG-1), scalefac_scale
            g.count1Table = bits.Read(1);
            g.scaleFactorBits = mpeg1 ? Mpeg1ScaleFactorBits(compress, g.blockType, mixed, granule, scfsi[channel])
                                      : LsfScaleFactorBits(compress, g.blockType, mixed, intensity && channel == 1);
            if (g.bigValues > 288 || g.part23Length < g.scaleFactorBits)
                return std::nullopt;
            info.bits += g.part23Length;
        }
    }
    return info;
}

// Where the ID3v2 tag that the bytes begin with ends, when they begin with a valid tag header.
std::optional<std::uint64_t> Id3v2TagEnd(const std::uint8_t* bytes) {
    if (std::memcmp(bytes, "ID3", 3) != 0)
        return std::nullopt;
    const unsigned major = bytes[3];
    const unsigned flags = bytes[5];
    // The flags each version defines: 2.2 two, 2.3 three, 2.4 four (one of them a footer).
    const unsigned undefinedFlags = major == 2 ? 0x3F : major == 3 ? 0x1F : 0x0F;
    if (major < 2 || major > 4 || bytes[4] == 0xFF || (flags & undefinedFlags) != 0)
        return std::nullopt;
    std::uint64_t size = 0;
    for (std::size_t i = 6; i < Id3HeaderSize; ++i) {
        if (bytes[i] & 0x80)
            return std::nullopt;
        size = size << 7 | bytes[i];
    }
    const bool footer = major == 4 && (flags & 0x10);
    return Id3HeaderSize + size + (footer ? Id3HeaderSize : 0);
}

std::uint32_t LittleEndian32(const std::uint8_t* p) {
    return std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 | std::uint32_t(p[3]) << 24;
}

// Whether the bytes at view[at] begin with text.
bool StartsWith(std::span<const std::uint8_t> view, std::size_t at, std::string_view text) {
    return at + text.size() <= view.size() && std::memcmp(view.data() + at, text.data(), text.size()) == 0;
}

// Whether a tag that a run of frames may end at starts at view[at]: ID3v1, APE or ID3v2.
bool TagStart(std::span<const std::uint8_t> view, std::size_t at) {
    return StartsWith(view, at, "TAG") || StartsWith(view, at, "APETAGEX") || StartsWith(view, at, "ID3");
}

// Bytes a tag found at a byte of a gap takes, by the byte: the longest header to look at first.
constexpr std::size_t LongestTagHeader = ApeFooterSize;

// The first bytes of tags and frames; any other byte in a gap is unrecognised at once.
constexpr std::array<bool, 256> Interesting = [] {
    std::array<bool, 256> interesting{};
    for (const unsigned char byte : {'\0', '\xFF', 'I', 'T', 'A', 'L', '3'})
        interesting[byte] = true;
    return interesting;
}();

// The first byte from view[at] on that may begin a tag, a frame or zero bytes, or view.size().
// Scrambled or random bytes are almost all unrecognised, so they are passed over sixteen at a time:
// there a byte counts only when the byte after it also fits ("ID3", "TAG", "APETAGEX", "LYRICS",
// "3DI", a frame sync of eleven set bits), as TagAt and FirstFrameAt would tell by it. Near the end
// of the view every Interesting byte counts, so that what needs more bytes waits for them.
std::size_t NextInteresting(std::span<const std::uint8_t> view, std::size_t at) {
    using Block = std::uint8_t __attribute__((vector_size(16)));
    for (; at + sizeof(Block) < view.size(); at += sizeof(Block)) {
        Block byte;
        Block next;
        std::memcpy(&byte, view.data() + at, sizeof byte);
        std::memcpy(&next, view.data() + at + 1, sizeof next);
        const auto hits = (byte == 0) | ((byte == 0xFF) & ((next & 0xE0) == 0xE0)) | ((byte == 'I') & (next == 'D')) |
                          ((byte == 'T') & (next == 'A')) | ((byte == 'A') & (next == 'P')) |
                          ((byte == 'L') & (next == 'Y')) | ((byte == '3') & (next == 'D'));
        std::uint64_t halves[2];
        static_assert(sizeof hits == sizeof halves);
        std::memcpy(halves, &hits, sizeof halves);
        for (int half = 0; half < 2; ++half)
            if (halves[half] != 0) {
                // Each lane that fits is a byte of all ones; the first lane is the lowest byte.
                const int bit = std::endian::native == std::endian::little ? std::countr_zero(halves[half])
                                                                           : std::countl_zero(halves[half]);
                return at + std::size_t(half * 8 + bit / 8);
            }
    }
    while (at < view.size() && !Interesting[view[at]])
        ++at;
    return at;
}
} // namespace

Mp3Sniffer::Tally& Mp3Sniffer::Tally::operator+=(const Tally& other) {
    frames += other.frames;
    damaged += other.damaged;
    breaks += other.breaks;
    audio += other.audio;
    junk += other.junk;
    settled = settled || other.settled;
    return *this;
}

Mp3Verdict Mp3Sniffer::Tally::Verdict() const {
    const std::uint64_t faults = std::uint64_t(damaged) + breaks;
    const std::uint64_t runFrames = std::uint64_t(frames) + damaged;
    if (settled || (junk >= JunkFloor && junk > audio) || (faults >= MinFaults && faults * FaultShare >= runFrames))
        return Mp3Verdict::NotMp3;
    if (frames < MinFrames || faults * FewFramesShare >= runFrames)
        return Mp3Verdict::CannotTell;
    return Mp3Verdict::Mp3;
}

Mp3Sniffer::Mp3Sniffer(From from) : m_counting(from == From::Start) {}

std::size_t Mp3Sniffer::FrameLength(const Header& header) const {
    return (header.length ? header.length : m_freeLength) + (m_paddingIgnored ? 0 : header.padding);
}

void Mp3Sniffer::Unrecognised(std::uint64_t bytes) {
    if (!m_counting)
        return;
    m_gapJunk += bytes;
    if (m_tally.junk + m_gapJunk > MaxJunk + m_tally.audio / 8)
        m_tally.settled = true;
}

// Bytes of the gap under way were a tag's, from its end back.
void Mp3Sniffer::Recognised(std::uint64_t bytes) {
    m_gapJunk -= std::min(m_gapJunk, bytes);
}

void Mp3Sniffer::EndGap() {
    m_tally.junk += m_gapJunk;
    m_gapJunk = 0;
    m_lyricsStart = UINT64_MAX;
}

void Mp3Sniffer::Feed(std::span<const std::uint8_t> bytes) {
    const std::uint64_t bytesOffset = m_fed;
    m_fed += bytes.size();
    // The carried bytes with as many new ones as the look under way needs. Once the looks have
    // reached the new bytes, they go on in those as they are, without copying them.
    for (std::span<const std::uint8_t> rest = bytes; !m_carry.empty() && !rest.empty();) {
        const std::size_t step = std::min(rest.size(), CarryStep);
        m_carry.insert(m_carry.end(), rest.begin(), rest.begin() + std::ptrdiff_t(step));
        rest = rest.subspan(step);
        const std::uint64_t carryOffset = m_next;
        Advance(m_carry, carryOffset, false);
        if (m_tally.settled || m_next >= bytesOffset)
            m_carry.clear();
        else
            m_carry.erase(m_carry.begin(), m_carry.begin() + std::ptrdiff_t(m_next - carryOffset));
    }
    // The new bytes as they are, keeping what the next look needs.
    if (m_carry.empty() && m_next < m_fed && !m_tally.settled) {
        Advance(bytes, bytesOffset, false);
        if (!m_tally.settled && m_next < m_fed)
            m_carry.assign(bytes.begin() + std::ptrdiff_t(m_next - bytesOffset), bytes.end());
    }
}

void Mp3Sniffer::Advance(std::span<const std::uint8_t> view, std::uint64_t viewOffset, bool final) {
    for (bool moved = true; moved && !m_tally.settled;)
        moved = m_stage == Stage::Gap ? AdvanceGap(view, viewOffset, final) : AdvanceFrames(view, viewOffset, final);
}

// The tag at view[at], skipped or, for one whose footer ends it, the gap's bytes before taken as
// its own; Yes when it took view[at].
Mp3Sniffer::Found Mp3Sniffer::TagAt(std::span<const std::uint8_t> view, std::size_t at, bool final) {
    if (at + LongestTagHeader > view.size() && !final)
        return Found::NeedMore;
    const std::uint64_t offset = m_next;
    m_skipStart = offset;
    if (StartsWith(view, at, "ID3") && at + Id3HeaderSize <= view.size()) {
        if (const std::optional<std::uint64_t> tagEnd = Id3v2TagEnd(view.data() + at)) {
            m_afterTag = m_afterTag || (offset == 0 && m_counting);
            m_next += *tagEnd;
            return Found::Yes;
        }
    }
    if (StartsWith(view, at, "3DI") && at + Id3HeaderSize <= view.size()) {
        // The footer of an ID3v2 tag whose header was not seen: the tag ends here.
        std::array<std::uint8_t, Id3HeaderSize> header{};
        std::memcpy(header.data(), view.data() + at, Id3HeaderSize);
        std::memcpy(header.data(), "ID3", 3);
        if (const std::optional<std::uint64_t> tagEnd = Id3v2TagEnd(header.data())) {
            Recognised(*tagEnd - Id3HeaderSize);
            m_next += Id3HeaderSize;
            return Found::Yes;
        }
    }
    if (StartsWith(view, at, "TAG")) {
        m_next += StartsWith(view, at, "TAG+") ? 227 : Id3v1Size;
        return Found::Yes;
    }
    if (StartsWith(view, at, "APETAGEX") && at + ApeFooterSize <= view.size()) {
        const std::uint32_t size = LittleEndian32(view.data() + at + 12);
        const std::uint32_t flags = LittleEndian32(view.data() + at + 20);
        if (flags & 0x20000000u) {
            m_next += ApeFooterSize + size; // the header, then items and footer
        } else {
            Recognised(size - std::min<std::uint32_t>(size, ApeFooterSize)); // the items before the footer
            m_next += ApeFooterSize;
        }
        return Found::Yes;
    }
    if (StartsWith(view, at, "LYRICSBEGIN")) {
        m_lyricsStart = offset;
        m_next += 11;
        return Found::Yes;
    }
    if (StartsWith(view, at, "LYRICSEND") || StartsWith(view, at, "LYRICS200")) {
        if (m_lyricsStart != UINT64_MAX) {
            Recognised(offset - std::max(m_lyricsStart, m_gapStart));
            m_lyricsStart = UINT64_MAX;
        }
        m_next += 9;
        return Found::Yes;
    }
    return Found::No;
}

// Skips tags and zero bytes and counts the other bytes up to the next run; true when it begins.
bool Mp3Sniffer::AdvanceGap(std::span<const std::uint8_t> view, std::uint64_t viewOffset, bool final) {
    while (m_next < viewOffset + view.size()) {
        std::size_t at = std::size_t(m_next - viewOffset);
        // Bytes that begin nothing, at a stretch.
        const std::size_t from = at;
        at = NextInteresting(view, at);
        if (at > from) {
            m_next += at - from;
            Unrecognised(at - from);
            if (m_tally.settled)
                return false;
            continue;
        }
        if (view[at] == 0) {
            ++m_next;
            continue;
        }
        if (view[at] == 0xFF) {
            const Found found = FirstFrameAt(view, at, final);
            if (found == Found::NeedMore)
                return false;
            if (found == Found::Yes) {
                if (m_gapJunk > 0 && m_tally.frames + m_tally.damaged > 0)
                    ++m_tally.breaks;
                EndGap();
                m_counting = true;
                m_stage = Stage::Frames;
                m_runMainData = m_mainData;
                m_mainDataEnd = std::int64_t(m_mainData);
                m_fewestMainData = FewestMainDataBytes(m_first);
                return true;
            }
        } else {
            const Found found = TagAt(view, at, final);
            if (found == Found::NeedMore)
                return false;
            if (found == Found::Yes)
                continue;
        }
        ++m_next;
        Unrecognised(1);
    }
    return false;
}

// Whether the first frame of a run is at view[at]: SyncFrames frames chained from it, fewer when a
// tag or the end of the stream follows (two at least, or one right after an ID3v2 tag that begins
// the stream). Sets the run's first header and, for free format, the frame length, which the next
// header with the same bits tells. Some encoders set the padding bit without padding (shine at
// 32 kHz): a run whose frames chain only so is taken as such throughout.
Mp3Sniffer::Found Mp3Sniffer::FirstFrameAt(std::span<const std::uint8_t> view, std::size_t at, bool final) {
    if (at + HeaderSize > view.size())
        return final ? Found::No : Found::NeedMore;
    const std::optional<Header> first = ParseHeader(view.data() + at);
    if (!first)
        return Found::No;
    m_first = *first;
    m_paddingIgnored = false;
    const Found found = ChainAt(view, at, final);
    if (found != Found::No || !first->padding)
        return found;
    m_paddingIgnored = true;
    const Found withoutPadding = ChainAt(view, at, final);
    m_paddingIgnored = withoutPadding == Found::Yes;
    return withoutPadding;
}

// Whether frames like the first one chain from view[at], as FirstFrameAt tells.
Mp3Sniffer::Found Mp3Sniffer::ChainAt(std::span<const std::uint8_t> view, std::size_t at, bool final) {
    const Found short_ = final ? Found::No : Found::NeedMore;
    if (m_first.bitRateIndex == 0) {
        std::size_t next = at + FrameStart(m_first) + 1;
        for (; next + HeaderSize <= view.size() && next <= at + MaxFrameLength; ++next) {
            const std::optional<Header> header = ParseHeader(view.data() + next);
            if (header && Alike(*header, m_first))
                break;
        }
        if (next + HeaderSize > view.size() && next <= at + MaxFrameLength)
            return short_;
        if (next > at + MaxFrameLength)
            return Found::No;
        m_freeLength = next - at - (m_paddingIgnored ? 0 : m_first.padding);
    }
    int frames = 1;
    const int enough = m_afterTag && m_tally.frames == 0 && m_gapJunk == 0 ? 1 : 2;
    for (std::size_t next = at + FrameLength(m_first); frames < SyncFrames; ++frames) {
        if (next + HeaderSize > view.size())
            return final && frames >= enough ? Found::Yes : short_;
        const std::optional<Header> header = ParseHeader(view.data() + next);
        if (!header || !Alike(*header, m_first))
            return frames >= enough && TagStart(view, next) ? Found::Yes : Found::No;
        next += FrameLength(*header);
    }
    return Found::Yes;
}

// Whether the run goes on at view[next]: a header like its first, a tag, or the end of the view.
bool Mp3Sniffer::Chained(std::span<const std::uint8_t> view, std::size_t next) const {
    if (next + HeaderSize > view.size())
        return true;
    const std::optional<Header> header = ParseHeader(view.data() + next);
    return (header && Alike(*header, m_first)) || TagStart(view, next);
}

// The header at p as ParseHeader reads it, from the ones read before when its bytes were: the frames
// of a run repeat a few headers.
const std::optional<Header>& Mp3Sniffer::HeaderAt(const std::uint8_t* p) {
    std::uint32_t bytes = 0;
    std::memcpy(&bytes, p, HeaderSize);
    KnownHeader& known = m_knownHeaders[p[2] >> 1]; // by bit rate, sample rate and padding
    if (!known.read || known.bytes != bytes)
        known = {true, bytes, ParseHeader(p)};
    return known.header;
}

// Checks frame after frame; true when the run ends and a gap begins.
bool Mp3Sniffer::AdvanceFrames(std::span<const std::uint8_t> view, std::uint64_t viewOffset, bool final) {
    while (m_next < viewOffset + view.size()) {
        const std::size_t at = std::size_t(m_next - viewOffset);
        if (at + HeaderSize > view.size()) {
            if (final)
                m_next = viewOffset + view.size(); // the start of a frame cut off at the end
            return false;
        }
        const std::optional<Header>& header = HeaderAt(view.data() + at);
        const std::size_t length = header ? FrameLength(*header) : 0;
        if (!header || !Alike(*header, m_first) || length < FrameStart(*header)) {
            m_gapStart = m_next;
            m_stage = Stage::Gap;
            return true;
        }
        // A frame cut off by the end of the stream is fine; otherwise the bytes after it tell
        // whether one that fails the checks was damaged or cut off.
        if (at + length + HeaderSize > view.size()) {
            if (!final)
                return false;
            if (at + length > view.size()) {
                m_next = viewOffset + view.size();
                return false;
            }
        }
        if (CheckFrame(*header, view.subspan(at, length))) {
            ++m_tally.frames;
            m_tally.audio += length;
        } else if (Chained(view, at + length)) {
            ++m_tally.damaged;
        } else {
            m_gapStart = m_next;
            m_stage = Stage::Gap;
            ++m_next;
            Unrecognised(1);
            return true;
        }
        m_next += length;
    }
    return false;
}

// Checks a whole frame: its side information, where its main data lies, and its Huffman codes. The
// frame's main data joins the reservoir either way (of a frame not checked, only when the next
// checked frame may reach back into it); after a frame that fails, the frames that reach back into
// it are not checked.
bool Mp3Sniffer::CheckFrame(const Header& header, std::span<const std::uint8_t> frame) {
    const std::span<const std::uint8_t> mainData = frame.subspan(FrameStart(header));
    const std::uint64_t frameMainData = m_mainData;
    m_mainData += mainData.size();
    const unsigned sampled = (m_tally.frames + m_tally.damaged) % SampledFrames;
    if (m_tally.audio >= FullyCheckedAudio && sampled != 0) {
        m_mainDataEnd = 0; // not known: the next frame's main data may begin anywhere
        // The frames before the next checked one hold at least this many main-data bytes.
        const std::size_t between = (SampledFrames - 1 - sampled) * m_fewestMainData;
        if (between >= MaxMainDataBegin) {
            m_reservoir.clear();
            m_reservoirStart = m_mainData;
        } else {
            Reserve(mainData);
        }
        return true;
    }
    Reserve(mainData);
    const bool passes = CheckMainData(header, frame, frameMainData);
    if (!passes) {
        m_runMainData = m_mainData;
        m_mainDataEnd = std::int64_t(m_mainData);
    }
    return passes;
}

// Adds main data to the reservoir, dropping what no frame can reach now and then.
void Mp3Sniffer::Reserve(std::span<const std::uint8_t> mainData) {
    m_reservoir.insert(m_reservoir.end(), mainData.begin(), mainData.end());
    constexpr std::size_t Keep = 4096;
    if (m_reservoir.size() > 16 * Keep) {
        const std::size_t dropped = m_reservoir.size() - Keep;
        m_reservoir.erase(m_reservoir.begin(), m_reservoir.begin() + std::ptrdiff_t(dropped));
        m_reservoirStart += dropped;
    }
}

// The fewest main-data bytes a frame of a run holds, by its first header: the lowest bit rate
// without padding.
std::size_t Mp3Sniffer::FewestMainDataBytes(const Header& header) const {
    const std::size_t fewest = header.length ? FrameBytes(header, 1) : m_freeLength;
    return fewest - std::min(fewest, FrameStart(header));
}

// The checks of CheckFrame, for a frame whose main data begins at frameMainData in the reservoir.
bool Mp3Sniffer::CheckMainData(const Header& header, std::span<const std::uint8_t> frame, std::uint64_t frameMainData) {
    const std::optional<SideInfo> side = ParseSideInfo(frame.data() + SideInfoOffset(header), header);
    if (!side)
        return false;
    // Main data begins main_data_begin bytes before this frame's own, after the previous frame's
    // ended (unless it lies before the run's first frame), and ends within this frame.
    const std::int64_t begin = std::int64_t(frameMainData) - std::int64_t(side->mainDataBegin);
    const std::int64_t end = begin + std::int64_t((side->bits + 7) / 8);
    if ((begin >= std::int64_t(m_runMainData) && begin < m_mainDataEnd) || end > std::int64_t(m_mainData))
        return false;
    m_mainDataEnd = end;
    const std::uint64_t reservoirStart = std::max(m_reservoirStart, m_runMainData);
    if (begin < std::int64_t(reservoirStart))
        return true; // its main data began before the run's first frame, or before a damaged one
    const std::span<const std::uint8_t> data(m_reservoir.end() - std::ptrdiff_t(m_mainData - std::uint64_t(begin)),
                                             m_reservoir.end());
    std::size_t bit = 0;
    for (unsigned i = 0; i < side->granuleCount; ++i) {
        if (!Mp3GranuleDecodes(data, bit, side->granules[i], SampleRate(header)))
            return false;
        bit += side->granules[i].part23Length;
    }
    return true;
}

std::uint64_t Mp3Sniffer::TagsAtEnd(std::span<const std::uint8_t> last) {
    std::uint64_t size = 0;
    const std::uint8_t* end = last.data() + last.size();
    if (last.size() >= Id3v1Size && std::memcmp(end - Id3v1Size, "TAG", 3) == 0) {
        size += Id3v1Size;
        end -= Id3v1Size;
    }
    if (std::size_t(end - last.data()) >= ApeFooterSize && std::memcmp(end - ApeFooterSize, "APETAGEX", 8) == 0) {
        const std::uint8_t* footer = end - ApeFooterSize;
        const bool header = (LittleEndian32(footer + 20) & 0x80000000u) != 0;
        size += LittleEndian32(footer + 12) + (header ? ApeFooterSize : 0);
    }
    return size;
}

Mp3Sniffer::Tally Mp3Sniffer::Ended() const {
    Mp3Sniffer end = *this;
    end.Advance(end.m_carry, end.m_next, true);
    // A tag is one only when it ends within the stream: the bytes of one cut off are unrecognised.
    if (end.m_next > end.m_fed && end.m_stage == Stage::Gap && end.m_skipStart < end.m_fed)
        end.Unrecognised(end.m_fed - end.m_skipStart);
    end.EndGap();
    return end.m_tally;
}

Mp3Verdict Mp3Sniffer::Verdict(std::span<const std::uint8_t> stream) {
    Mp3Sniffer sniffer;
    sniffer.Feed(stream);
    return sniffer.Verdict();
}
