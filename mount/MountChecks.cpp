#include "MountChecks.h"

#include "AppError.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

namespace {
QString SystemText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

[[noreturn]] void RefuseFolder(const QString& folder, const QString& reason) {
    throw AppError(QStringLiteral("Cannot open folder \"%1\". %2").arg(folder, reason));
}

[[noreturn]] void RefuseMountPoint(const QString& mountPoint, const QString& reason) {
    throw AppError(QStringLiteral("Cannot mount at \"%1\". %2").arg(mountPoint, reason));
}

// Whether the folder holds nothing but "." and ".."; raises with the reason it cannot be read.
bool IsEmptyFolder(const QString& path) {
    const auto close = [](DIR* dir) { ::closedir(dir); };
    const std::unique_ptr<DIR, decltype(close)> dir(::opendir(QFile::encodeName(path).constData()), close);
    if (!dir)
        RefuseMountPoint(path, SystemText(errno));
    while (const dirent* entry = ::readdir(dir.get()))
        if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
            return false;
    return true;
}

// The path with its links and dots resolved; the path itself when that fails.
QString Canonical(const QString& path) {
    const QString canonical = QFileInfo(path).canonicalFilePath();
    return canonical.isEmpty() ? QFileInfo(path).absoluteFilePath() : canonical;
}
} // namespace

void CheckMountFolders(const QString& folder, const QString& mountPoint) {
    struct stat attributes {};
    if (::stat(QFile::encodeName(folder).constData(), &attributes) != 0)
        RefuseFolder(folder, SystemText(errno));
    if (!S_ISDIR(attributes.st_mode))
        RefuseFolder(folder, SystemText(ENOTDIR));
    if (::stat(QFile::encodeName(mountPoint).constData(), &attributes) != 0)
        RefuseMountPoint(mountPoint, SystemText(errno));
    if (!S_ISDIR(attributes.st_mode))
        RefuseMountPoint(mountPoint, SystemText(ENOTDIR));
    if (!IsEmptyFolder(mountPoint))
        RefuseMountPoint(mountPoint, QStringLiteral("The folder is not empty."));
    const QString shown = Canonical(folder);
    const QString at = Canonical(mountPoint);
    if (at == shown || at.startsWith(shown.endsWith(u'/') ? shown : shown + u'/'))
        RefuseMountPoint(mountPoint, QStringLiteral("The mount point lies inside the folder it would show."));
}
