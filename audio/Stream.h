#pragma once

#include "ByteSource.h"
#include "Decoder.h"
#include "Resampler.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

// A decoded file as stereo float frames at the layer's rate: source, decoder and resampler.
// Not thread-safe; its owner serialises the calls.
class Stream {
public:
    // extension: of the file name, without the dot (empty for user streams). Throws BassError.
    Stream(std::unique_ptr<ByteSource> source, std::string_view extension, int outputRate);

    // Up to count frames; fewer only at the end of the stream.
    std::size_t Render(float* frames, std::size_t count);
    bool Seek(std::uint64_t frame);
    std::uint64_t Position() const { return m_position; }
    // Frames, or -1 when unknown.
    std::int64_t Length();
    int OutputRate() const { return m_outputRate; }

private:
    std::unique_ptr<ByteSource> m_source;
    SourceCursor m_cursor;
    std::unique_ptr<Decoder> m_decoder;
    Resampler m_resampler;
    std::vector<float> m_decoded;
    std::vector<float> m_pending;  // converted frames not yet rendered
    std::size_t m_pendingFrom = 0; // first of them, in samples
    int m_outputRate;
    std::uint64_t m_position = 0;
    bool m_inputEnded = false;
};
