#include "FileConverter.h"

#include "Codec.h"
#include "FileErrors.h"
#include "Language.h"
#include "ReplacementFile.h"
#include "TargetExtension.h"
#include "mzkUtilsProgress.h"
#include "PathBytes.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr qint64 BlockSize = 1024; // one progress step
// What one read and one write move: small enough to stay in the processor's cache from the read
// through the transform to the write.
constexpr qint64 ChunkSize = 256 * BlockSize;
const QString ProgressCaption = QStringLiteral("Por favor espere ...");

qint64 Blocks(qint64 bytes) {
    return (bytes + BlockSize - 1) / BlockSize;
}

// The source, open for reading; it must be a file, not a folder.
class SourceFile {
public:
    explicit SourceFile(const QString& path) : m_path(path) {
        m_fd = UniqueFd(::open(PathToBytes(path).constData(), O_RDONLY | O_CLOEXEC));
        if (!m_fd || ::fstat(m_fd.Get(), &m_info) != 0)
            ThrowFileError(FileError::Open, m_path, errno);
        if (S_ISDIR(m_info.st_mode))
            ThrowFileError(FileError::Open, m_path, EISDIR);
        ::posix_fadvise(m_fd.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    }

    const struct stat& Info() const { return m_info; }

    // Reads the next chunk, at most size bytes; 0 at the end of the source. A file is read up to
    // the size it has when the chunk begins, and a file that ends before that is a read error; a
    // pipe or a device, which has no size, is read up to its end.
    std::size_t ReadNext(unsigned char* data, std::size_t size, qint64 position) {
        const bool stream = !S_ISREG(m_info.st_mode);
        if (!stream) {
            if (::fstat(m_fd.Get(), &m_info) != 0)
                ThrowFileError(FileError::Read, m_path, errno);
            if (position >= m_info.st_size)
                return 0;
            size = std::size_t(std::min<qint64>(qint64(size), m_info.st_size - position));
        }
        const std::size_t got = Read(data, size);
        if (got == 0 && !stream)
            ThrowFileError(FileError::Read, m_path, EIO);
        return got;
    }

private:
    // Reads up to size bytes; fewer only at the end of the source.
    std::size_t Read(unsigned char* data, std::size_t size) {
        std::size_t done = 0;
        while (done < size) {
            const ssize_t got = ::read(m_fd.Get(), data + done, size - done);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                ThrowFileError(FileError::Read, m_path, errno);
            if (got == 0)
                break;
            done += std::size_t(got);
        }
        return done;
    }

    QString m_path;
    UniqueFd m_fd;
    struct stat m_info {};
};

void CopyTransformed(const QString& source, const QString& destination, bool scramble) {
    SourceFile input(AbsolutePath(source));
    ReplacementFile output(AbsolutePath(destination), input.Info().st_dev, input.Info().st_ino);
    output.Reserve(input.Info().st_size);
    const AlgorithmSnapshot settings = Algorithm();
    std::int32_t keyPosition = 0;
    {
        ProgressLevel level(int(Blocks(input.Info().st_size)), CurrentLanguage()[Text::CONVERTING_FILE], 3,
                            ProgressCaption, false);
        const auto buffer = std::make_unique_for_overwrite<unsigned char[]>(ChunkSize);
        qint64 position = 0;
        qint64 stepped = 0;
        for (std::size_t got; (got = input.ReadNext(buffer.get(), std::size_t(ChunkSize), position)) > 0;) {
            TransformBuffer(*settings, buffer.get(), got, keyPosition, scramble);
            output.Write(buffer.get(), got);
            position += qint64(got);
            for (const qint64 blocks = Blocks(position); stepped < blocks; ++stepped)
                level.Step();
        }
    }
    output.Commit();
}
} // namespace

void ConvertFileCore(const QString& source, const QString& destination, bool scramble, const ConvertHooks& hooks) {
    if (hooks.beforeCopy)
        hooks.beforeCopy(source);
    CopyTransformed(source, destination, scramble);
    if (hooks.afterCopy)
        hooks.afterCopy(destination);
}

ConvertHooks LevelMp3SideHooks(std::function<bool()> enabled, std::function<void(const QString& file)> level) {
    const auto levelMp3 = [enabled = std::move(enabled), level = std::move(level)](const QString& file) {
        if (enabled() && IsMp3Name(file))
            level(file);
    };
    return {levelMp3, levelMp3};
}
