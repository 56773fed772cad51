#include "CliSetup.h"

#include "CliOptions.h"
#include "Codec.h"
#include "FileErrors.h"
#include "IniFile.h"
#include "KeyFile.h"
#include "Language.h"
#include "ProgramFolder.h"
#include "TerminalProgress.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace {
void LoadLanguage() {
    TLanguage& language = CurrentLanguage();
    const IniFile settings(SettingsFilePath());
    if (settings.ValueExists("LANGUAGE", "FILE")) {
        const QString file = UserFolder() + QFile::decodeName(settings.ReadString("LANGUAGE", "FILE", "spa.lan"));
        if (QFileInfo(file).isFile()) {
            ReadLanguageFile(file, language);
            return;
        }
    }
    GetDefaultLanguage(language);
}

void LoadSettings(const CliOptions& options) {
    if (!options.Has(QStringLiteral("key"))) {
        LoadAlgorithm();
        return;
    }
    SetAlgorithm(ReadKeyOption(options.Value(QStringLiteral("key"))));
}
} // namespace

TAlgorithm ReadKeyOption(const QString& path) {
    // A key file that is not there, or that may not be read, would silently give the default key.
    const QString keyFile = QFileInfo(path).absoluteFilePath();
    if (QFileInfo(keyFile).isDir())
        ThrowFileError(FileError::Open, keyFile, EISDIR);
    const int fd = ::open(QFile::encodeName(keyFile).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        ThrowFileError(FileError::Open, keyFile, errno);
    ::close(fd);
    return ReadAlgorithm(keyFile);
}

void PrepareCommand(const CliOptions& options) {
    PrepareUserFolder();
    LoadLanguage();
    LoadSettings(options);
    InstallTerminalProgress(options.Has(QStringLiteral("quiet")));
}
