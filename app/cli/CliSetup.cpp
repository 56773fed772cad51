#include "CliSetup.h"

#include "AppError.h"
#include "CliOptions.h"
#include "CliOutput.h"
#include "Codec.h"
#include "IniFile.h"
#include "KeyFile.h"
#include "Language.h"
#include "PathBytes.h"
#include "ProgramFolder.h"
#include "SmallFile.h"
#include "TerminalProgress.h"

namespace {
void LoadLanguage() {
    TLanguage& language = CurrentLanguage();
    const IniFile settings(SettingsFilePath());
    if (settings.ValueExists("LANGUAGE", "FILE")) {
        const QString file = UserFolder() + PathFromBytes(settings.ReadString("LANGUAGE", "FILE", "spa.lan"));
        if (PathExists(file)) {
            // A language file that cannot be used is named, and the Spanish defaults are used.
            try {
                ReadLanguageFile(file, language);
            } catch (const AppError& error) {
                PrintError(error.text());
            }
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
    // A key file that is not there, or that may not be read, would silently give the default key;
    // a pipe or a device is refused at once instead of waiting on it.
    const QString keyFile = AbsolutePath(path);
    OpenRegularFile(keyFile);
    return ReadAlgorithm(keyFile);
}

void PrepareCommand(const CliOptions& options) {
    PrepareUserFolder();
    LoadLanguage();
    LoadSettings(options);
    InstallTerminalProgress(options.Has(QStringLiteral("quiet")));
}
