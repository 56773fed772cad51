#include "FuzzSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <cstdlib>

QString ScratchPath(const QString& name) {
    static const QTemporaryDir folder;
    if (!folder.isValid())
        FuzzCheckFailed("a scratch folder", __FILE__, __LINE__);
    return folder.filePath(name);
}

void WriteFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        FuzzCheckFailed("the scratch file written", __FILE__, __LINE__);
}

void FuzzCheckFailed(const char* condition, const char* file, int line) {
    std::fprintf(stderr, "%s:%d: property does not hold: %s\n", file, line, condition);
    std::abort();
}
