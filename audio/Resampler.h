// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

struct syn123_struct;

// Changes the rate of stereo float frames with libsyn123's resampler, which delivers its output at
// once, without look-ahead or flushing.
class Resampler {
public:
    // Throws BassError(BASS_ERROR_FORMAT) for a rate it cannot convert.
    Resampler(int inputRate, int outputRate);
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // The output for the next input frames; valid until the next call.
    std::span<const float> Convert(std::span<const float> frames);
    // Forgets the filter's history, for a new position.
    void Clear();
    // The most output frames that count input frames can give.
    std::size_t MaxOutput(std::size_t count) const;
    // The most input frames (at least one) whose output stays within count frames.
    std::size_t InputFor(std::size_t count) const;
    // The output length of count input frames, or -1 when it does not fit.
    std::int64_t TotalOutput(std::int64_t count) const;
    // The input frames that fill the filter's history well enough after Clear for the output to
    // match that of decoding from the start.
    std::size_t History() const;

private:
    void Setup();

    int m_inputRate;
    int m_outputRate;
    syn123_struct* m_handle = nullptr; // none when the rates are equal
    std::vector<float> m_output;
};
