#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace {
QString& OverrideFolder() {
    static QString folder;
    return folder;
}

QString WithSlash(QString folder) {
    if (!folder.endsWith(u'/'))
        folder += u'/';
    return folder;
}

QString ExecutablePath() {
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}
} // namespace

QString ProgramFolder() {
    if (!OverrideFolder().isEmpty())
        return OverrideFolder();
    if (QCoreApplication::instance())
        return WithSlash(QCoreApplication::applicationDirPath());
    return WithSlash(QFileInfo(ExecutablePath()).absolutePath());
}

void SetProgramFolder(const QString& folder) {
    OverrideFolder() = folder.isEmpty() ? QString() : WithSlash(QDir(folder).absolutePath());
}

QString ProgramName() {
    return QFileInfo(ExecutablePath()).fileName();
}

QString SettingsFilePath() {
    return ProgramFolder() + QStringLiteral("tolvane.ini");
}
