// The rule that tells an installed program from a portable one, and where each finds its files.
#include "ProgramFolder.h"
#include "TestSupport.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(ProgramFolder, InstalledModeNeedsAFolderNamedBinWithTheSharedFilesBesideIt) {
    QTemporaryDir root;
    const QString base = root.path() + u'/';
    for (const char* folder : {"usr/bin", "usr/share/tolvane", "copy/bin", "other/libexec", "other/share/tolvane",
                               "odd/bin", "odd/share", "Up/BIN", "Up/share/tolvane"})
        ASSERT_TRUE(QDir().mkpath(base + QString::fromUtf8(folder)));
    WriteAll(base + QStringLiteral("odd/share/tolvane"), "a file, not a folder");

    const struct {
        const char* executableFolder;
        const char* prefix; // empty: portable
    } cases[] = {
        {"usr/bin", "usr/"}, {"usr/bin/", "usr/"}, {"copy/bin", ""}, {"other/libexec", ""},
        {"odd/bin", ""},     {"Up/BIN", ""},       {"usr", ""},      {"usr/share/tolvane", ""},
    };
    for (const auto& c : cases) {
        const QString expected = *c.prefix ? base + QString::fromUtf8(c.prefix) : QString();
        EXPECT_EQ(InstallPrefixOf(base + QString::fromUtf8(c.executableFolder)), expected) << c.executableFolder;
    }
}

TEST(ProgramFolder, APortableProgramKeepsEveryFileInItsOwnFolder) {
    // The test program runs from the build folder, which has no shared files beside it.
    EXPECT_FALSE(IsInstalled());
    EXPECT_EQ(UserFolder(), ProgramFolder());
    EXPECT_EQ(UserFolder(UserFiles::Log), ProgramFolder());
    EXPECT_EQ(ShippedFolder(ShippedFiles::Languages), ProgramFolder());
    EXPECT_EQ(ShippedFolder(ShippedFiles::Plugins), ProgramFolder());
    EXPECT_EQ(SettingsFilePath(), ProgramFolder() + QStringLiteral("tolvane.ini"));

    TempProgramFolder folder;
    EXPECT_EQ(UserFolder(), folder.Path());
    EXPECT_EQ(ShippedFolder(ShippedFiles::Plugins), folder.Path());
    PrepareUserFolder();
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}
