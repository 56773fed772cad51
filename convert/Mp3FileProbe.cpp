#include "Mp3FileProbe.h"
#include "PathBytes.h"

#include "Codec.h"
#include "FileErrors.h"
#include "Mp3Sniffer.h"
#include "ReadFullyAt.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

Mp3FileProbe::Mp3FileProbe(const QString& path) : m_path(AbsolutePath(path)) {
    m_fd = UniqueFd(::open(PathToBytes(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    if (!m_fd || ::fstat(m_fd.Get(), &info) != 0)
        ThrowFileError(FileError::Open, m_path, errno);
    if (S_ISDIR(info.st_mode))
        ThrowFileError(FileError::Open, m_path, EISDIR);
}

bool Mp3FileProbe::LooksLikeMp3() {
    return Sniff(nullptr);
}

bool Mp3FileProbe::LooksLikeMp3(const TAlgorithm& unscramble) {
    return Sniff(&unscramble);
}

bool Mp3FileProbe::Sniff(const TAlgorithm* unscramble) {
    if (!m_startRead) {
        m_start = ReadAt(0, Mp3Sniffer::Window);
        m_startRead = true;
    }
    Mp3Sniffer sniffer;
    for (std::optional<std::uint64_t> offset = 0; offset; offset = sniffer.Wanted()) {
        std::vector<std::uint8_t> bytes;
        if (*offset < m_start.size())
            bytes.assign(m_start.begin() + std::ptrdiff_t(*offset), m_start.end());
        else if (m_start.size() == Mp3Sniffer::Window)
            bytes = ReadAt(*offset, Mp3Sniffer::Window);
        if (bytes.empty())
            break; // the file ends before what the sniffer wants
        if (unscramble) {
            // The key position of a byte is its offset, taken round the key.
            const std::size_t keyLength = unscramble->Key.size();
            auto position = std::int32_t(keyLength ? *offset % keyLength : 0);
            TransformBuffer(*unscramble, bytes.data(), bytes.size(), position, false);
        }
        sniffer.Feed(*offset, bytes);
    }
    return sniffer.LooksLikeMp3();
}

std::vector<std::uint8_t> Mp3FileProbe::ReadAt(std::uint64_t offset, std::size_t size) {
    std::vector<std::uint8_t> bytes(size);
    const ssize_t got = ReadFullyAt(m_fd.Get(), bytes.data(), size, std::int64_t(offset));
    if (got < 0)
        ThrowFileError(FileError::Read, m_path, errno);
    bytes.resize(std::size_t(got));
    return bytes;
}
