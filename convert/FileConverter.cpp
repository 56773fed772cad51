// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileConverter.h"

#include "Codec.h"
#include "FileErrors.h"
#include "FileNames.h"
#include "Language.h"
#include "Mp3Sniffer.h"
#include "PathBytes.h"
#include "ReplacementFile.h"
#include "mzkUtilsProgress.h"
#include "mzkUtilsWalker.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <new>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr qint64 BlockSize = 1024; // one progress step
// What one read and one write move: small enough to stay in the processor's cache from the read
// through the transform to the write.
constexpr qint64 ChunkSize = 256 * BlockSize;
// The chunk's buffer starts on a page: on some processors the kernel copies from the page cache
// into such a buffer several times faster than into one that starts elsewhere in a page.
constexpr std::size_t PageSize = 4096;

qint64 Blocks(qint64 bytes, qint64 blockSize) {
    return (bytes + blockSize - 1) / blockSize;
}

// Ends the conversion at the chunk under way when the program is ending (a shutdown signal).
void StopWhenTerminating() {
    if (ApplicationTerminating())
        throw OperationInterrupted();
}

// The chunk buffer, made once per thread and kept: a new one for every file of a batch would be
// fresh pages, each faulted in by the first read into it, which costs more than the read itself.
unsigned char* ChunkBuffer() {
    thread_local const std::unique_ptr<unsigned char, decltype(&std::free)> buffer(
        static_cast<unsigned char*>(std::aligned_alloc(PageSize, std::size_t(ChunkSize))), &std::free);
    if (!buffer)
        throw std::bad_alloc();
    return buffer.get();
}

// How long a read of a pipe waits before it looks again whether the program is ending.
constexpr int StreamPollMilliseconds = 100;

