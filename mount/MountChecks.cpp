// SPDX-License-Identifier: GPL-3.0-or-later
#include "MountChecks.h"

#include "AppError.h"
#include "FileErrors.h"
#include "Language.h"
#include "PathBytes.h"
#include "UniqueDir.h"
#include "mzkUtilsWalker.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace {
// Whether the folder holds nothing but "." and ".."; raises with the reason it cannot be read.
bool IsEmptyFolder(const QString& path) {
    // The path goes to the system as its bytes; a folder that cannot be opened refuses the mount
    // point with that errno, so the loop below only runs on a folder that could be opened.
    const UniqueDir dir(::opendir(PathToBytes(path).constData()));
    if (!dir)
        RefuseMountPoint(path, errno);
    // The first name other than the two dots settles it; readdir gives null at the end of the
    // folder, which ends the loop.
    while (const dirent* entry = ::readdir(dir.get()))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            return false;
    return true;
}

// The path with its links and dots resolved; the absolute path when that fails.
QString Canonical(const QString& path) {
    // realpath allocates its result when given no buffer, so the result is owned here and released
    // with std::free; when it fails, as on a path that does not exist, AbsolutePath is used
    // instead.
    const std::unique_ptr<char, decltype(&std::free)> resolved(::realpath(PathToBytes(path).constData(), nullptr),
                                                               &std::free);
    return resolved ? PathFromBytes(resolved.get()) : AbsolutePath(path);
}
} // namespace

void RefuseMountPoint(const QString& mountPoint, const QString& reason, Text entry) {
    throw AppError(QStringLiteral("Cannot mount at \"%1\". %2").arg(mountPoint, reason), {entry, mountPoint, {reason}});
}

void RefuseMountPoint(const QString& mountPoint, int error) {
    // The reason stays empty here; the error number travels with the error instead.
    throw AppError(QStringLiteral("Cannot mount at \"%1\". %2").arg(mountPoint, SystemText(error)),
                   {Text::CANNOT_MOUNT, mountPoint, {}, error});
}

void CheckMountFolders(const QString& folder, const QString& mountPoint) {
    struct stat attributes {};
    // stat follows links, so a link to a folder passes as a folder.
    if (::stat(PathToBytes(folder).constData(), &attributes) != 0)
        ThrowFolderUnreadable(folder, errno);
    if (!S_ISDIR(attributes.st_mode))
        ThrowFolderUnreadable(folder, ENOTDIR);
    if (::stat(PathToBytes(mountPoint).constData(), &attributes) != 0) {
        // A FUSE file system whose program has gone answers nothing but this until it is unmounted.
        if (errno == ENOTCONN)
            RefuseMountPoint(mountPoint, FormatText(MessageText(Text::VIEW_LEFT_MOUNTED),
                                                    QStringLiteral("fusermount3 -u ") + mountPoint));
        RefuseMountPoint(mountPoint, errno);
    }
    if (!S_ISDIR(attributes.st_mode))
        RefuseMountPoint(mountPoint, ENOTDIR);
    // Reached only for an existing folder; IsEmptyFolder raises for one it cannot read.
    if (!IsEmptyFolder(mountPoint))
        RefuseMountPoint(mountPoint, QStringLiteral("The folder is not empty."), Text::MOUNT_POINT_NOT_EMPTY);
    // Both paths are compared resolved, so that links or dots cannot hide a mount point that lies
    // inside the folder.
    const QString shown = Canonical(folder);
    const QString at = Canonical(mountPoint);
    // The slash keeps neighbours apart: shown "/music" refuses "/music" and "/music/a" but not
    // "/music2"; shown "/" already ends with a slash, so every mount point is refused.
    if (at == shown || at.startsWith(shown.endsWith(u'/') ? shown : shown + u'/'))
        RefuseMountPoint(mountPoint, QStringLiteral("The mount point lies inside the folder it would show."),
                         Text::MOUNT_POINT_INSIDE);
}
