// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "AppError.h"

#include <QString>

// The file errors of conversions and playback, raised as AppError with the file's full path and the system's
// description of errno's cause: "Cannot open file "%s". %s" and its kin. Bytes of the path that are
// not UTF-8 are shown escaped (PathForDisplay). NotDurable: the file was written and put in place, but
// the flush of its folder failed, so a power loss may undo it.
enum class FileError { Open, Create, Read, Write, Delete, NotDurable };
[[noreturn]] void ThrowFileError(FileError kind, const QString& path, int error);

// The system's description of an error number (errno's values), e.g. "No such file or directory".
QString SystemText(int error);

// Error numbers of our own: "Not a regular file" (a pipe, a device or a socket where only a file
// will do) and "Larger than 4 MiB" (a settings, key or language file past SmallFileLimit).
inline constexpr int NotARegularFile = -1;
inline constexpr int FileTooLarge = -2;

// The system's description of an error number, or of one of ours.
QString FileErrorCause(int error);

// The language entry of a file error: that text with the file's name and the system's description
// (resolved in the language in use), or the entry of one of our own error numbers about the file.
ErrorEntry FileErrorEntry(std::optional<Text> text, const QString& path, int error);
