// SPDX-License-Identifier: GPL-3.0-or-later
// The language a program starts with: recorded, else (installed) from the locale.
#include "IniFile.h"
#include "Language.h"
#include "StartLanguage.h"
#include "TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>
#include <optional>

using namespace Qt::Literals::StringLiterals;

namespace {

// The three locale variables set as given (nullopt: unset) while the object lives.
class Locale {
public:
    // Saves each variable's previous state before changing it, so the destructor can put the
    // environment back as it was.
    Locale(std::optional<QByteArray> all, std::optional<QByteArray> messages, std::optional<QByteArray> lang) {
        const std::pair<const char*, std::optional<QByteArray>> values[] = {
            {"LC_ALL", all}, {"LC_MESSAGES", messages}, {"LANG", lang}};
        for (const auto& [name, value] : values) {
            // Whether the variable is set is checked separately, because qgetenv gives an empty
            // array both for unset and for set-but-empty; the two must be restored differently.
            m_saved.emplace_back(name, qEnvironmentVariableIsSet(name) ? std::optional(qgetenv(name)) : std::nullopt);
            // nullopt unsets the variable, while an empty value leaves it set to empty, so both
            // kinds of absence can be tried.
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }
    // Puts every saved variable back, re-setting or unsetting it, so later cases and tests start
    // from the environment that was there before.
    ~Locale() {
        for (const auto& [name, value] : m_saved) {
            if (value)
                qputenv(name, *value);
            else
                qunsetenv(name);
        }
    }
    // Copies are deleted, since two objects would each restore the same saved values.
    Locale(const Locale&) = delete;
    Locale& operator=(const Locale&) = delete;

private:
    // One entry per variable: its name and its prior value, nullopt when it was unset.
    std::vector<std::pair<const char*, std::optional<QByteArray>>> m_saved;
};

// Each row sets LC_ALL, LC_MESSAGES and LANG, then names the locale MessagesLocale must report.
// The first variable that is set and non-empty wins. In the third row LC_ALL and LC_MESSAGES are
// set but empty, so LANG's es_ES.UTF-8 is used. With all three unset the result is a null QString.
TEST(StartLanguage, TheLocaleComesFromLcAllThenLcMessagesThenLang) {
    const struct {
        std::optional<QByteArray> all, messages, lang;
        QString locale;
    } cases[] = {
        {"es_MX.UTF-8", "en_GB.UTF-8", "de_DE.UTF-8", u"es_MX.UTF-8"_s},
        {std::nullopt, "en_GB.UTF-8", "es_ES.UTF-8", u"en_GB.UTF-8"_s},
        {"", "", "es_ES.UTF-8", u"es_ES.UTF-8"_s}, // empty counts as unset, as in gettext
        {std::nullopt, std::nullopt, "C", u"C"_s},
        {std::nullopt, std::nullopt, std::nullopt, QString()},
    };
    for (const auto& c : cases) {
        // Scoped inside the loop, so one case's variables are restored before the next case sets
        // its own.
        const Locale locale(c.all, c.messages, c.lang);
        EXPECT_EQ(MessagesLocale(), c.locale) << c.locale.toStdString();
    }
}

// A locale whose language part is exactly "es" maps to spa.lan, whatever territory, codeset or
// modifier follows. est_EE maps to eng.lan, so a bare prefix match on "es" is not enough. When no
// English file exists, every locale falls back to spa.lan.
TEST(StartLanguage, SpanishLocalesAskForSpaLanAndOthersForEngLan) {
    const struct {
        QString locale;
        bool englishExists;
        QString file;
    } cases[] = {
        {u"es_MX.UTF-8"_s, true, u"spa.lan"_s}, {u"es"_s, true, u"spa.lan"_s},
        {u"es_ES@euro"_s, true, u"spa.lan"_s},  {u"es.UTF-8"_s, true, u"spa.lan"_s},
        {u"en_US.UTF-8"_s, true, u"eng.lan"_s}, {u"C"_s, true, u"eng.lan"_s},
        {u"C.UTF-8"_s, true, u"eng.lan"_s},     {u"POSIX"_s, true, u"eng.lan"_s},
        {QString(), true, u"eng.lan"_s},        {u"fr_FR.UTF-8"_s, true, u"eng.lan"_s},
        {u"est_EE"_s, true, u"eng.lan"_s}, // Estonian's code only begins with "es"
        {u"en_US.UTF-8"_s, false, u"spa.lan"_s}, {u"C"_s, false, u"spa.lan"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LanguageFileForLocale(c.locale, c.englishExists), c.file)
            << c.locale.toStdString() << " english " << c.englishExists;
}

// The language comes from the base name alone, compared without regard to case, whatever the
// folder. Only known three-letter names count. Two-letter names such as es.lan and files without
// the .lan suffix give AnyLanguage.
TEST(StartLanguage, ALanguageFileKnowsItsLanguageByItsName) {
    const std::pair<QString, QLocale::Language> cases[] = {
        {u"/usr/share/tolvane/lang/spa.lan"_s, QLocale::Spanish},
        {u"eng.lan"_s, QLocale::English},
        {u"fra.lan"_s, QLocale::French},
        {u"DEU.LAN"_s, QLocale::German},
        {u"mine.lan"_s, QLocale::AnyLanguage},
        {u"xyz.lan"_s, QLocale::AnyLanguage},
        {u"es.lan"_s, QLocale::AnyLanguage},
        {u"spa.txt"_s, QLocale::AnyLanguage},
    };
    for (const auto& [file, language] : cases)
        EXPECT_EQ(LanguageOfFile(file), language) << file.toStdString();
}

// A minimal language file: one section and a caption, with CRLF line endings. It is written both
// to the user's folder and to the installed share folder.
const QByteArray English = "[frmTolvane]\r\nCAPTION=Converter\r\n";

// With nothing recorded, the locale picks between spa.lan and eng.lan in the user's configuration
// folder. An English file that is only shipped, not yet copied, is taken from
// Prefix()/share/tolvane/lang/. Every result is marked as chosen by the locale.
TEST(StartLanguage, InstalledWithNothingRecordedTheLocaleChooses) {
    const struct {
        const char* why;
        std::optional<QByteArray> all, messages, lang;
        bool englishShipped;
        QString file; // in the user's folder unless shipped is set
        bool shipped;
    } cases[] = {
        {"Spanish LANG", std::nullopt, std::nullopt, "es_MX.UTF-8", true, u"spa.lan"_s, false},
        {"LC_ALL before LANG", "en_US.UTF-8", std::nullopt, "es_MX.UTF-8", true, u"eng.lan"_s, false},
        {"LC_MESSAGES before LANG", std::nullopt, "es_ES.UTF-8", "en_US.UTF-8", true, u"spa.lan"_s, false},
        {"C", std::nullopt, std::nullopt, "C", true, u"eng.lan"_s, false},
        {"POSIX", "POSIX", std::nullopt, std::nullopt, true, u"eng.lan"_s, false},
        {"no locale", std::nullopt, std::nullopt, std::nullopt, true, u"eng.lan"_s, false},
        {"empty", "", "", "", true, u"eng.lan"_s, false},
        {"no English file", std::nullopt, std::nullopt, "en_US.UTF-8", false, u"spa.lan"_s, false},
        {"English not yet copied", std::nullopt, std::nullopt, "en_US.UTF-8", true, u"eng.lan"_s, true},
    };
    for (const auto& c : cases) {
        const TempProgramFolder program;
        std::vector<std::pair<QString, QByteArray>> shipped;
        if (c.englishShipped)
            shipped.push_back({u"eng.lan"_s, English});
        // The shipped list holds eng.lan only when englishShipped is set. In the no-English case
        // there is no English file anywhere, so even en_US falls back to spa.lan.
        const TempInstall install(shipped);
        const Locale locale(c.all, c.messages, c.lang);
        const QString user = install.ConfigHome() + u"tolvane/"_s;
        ASSERT_TRUE(QDir().mkpath(user));
        // spa.lan is always in the user's folder, so every Spanish or fallback choice resolves
        // there.
        WriteAll(user + u"spa.lan"_s, "[frmTolvane]\r\nCAPTION=Convertidor\r\n");
        // Copied only when not marked as shipped, so the last case can only find English in the
        // installed folder.
        if (c.englishShipped && !c.shipped)
            WriteAll(user + u"eng.lan"_s, English);

        const StartLanguage start = FindStartLanguage();
        const QString folder = c.shipped ? install.Prefix() + u"share/tolvane/lang/"_s : user;
        EXPECT_EQ(start.path, folder + c.file) << c.why;
        EXPECT_TRUE(start.fromLocale) << c.why;
    }
}

TEST(StartLanguage, ARecordedLanguageWinsWhileItsFileExists) {
    const TempProgramFolder program;
    const TempInstall install({{u"eng.lan"_s, English}});
    const Locale locale(std::nullopt, std::nullopt, "es_MX.UTF-8");
    const QString user = install.ConfigHome() + u"tolvane/"_s;
    ASSERT_TRUE(QDir().mkpath(user));
    WriteAll(user + u"spa.lan"_s, "");
    WriteAll(user + u"eng.lan"_s, English);
    RecordLanguage(u"/elsewhere/eng.lan"_s);
    EXPECT_EQ(ReadAll(user + u"tolvane.ini"_s), QByteArray("[LANGUAGE]\r\nFILE=eng.lan\r\n")) << "the bare name";

    // The recorded eng.lan beats the Spanish locale, and fromLocale is false.
    StartLanguage start = FindStartLanguage();
    EXPECT_EQ(start.path, user + u"eng.lan"_s);
    EXPECT_FALSE(start.fromLocale);

    // The recorded file is gone: the locale chooses again.
    QFile::remove(user + u"eng.lan"_s);
    // Once the recorded file is gone, es_MX.UTF-8 picks spa.lan again, and the result counts as
    // chosen by the locale.
    start = FindStartLanguage();
    EXPECT_EQ(start.path, user + u"spa.lan"_s);
    EXPECT_TRUE(start.fromLocale);
}

// Here the language files sit in the program folder and there is no install. The locale is not
// consulted: the path stays empty until a language is recorded, and then it is the full path in
// the program folder.
TEST(StartLanguage, PortableProgramsTakeOnlyTheRecordedLanguage) {
    const TempProgramFolder program;
    const Locale locale(std::nullopt, std::nullopt, "en_US.UTF-8");
    WriteAll(program.File(u"eng.lan"_s), English);
    WriteAll(program.File(u"spa.lan"_s), "");
    EXPECT_EQ(FindStartLanguage().path, QString()) << "the window asks, the command line uses its built-in texts";
    RecordLanguage(program.File(u"spa.lan"_s));
    EXPECT_EQ(FindStartLanguage().path, program.File(u"spa.lan"_s));
    EXPECT_FALSE(FindStartLanguage().fromLocale);
}

} // namespace
