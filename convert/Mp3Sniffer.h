#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// Tells from the start of a stream whether it looks like MP3: an ID3v2 tag followed by an MPEG
// audio layer III frame header, or at least two consecutive frame headers (each where the one
// before says the next begins) within the first Window bytes. Every header of such a chain that
// lies within the bytes seen must be valid and of the first one's version and sample rate, which
// makes bytes scrambled or unscrambled with another key, and random bytes, fail. (A key that leaves
// the headers' bits alone, such as one whose XOR bytes are mostly 0, leaves the file looking like
// MP3.)
//
// The bytes are handed over as they come (the whole stream, or only what Wanted() asks for): the
// first Window bytes and, when an ID3v2 tag runs past them, Window bytes where the tag ends.
class Mp3Sniffer {
public:
    static constexpr std::size_t Window = 4096;

    // The offset of the next bytes the sniffer needs; none once it has seen enough.
    std::optional<std::uint64_t> Wanted() const;
    // Bytes of the stream starting at offset; those the sniffer does not need are ignored.
    void Feed(std::uint64_t offset, std::span<const std::uint8_t> bytes);
    // The verdict on what was fed (when the stream ended early, on what there was).
    bool LooksLikeMp3() const;

    // The same for bytes that are the whole start of a stream.
    static bool LooksLikeMp3(std::span<const std::uint8_t> start);

private:
    // A region of the stream the sniffer collects.
    struct Region {
        std::uint64_t offset = 0;
        std::vector<std::uint8_t> bytes;
        bool Full() const { return bytes.size() >= Window; }
        void Take(std::uint64_t at, std::span<const std::uint8_t> data);
    };

    Region m_start;                // the first Window bytes
    std::optional<Region> m_audio; // where an ID3v2 tag ends, once the tag's header has been seen
};
