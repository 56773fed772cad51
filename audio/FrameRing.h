// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

// The last stereo float frames written to an output, addressed by their number since the output
// opened: what a device has not taken yet, or may have to be given again.
class FrameRing {
public:
    explicit FrameRing(std::size_t capacity) : m_samples(capacity * 2) {}

    std::size_t Capacity() const { return m_samples.size() / 2; }
    void Put(std::uint64_t first, const float* frames, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t at = Index(first + i);
            m_samples[at] = frames[2 * i];
            m_samples[at + 1] = frames[2 * i + 1];
        }
    }
    void Get(std::uint64_t first, float* frames, std::size_t count) const {
        for (std::size_t i = 0; i < count; ++i) {
            const std::size_t at = Index(first + i);
            frames[2 * i] = m_samples[at];
            frames[2 * i + 1] = m_samples[at + 1];
        }
    }

private:
    std::size_t Index(std::uint64_t frame) const { return static_cast<std::size_t>(frame % Capacity()) * 2; }

    std::vector<float> m_samples;
};
