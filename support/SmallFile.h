// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "FileErrors.h"
#include "UniqueFd.h"

#include <QByteArray>
#include <QString>
#include <optional>

// Settings, key and language files are small; a larger one is refused instead of read into memory.
inline constexpr qint64 SmallFileLimit = qint64(4) << 20;

// Opens a user-named file for reading without ever waiting: a pipe or a device is refused at once
// (open error "Not a regular file", a folder with its own error) instead of blocking the open.
// Raises the open error naming the file.
UniqueFd OpenRegularFile(const QString& path);

// The whole content of a settings, key or language file, or why it cannot be had: an error number
// (errno, NotARegularFile or FileTooLarge of FileErrors.h) and whether the open or the read failed.
// Raises nothing.
struct SmallFileContent {
    std::optional<QByteArray> bytes;
    int error = 0;
    FileError failed = FileError::Open;
};
SmallFileContent TryReadSmallFile(const QString& path);

// The whole content of a settings, key or language file; nullopt when it does not exist. Any other
// reason it cannot be had is an AppError naming the file and the reason: the open error (refused,
// a folder, no regular file), the read error, or "File "%s" is larger than 4 MiB.".
std::optional<QByteArray> ReadSmallFile(const QString& path);
