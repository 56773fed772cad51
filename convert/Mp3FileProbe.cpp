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
// What one read takes: large enough that reading costs what the disk and page cache do, small
// enough to stay in the processor's cache while every form of it is sniffed.
constexpr std::size_t ChunkSize = 256 * 1024;
} // namespace

Mp3FileProbe::Mp3FileProbe(const QString& path) : m_path(AbsolutePath(path)) {
    m_fd = UniqueFd(::open(PathToBytes(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    struct stat info {};
    if (!m_fd || ::fstat(m_fd.Get(), &info) != 0)
        ThrowFileError(FileError::Open, m_path, errno);
    if (S_ISDIR(info.st_mode))
        ThrowFileError(FileError::Open, m_path, EISDIR);
    ::posix_fadvise(m_fd.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
}

bool Mp3FileProbe::LooksLikeMp3() {
    return LooksLikeMp3(std::vector<const TAlgorithm*>{nullptr}).front();
}

bool Mp3FileProbe::LooksLikeMp3(const TAlgorithm& unscramble) {
    return LooksLikeMp3(std::vector<const TAlgorithm*>{&unscramble}).front();
}

std::vector<bool> Mp3FileProbe::LooksLikeMp3(const std::vector<const TAlgorithm*>& forms) {
    std::vector<Mp3Sniffer> sniffers(forms.size());
    std::vector<std::int32_t> keyPositions(forms.size(), 0);
    std::vector<std::uint8_t> bytes(ChunkSize);
    std::vector<std::uint8_t> unscrambled(ChunkSize);
    const auto open = [](const Mp3Sniffer& sniffer) { return !sniffer.Failed(); };
    for (std::uint64_t offset = 0; std::any_of(sniffers.begin(), sniffers.end(), open);) {
        const ssize_t got = ReadFullyAt(m_fd.Get(), bytes.data(), ChunkSize, std::int64_t(offset));
        if (got < 0)
            ThrowFileError(FileError::Read, m_path, errno);
        if (got == 0)
            break;
        const auto size = std::size_t(got);
        for (std::size_t i = 0; i < forms.size(); ++i) {
            if (sniffers[i].Failed())
                continue;
            if (!forms[i]) {
                sniffers[i].Feed({bytes.data(), size});
                continue;
            }
            std::copy_n(bytes.begin(), size, unscrambled.begin());
            TransformBuffer(*forms[i], unscrambled.data(), size, keyPositions[i], false);
            sniffers[i].Feed({unscrambled.data(), size});
        }
        offset += size;
    }
    std::vector<bool> answers;
    for (const Mp3Sniffer& sniffer : sniffers)
        answers.push_back(sniffer.LooksLikeMp3());
    return answers;
}
