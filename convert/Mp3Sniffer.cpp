#include "Mp3Sniffer.h"

#include <algorithm>
#include <array>

namespace {
constexpr std::size_t HeaderSize = 4;
constexpr std::size_t Id3HeaderSize = 10;

// Layer III bit rates in kbit/s by bit-rate index 1 to 14: MPEG-1; MPEG-2 and 2.5.
constexpr std::array<std::array<std::uint16_t, 14>, 2> BitRates{{
    {32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320},
    {8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160},
}};
constexpr std::array<std::uint32_t, 3> Mpeg1SampleRates{44100, 48000, 32000};

// What a frame header says, as far as the sniffer uses it.
struct FrameHeader {
    unsigned version; // 0 MPEG-2.5, 2 MPEG-2, 3 MPEG-1
    std::uint32_t sampleRate;
    std::size_t length; // of the whole frame, header included

    bool Alike(const FrameHeader& other) const { return version == other.version && sampleRate == other.sampleRate; }
};

// The frame header at p (four bytes), when they are a valid layer III one with a bit rate of the
// table. Layers I and II are left out: they are not MP3, and a file scrambled by a bit rotation
// alone shows layer III headers as layer I or II ones.
std::optional<FrameHeader> ParseHeader(const std::uint8_t* p) {
    if (p[0] != 0xFF || (p[1] & 0xE0) != 0xE0)
        return std::nullopt;
    const unsigned version = (p[1] >> 3) & 3u;
    const unsigned layer = (p[1] >> 1) & 3u;
    const unsigned bitRateIndex = p[2] >> 4;
    const unsigned sampleRateIndex = (p[2] >> 2) & 3u;
    const unsigned padding = (p[2] >> 1) & 1u;
    const unsigned emphasis = p[3] & 3u;
    if (version == 1 || layer != 1 || bitRateIndex == 0 || bitRateIndex == 15 || sampleRateIndex == 3 || emphasis == 2)
        return std::nullopt;
    const bool mpeg1 = version == 3;
    const std::uint32_t bitRate = BitRates[mpeg1 ? 0 : 1][bitRateIndex - 1] * 1000u;
    const std::uint32_t sampleRate = Mpeg1SampleRates[sampleRateIndex] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
    const std::size_t length = (mpeg1 ? 144 : 72) * bitRate / sampleRate + padding;
    return FrameHeader{version, sampleRate, length};
}

// The number of frame headers chained from position, when every one of them that lies within the
// bytes is valid and like the first; 0 otherwise. An ID3v1 tag may end the chain.
int ChainLength(std::span<const std::uint8_t> bytes, std::size_t position) {
    if (position + HeaderSize > bytes.size())
        return 0;
    const std::optional<FrameHeader> first = ParseHeader(bytes.data() + position);
    if (!first)
        return 0;
    int count = 1;
    for (std::size_t next = position + first->length; next < bytes.size(); ++count) {
        if (next + 3 <= bytes.size() &&
            std::equal(bytes.begin() + std::ptrdiff_t(next), bytes.begin() + std::ptrdiff_t(next + 3), "TAG"))
            break;
        if (next + HeaderSize > bytes.size())
            return bytes[next] == 0xFF ? count : 0; // only the start of the next header is there
        const std::optional<FrameHeader> header = ParseHeader(bytes.data() + next);
        if (!header || !header->Alike(*first))
            return 0;
        next += header->length;
    }
    return count;
}

// Whether audio frames follow: a chain of at least two headers anywhere in the bytes, or, right
// after an ID3v2 tag, one header at their start.
bool AudioFrames(std::span<const std::uint8_t> bytes, bool afterTag) {
    if (afterTag && ChainLength(bytes, 0) >= 1)
        return true;
    for (std::size_t position = 0; position + HeaderSize <= bytes.size(); ++position) {
        if (bytes[position] == 0xFF && ChainLength(bytes, position) >= 2)
            return true;
    }
    return false;
}

// Where the ID3v2 tag that the bytes begin with ends, when they begin with a valid tag header.
std::optional<std::uint64_t> Id3v2TagEnd(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < Id3HeaderSize || !std::equal(bytes.begin(), bytes.begin() + 3, "ID3"))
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
} // namespace

void Mp3Sniffer::Region::Take(std::uint64_t at, std::span<const std::uint8_t> data) {
    const std::uint64_t next = offset + bytes.size();
    if (Full() || next < at || next >= at + data.size())
        return;
    const auto from = std::size_t(next - at);
    const std::size_t count = std::min(data.size() - from, Window - bytes.size());
    bytes.insert(bytes.end(), data.begin() + std::ptrdiff_t(from), data.begin() + std::ptrdiff_t(from + count));
}

std::optional<std::uint64_t> Mp3Sniffer::Wanted() const {
    if (!m_start.Full())
        return m_start.offset + m_start.bytes.size();
    if (m_audio && !m_audio->Full())
        return m_audio->offset + m_audio->bytes.size();
    return std::nullopt;
}

void Mp3Sniffer::Feed(std::uint64_t offset, std::span<const std::uint8_t> bytes) {
    m_start.Take(offset, bytes);
    if (!m_audio && m_start.bytes.size() >= Id3HeaderSize) {
        if (const std::optional<std::uint64_t> tagEnd = Id3v2TagEnd(m_start.bytes)) {
            m_audio = Region{*tagEnd, {}};
            m_audio->Take(m_start.offset, m_start.bytes);
        }
    }
    if (m_audio)
        m_audio->Take(offset, bytes);
}

bool Mp3Sniffer::LooksLikeMp3() const {
    return m_audio ? AudioFrames(m_audio->bytes, true) : AudioFrames(m_start.bytes, false);
}

bool Mp3Sniffer::LooksLikeMp3(std::span<const std::uint8_t> start) {
    Mp3Sniffer sniffer;
    sniffer.Feed(0, start);
    return sniffer.LooksLikeMp3();
}
