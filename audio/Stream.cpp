#include "Stream.h"

#include "BassError.h"

#include <algorithm>

namespace {
constexpr std::size_t DecodeFrames = 1152; // one MPEG audio frame
}

Stream::Stream(std::unique_ptr<ByteSource> source, std::string_view extension, int outputRate)
    : m_source(std::move(source)), m_cursor(*m_source), m_decoder(OpenDecoder(m_cursor, extension)),
      m_resampler(m_decoder->Rate(), m_decoder->Channels(), outputRate),
      m_decoded(DecodeFrames * static_cast<std::size_t>(m_decoder->Channels())), m_outputRate(outputRate) {}

std::size_t Stream::Render(float* frames, std::size_t count) {
    std::size_t produced = 0;
    while (produced < count) {
        if (m_pendingFrom < m_pending.size()) {
            const std::size_t samples = std::min(m_pending.size() - m_pendingFrom, (count - produced) * 2);
            std::copy_n(m_pending.begin() + static_cast<std::ptrdiff_t>(m_pendingFrom), samples, frames + produced * 2);
            m_pendingFrom += samples;
            produced += samples / 2;
            continue;
        }
        if (m_inputEnded)
            break;
        const std::size_t decoded = m_decoder->Read(m_decoded.data(), DecodeFrames);
        m_inputEnded = decoded == 0;
        const std::vector<float>& converted = m_resampler.Convert(m_decoded.data(), decoded);
        m_pending.assign(converted.begin(), converted.end());
        m_pendingFrom = 0;
    }
    m_position += produced;
    return produced;
}

bool Stream::Seek(std::uint64_t frame) {
    const auto inputFrame =
        static_cast<std::uint64_t>(static_cast<double>(frame) * m_decoder->Rate() / m_outputRate + 0.5);
    if (!m_decoder->Seek(inputFrame))
        return false;
    m_resampler.Clear();
    m_pending.clear();
    m_pendingFrom = 0;
    m_inputEnded = false;
    m_position = frame;
    return true;
}

std::int64_t Stream::Length() {
    const std::int64_t frames = m_decoder->Length();
    if (frames < 0)
        return -1;
    return static_cast<std::int64_t>(static_cast<double>(frames) * m_outputRate / m_decoder->Rate() + 0.5);
}
