// SPDX-License-Identifier: GPL-3.0-or-later
#include "ReplacementFile.h"

#include "FileErrors.h"
#include "PathBytes.h"
#include "UniqueDir.h"

#include <QRandomGenerator>
#include <QRegularExpression>
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <set>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace {
constexpr int CreateAttempts = 100;
constexpr char TemporaryPrefix[] = ".tolvane-";
constexpr char TemporarySuffix[] = ".part";

std::atomic<bool> namedTemporaries{false};

QByteArray FolderOf(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray("./") : path.left(slash + 1);
}

// A hidden name beside the destination that no batch takes for a source.
QByteArray TemporaryName(const QByteArray& folder) {
    return folder + TemporaryPrefix + QByteArray::number(QRandomGenerator::global()->generate64(), 36) +
           TemporarySuffix;
}

// The path a link points at (through every link on the way); the path itself when it cannot be resolved.
QByteArray Resolved(const QByteArray& path) {
    const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.constData(), nullptr), &std::free);
    return resolved ? QByteArray(resolved.get()) : path;
}

// An unnamed file gets its name through its entry in /proc/self/fd; without /proc it cannot.
bool CanNameUnnamedFiles() {
    static const bool can = ::access("/proc/self/fd", X_OK) == 0;
    return can;
}

int LinkUnnamed(int fd, const QByteArray& path) {
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(fd);
    return ::linkat(AT_FDCWD, self.constData(), AT_FDCWD, path.constData(), AT_SYMLINK_FOLLOW);
}

// Held by the writer from before its file has a name until it is closed: a file that no process
// holds was left by a run that ended.
int Hold(int fd) {
    while (::flock(fd, LOCK_EX) != 0)
        if (errno != EINTR)
            return errno;
    return 0;
}

// Names that RemoveLeftovers takes: ours, and those of the settings and key writers before them.
bool IsLeftoverName(const QByteArray& name) {
    static const QRegularExpression earlier(QStringLiteral("^(HexKey\\.key|tolvane\\.ini|.+\\.lan)\\.tmp-[0-9a-z]+$"));
    return (name.startsWith(TemporaryPrefix) && name.endsWith(TemporarySuffix)) ||
           earlier.match(QString::fromLatin1(name)).hasMatch();
}

// 0 and the status of the path, or the error of stat.
int StatError(const QByteArray& path, struct stat& info) {
    return ::stat(path.constData(), &info) == 0 ? 0 : errno;
}

// Whether the folder is visited by RemoveLeftovers for the first time in this process.
bool FirstVisit(const QByteArray& folder) {
    static std::mutex mutex;
    static std::set<QByteArray> visited;
    const std::lock_guard lock(mutex);
    return visited.insert(folder).second;
}
} // namespace

bool IsOurTemporaryName(const QByteArray& name) {
    return name.startsWith(TemporaryPrefix) || IsLeftoverName(name);
}

