#pragma once

#include <cstddef>
#include <memory>
#include <vector>

struct syn123_struct;

// Converts float frames of any rate and channel count to stereo float frames at the output
// rate: mono is doubled, of more channels the first two are kept, and the rate is changed by
// libsyn123's resampler, which delivers its output at once, without look-ahead or flushing.
class Resampler {
public:
    // Throws BassError(BASS_ERROR_FORMAT) for a format it cannot convert.
    Resampler(int inputRate, int inputChannels, int outputRate);
    ~Resampler();
    Resampler(const Resampler&) = delete;
    Resampler& operator=(const Resampler&) = delete;

    // The stereo output for the next count input frames; valid until the next call.
    const std::vector<float>& Convert(const float* frames, std::size_t count);
    // Forgets the filter's history, for a new position.
    void Clear();

private:
    void Setup();

    int m_inputRate;
    int m_inputChannels;
    int m_outputRate;
    syn123_struct* m_handle = nullptr; // none when the rates are equal
    std::vector<float> m_stereo;
    std::vector<float> m_output;
};
