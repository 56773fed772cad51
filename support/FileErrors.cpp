// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileErrors.h"

#include "AppError.h"
#include "PathBytes.h"
#include "SmallFile.h"

#include <cstring>

namespace {
// English templates: ThrowFileError fills %1 with the displayed path and %2 with the cause from
// FileErrorCause.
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
    case FileError::Delete:
        return QStringLiteral("Cannot delete file \"%1\". %2");
    case FileError::NotDurable:
        return QStringLiteral("The file \"%1\" was written but may not survive a power loss. %2");
    }
    return {};
}

// The language entry for each kind; it mirrors the switch in Format, so a new kind needs a case in
// both.
std::optional<Text> EntryText(FileError kind) {
    switch (kind) {
    case FileError::Open:
        return Text::CANNOT_OPEN_FILE;
    case FileError::Create:
        return Text::CANNOT_CREATE_FILE;
    case FileError::Read:
        return Text::CANNOT_READ_FILE;
    case FileError::Write:
        return Text::CANNOT_WRITE_FILE;
    case FileError::Delete:
        return Text::CANNOT_DELETE_FILE;
    case FileError::NotDurable:
        return Text::NOT_DURABLE;
    }
    return std::nullopt;
}
} // namespace

QString SystemText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// Our own negative numbers get fixed texts, and the limit is shown in MiB by shifting bytes right
// by 20: a limit of 4194304 bytes gives 4.
QString FileErrorCause(int error) {
    if (error == NotARegularFile)
        return QStringLiteral("Not a regular file");
    if (error == FileTooLarge)
        return QStringLiteral("Larger than %1 MiB").arg(SmallFileLimit >> 20);
    return SystemText(error);
}

// Our own numbers get their own entries, with the raw path as the file and no errno; any other
// error keeps the given text, names no file before it, passes the displayed path as its one
// argument and keeps the errno for the system's description.
ErrorEntry FileErrorEntry(std::optional<Text> text, const QString& path, int error) {
    if (error == NotARegularFile)
        return {Text::NOT_A_REGULAR_FILE, path, {}};
    if (error == FileTooLarge)
        return {Text::FILE_TOO_LARGE, path, {QString::number(SmallFileLimit >> 20)}};
    return {text, {}, {PathForDisplay(path)}, error};
}

// The message and the language entry come from the same kind, path and error.
void ThrowFileError(FileError kind, const QString& path, int error) {
    throw AppError(Format(kind).arg(PathForDisplay(path), FileErrorCause(error)),
                   FileErrorEntry(EntryText(kind), path, error));
}
