// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Text.h"

#include <QString>

// Checks a folder to show and the mount point to show it at, before anything is mounted: the
// folder must be an existing folder, the mount point an existing empty folder outside it (a view
// inside the folder it shows would list itself without end). Raises AppError with a message
// naming the path at fault; a mount point where a view whose program was killed is still mounted
// is refused with the command that clears it.
void CheckMountFolders(const QString& folder, const QString& mountPoint);

// Raises the error that nothing can be mounted at the mount point, for the reason given (libfuse's,
// or one of ours by its entry and English text).
[[noreturn]] void RefuseMountPoint(const QString& mountPoint, const QString& reason, Text entry = Text::CANNOT_MOUNT);
// The same for the system's error number, described in the language in use when shown.
[[noreturn]] void RefuseMountPoint(const QString& mountPoint, int error);
