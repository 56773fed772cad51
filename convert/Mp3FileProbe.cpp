// SPDX-License-Identifier: GPL-3.0-or-later
#include "Mp3FileProbe.h"
#include "PathBytes.h"

#include "Codec.h"
#include "FileErrors.h"
#include "Mp3Sniffer.h"
#include "ReadFullyAt.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// What one read of the start takes.
constexpr std::size_t ChunkSize = 16 * 1024;
} // namespace

Mp3FileProbe::Mp3FileProbe(const QString& path) : m_path(AbsolutePath(path)) {
    m_fd = UniqueFd(::open(PathToBytes(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    if (!m_fd || ::fstat(m_fd.Get(), &info) != 0)
        ThrowFileError(FileError::Open, m_path, errno);
    if (S_ISDIR(info.st_mode))
        ThrowFileError(FileError::Open, m_path, EISDIR);
    m_size = S_ISREG(info.st_mode) ? std::uint64_t(info.st_size) : 0;
}

Mp3Verdict Mp3FileProbe::Verdict() {
    return Verdicts({nullptr}).front();
}

Mp3Verdict Mp3FileProbe::Verdict(const TAlgorithm& unscramble) {
    return Verdicts({&unscramble}).front();
}

std::vector<Mp3Verdict> Mp3FileProbe::Verdicts(const std::vector<const TAlgorithm*>& forms) {
    std::vector<Mp3Verdict> answers;
    for (const TAlgorithm* unscramble : forms)
        answers.push_back(Answer(unscramble));
    return answers;
}

Mp3Verdict Mp3FileProbe::Answer(const TAlgorithm* unscramble) {
    // The start: tags, junk and padding, then StartFrames frames (a small file to its end).
    Mp3Sniffer start;
    while (!start.Settled() && start.FramesChecked() < StartFrames) {
        const std::uint64_t offset = start.NextOffset();
        if (!Read(offset, ChunkSize, unscramble))
            return start.Verdict(); // the whole file
        start.Feed(m_bytes);
        if (start.NextOffset() > offset + m_bytes.size())
            start.Skip(m_size ? m_size : UINT64_MAX);
    }
    if (start.Settled())
        return Mp3Verdict::NotMp3;
    // The tags at the end, which the windows leave out.
    const std::uint64_t tailOffset = m_size - std::min<std::uint64_t>(m_size, Mp3Sniffer::TailSize);
    Read(tailOffset, std::size_t(m_size - tailOffset), unscramble);
    const std::uint64_t tags = Mp3Sniffer::TagsAtEnd(m_bytes);
    const std::uint64_t audioStart = start.NextOffset();
    const std::uint64_t audioEnd = m_size - std::min(m_size, tags);
    if (audioEnd <= audioStart + Windows * WindowSize) {
        // Little is left: the rest whole.
        while (!start.Settled() && Read(start.NextOffset(), ChunkSize, unscramble))
            start.Feed(m_bytes);
        return start.Verdict();
    }
    // Windows spread evenly over the audio after the start, the last one ending where it ends.
    Mp3Sniffer::Tally tally = start.Ended();
    for (std::uint64_t i = 1; i <= Windows; ++i) {
        Mp3Sniffer window(Mp3Sniffer::From::Audio);
        Read(audioStart + (audioEnd - audioStart - WindowSize) * i / Windows, WindowSize, unscramble);
        window.Feed(m_bytes);
        tally += window.Ended();
    }
    return tally.Verdict();
}

bool Mp3FileProbe::Read(std::uint64_t offset, std::size_t size, const TAlgorithm* unscramble) {
    m_bytes.resize(size);
    const ssize_t got = ReadFullyAt(m_fd.Get(), m_bytes.data(), size, std::int64_t(offset));
    if (got < 0)
        ThrowFileError(FileError::Read, m_path, errno);
    m_bytes.resize(std::size_t(got));
    if (unscramble) {
        // The key position of a byte is its offset, taken round the key.
        const std::size_t keyLength = unscramble->Key.size();
        auto position = std::int32_t(keyLength ? offset % keyLength : 0);
        TransformBuffer(*unscramble, m_bytes.data(), m_bytes.size(), position, false);
    }
    return got > 0;
}
