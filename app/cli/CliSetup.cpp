// SPDX-License-Identifier: GPL-3.0-or-later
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
#include "StartLanguage.h"
#include "TerminalProgress.h"

namespace {
void LoadSettings(const CliOptions& options) {
    // The kept keys are listed whatever state the key in force is in: it is not loaded for that.
    if (options.Has(QStringLiteral("list")))
        return;
    if (!options.Has(QStringLiteral("key"))) {
        LoadAlgorithm();
        return;
    }
    SetAlgorithm(ReadKeyOption(options.Value(QStringLiteral("key"))));
}

QString& LoadedLanguageFile() {
    static QString file;
    return file;
}
} // namespace

void LoadMessagesLanguage() {
    // The built-in texts stand until a language file is read, so an error meanwhile is told in them.
    GetDefaultLanguage(CurrentLanguage());
    LoadedLanguageFile().clear();
    // With nothing recorded, run from the program's folder: the language the window speaks while
    // it asks for one.
    const StartLanguage start = FindStartLanguage();
    const QString path = start.path.isEmpty() ? start.offered : start.path;
    if (path.isEmpty())
        return;
    // A language file that cannot be used is named, and the built-in texts are used.
    try {
        ReadLanguageFile(path, CurrentLanguage());
        LoadedLanguageFile() = path;
    } catch (const AppError& error) {
        PrintError(MessageOf(error));
    }
}

QString MessagesLanguage() {
    const QString& file = LoadedLanguageFile();
    if (file.isEmpty())
        return QStringLiteral("Spanish (the built-in texts)");
    const QLocale::Language language = LanguageOfFile(file);
    return QStringLiteral("%1 (%2)").arg(
        language == QLocale::AnyLanguage ? QStringLiteral("the language") : QLocale::languageToString(language), file);
}

TAlgorithm ReadKeyOption(const QString& path) {
    // A key file that is not there, or that may not be read, is an error (never the default key); a
    // pipe or a device is refused at once instead of waiting on it.
    return ReadAlgorithm(AbsolutePath(path));
}

void PrepareCommand(const CliOptions& options) {
    PrepareUserFolder();
    LoadSettings(options);
    InstallTerminalProgress(options.Has(QStringLiteral("quiet")));
}
