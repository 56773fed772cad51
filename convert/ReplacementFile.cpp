// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReplacementFile.h"

#include "FileErrors.h"
#include "PathBytes.h"

#include <QRandomGenerator>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace {
constexpr int CreateAttempts = 100;

QByteArray FolderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray("./") : path.left(slash + 1);
}

// A hidden name beside the destination that no batch takes for a source.
QByteArray TemporaryName(const QByteArray& folder) {
    return folder + ".tolvane-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36) + ".part";
}

// The path a link points at (through every link on the way); the path itself when it cannot be resolved.
QByteArray Resolved(const QByteArray& path) {
    const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.constData(), nullptr), &std::free);
    return resolved ? QByteArray(resolved.get()) : path;
}
} // namespace

ReplacementFile::RemovedPath::~RemovedPath() {
    if (!path.isEmpty())
        ::unlink(path.constData());
}

ReplacementFile::ReplacementFile(const QString& destination, dev_t sourceDevice, ino_t sourceInode)
    : m_destination(destination), m_target(PathToBytes(destination)) {
    struct stat existing {};
    const bool exists = ::stat(m_target.constData(), &existing) == 0;
    if (exists) {
        // Writing the source into itself would destroy it: refused before anything is written.
        if (existing.st_dev == sourceDevice && existing.st_ino == sourceInode)
            ThrowFileError(FileError::Create, m_destination, EBUSY);
        // Only a regular file is replaced: the rename would destroy a folder, a pipe or a device.
        if (!S_ISREG(existing.st_mode))
            ThrowFileError(FileError::Create, m_destination, S_ISDIR(existing.st_mode) ? EISDIR : ENOTSUP);
        if (::faccessat(AT_FDCWD, m_target.constData(), W_OK, AT_EACCESS) != 0)
            ThrowFileError(FileError::Create, m_destination, errno);
        m_target = Resolved(m_target);
    } else if (errno != ENOENT) {
        ThrowFileError(FileError::Create, m_destination, errno);
    }

    const QByteArray folder = FolderOf(m_target);
    for (int attempt = 1; !m_fd; ++attempt) {
        const QByteArray candidate = TemporaryName(folder);
        m_fd = UniqueFd(::open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
        if (m_fd)
            m_temporary.path = candidate;
        else if (errno != EEXIST || attempt == CreateAttempts)
            ThrowFileError(FileError::Create, m_destination, errno);
    }
    // A replaced file keeps its owner and group where this process may give them (a user may give a
    // file only a group of their own, and only the superuser another owner) and its permissions; a
    // new one gets those of any new file. The owner goes first: a change of owner clears set-id bits.
    if (exists) {
        m_replacing = true;
        [[maybe_unused]] const bool owned = ::fchown(m_fd.Get(), existing.st_uid, existing.st_gid) == 0 ||
                                            ::fchown(m_fd.Get(), uid_t(-1), existing.st_gid) == 0;
        if (::fchmod(m_fd.Get(), existing.st_mode & 07777) != 0)
            ThrowFileError(FileError::Create, m_destination, errno);
    }
}

ReplacementFile::~ReplacementFile() = default;

void ReplacementFile::Reserve(qint64 size) {
    if (size > 0)
        ::fallocate(m_fd.Get(), FALLOC_FL_KEEP_SIZE, 0, size);
}

void ReplacementFile::Write(const unsigned char* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(m_fd.Get(), data, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            ThrowFileError(FileError::Write, m_destination, written < 0 ? errno : ENOSPC);
        data += written;
        size -= std::size_t(written);
    }
}

void ReplacementFile::Commit() {
    // Replacing: the new content reaches the disk before the rename and the rename after it, so a
    // power loss leaves the old file or the new one, never an empty one. A new file needs neither.
    if (m_replacing && ::fsync(m_fd.Get()) != 0)
        ThrowFileError(FileError::Write, m_destination, errno);
    if (m_fd.Reset() != 0 && errno != EINTR)
        ThrowFileError(FileError::Write, m_destination, errno);
    if (::rename(m_temporary.path.constData(), m_target.constData()) != 0)
        ThrowFileError(FileError::Create, m_destination, errno);
    m_temporary.path.clear();
    if (m_replacing) {
        const UniqueFd folder(::open(FolderOf(m_target).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!folder || ::fsync(folder.Get()) != 0)
            ThrowFileError(FileError::Write, m_destination, errno);
    }
}
