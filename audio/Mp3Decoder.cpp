// SPDX-License-Identifier: GPL-3.0-or-later
#include "Decoder.h"

#include <cstdio>
#include <mpg123.h>

namespace {
// Reads in a row that deliver nothing before the stream is taken as ended: each one skips at least
// one damaged frame or junk, so this bounds the work on data that never decodes.
constexpr int MaxFruitlessReads = 256;

struct HandleDeleter {
    void operator()(mpg123_handle* handle) const { mpg123_delete(handle); }
};
using Mpg123Handle = std::unique_ptr<mpg123_handle, HandleDeleter>;

mpg123_ssize_t ReadBytes(void* cursor, void* buffer, size_t size) {
    return static_cast<SourceCursor*>(cursor)->Read(buffer, static_cast<std::int64_t>(size));
}

off_t SeekBytes(void* cursor, off_t offset, int whence) {
    return static_cast<SourceCursor*>(cursor)->Seek(offset, whence);
}

// Float output in any of the rates libmpg123 decodes, mono or stereo.
void AllowFloatOutput(mpg123_handle* handle) {
    mpg123_format_none(handle);
    const long* rates = nullptr;
    size_t count = 0;
    mpg123_rates(&rates, &count);
    for (size_t i = 0; i < count; ++i)
        mpg123_format(handle, rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_FLOAT_32);
}

// Errors after which nothing more can be decoded: the bytes cannot be read, or no valid MPEG data
// follows up to their end.
bool EndsTheData(int error) {
    return error == MPG123_RESYNC_FAIL || error == MPG123_ERR_READER || error == MPG123_NO_READER;
}

class Mp3Decoder final : public Decoder {
public:
    Mp3Decoder(Mpg123Handle handle, int rate, int channels)
        : m_handle(std::move(handle)), m_rate(rate), m_channels(channels) {}

    int Rate() const override { return m_rate; }
    int Channels() const override { return m_channels; }

    std::size_t Read(float* frames, std::size_t count) override {
        const std::size_t frameBytes = sizeof(float) * static_cast<std::size_t>(m_channels);
        // A damaged frame is an error of one read: libmpg123 skips it and resynchronises on the next.
        for (int fruitless = 0; fruitless < MaxFruitlessReads; ++fruitless) {
            size_t done = 0;
            const int result = mpg123_read(m_handle.get(), frames, count * frameBytes, &done);
            if (done > 0)
                return done / frameBytes;
            if (result == MPG123_DONE || (result == MPG123_ERR && EndsTheData(mpg123_errcode(m_handle.get()))))
                return 0;
        }
        return 0;
    }

    bool Seek(std::uint64_t frame) override {
        return mpg123_seek(m_handle.get(), static_cast<off_t>(frame), SEEK_SET) >= 0;
    }

    std::int64_t Length() override {
        const off_t length = mpg123_length(m_handle.get());
        return length < 0 ? -1 : length;
    }

private:
    Mpg123Handle m_handle;
    int m_rate;
    int m_channels;
};
} // namespace

std::unique_ptr<Decoder> OpenMp3Decoder(SourceCursor& cursor) {
    Mpg123Handle handle(mpg123_new(nullptr, nullptr));
    if (!handle)
        return nullptr;
    // Damaged data may look like the header of a different stream: the decoder goes on past it
    // (no MPG123_NO_FRANKENSTEIN, which ends the stream there) and looks for the next good frame
    // as far as the data goes. The output format stays fixed below all the same.
    mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    mpg123_param(handle.get(), MPG123_RESYNC_LIMIT, -1, 0);
    AllowFloatOutput(handle.get());
    if (mpg123_replace_reader_handle(handle.get(), ReadBytes, SeekBytes, nullptr) != MPG123_OK ||
        mpg123_open_handle(handle.get(), &cursor) != MPG123_OK)
        return nullptr;
    long rate = 0;
    int channels = 0;
    int encoding = 0;
    if (mpg123_getformat(handle.get(), &rate, &channels, &encoding) != MPG123_OK)
        return nullptr;
    // Keep the format fixed for the whole stream.
    mpg123_format_none(handle.get());
    mpg123_format(handle.get(), rate, channels, MPG123_ENC_FLOAT_32);
    return std::make_unique<Mp3Decoder>(std::move(handle), static_cast<int>(rate), channels);
}
