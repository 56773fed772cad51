// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

// What a stream of bytes is: MP3, not MP3, or too short to tell.
enum class Mp3Verdict { Mp3, CannotTell, NotMp3 };

// Tells whether a whole stream is MP3 (MPEG audio layer III) by its audio, as its bytes pass. It
// reads the stream as runs of frames with gaps between them:
// - a run begins where SyncFrames frames chain (fewer when a tag or the end follows), and goes on
//   while each header is where the one before says, valid and like the run's first (version,
//   sample rate, channel mode, flags, free format or not); the frames of the first
//   FullyCheckedAudio bytes of audio, and one frame in SampledFrames after them, are checked whole
//   (a wrong key damages the whole file alike, and these checks are most of the time the sniffer
//   takes): the side information sane (big values, block types, room for the scale factors), the
//   bit reservoir consistent (main data begins after the frames before have ended and ends within
//   its own frame) and the Huffman codes of every granule decoding into at most 576 values that end
//   where the granule's bits end or where stuffing fills the rest of them (Mp3Granule.h). A frame
//   that fails these checks but is followed by the next header of the run is a damaged frame; one
//   that is not is where the run was cut off;
// - in a gap, wherever it sits (before the audio, between runs, after the last): tags are skipped
//   (ID3v2 with or without a footer, ID3v1 and its extension, APE v1 and v2, Lyrics3 v1 and v2),
//   and so are zero bytes; every other byte is unrecognised, as is the start of a frame cut off
//   in the middle of the stream (the end of a stream may cut its last frame anywhere).
// A tag counts only when it ends within the stream; the bytes of one cut off by the end are
// unrecognised. A run that begins after unrecognised bytes that followed frames is a break.
// The verdict: "not MP3" when the unrecognised bytes ever exceed MaxJunk and an eighth of the audio
// before them, when they are JunkFloor or more and exceed the audio, or when damaged frames and
// breaks (faults) are MinFaults or more and at least one in FaultShare of the frames of the runs;
// otherwise "cannot tell" when fewer than MinFrames frames were checked whole or the faults are one
// in FewFramesShare of them or more (a few frames, a file cut short, a short stretch damaged), and
// "MP3".
// A wrong key XORs one byte in every key length with a wrong value through the whole file: it
// damages the side information or Huffman codes of many frames, or the headers, which leaves
// the bytes unrecognised; scrambled or random bytes have no runs at all. A genuine file keeps its
// frames whole wherever tags, padding, junk or a second song sit around them.
class Mp3Sniffer {
public:
    static constexpr std::size_t MaxJunk = 64 * 1024;
    static constexpr std::size_t JunkFloor = 1024;
    static constexpr unsigned MinFrames = 8;
    static constexpr unsigned MinFaults = 3;
    static constexpr unsigned FaultShare = 256;
    static constexpr unsigned FewFramesShare = 32;
    static constexpr std::uint64_t FullyCheckedAudio = 1024 * 1024;
    static constexpr unsigned SampledFrames = 256;
    static constexpr int SyncFrames = 4;

    // Where the bytes fed begin: at the start of a stream, or anywhere in its audio (a part of a
    // stream, whose bytes up to the first run are not counted).
    enum class From { Start, Audio };
    explicit Mp3Sniffer(From from = From::Start);

    // The next bytes of the stream.
    void Feed(std::span<const std::uint8_t> bytes);
    // The offset of the next byte the sniffer needs, past the bytes fed when it skips a tag.
    std::uint64_t NextOffset() const { return m_carry.empty() && m_next > m_fed ? m_next : m_fed; }
    // Goes on at NextOffset() instead of the next byte, or at the end of a stream of size bytes.
    void Skip(std::uint64_t size) { m_fed = std::min(NextOffset(), size); }
    // The frames checked whole so far.
    unsigned FramesChecked() const { return m_tally.frames; }
    // Whether the verdict is "not MP3" already, whatever bytes follow.
    bool Settled() const { return m_tally.settled; }

