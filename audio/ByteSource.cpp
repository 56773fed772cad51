// SPDX-License-Identifier: GPL-3.0-or-later
#include "ByteSource.h"

#include "BassError.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Reads a window of a regular file through a descriptor it owns and closes. Positions count from
// the window's start, and m_offset is added to each read.
class FileSource final : public ByteSource {
public:
    FileSource(int fd, std::uint64_t offset, std::uint64_t size) : m_fd(fd), m_offset(offset), m_size(size) {}
    ~FileSource() override { ::close(m_fd); }
    FileSource(const FileSource&) = delete;
    FileSource& operator=(const FileSource&) = delete;

    std::uint64_t Length() override { return m_size; }

    // The request is first cut to what is left of the window, so a read never passes offset plus
    // size even when the file has grown. For example, with 100 bytes asked, a 1000-byte window and
    // position 950, only 50 bytes are asked.
    std::size_t Read(void* buffer, std::size_t size) override {
        if (m_position >= m_size)
            return 0;
        size = static_cast<std::size_t>(std::min<std::uint64_t>(size, m_size - m_position));
        // pread takes an absolute offset and leaves the descriptor's own offset alone. It is
        // retried when a signal interrupts it.
        ssize_t count;
        do
            count = ::pread(m_fd, buffer, size, static_cast<off_t>(m_offset + m_position));
        while (count < 0 && errno == EINTR);
        // An error other than EINTR is returned as 0, the same as the end, because Read has no
        // error result.
        if (count <= 0)
            return 0;
        m_position += static_cast<std::uint64_t>(count);
        return static_cast<std::size_t>(count);
    }

    // Any offset is accepted, even one past the end. A later Read then returns 0 because
    // m_position is at least m_size.
    bool Seek(std::uint64_t offset) override {
        m_position = offset;
        return true;
    }

private:
    int m_fd;
    std::uint64_t m_offset;
    std::uint64_t m_size;
    std::uint64_t m_position = 0;
};
} // namespace

std::unique_ptr<ByteSource> OpenFileSource(const char* path, std::uint64_t offset, std::uint64_t length) {
    // Never waits on a pipe without a writer: anything but a regular file is refused below.
    const int fd = ::open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        throw BassError{BASS_ERROR_FILEOPEN};
    struct stat status {};
    // Refuses anything but a regular file, and an offset past the file's size. An offset equal to
    // the size gives an empty source.
    if (::fstat(fd, &status) != 0 || !S_ISREG(status.st_mode) || offset > static_cast<std::uint64_t>(status.st_size)) {
        ::close(fd);
        throw BassError{BASS_ERROR_FILEOPEN};
    }
    const std::uint64_t rest = static_cast<std::uint64_t>(status.st_size) - offset;
    // A length of 0 takes the rest of the file, and any other length is capped at the rest. For
    // example, with a size of 1000, offset 200 and length 900, the source holds 800 bytes.
    return std::make_unique<FileSource>(fd, offset, length == 0 ? rest : std::min(length, rest));
}

// m_close is set only by CloseWhenDestroyed, so a source from a failed creation is destroyed
// without calling the user's close.
UserSource::~UserSource() {
    if (m_close)
        m_procs.close(m_user);
}

std::size_t UserSource::Read(void* buffer, std::size_t size) {
    const auto wanted =
        static_cast<std::uint32_t>(std::min<std::size_t>(size, std::numeric_limits<std::uint32_t>::max()));
    // The request is cut to the uint32 range the read operation takes, and the reply is cut to
    // what was asked, so the count returned never exceeds the request.
    return std::min<std::size_t>(m_procs.read(buffer, wanted, m_user), wanted);
}

// Sources may deliver short reads, so this loops until size bytes arrive or a read returns 0. The
// position moves by the bytes actually read.
std::int64_t SourceCursor::Read(void* buffer, std::int64_t size) {
    std::int64_t done = 0;
    while (done < size) {
        const std::size_t count =
            m_source.Read(static_cast<char*>(buffer) + done, static_cast<std::size_t>(size - done));
        if (count == 0)
            break;
        done += static_cast<std::int64_t>(count);
    }
    m_position += done;
    return done;
}

std::int64_t SourceCursor::Seek(std::int64_t offset, int whence) {
    std::int64_t base = 0;
    if (whence == SEEK_CUR)
        base = m_position;
    else if (whence == SEEK_END)
        base = Length();
    else if (whence != SEEK_SET)
        return -1;
    // SEEK_END is measured from Length(), which for a user source is whatever its length operation
    // reports. A negative target fails without touching the source.
    const std::int64_t target = base + offset;
    if (target < 0)
        return -1;
    // The source's seek is skipped when the target is the current position, so rewinding a cursor
    // already at 0 makes no call. The position changes only when the source's seek succeeds.
    if (target != m_position) {
        if (!m_source.Seek(static_cast<std::uint64_t>(target)))
            return -1;
        m_position = target;
    }
    return m_position;
}

// The lambdas capture nothing, so they convert to the plain function pointers of the C interface.
// user carries the cursor to each of them.
BassPluginIo SourceCursor::PluginIo() {
    BassPluginIo io{};
    io.user = this;
    io.read = [](void* user, void* buffer, std::int64_t size) {
        return static_cast<SourceCursor*>(user)->Read(buffer, size);
    };
    io.seek = [](void* user, std::int64_t offset, int whence) {
        return static_cast<SourceCursor*>(user)->Seek(offset, whence);
    };
    io.length = [](void* user) { return static_cast<SourceCursor*>(user)->Length(); };
    return io;
}
