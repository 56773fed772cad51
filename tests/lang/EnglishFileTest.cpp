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
    // The errors of files, numbers and the audio layer, whose Spanish defaults are the original
    // program's English words; texts that are nearly the same words in both languages.
    const Text original[] = {Text::CANNOT_OPEN_FILE,  Text::CANNOT_CREATE_FILE, Text::CANNOT_READ_FILE,
                             Text::CANNOT_WRITE_FILE, Text::UNABLE_TO_WRITE,    Text::NOT_AN_INTEGER};
    const auto isOriginal = [&original](Text entry) {
        return std::find(std::begin(original), std::end(original), entry) != std::end(original) ||
               (entry >= Text::AUDIO_ERROR_UNKNOWN && entry <= Text::AUDIO_ERROR_46);
    };
    for (int i = 0; i < LanguageEntryCount; ++i) {
        const auto entry = static_cast<Text>(i);
        if (isOriginal(entry)) {
            EXPECT_EQ(english[entry], spanish[entry]) << KeyOf(entry).Section << '/' << KeyOf(entry).Key;
        } else if (entry != Text::frmKey_gbXORkey) {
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
