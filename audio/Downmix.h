// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstddef>
#include <span>
#include <vector>

struct SwrContext;

// Turns float frames of one to eight channels into stereo: mono is doubled, stereo kept, and more
// channels are folded down by libswresample's matrix in the usual way (centre and surrounds into
// both sides at -3 dB, LFE dropped), taking the channels in the default order for their count
// (six: front left, front right, centre, LFE, back left, back right).
class Downmix {
public:
    // Throws BassError(BASS_ERROR_FORMAT) for a channel count it cannot fold.
    explicit Downmix(int channels);
    ~Downmix();
    Downmix(const Downmix&) = delete;
    Downmix& operator=(const Downmix&) = delete;

    // The stereo frames for count input frames, as many; valid until the next call.
    std::span<const float> Convert(const float* frames, std::size_t count);

private:
    int m_channels;
    SwrContext* m_context = nullptr; // only for more than two channels
    std::vector<float> m_stereo;
};
