// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "ByteSource.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>

// Turns the bytes of a file into interleaved 32-bit float frames at the file's own rate.
class Decoder {
public:
    virtual ~Decoder() = default;
    virtual int Rate() const = 0;
    virtual int Channels() const = 0;
    // Up to count frames; 0 at the end.
    virtual std::size_t Read(float* frames, std::size_t count) = 0;
    // The next read starts at that frame.
    virtual bool Seek(std::uint64_t frame) = 0;
    // The number of frames, or -1 when unknown.
    virtual std::int64_t Length() = 0;
};

// The MP3 decoder, or nullptr when the bytes are not MP3.
std::unique_ptr<Decoder> OpenMp3Decoder(SourceCursor& cursor);

// The first decoder that accepts the bytes: plug-ins that name the extension (without the dot;
// empty for user streams), then MP3, then the other plug-ins. Throws BassError(BASS_ERROR_FILEFORM)
// when none does. The cursor must outlive the decoder.
std::unique_ptr<Decoder> OpenDecoder(SourceCursor& cursor, std::string_view extension);