// The source, open for reading; it must be a file, not a folder.
class SourceFile {
public:
    explicit SourceFile(const QString& path) : m_path(path) {
        // The open never waits (a named pipe without a writer); reads of a pipe wait instead, in
        // turns that look whether the program is ending.
        m_fd = UniqueFd(::open(PathToBytes(path).constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
        if (!m_fd || ::fstat(m_fd.Get(), &m_info) != 0)
            ThrowFileError(FileError::Open, m_path, errno);
        if (S_ISDIR(m_info.st_mode))
            ThrowFileError(FileError::Open, m_path, EISDIR);
        m_stream = !S_ISREG(m_info.st_mode);
        ::posix_fadvise(m_fd.Get(), 0, 0, POSIX_FADV_SEQUENTIAL);
    }

    const struct stat& Info() const { return m_info; }

    // Reads the next chunk, at most size bytes; 0 at the end of the source. A file is read up to
    // its size, looked at again when the reads reach it (a file that grew is read on), and a file
    // that ends before it is a read error; a pipe or a device, which has no size, is read up to its end.
    std::size_t ReadNext(unsigned char* data, std::size_t size, qint64 position) {
        if (!m_stream) {
            if (position >= m_info.st_size && ::fstat(m_fd.Get(), &m_info) != 0)
                ThrowFileError(FileError::Read, m_path, errno);
            if (position >= m_info.st_size)
                return 0;
            size = std::size_t(std::min<qint64>(qint64(size), m_info.st_size - position));
        }
        const std::size_t got = Read(data, size);
        if (got == 0 && !m_stream)
            ThrowFileError(FileError::Read, m_path, EIO);
        return got;
    }

private:
    // Reads up to size bytes; fewer only at the end of the source.
    std::size_t Read(unsigned char* data, std::size_t size) {
        std::size_t done = 0;
        while (done < size) {
            // A pipe is read once it has data or has ended: a read before its writer came would
            // find it ended.
            if (m_stream)
                WaitForData();
            const ssize_t got = ::read(m_fd.Get(), data + done, size - done);
            if (got < 0 && (errno == EINTR || errno == EAGAIN)) {
                WaitForData();
                continue;
            }
            if (got < 0)
                ThrowFileError(FileError::Read, m_path, errno);
            if (got == 0)
                break;
            done += std::size_t(got);
        }
        return done;
    }

    // Waits until a pipe or device has data or has ended, or the program is ending.
    void WaitForData() const {
        pollfd wanted{m_fd.Get(), POLLIN, 0};
        for (;;) {
            StopWhenTerminating();
            const int ready = ::poll(&wanted, 1, StreamPollMilliseconds);
            if (ready > 0)
                return;
            if (ready < 0 && errno != EINTR)
                ThrowFileError(FileError::Read, m_path, errno);
        }
    }

    QString m_path;
    UniqueFd m_fd;
    struct stat m_info {};
    bool m_stream = false; // a pipe or a device, read up to its end
};

// Copies source into destination chunk by chunk, each chunk passed through transform, under one
// progress level of ProgressStepsFor steps; beforeCommit runs once the copy is complete, before the
// destination is replaced; with keepTime the destination gets the source's modification time as it was
// when opened. With guardSource false the file replaces itself: the replacement is
// given no source to refuse (no file has inode 0), and the source stays open on the old file.
template <typename Transform>
void CopyThrough(const QString& source, const QString& destination, bool guardSource, Transform&& transform,
                 const std::function<void()>& beforeCommit, bool keepTime = false) {
    SourceFile input(AbsolutePath(source));
    // The time at the opening: a source changed while it is read leaves a destination older than it.
    const struct timespec sourceTime = input.Info().st_mtim;
    struct stat guard = input.Info();
    if (!guardSource) {
        guard.st_dev = 0;
        guard.st_ino = 0;
    }
    ReplacementFile output(AbsolutePath(destination), guard);
    output.Reserve(input.Info().st_size);
    {
        const ProgressSteps steps = ProgressStepsFor(input.Info().st_size);
        ProgressLevel level(steps.count, CurrentLanguage()[Text::CONVERTING_FILE], 3, MessageText(Text::PLEASE_WAIT),
                            false);
        unsigned char* const buffer = ChunkBuffer();
        qint64 position = 0;
        qint64 stepped = 0;
        for (std::size_t got; (got = input.ReadNext(buffer, std::size_t(ChunkSize), position)) > 0;) {
            StopWhenTerminating();
            transform(buffer, got);
            output.Write(buffer, got);
            position += qint64(got);
            for (const qint64 blocks = Blocks(position, steps.bytesPerStep); stepped < blocks; ++stepped)
                level.Step();
        }
        StopWhenTerminating();
    }
    if (beforeCommit)
        beforeCommit();
    if (keepTime)
        output.SetModificationTime(sourceTime);
    output.Commit();
}
} // namespace

void ConvertFileCore(const QString& source, const QString& destination, bool scramble, const ConvertHooks& hooks) {
    const AlgorithmSnapshot settings = Algorithm();
    std::int32_t keyPosition = 0;
    Mp3Sniffer sniffer;
    CopyThrough(
        source, destination, true,
        [&](unsigned char* data, std::size_t size) {
            // The MP3 side is only judged for a hook that asks.
            if (scramble && hooks.mp3Side)
                sniffer.Feed({data, size});
            TransformBuffer(*settings, data, size, keyPosition, scramble);
            if (!scramble && hooks.mp3Side)
                sniffer.Feed({data, size});
        },
        [&] {
            if (hooks.mp3Side)
                hooks.mp3Side(source, destination, sniffer.Verdict() != Mp3Verdict::NotMp3);
        },
        hooks.keepSourceTime);
}

void RescrambleFileCore(const QString& path, const TAlgorithm& from, const TAlgorithm& to) {
    std::int32_t fromPosition = 0;
    std::int32_t toPosition = 0;
    CopyThrough(
        path, path, false,
        [&](unsigned char* data, std::size_t size) {
            TransformBuffer(from, data, size, fromPosition, false);
            TransformBuffer(to, data, size, toPosition, true);
        },
        {}, true);
}

ProgressSteps ProgressStepsFor(qint64 size) {
    constexpr qint64 MaxSteps = std::numeric_limits<int>::max();
    // Blocks of 1024 bytes while their count fits an int; past 2 TiB, whole multiples of them.
    const qint64 blocksPerStep = std::max<qint64>(1, Blocks(Blocks(size, BlockSize), MaxSteps));
    const qint64 bytesPerStep = blocksPerStep * BlockSize;
    return {int(Blocks(size, bytesPerStep)), bytesPerStep};
}
