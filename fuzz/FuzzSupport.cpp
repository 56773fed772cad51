// SPDX-License-Identifier: GPL-3.0-or-later
#include "FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>

QString ScratchPath(const QString& name) {
    // Static, so it is made on the first call and shared by every later one; QTemporaryDir
    // replaces the Xs and removes the folder when it is destroyed at exit.
    static const QTemporaryDir folder(
        QDir::tempPath() +
        QStringLiteral("/%1-%2-XXXXXX").arg(QString::fromLocal8Bit(program_invocation_short_name)).arg(::getpid()));
    if (!folder.isValid())
        FuzzCheckFailed("a scratch folder", __FILE__, __LINE__);
    return folder.filePath(name);
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    // Truncate drops any longer earlier content; a short write fails like a failed open.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        FuzzCheckFailed("the scratch file written", __FILE__, __LINE__);
}

void FuzzCheckFailed(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: property does not hold: %s\n", file, line, condition);
    // abort raises SIGABRT, which the fuzzer reports as a crash.
    std::abort();
}
