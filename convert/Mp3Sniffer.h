// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

// Tells whether a whole stream is MP3 (MPEG audio layer III), from its first byte to its last, as
// its bytes pass:
// - before the audio: ID3v2 tags, zero bytes, and up to MaxJunk other bytes;
// - the audio: frames without a gap up to the end, each header where the one before says it is,
//   valid and like the first (version, sample rate, channel mode, flags, free format or not); the
//   side information of each frame sane (big values, block types, room for the scale factors); the
//   bit reservoir consistent (each frame's main data begins after the ones before have ended and
//   ends within its own frame); and the Huffman codes of every granule decoding into at most 576
//   values that end where the granule's bits end (Mp3Granule.h);
// - after the audio: nothing, the start of a frame cut off, or an APE tag and/or an ID3v1 tag that
//   end exactly at the end.
// A wrong key XORs one byte in every key length with a wrong value through the whole file, so it
// meets headers, side information or Huffman codes of many frames, and one of these checks fails;
// only a change that meets nothing but scale factors, sign bits or bytes past the codes in every
// frame goes unnoticed. Scrambled or random bytes fail at the first frame.
class Mp3Sniffer {
public:
    static constexpr std::size_t MaxJunk = 64 * 1024;

    // Where the bytes fed begin: at the start of a stream, or anywhere in its audio (a part of a
    // stream, whose first bytes up to the first frame are taken as junk).
    enum class From { Start, Audio };
    explicit Mp3Sniffer(From from = From::Start);

    // The next bytes of the stream.
    void Feed(std::span<const std::uint8_t> bytes);
    // The offset of the next byte the sniffer needs, past the bytes fed when it skips a tag.
    std::uint64_t NextOffset() const { return m_carry.empty() && m_next > m_fed ? m_next : m_fed; }
    // Goes on at NextOffset() instead of the next byte.
    void Skip() { m_fed = NextOffset(); }
    // The frames checked whole so far.
    unsigned FramesChecked() const { return m_framesChecked; }
    // Whether the verdict is "not MP3" already, whatever bytes follow.
    bool Failed() const { return m_stage == Stage::Failed; }
    // The verdict on the stream fed so far, taken as the whole stream.
    bool LooksLikeMp3() const;

    // The verdict on a whole stream.
    static bool LooksLikeMp3(std::span<const std::uint8_t> stream);
    // The bytes of the APE and ID3v1 tags that end a stream, from its last bytes (TailSize, or all
    // of a shorter stream).
    static constexpr std::size_t TailSize = 160;
    static std::uint64_t TagsAtEnd(std::span<const std::uint8_t> last);

    // What a frame header says; the frames after the first must say the same as it.
    struct Header {
        unsigned version = 0; // 0 MPEG-2.5, 2 MPEG-2, 3 MPEG-1
        unsigned bitRateIndex = 0;
        unsigned sampleRateIndex = 0;
        unsigned padding = 0;
        unsigned mode = 0; // 1 joint stereo, 3 mono
        unsigned modeExtension = 0;
        unsigned flags = 0;     // protection, private, copyright, original and emphasis bits
        std::size_t length = 0; // of the frame without padding; 0 for free format, whose length the stream tells
    };

private:
    enum class Stage { Tags, Sync, Frames, Trailer, Failed };
    enum class Found { Yes, No, NeedMore };

    // Looks at view (stream bytes from viewOffset) from m_next on, as far as it can; final when
    // the stream ends with view.
    void Advance(std::span<const std::uint8_t> view, std::uint64_t viewOffset, bool final);
    bool AdvanceTags(std::span<const std::uint8_t> view, std::uint64_t viewOffset, bool final);
    bool AdvanceSync(std::span<const std::uint8_t> view, std::uint64_t viewOffset, bool final);
    bool AdvanceFrames(std::span<const std::uint8_t> view, std::uint64_t viewOffset, bool final);
    bool CheckFrame(const Header& header, std::span<const std::uint8_t> frame);
    Found FirstFrameAt(std::span<const std::uint8_t> view, std::size_t at, bool final);
    Found ChainAt(std::span<const std::uint8_t> view, std::size_t at, bool final);
    std::size_t FrameLength(const Header& header) const;
    bool TrailerFits() const;
    void Fail() { m_stage = Stage::Failed; }

    Stage m_stage = Stage::Tags;
    std::uint64_t m_fed = 0;                     // bytes fed so far
    std::uint64_t m_next = 0;                    // stream offset of what is looked at next
    std::vector<std::uint8_t> m_carry;           // bytes from m_next that the next look needs together with later ones
    std::array<std::uint8_t, TailSize> m_tail{}; // the last bytes fed, for the tags at the end
    std::uint64_t m_junkStart = 0;               // where the search for the first frame began
    bool m_afterTag = false;                     // an ID3v2 tag came before the audio
    Header m_first;                              // the first frame's header
    std::size_t m_freeLength = 0;                // a free-format frame's length without its padding
    bool m_paddingIgnored = false;               // the padding bits do not pad (FirstFrameAt)
    std::uint64_t m_mainData = 0;                // main-data bytes in the frames so far
    std::vector<std::uint8_t> m_reservoir;       // the last of them
    std::int64_t m_mainDataEnd = 0;              // where the last frame's main data ended, in those bytes
    std::uint64_t m_audioEnd = 0;                // where the frames end (Trailer)
    unsigned m_framesChecked = 0;
};
