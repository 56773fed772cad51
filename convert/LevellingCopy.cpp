// SPDX-License-Identifier: GPL-3.0-or-later
#include "LevellingCopy.h"

#include "AppError.h"
#include "FileErrors.h"
#include "FileNames.h"
#include "Mp3Sniffer.h"
#include "PathBytes.h"
#include "ReplacementFile.h"
#include "UniqueFd.h"

#include <QRandomGenerator>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
// The number of names tried before giving up: only EEXIST (a name already taken) leads to another
// try, and any other error fails at once.
constexpr int CreateAttempts = 100;
constexpr std::size_t ChunkSize = 256 * 1024;

[[noreturn]] void CannotCopy(int error) {
    throw AppError(QStringLiteral("Cannot give the file to the gain program. %1").arg(SystemText(error)),
                   {Text::GAIN_ARGUMENT, {}, {}, error});
}

// Reads the whole of fd, handing each chunk to take; returns 0 or the error number.
template <typename Take> int ReadAll(int fd, Take take) {
    std::vector<char> buffer(ChunkSize);
    for (;;) {
        // A read cut by a signal is retried, 0 bytes means end of file, and a nonzero return from
        // take stops the reading and becomes the result.
        const ssize_t got = ::read(fd, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return errno;
        if (got == 0)
            return 0;
        if (const int error = take(buffer.data(), std::size_t(got)); error != 0)
            return error;
    }
}

void Feed(Mp3Sniffer& sniffer, const char* data, std::size_t size) {
    sniffer.Feed({reinterpret_cast<const std::uint8_t*>(data), size});
}

// The process id in a copy's name; 0 when there is none.
pid_t OwnerOf(const char* name) {
    // The digits follow the prefix and must end at a '-': for ".tolvane-level-1234-k.mp3" strtol
    // stops at the '-' and gives 1234, while no digits, another character after them or a value
    // not above 0 gives 0.
    const char* digits = name + std::strlen(LevellingCopy::CopyPrefix);
    char* end = nullptr;
    const long pid = std::strtol(digits, &end, 10);
    return end != digits && *end == '-' && pid > 0 ? pid_t(pid) : 0;
}

// Removes the copies (and their ".TMP" files) in folder whose process no longer runs.
void RemoveLeftCopies(const QByteArray& folder) {
    struct CloseDir {
        void operator()(DIR* dir) const { ::closedir(dir); }
    };
    const std::unique_ptr<DIR, CloseDir> dir(::opendir(folder.constData()));
    if (!dir)
        return;
    const std::size_t prefixLength = std::strlen(LevellingCopy::CopyPrefix);
    while (const dirent* entry = ::readdir(dir.get())) {
        if (std::strncmp(entry->d_name, LevellingCopy::CopyPrefix, prefixLength) != 0)
            continue;
        const pid_t owner = OwnerOf(entry->d_name);
        // Signal 0 only asks whether the process exists, so a copy goes only on ESRCH; this
        // process's copies and those of processes not ours to signal stay, and a ".TMP" under a
        // copy's stem matches the same way.
        if (owner != 0 && owner != ::getpid() && ::kill(owner, 0) != 0 && errno == ESRCH)
            ::unlinkat(::dirfd(dir.get()), entry->d_name, 0);
    }
}

QByteArray Stem(const QByteArray& name) {
    const qsizetype dot = name.lastIndexOf('.');
    // A dot at index 0 is no extension, since copy names begin with '.': ".tolvane-level-12-x.mp3"
    // gives ".tolvane-level-12-x", to which the destructor adds ".TMP".
    return dot > 0 ? name.left(dot) : name;
}
} // namespace

