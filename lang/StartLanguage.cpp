// SPDX-License-Identifier: GPL-3.0-or-later
#include "StartLanguage.h"

#include "IniFile.h"
#include "PathBytes.h"
#include "ProgramFolder.h"

QString MessagesLocale() {
    for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const QString value = qEnvironmentVariable(variable);
        if (!value.isEmpty())
            return value;
    }
    return {};
}

QString LanguageFileForLocale(const QString& locale, bool englishExists) {
    // The language is what comes before the territory, the code set and the modifier.
    const QString language = locale.section(u'_', 0, 0).section(u'.', 0, 0).section(u'@', 0, 0);
    if (language == u"es" || !englishExists)
        return QStringLiteral("spa.lan");
    return QStringLiteral("eng.lan");
}

namespace {
// A language file of that name in the user's folder, else among the shipped ones; empty when
// neither has it.
QString FindLanguageFile(const QString& name) {
    for (const QString& folder : {UserFolder(), ShippedFolder(ShippedFiles::Languages)})
        if (IsExistingFile(folder + name))
            return folder + name;
    return {};
}
} // namespace

QLocale::Language LanguageOfFile(const QString& fileName) {
    const QString name = PathFileName(fileName);
    if (!name.endsWith(QStringLiteral(".lan"), Qt::CaseInsensitive) || name.size() != 7)
        return QLocale::AnyLanguage;
    return QLocale::codeToLanguage(QStringView(name).first(3).toString().toLower(), QLocale::ISO639Part2);
}

StartLanguage FindStartLanguage() {
    return FindStartLanguage(IniFile(SettingsFilePath()));
}

StartLanguage FindStartLanguage(const IniFile& settings) {
    if (settings.ValueExists("LANGUAGE", "FILE")) {
        const QString recorded = PathFromBytes(settings.ReadString("LANGUAGE", "FILE", "spa.lan"));
        // Anything there by that name is tried, so that a file that cannot be used is named.
        if (!recorded.isEmpty() && PathExists(UserFolder() + recorded))
            return {UserFolder() + recorded, false, {}};
    }
    const bool englishExists = !FindLanguageFile(QStringLiteral("eng.lan")).isEmpty();
    const QString forLocale = FindLanguageFile(LanguageFileForLocale(MessagesLocale(), englishExists));
    if (!IsInstalled())
        return {{}, false, forLocale};
    return {forLocale, !forLocale.isEmpty(), {}};
}

void RecordLanguage(const QString& fileName) {
    IniFile(SettingsFilePath()).WriteString("LANGUAGE", "FILE", PathToBytes(PathFileName(fileName)));
}
