// SPDX-License-Identifier: GPL-3.0-or-later
#include "FsyncRecorder.h"

#include <QFile>
#include <dlfcn.h>
#include <mutex>
#include <unistd.h>

namespace {
std::mutex recordLock;
}

QStringList& FlushedPaths() {
    static QStringList paths;
    return paths;
}

extern "C" int fsync(int fd) {
    using Fsync = int (*)(int);
    static const auto real = reinterpret_cast<Fsync>(::dlsym(RTLD_NEXT, "fsync"));
    char target[4096] = {};
    const QByteArray link = "/proc/self/fd/" + QByteArray::number(fd);
    const ssize_t length = ::readlink(link.constData(), target, sizeof target - 1);
    {
        const std::lock_guard lock(recordLock);
        FlushedPaths().append(length > 0 ? QFile::decodeName(QByteArray(target, length)) : QString());
    }
    return real(fd);
}