void RemoveLeftovers(const QByteArray& folder) {
    if (!FirstVisit(folder))
        return;
    const UniqueDir listing(::opendir(folder.constData()));
    if (!listing)
        return;
    const int folderFd = ::dirfd(listing.get());
    while (const dirent* entry = ::readdir(listing.get())) {
        if (!IsLeftoverName(entry->d_name))
            continue;
        const UniqueFd fd(::openat(folderFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
        struct stat info {};
        if (fd && ::fstat(fd.Get(), &info) == 0 && S_ISREG(info.st_mode) && ::flock(fd.Get(), LOCK_EX | LOCK_NB) == 0)
            ::unlinkat(folderFd, entry->d_name, 0);
    }
}

void SetNamedTemporaryFiles(bool named) {
    namedTemporaries = named;
}

ReplacementFile::ReplacementFile(const QString& destination, const struct stat& source)
    : m_destination(destination), m_target(PathToBytes(destination)) {
    struct stat existing {};
    const int statError = StatError(m_target, existing);
    m_replacing = statError == 0;
    // Writing the source into itself would destroy it: refused before anything is written.
    if (m_replacing && existing.st_dev == source.st_dev && existing.st_ino == source.st_ino)
        ThrowFileError(FileError::Create, m_destination, EBUSY);
    // As cp gives them: the source's permission bits under the umask; a pipe's or a device's are not a file's.
    Open(statError, existing, S_ISREG(source.st_mode) ? source.st_mode & 0777 : 0666);
    if (m_replacing)
        KeepOwnerAndMode(existing.st_uid, existing.st_gid, existing.st_mode & 07777);
}

ReplacementFile::ReplacementFile(const QString& destination, FileAccess access)
    : m_destination(destination), m_target(PathToBytes(destination)), m_flush(true) {
    struct stat existing {};
    const int statError = StatError(m_target, existing);
    m_replacing = statError == 0;
    Open(statError, existing, access == FileAccess::Private ? 0600 : 0666);
    if (access == FileAccess::Private) {
        if (::fchmod(m_fd.Get(), 0600) != 0)
            ThrowFileError(FileError::Create, m_destination, errno);
    } else if (m_replacing) {
        KeepOwnerAndMode(existing.st_uid, existing.st_gid, existing.st_mode & 07777);
    }
}

ReplacementFile::~ReplacementFile() {
    if (!m_named.isEmpty())
        ::unlink(m_named.constData());
}

void ReplacementFile::Open(int statError, const struct stat& existing, mode_t newMode) {
    if (statError == 0) {
        // Only a regular file is replaced: the rename would destroy a folder, a pipe or a device.
        if (!S_ISREG(existing.st_mode))
            ThrowFileError(FileError::Create, m_destination, S_ISDIR(existing.st_mode) ? EISDIR : ENOTSUP);
        if (::faccessat(AT_FDCWD, m_target.constData(), W_OK, AT_EACCESS) != 0)
            ThrowFileError(FileError::Create, m_destination, errno);
        m_target = Resolved(m_target);
    } else if (statError != ENOENT) {
        ThrowFileError(FileError::Create, m_destination, statError);
    }
    m_folder = FolderOf(m_target);
    RemoveLeftovers(m_folder);

    if (!namedTemporaries && CanNameUnnamedFiles()) {
        m_fd = UniqueFd(::open(m_folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, newMode));
        // File systems without unnamed files say so in several ways; any other error is the create error.
        if (!m_fd && errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL)
            ThrowFileError(FileError::Create, m_destination, errno);
    }
    for (int attempt = 1; !m_fd; ++attempt) {
        const QByteArray candidate = TemporaryName(m_folder);
        UniqueFd fd(::open(candidate.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, newMode));
        if (!fd && (errno != EEXIST || attempt == CreateAttempts))
            ThrowFileError(FileError::Create, m_destination, errno);
        if (!fd)
            continue;
        if (const int error = Hold(fd.Get())) {
            ::unlink(candidate.constData());
            ThrowFileError(FileError::Create, m_destination, error);
        }
        // A run tidying the folder may have taken the file before it was held: then another name.
        struct stat info {};
        if (::fstat(fd.Get(), &info) == 0 && info.st_nlink > 0) {
            m_fd = std::move(fd);
            m_named = candidate;
        }
    }
    if (m_named.isEmpty())
        if (const int error = Hold(m_fd.Get()))
            ThrowFileError(FileError::Create, m_destination, error);
}

// A replaced file keeps its owner and group where this process may give them (a user may give a file
// only a group of their own, and only the superuser another owner) and its permissions. The owner
// goes first: a change of owner clears set-id bits.
void ReplacementFile::KeepOwnerAndMode(uid_t owner, gid_t group, mode_t mode) {
    [[maybe_unused]] const bool owned =
        ::fchown(m_fd.Get(), owner, group) == 0 || ::fchown(m_fd.Get(), uid_t(-1), group) == 0;
    if (::fchmod(m_fd.Get(), mode) != 0)
        ThrowFileError(FileError::Create, m_destination, errno);
}

void ReplacementFile::Reserve(qint64 size) {
    if (size > 0)
        ::fallocate(m_fd.Get(), FALLOC_FL_KEEP_SIZE, 0, size);
}

void ReplacementFile::Write(const unsigned char* data, std::size_t size) {
    if (const int error = WriteFully(m_fd.Get(), reinterpret_cast<const char*>(data), size))
        ThrowFileError(FileError::Write, m_destination, error);
}

void ReplacementFile::Write(const QByteArray& data) {
    Write(reinterpret_cast<const unsigned char*>(data.constData()), std::size_t(data.size()));
}

void ReplacementFile::SetModificationTime(const struct timespec& time) {
    const struct timespec times[2] = {time, time};
    if (::futimens(m_fd.Get(), times) != 0)
        ThrowFileError(FileError::Write, m_destination, errno);
}

// Replacing: the new content reaches the disk before the rename and the rename after it, so a power
// loss leaves the old file or the new one, never an empty one. A new result of a conversion needs
// neither: its source is still there.
void ReplacementFile::Flush() {
    if ((m_replacing || m_flush) && ::fsync(m_fd.Get()) != 0)
        ThrowFileError(FileError::Write, m_destination, errno);
}

void ReplacementFile::FlushFolder() {
    if (!m_replacing && !m_flush)
        return;
    const UniqueFd folder(::open(m_folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!folder || ::fsync(folder.Get()) != 0)
        ThrowFileError(FileError::NotDurable, m_destination, errno);
}

// A file still open for writing is closed once it has its place; a failed close loses nothing the
// flush kept, and the content is in place then.
void ReplacementFile::Commit() {
    Flush();
    if (m_named.isEmpty()) {
        // A new destination takes the unnamed file at once; one that is there is replaced by a rename.
        if (!m_replacing && LinkUnnamed(m_fd.Get(), m_target) == 0) {
            m_fd.Reset();
            FlushFolder();
            return;
        }
        if (!m_replacing && errno != EEXIST)
            ThrowFileError(FileError::Create, m_destination, errno);
        for (int attempt = 1; m_named.isEmpty(); ++attempt) {
            const QByteArray candidate = TemporaryName(m_folder);
            if (LinkUnnamed(m_fd.Get(), candidate) == 0)
                m_named = candidate;
            else if (errno != EEXIST || attempt == CreateAttempts)
                ThrowFileError(FileError::Create, m_destination, errno);
        }
    }
    if (::rename(m_named.constData(), m_target.constData()) != 0)
        ThrowFileError(FileError::Create, m_destination, errno);
    m_named.clear();
    m_fd.Reset();
    FlushFolder();
}

bool ReplacementFile::CommitNew() {
    Flush();
    const int linked =
        m_named.isEmpty() ? LinkUnnamed(m_fd.Get(), m_target) : ::link(m_named.constData(), m_target.constData());
    if (linked != 0 && errno == EEXIST)
        return false;
    if (linked != 0)
        ThrowFileError(FileError::Create, m_destination, errno);
    if (!m_named.isEmpty())
        ::unlink(std::exchange(m_named, QByteArray()).constData());
    m_fd.Reset();
    FlushFolder();
    return true;
}
