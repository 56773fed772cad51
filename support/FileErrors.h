#pragma once

#include <QString>

// The file errors of conversions and playback, raised as AppError with the file's full path and the system's
// description of errno's cause: "Cannot open file "%s". %s" and its kin.
enum class FileError { Open, Create, Read, Write };
[[noreturn]] void ThrowFileError(FileError kind, const QString& path, int error);
