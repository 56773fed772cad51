// SPDX-License-Identifier: GPL-3.0-or-later
// The shipped English language file: every entry of the table, none left in Spanish.
#include "IniFile.h"
#include "Language.h"
#include "TestPaths.h"
#include "TestSupport.h"

#include <algorithm>
#include <gtest/gtest.h>

TEST(EnglishFile, HoldsEveryEntryInEnglish) {
    const QString path = QString::fromUtf8(TestSourceDir) + QStringLiteral("/lang/eng.lan");
    const IniFile file(path);
    for (int i = 0; i < LanguageEntryCount; ++i) {
        const LanguageKey key = KeyOf(static_cast<Text>(i));
        EXPECT_TRUE(file.ValueExists(key.Section, key.Key)) << key.Section << '/' << key.Key;
    }
    TLanguage english;
    ReadLanguageFile(path, english);
    TLanguage spanish;
    GetDefaultLanguage(spanish);
    // Texts that are the same words in both languages.
    const Text shared[] = {Text::frmKey_gbXORkey};
    for (int i = 0; i < LanguageEntryCount; ++i) {
        const auto entry = static_cast<Text>(i);
        if (std::find(std::begin(shared), std::end(shared), entry) == std::end(shared)) {
            EXPECT_NE(english[entry], spanish[entry]) << KeyOf(entry).Section << '/' << KeyOf(entry).Key;
        }
        EXPECT_EQ(english[entry].count(QStringLiteral("%s")), spanish[entry].count(QStringLiteral("%s")))
            << KeyOf(entry).Key;
    }
    EXPECT_EQ(english[Text::ENCRYPT], QStringLiteral("Encrypt (.mp3 -> .smp)"));
    EXPECT_EQ(english[Text::DECRYPT], QStringLiteral("Decrypt (.smp -> .mp3)"));
    EXPECT_EQ(english[Text::OVERWRITE_PROMPT].count(QStringLiteral("\r\n")), 1);
    // Beside the programs of the build folder, so a portable program's chooser offers it.
    EXPECT_EQ(ReadAll(QString::fromUtf8(TestBinDir) + QStringLiteral("/eng.lan")), ReadAll(path));
}
