#include "FileErrors.h"

#include "AppError.h"
#include "PathBytes.h"
#include "SmallFile.h"

#include <cstring>

namespace {
QString Format(FileError kind) {
    switch (kind) {
    case FileError::Open:
        return QStringLiteral("Cannot open file \"%1\". %2");
    case FileError::Create:
        return QStringLiteral("Cannot create file \"%1\". %2");
    case FileError::Read:
        return QStringLiteral("Cannot read file \"%1\". %2");
    case FileError::Write:
        return QStringLiteral("Cannot write file \"%1\". %2");
    }
    return {};
}
} // namespace

QString SystemText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

QString FileErrorCause(int error) {
    if (error == NotARegularFile)
        return QStringLiteral("Not a regular file");
    if (error == FileTooLarge)
        return QStringLiteral("Larger than %1 MiB").arg(SmallFileLimit >> 20);
    return SystemText(error);
}

void ThrowFileError(FileError kind, const QString& path, int error) {
    throw AppError(Format(kind).arg(PathForDisplay(path), FileErrorCause(error)));
}
