#include "Resampler.h"

#include "Bass.h"
#include "BassError.h"

#include <syn123.h>

Resampler::Resampler(int inputRate, int inputChannels, int outputRate)
    : m_inputRate(inputRate), m_inputChannels(inputChannels), m_outputRate(outputRate) {
    if (inputChannels <= 0 || inputRate <= 0 || inputRate > syn123_resample_maxrate())
        throw BassError{BASS_ERROR_FORMAT};
    if (inputRate == outputRate)
        return;
    m_handle = syn123_new(outputRate, 2, MPG123_ENC_FLOAT_32, 0, nullptr);
    if (!m_handle)
        throw BassError{BASS_ERROR_MEM};
    Setup();
}

Resampler::~Resampler() {
    if (m_handle)
        syn123_del(m_handle);
}

void Resampler::Setup() {
    if (syn123_setup_resample(m_handle, m_inputRate, m_outputRate, 2, 0, 0) != SYN123_OK)
        throw BassError{BASS_ERROR_FORMAT};
}

const std::vector<float>& Resampler::Convert(const float* frames, std::size_t count) {
    m_stereo.resize(count * 2);
    for (std::size_t i = 0; i < count; ++i) {
        const float* frame = frames + i * static_cast<std::size_t>(m_inputChannels);
        m_stereo[2 * i] = frame[0];
        m_stereo[2 * i + 1] = frame[m_inputChannels > 1 ? 1 : 0];
    }
    if (!m_handle)
        return m_stereo;
    m_output.resize(syn123_resample_count(m_inputRate, m_outputRate, count) * 2);
    const std::size_t produced = syn123_resample(m_handle, m_output.data(), m_stereo.data(), count);
    m_output.resize(produced * 2);
    return m_output;
}

void Resampler::Clear() {
    if (!m_handle)
        return;
    syn123_setup_resample(m_handle, 0, 0, 0, 0, 0);
    Setup();
}
