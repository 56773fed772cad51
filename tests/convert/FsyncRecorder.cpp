// SPDX-License-Identifier: GPL-3.0-or-later
#include "FsyncRecorder.h"

#include <QFile>
#include <cerrno>
#include <dlfcn.h>
#include <mutex>
#include <unistd.h>

namespace {
// Stands in for the C library's fsync: each call resolves the descriptor's path through
// /proc/self/fd, records it under recordLock, then fails with EIO or passes the call to the next
// fsync in link order.
std::mutex recordLock;
}

QStringList& FlushedPaths() {
    static QStringList paths;
    return paths;
}

QString& FailingFlushPath() {
    static QString path;
    return path;
}

extern "C" int fsync(int fd) {
    using Fsync = int (*)(int);
    // RTLD_NEXT skips this definition to reach the library's fsync; it is looked up once, on the
    // first call.
    static const auto real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
    char target[4096] = {};
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    // readlink adds no terminator, so length bounds the name; when it fails, the path is recorded
    // empty.
    const ssize_t length = ::readlink(link.constData(), target, sizeof target - 1);
    const QString path = length > 0 ? QFile::decodeName(QByteArray(target, length)) : QString();
    {
        const std::lock_guard lock(recordLock);
        FlushedPaths().append(path);
        // An empty path never fails, so an unset FailingFlushPath cannot match an unresolved
        // descriptor.
        if (!path.isEmpty() && path == FailingFlushPath()) {
            errno = EIO;
            return -1;
        }
    }
    return real(fd);
}
