#include "FileErrors.h"

#include "AppError.h"
#include "PathBytes.h"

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

QString Cause(int error) {
    return error == NotARegularFile ? QStringLiteral("Not a regular file") : SystemText(error);
}
} // namespace

QString SystemText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

void ThrowFileError(FileError kind, const QString& path, int error) {
    throw AppError(Format(kind).arg(PathForDisplay(path), Cause(error)));
}
