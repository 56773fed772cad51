// SPDX-License-Identifier: GPL-3.0-or-later
#include "Resampler.h"

#include "Bass.h"
#include "BassError.h"

#include <algorithm>
#include <syn123.h>

// The input rate is checked even when it equals the output rate. Equal rates make no handle, and
// the other methods then pass counts and frames through or do nothing.
Resampler::Resampler(int inputRate, int outputRate) : m_inputRate(inputRate), m_outputRate(outputRate) {
    if (inputRate <= 0 || inputRate > syn123_resample_maxrate())
        throw BassError{BASS_ERROR_FORMAT};
    if (inputRate == outputRate)
        return;
    // The handle describes the output side: stereo 32-bit floats at outputRate.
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
    // A ratio the resampler cannot size a buffer for is not played.
    if (syn123_setup_resample(m_handle, m_inputRate, m_outputRate, 2, 0, 0) != SYN123_OK ||
        syn123_resample_count(m_inputRate, m_outputRate, 1) == 0)
        throw BassError{BASS_ERROR_FORMAT};
}

std::size_t Resampler::MaxOutput(std::size_t count) const {
    return m_handle ? syn123_resample_count(m_inputRate, m_outputRate, count) : count;
}

std::size_t Resampler::InputFor(std::size_t count) const {
    // At least one, so a caller sizing its pieces by this never asks for zero input frames.
    return m_handle ? std::max<std::size_t>(1, syn123_resample_fillcount(m_inputRate, m_outputRate, count)) : count;
}

std::int64_t Resampler::TotalOutput(std::int64_t count) const {
    if (!m_handle)
        return count;
    const off_t total = syn123_resample_total(m_inputRate, m_outputRate, static_cast<off_t>(count));
    // A negative total, where the length does not fit, becomes -1.
    return total < 0 ? -1 : total;
}

std::size_t Resampler::History() const {
    return m_handle ? syn123_resample_history(m_inputRate, m_outputRate, 0) : 0;
}

std::span<const float> Resampler::Convert(std::span<const float> frames) {
    if (!m_handle)
        return frames;
    const std::size_t count = frames.size() / 2;
    // Sized for the most output this count can give, so syn123_resample stays within the buffer.
    // The returned span points into m_output.
    m_output.resize(MaxOutput(count) * 2);
    const std::size_t produced = syn123_resample(m_handle, m_output.data(), const_cast<float*>(frames.data()), count);
    return std::span<const float>(m_output).first(produced * 2);
}

void Resampler::Clear() {
    if (!m_handle)
        return;
    // Resetting the setup and running Setup again for the stored rates leaves the filter without
    // history.
    syn123_setup_resample(m_handle, 0, 0, 0, 0, 0);
    Setup();
}
