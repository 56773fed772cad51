// SPDX-License-Identifier: GPL-3.0-or-later
#include "SmallFile.h"

#include "AppError.h"
#include "FileErrors.h"
#include "PathBytes.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>

namespace {
// The open file and its status in info, or an invalid descriptor and the cause in error.
UniqueFd TryOpenRegularFile(const QString& path, int& error, struct stat& info) {
    // O_NONBLOCK keeps the open of a pipe without a writer from waiting; a regular file ignores it.
    UniqueFd fd(::open(PathToBytes(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (!fd || ::fstat(fd.Get(), &info) != 0) {
        error = errno;
        return UniqueFd();
    }
    if (!S_ISREG(info.st_mode)) {
        error = S_ISDIR(info.st_mode) ? EISDIR : NotARegularFile;
        return UniqueFd();
    }
    ::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
    return fd;
}
} // namespace

UniqueFd OpenRegularFile(const QString& path) {
    int error = 0;
    struct stat info {};
    UniqueFd fd = TryOpenRegularFile(path, error, info);
    if (!fd)
        ThrowFileError(FileError::Open, path, error);
    return fd;
}

SmallFileContent TryReadSmallFile(const QString& path) {
    int error = 0;
    struct stat info {};
    const UniqueFd fd = TryOpenRegularFile(path, error, info);
    if (!fd)
        return {std::nullopt, error};
    // Room for the file as its size says and one byte more, which tells a file at its end (or at the
    // limit) from a longer one; more room only for a file that grows while it is read.
    constexpr qint64 Room = SmallFileLimit + 1;
    QByteArray content(qsizetype(std::min(qint64(info.st_size) + 1, Room)), Qt::Uninitialized);
    qint64 size = 0;
    while (size < Room) {
        if (size == content.size())
            content.resize(qsizetype(std::min(2 * size, Room)));
        const ssize_t got = ::read(fd.Get(), content.data() + size, std::size_t(content.size() - size));
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return {std::nullopt, errno, FileError::Read};
        if (got == 0)
            break;
        size += got;
    }
    if (size > SmallFileLimit)
        return {std::nullopt, FileTooLarge, FileError::Read};
    content.truncate(qsizetype(size));
    content.squeeze();
    return {std::move(content), 0};
}

std::optional<QByteArray> ReadSmallFile(const QString& path) {
    SmallFileContent content = TryReadSmallFile(path);
    switch (content.error) {
    case 0:
        return std::move(content.bytes);
    case ENOENT:
        return std::nullopt;
    case FileTooLarge:
        throw AppError(QStringLiteral("File \"%1\" is larger than %2 MiB.")
                           .arg(PathForDisplay(AbsolutePath(path)))
                           .arg(SmallFileLimit >> 20),
                       FileErrorEntry(Text::FILE_TOO_LARGE, AbsolutePath(path), FileTooLarge));
    default:
        ThrowFileError(content.failed, path, content.error);
    }
}
