// SPDX-License-Identifier: GPL-3.0-or-later
#include "Downmix.h"

#include "Bass.h"
#include "BassError.h"

#include <algorithm>
#include <cstdint>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace {
constexpr int MaxChannels = 8; // the largest count with a default layout
constexpr int AnyRate = 48000; // no rate is changed here; libswresample wants one
} // namespace

Downmix::Downmix(int channels) : m_channels(channels) {
    if (channels <= 0 || channels > MaxChannels)
        throw BassError{BASS_ERROR_FORMAT};
    if (channels <= 2)
        return;
    AVChannelLayout input{};
    av_channel_layout_default(&input, channels);
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    const int made = swr_alloc_set_opts2(&m_context, &stereo, AV_SAMPLE_FMT_FLT, AnyRate, &input, AV_SAMPLE_FMT_FLT,
                                         AnyRate, 0, nullptr);
    av_channel_layout_uninit(&input);
    if (made < 0 || !m_context)
        throw BassError{BASS_ERROR_MEM};
    if (swr_init(m_context) < 0) {
        swr_free(&m_context);
        throw BassError{BASS_ERROR_FORMAT};
    }
}

Downmix::~Downmix() {
    swr_free(&m_context);
}

std::span<const float> Downmix::Convert(const float* frames, std::size_t count) {
    if (m_channels == 2)
        return {frames, count * 2};
    m_stereo.resize(count * 2);
    if (m_channels == 1) {
        for (std::size_t i = 0; i < count; ++i)
            m_stereo[2 * i] = m_stereo[2 * i + 1] = frames[i];
        return m_stereo;
    }
    auto* output = reinterpret_cast<std::uint8_t*>(m_stereo.data());
    const auto* input = reinterpret_cast<const std::uint8_t*>(frames);
    // Without a change of rate every input frame comes out at once; should the library fail, the
    // frames are silent rather than missing, so the stream keeps its length.
    if (swr_convert(m_context, &output, static_cast<int>(count), &input, static_cast<int>(count)) !=
        static_cast<int>(count))
        std::fill(m_stereo.begin(), m_stereo.end(), 0.0f);
    return m_stereo;
}
