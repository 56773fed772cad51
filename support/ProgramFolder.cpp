// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProgramFolder.h"
#include "PathBytes.h"

#include "AppError.h"
#include "FileErrors.h"
#include "ReplacementFile.h"
#include "SmallFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Decides where the programs find and keep their files. In portable mode every kind of file lies
// in the program's folder; in installed mode shipped files lie under the install prefix and the
// user's files in XDG folders. Two function-local statics hold the test overrides that
// ProgramFolder and InstallPrefix read first. A folder override without a prefix override makes
// InstallPrefix empty, which means portable. The executable's folder and the detected prefix are
// computed once, on first use, from /proc/self/exe. PrepareUserFolder creates and checks a user
// folder and, for settings, seeds it with the shipped language files it lacks.
QString& OverrideFolder() {
    static QString folder;
    return folder;
}

// Adds a '/' only when there is none, so an empty text becomes "/".
QString WithSlash(QString folder) {
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

QString ExecutablePath() {
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

// The executable's real folder, without following a link that points to it.
QString ExecutableFolder() {
    // A static: computed once per process, from the first call.
    static const QString folder = QFileInfo(ExecutablePath()).absolutePath();
    return folder;
}

QString& OverridePrefix() {
    static QString prefix;
    return prefix;
}

// The prefix override wins; a folder override alone then forces portable mode; otherwise the
// prefix detected once is used.
QString InstallPrefix() {
    if (!OverridePrefix().isEmpty())
        return OverridePrefix();
    if (!OverrideFolder().isEmpty())
        return {};
    static const QString prefix = InstallPrefixOf(ExecutableFolder());
    return prefix;
}

// An XDG base folder: the variable when it holds an absolute path (the XDG Base Directory rules
// ignore relative ones), else the default under the home folder.
QString XdgFolder(const char* variable, const QString& defaultUnderHome) {
    // Example: XDG_STATE_HOME="state" is relative and ignored, which gives the home folder +
    // ".local/state/"; "/s" gives "/s/".
    const QString value = qEnvironmentVariable(variable);
    if (value.startsWith(u'/'))
        return WithSlash(value);
    return WithSlash(QDir::homePath()) + defaultUnderHome;
}

[[noreturn]] void ThrowFolderError(const char* format, Text entry, const QString& folder, int error) {
    throw AppError(QString::fromLatin1(format).arg(folder, SystemText(error)), {entry, folder, {}, error});
}

// Each copy is written as every file is (ReplacementFile), never over a file that is there.
void CopyMissingLanguages(const QString& userFolder) {
    const QDir shipped(ShippedFolder(ShippedFiles::Languages));
    for (const QString& name : shipped.entryList({QStringLiteral("*.lan")}, QDir::Files, QDir::Name)) {
        const QString target = userFolder + name;
        // QFileInfo::exists follows links, so a dangling link reads as missing; isSymLink keeps it
        // from being written through.
        if (QFileInfo::exists(target) || QFileInfo(target).isSymLink())
            continue;
        // A shipped file that cannot be read is skipped without an error.
        const std::optional<QByteArray> content = ReadSmallFile(shipped.filePath(name));
        if (!content)
            continue;
        ReplacementFile copy(target, FileAccess::Shared);
        copy.Write(*content);
        // CommitNew returns false when the name appeared meanwhile; the result is ignored, so that
        // file stays as it is.
        copy.CommitNew();
    }
}
} // namespace

void CreatePrivateFolder(const QString& folder) {
    // Parent folders are made with default permissions, and any failure there surfaces through
    // mkdir below. Only the last folder asks for 0700, and the umask still applies. EEXIST is
    // accepted, so an existing folder keeps its own permissions.
    QDir().mkpath(QFileInfo(folder).path());
    if (::mkdir(PathToBytes(folder).constData(), S_IRWXU) != 0 && errno != EEXIST)
        ThrowFolderError("Cannot create folder \"%1\". %2", Text::CANNOT_CREATE_FOLDER, folder, errno);
}

QString ProgramFolder() {
    if (!OverrideFolder().isEmpty())
        return OverrideFolder();
    // With a QCoreApplication, Qt's applicationDirPath is used; without one, the executable folder
    // computed once.
    if (QCoreApplication::instance())
        return WithSlash(QCoreApplication::applicationDirPath());
    return WithSlash(ExecutableFolder());
}

void SetProgramFolder(const QString& folder) {
    // The override is made absolute against the current directory at the time of this call.
    OverrideFolder() = folder.isEmpty() ? QString() : WithSlash(QDir(folder).absolutePath());
}

QString InstallPrefixOf(const QString& executableFolder) {
    const QFileInfo folder(QDir::cleanPath(executableFolder));
    // Example: "/usr/bin/" is cleaned to "/usr/bin", whose name is "bin". Its parent "/usr" gives
    // "/usr//", which is taken only when the data folder lies under it.
    if (folder.fileName() != u"bin")
        return {};
    const QString prefix = WithSlash(QFileInfo(folder.absolutePath()).absoluteFilePath());
    if (!QFileInfo(prefix + QStringLiteral(TOLVANE_DATA_INSTALL_DIR)).isDir())
        return {};
    return prefix;
}

void SetInstallPrefix(const QString& prefix) {
    OverridePrefix() = prefix.isEmpty() ? QString() : WithSlash(QDir(prefix).absolutePath());
}

bool IsInstalled() {
    return !InstallPrefix().isEmpty();
}

QString UserFolder(UserFiles kind) {
    // In portable mode both kinds live in the program's folder.
    if (!IsInstalled())
        return ProgramFolder();
    switch (kind) {
    case UserFiles::Settings:
        return XdgFolder("XDG_CONFIG_HOME", QStringLiteral(".config/")) + QStringLiteral("tolvane/");
    case UserFiles::Log:
        return XdgFolder("XDG_STATE_HOME", QStringLiteral(".local/state/")) + QStringLiteral("tolvane/");
    }
    return ProgramFolder();
}

QString ShippedFolder(ShippedFiles kind) {
    const QString prefix = InstallPrefix();
    if (prefix.isEmpty())
        return ProgramFolder();
    switch (kind) {
    case ShippedFiles::Languages:
        return prefix + QStringLiteral(TOLVANE_DATA_INSTALL_DIR "/lang/");
    case ShippedFiles::Plugins:
        return prefix + QStringLiteral(TOLVANE_PLUGIN_INSTALL_DIR "/");
    case ShippedFiles::Icons:
        return prefix + QStringLiteral(TOLVANE_ICON_INSTALL_DIR "/");
    }
    return ProgramFolder();
}

void PrepareUserFolder(UserFiles kind) {
    if (!IsInstalled())
        return;
    const QString folder = UserFolder(kind);
    // Dropping the trailing '/' lets QFileInfo and mkdir name the folder itself.
    const QString withoutSlash = folder.chopped(1);
    const QFileInfo info(withoutSlash);
    if (!info.exists())
        CreatePrivateFolder(withoutSlash);
    else if (!info.isDir())
        ThrowFolderError("Cannot create folder \"%1\". %2", Text::CANNOT_CREATE_FOLDER, withoutSlash, ENOTDIR);
    // Creating files in the folder needs both write and search permission.
    if (::access(PathToBytes(withoutSlash).constData(), W_OK | X_OK) != 0)
        ThrowFolderError("Cannot write to folder \"%1\". %2", Text::CANNOT_WRITE_FOLDER, withoutSlash, errno);
    // Language files go only into the settings folder.
    if (kind == UserFiles::Settings)
        CopyMissingLanguages(folder);
}

QString ProgramName() {
    // The name of the resolved executable, not that of a link used to start it.
    return QFileInfo(ExecutablePath()).fileName();
}

QString SettingsFilePath() {
    return UserFolder() + QStringLiteral("tolvane.ini");
}