LevellingCopy::LevellingCopy(const QString& fileName) : m_fileName(fileName) {
    // realpath resolves symbolic links, so the target is what gets opened and the copy is made
    // beside it.
    const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(PathToBytes(fileName).constData(), nullptr),
                                                               &std::free);
    if (!resolved)
        CannotCopy(errno);
    const QByteArray target(resolved.get());
    // O_NONBLOCK keeps opening a FIFO from hanging; the S_ISREG check then refuses anything but a
    // regular file with EINVAL.
    const UniqueFd source(::open(target.constData(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat info {};
    if (!source || ::fstat(source.Get(), &info) != 0)
        CannotCopy(errno);
    if (!S_ISREG(info.st_mode))
        CannotCopy(EINVAL);
    if (info.st_nlink > 1)
        throw AppError(QStringLiteral("It has other hard links; it was not levelled, so as not to split them."),
                       {Text::GAIN_HARD_LINKS, {}, {}});
    m_folder = target.left(target.lastIndexOf('/') + 1);
    RemoveLeftCopies(m_folder);

    const QByteArray extension = PathToBytes(ExtractFileExt(fileName));
    UniqueFd copy;
    // O_EXCL makes the open fail rather than reuse an existing file, so each try draws a new
    // random name; the pid in the name is what RemoveLeftCopies reads back.
    for (int attempt = 1; !copy; ++attempt) {
        m_name = CopyPrefix + QByteArray::number(::getpid()) + '-' +
                 QByteArray::number(QRandomGenerator::global()->generate64(), 36) + extension;
        copy =
            UniqueFd(::open(QByteArray(m_folder + m_name).constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (!copy && (errno != EEXIST || attempt == CreateAttempts)) {
            const int error = errno;
            m_name.clear();
            CannotCopy(error);
        }
    }
    const bool mp3 = IsMp3Name(fileName);
    Mp3Sniffer sniffer;
    const int error = ReadAll(source.Get(), [&](const char* data, std::size_t size) {
        if (mp3)
            Feed(sniffer, data, size);
        return WriteFully(copy.Get(), data, size);
    });
    if (error != 0)
        CannotCopy(error);
    // A source found NotMp3 records 0 frames, which PutInPlace always refuses; any other verdict
    // keeps the frame count the sniffer ended with.
    if (mp3)
        m_frames = sniffer.Verdict() == Mp3Verdict::NotMp3 ? 0 : sniffer.Ended().frames;
}

LevellingCopy::~LevellingCopy() {
    if (m_name.isEmpty())
        return;
    ::unlink(QByteArray(m_folder + m_name).constData());
    ::unlink(QByteArray(m_folder + Stem(m_name) + ".TMP").constData());
}

QString LevellingCopy::Name() const {
    return PathFromBytes(m_name);
}

void LevellingCopy::PutInPlace(const QString& program) {
    const QByteArray path = m_folder + m_name;
    // O_NOFOLLOW refuses a copy whose name is now a symbolic link; a file that is not regular is
    // reported with EINVAL.
    const UniqueFd copy(::open(path.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK));
    struct stat info {};
    if (!copy || ::fstat(copy.Get(), &info) != 0 || !S_ISREG(info.st_mode))
        ThrowFileError(FileError::Open, PathFromBytes(path), copy ? EINVAL : errno);
    // The replacement is given the copy's stat data; Commit comes only after the whole read and
    // the frame check.
    ReplacementFile replacement(m_fileName, info);
    replacement.Reserve(info.st_size);
    Mp3Sniffer sniffer;
    const int error = ReadAll(copy.Get(), [&](const char* data, std::size_t size) {
        if (m_frames)
            Feed(sniffer, data, size);
        replacement.Write(reinterpret_cast<const unsigned char*>(data), size);
        return 0;
    });
    if (error != 0)
        ThrowFileError(FileError::Read, PathFromBytes(path), error);
    // A file that was no MP3 to begin with cannot be shown to hold the same audio.
    if (m_frames && (*m_frames == 0 || sniffer.Verdict() == Mp3Verdict::NotMp3 || sniffer.Ended().frames != *m_frames))
        throw AppError(QStringLiteral("%1 did not leave the same MP3 audio; the file was left as it was.").arg(program),
                       {Text::GAIN_DAMAGED, {}, {program}});
    // Reached only when the read succeeded and, for an MP3 name, the levelled copy kept the
    // recorded frame count.
    replacement.Commit();
}
