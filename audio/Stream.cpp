// SPDX-License-Identifier: GPL-3.0-or-later
#include "Stream.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace {
constexpr std::size_t DecodeFrames = 1152;   // one MPEG audio frame
constexpr std::size_t MaxPieceOutput = 4096; // output frames of one converted piece, about 0.1 s
// Lengths beyond this (millions of years) are no real file's and would overflow as bytes.
constexpr std::int64_t MaxLength = std::numeric_limits<std::int64_t>::max() / 8;
} // namespace

Stream::Stream(std::unique_ptr<ByteSource> source, std::string_view extension, int outputRate)
    : m_source(std::move(source)), m_cursor(*m_source), m_decoder(OpenDecoder(m_cursor, extension)),
      m_downmix(m_decoder->Channels()), m_resampler(m_decoder->Rate(), outputRate),
      m_pieceFrames(std::min(DecodeFrames, m_resampler.InputFor(MaxPieceOutput))),
      m_decoded(m_pieceFrames * static_cast<std::size_t>(m_decoder->Channels())), m_outputRate(outputRate) {}

std::size_t Stream::Render(float* frames, std::size_t count) {
    const std::size_t produced = Take(frames, count);
    m_position += produced;
    return produced;
}

std::size_t Stream::Take(float* frames, std::size_t count) {
    std::size_t produced = 0;
    while (produced < count) {
        if (!m_pending.empty()) {
            const std::size_t samples = std::min(m_pending.size(), (count - produced) * 2);
            if (frames)
                std::copy_n(m_pending.begin(), samples, frames + produced * 2);
            m_pending = m_pending.subspan(samples);
            produced += samples / 2;
        } else if (m_inputEnded || !Refill()) {
            break;
        }
    }
    return produced;
}

bool Stream::Refill() {
    const std::size_t decoded = m_decoder->Read(m_decoded.data(), m_pieceFrames);
    m_inputEnded = decoded == 0;
    if (m_inputEnded)
        return false;
    m_pending = m_resampler.Convert(m_downmix.Convert(m_decoded.data(), decoded));
    return true;
}

bool Stream::Seek(std::uint64_t frame) {
    // The resampler's output frames fall on the file's frames only every inStep file frames
    // (outStep output frames). Decoding restarts at such a frame early enough for the resampler's
    // filters to fill by the frame asked for, and the output before it is dropped.
    const auto inputRate = static_cast<std::uint64_t>(m_decoder->Rate());
    const auto outputRate = static_cast<std::uint64_t>(m_outputRate);
    const std::uint64_t common = std::gcd(inputRate, outputRate);
    const std::uint64_t inStep = inputRate / common;
    const std::uint64_t outStep = outputRate / common;
    const std::uint64_t historySteps = (m_resampler.History() + inStep - 1) / inStep;
    const std::uint64_t steps = frame / outStep;
    const std::uint64_t start = steps - std::min(steps, historySteps);
    if (start > static_cast<std::uint64_t>(MaxLength) / inStep || !m_decoder->Seek(start * inStep))
        return false;
    m_resampler.Clear();
    m_pending = {};
    m_inputEnded = false;
    Take(nullptr, frame - start * outStep);
    m_position = frame;
    return true;
}

std::int64_t Stream::Length() {
    const std::int64_t frames = m_decoder->Length();
    if (frames < 0 || frames > MaxLength)
        return -1;
    const std::int64_t length = m_resampler.TotalOutput(frames);
    return length > MaxLength ? -1 : length;
}
