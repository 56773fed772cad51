// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ByteSource.h"
#include "Decoder.h"
#include "Downmix.h"
#include "Resampler.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

// A decoded file as stereo float frames at the layer's rate: source, decoder, down-mix and
// resampler. The file is converted in pieces of bounded output, whatever rate it declares.
// Not thread-safe; its owner serialises the calls.
class Stream {
public:
    // extension: of the file name, without the dot (empty for user streams). Throws BassError.
    Stream(std::unique_ptr<ByteSource> source, std::string_view extension, int outputRate);

    // Up to count frames; fewer only at the end of the stream.
    std::size_t Render(float* frames, std::size_t count);
    // The next frames rendered are those that rendering from the start would give from that frame on.
    bool Seek(std::uint64_t frame);
    std::uint64_t Position() const { return m_position; }
    // Frames, or -1 when unknown.
    std::int64_t Length();
    int OutputRate() const { return m_outputRate; }

private:
    // Render without moving the position; frames may be null to drop them.
    std::size_t Take(float* frames, std::size_t count);
    // Converts the next piece of the file; false at its end.
    bool Refill();

    std::unique_ptr<ByteSource> m_source;
    SourceCursor m_cursor;
    std::unique_ptr<Decoder> m_decoder;
    Downmix m_downmix;
    Resampler m_resampler;
    std::size_t m_pieceFrames;        // file frames converted at a time
    std::vector<float> m_decoded;     // one piece as decoded
    std::span<const float> m_pending; // converted samples not yet rendered, in the converters' buffers
    int m_outputRate;
    std::uint64_t m_position = 0;
    bool m_inputEnded = false;
};