    // What the stream held so far; tallies of parts of one stream add up.
    struct Tally {
        unsigned frames = 0;     // checked whole
        unsigned damaged = 0;    // frames of a run that failed the checks
        unsigned breaks = 0;     // runs that began after unrecognised bytes that followed frames
        std::uint64_t audio = 0; // bytes of the frames checked whole
        std::uint64_t junk = 0;  // unrecognised bytes
        bool settled = false;    // too many unrecognised bytes at some point
        Tally& operator+=(const Tally& other);
        Mp3Verdict Verdict() const;
    };
    // The tally of the stream fed so far, taken as the whole stream.
    Tally Ended() const;
    Mp3Verdict Verdict() const { return Ended().Verdict(); }

    // The verdict on a whole stream.
    static Mp3Verdict Verdict(std::span<const std::uint8_t> stream);
    // The bytes of the APE and ID3v1 tags that end a stream, from its last bytes (TailSize, or all
    // of a shorter stream).
    static constexpr std::size_t TailSize = 160;
    static std::uint64_t TagsAtEnd(std::span<const std::uint8_t> last);

    // What a frame header says; the frames after the first of a run must say the same as it.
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
    enum class Stage { Gap, Frames };
    enum class Found { Yes, No, NeedMore };

    // Looks at view (stream bytes from viewOffset) from m_next on, as far as it can; final when
    // the stream ends with view.
    void Advance(std::span<const std::uint8_t> view, std::uint64_t viewOffset, bool final);
    bool AdvanceGap(std::span<const std::uint8_t> view, std::uint64_t viewOffset, bool final);
    bool AdvanceFrames(std::span<const std::uint8_t> view, std::uint64_t viewOffset, bool final);
    Found TagAt(std::span<const std::uint8_t> view, std::size_t at, bool final);
    bool CheckFrame(const Header& header, std::span<const std::uint8_t> frame);
    bool CheckMainData(const Header& header, std::span<const std::uint8_t> frame, std::uint64_t frameMainData);
    Found FirstFrameAt(std::span<const std::uint8_t> view, std::size_t at, bool final);
    Found ChainAt(std::span<const std::uint8_t> view, std::size_t at, bool final);
    bool Chained(std::span<const std::uint8_t> view, std::size_t next) const;
    std::size_t FrameLength(const Header& header) const;
    const std::optional<Header>& HeaderAt(const std::uint8_t* p);
    void Reserve(std::span<const std::uint8_t> mainData);
    std::size_t FewestMainDataBytes(const Header& header) const;
    void Unrecognised(std::uint64_t bytes);
    void Recognised(std::uint64_t bytes);
    void EndGap();

    Stage m_stage = Stage::Gap;
    bool m_counting = true;                   // whether unrecognised bytes count (not before the first run of a part)
    std::uint64_t m_fed = 0;                  // bytes fed so far
    std::uint64_t m_next = 0;                 // stream offset of what is looked at next
    std::vector<std::uint8_t> m_carry;        // bytes from m_next that the next look needs together with later ones
    Tally m_tally;                            // of the runs and the gaps that ended
    std::uint64_t m_gapJunk = 0;              // unrecognised bytes of the gap under way
    std::uint64_t m_gapStart = 0;             // where the gap under way began
    std::uint64_t m_lyricsStart = UINT64_MAX; // where a Lyrics3 tag in the gap began
    std::uint64_t m_skipStart = 0;            // where the last tag skipped whole began
    bool m_afterTag = false;                  // an ID3v2 tag began the stream
    Header m_first;                           // the run's first header
    std::size_t m_freeLength = 0;             // a free-format frame's length without its padding
    bool m_paddingIgnored = false;            // the padding bits do not pad (FirstFrameAt)
    std::uint64_t m_mainData = 0;             // main-data bytes in the frames so far
    std::uint64_t m_runMainData = 0;          // where the run's main data began in them
    std::vector<std::uint8_t> m_reservoir;    // the last of them
    std::uint64_t m_reservoirStart = 0;       // where its first byte is in those bytes
    std::size_t m_fewestMainData = 0;         // main-data bytes a frame of the run holds at least
    struct KnownHeader {
        bool read = false;
        std::uint32_t bytes = 0;
        std::optional<Header> header;
    };
    std::array<KnownHeader, 128> m_knownHeaders; // headers read before (HeaderAt)
    std::int64_t m_mainDataEnd = 0;              // where the last frame's main data ended, in those bytes
};
