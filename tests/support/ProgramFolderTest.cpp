// SPDX-License-Identifier: GPL-3.0-or-later
// The rule that tells an installed program from a portable one, and where each finds its files.
#include "ProgramFolder.h"
#include "AppError.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

using namespace Qt::StringLiterals;

// InstallPrefixOf reports an install prefix only when the executable's folder is named exactly
// "bin" (so "Up/BIN" does not count) and a folder share/tolvane sits beside it. "copy/bin" has no
// shared folder, "other/libexec" is not named bin, and "usr" and "usr/share/tolvane" are not bin
// folders at all. A trailing slash on the input still gives "usr/", and every prefix returned ends
// in a slash.
TEST(ProgramFolder, InstalledModeNeedsAFolderNamedBinWithTheSharedFilesBesideIt) {
    QTemporaryDir root;
    const QString base = root.path() + u'/';
    for (const char* folder : {"usr/bin", "usr/share/tolvane", "copy/bin", "other/libexec", "other/share/tolvane",
                               "odd/bin", "odd/share", "Up/BIN", "Up/share/tolvane"})
        ASSERT_TRUE(QDir().mkpath(base + QString::fromUtf8(folder)));
    // A plain file stands where odd/share/tolvane would be, so "odd/bin" passes the name check and
    // fails only because the shared entry is not a folder.
    WriteAll(base + QStringLiteral("odd/share/tolvane"), "a file, not a folder");

    const struct {
        const char* executableFolder;
        const char* prefix; // empty: portable
    } cases[] = {
        {"usr/bin", "usr/"}, {"usr/bin/", "usr/"}, {"copy/bin", ""}, {"other/libexec", ""},
        {"odd/bin", ""},     {"Up/BIN", ""},       {"usr", ""},      {"usr/share/tolvane", ""},
    };
    for (const auto& c : cases) {
        // An empty prefix in the table means the expected result is a null QString, the portable
        // case. Otherwise the expected result is base plus the prefix with its slash, e.g. base +
        // "usr/".
        const QString expected = *c.prefix ? base + QString::fromUtf8(c.prefix) : QString();
        EXPECT_EQ(InstallPrefixOf(base + QString::fromUtf8(c.executableFolder)), expected) << c.executableFolder;
    }
}

// In portable mode every user folder and every shipped folder comes back as ProgramFolder(), and
// the settings file is tolvane.ini inside it.
TEST(ProgramFolder, APortableProgramKeepsEveryFileInItsOwnFolder) {
    // The test program runs from the build folder, which has no shared files beside it.
    EXPECT_FALSE(IsInstalled());
    EXPECT_EQ(UserFolder(), ProgramFolder());
    EXPECT_EQ(UserFolder(UserFiles::Log), ProgramFolder());
    EXPECT_EQ(ShippedFolder(ShippedFiles::Languages), ProgramFolder());
    EXPECT_EQ(ShippedFolder(ShippedFiles::Plugins), ProgramFolder());
    EXPECT_EQ(ShippedFolder(ShippedFiles::Icons), ProgramFolder());
    EXPECT_EQ(SettingsFilePath(), ProgramFolder() + QStringLiteral("tolvane.ini"));

    // While this object lives, UserFolder and ShippedFolder both give its path, so the program
    // folder follows it.
    TempProgramFolder folder;
    EXPECT_EQ(UserFolder(), folder.Path());
    EXPECT_EQ(ShippedFolder(ShippedFiles::Plugins), folder.Path());
    // Preparing a portable user folder creates nothing: the listing, hidden entries included,
    // stays empty, so no languages are copied there.
    PrepareUserFolder();
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

// TempInstall makes IsInstalled true. User files then go under the XDG config home and logs under
// the XDG state home, each in a "tolvane/" subfolder, while shipped files come from the prefix's
// share folder.
TEST(ProgramFolder, AnInstalledProgramKeepsTheUserFilesInTheXdgFolders) {
    const TempInstall install;
    EXPECT_TRUE(IsInstalled());
    EXPECT_EQ(UserFolder(), install.ConfigHome() + QStringLiteral("tolvane/"));
    EXPECT_EQ(UserFolder(UserFiles::Log), install.StateHome() + QStringLiteral("tolvane/"));
    EXPECT_EQ(SettingsFilePath(), install.ConfigHome() + QStringLiteral("tolvane/tolvane.ini"));
    EXPECT_EQ(ShippedFolder(ShippedFiles::Languages), install.Prefix() + QStringLiteral("share/tolvane/lang/"));
    EXPECT_EQ(ShippedFolder(ShippedFiles::Icons),
              install.Prefix() + QStringLiteral("share/icons/hicolor/scalable/apps/"));
    // Only the start and end of the plugins path are checked, because the test leaves the part
    // between them open.
    const QString plugins = ShippedFolder(ShippedFiles::Plugins);
    EXPECT_TRUE(plugins.startsWith(install.Prefix()) && plugins.endsWith(QStringLiteral("/tolvane/plugins/")))
        << plugins.toStdString();

    // Relative or empty XDG variables are ignored: the defaults under the home folder.
    for (const QByteArray& value : {QByteArray("relative/config"), QByteArray()}) {
        // Both variables are overridden for one loop pass only. A relative value and an empty
        // value must each fall back to ~/.config and ~/.local/state under Home().
        const ScopedEnvironment config("XDG_CONFIG_HOME", value);
        const ScopedEnvironment state("XDG_STATE_HOME", value);
        EXPECT_EQ(UserFolder(), install.Home() + QStringLiteral(".config/tolvane/"));
        EXPECT_EQ(UserFolder(UserFiles::Log), install.Home() + QStringLiteral(".local/state/tolvane/"));
    }
}

TEST(ProgramFolder, TheFirstUseCreatesAPrivateUserFolderWithTheShippedLanguages) {
    const TempInstall install({{QStringLiteral("eng.lan"), "[MESSAGES]\r\nCONVERT=Convert\r\n"},
                               {QStringLiteral("xyz.lan"), "[MESSAGES]\r\nCONVERT=Xyz\r\n"},
                               {QStringLiteral("notes.txt"), "not a language"}});
    const QString folder = UserFolder();
    // With the umask cleared, the 0700 checked below comes from PrepareUserFolder itself and not
    // from masking. The previous mask is restored right after the call.
    const mode_t previousMask = ::umask(0);
    PrepareUserFolder();
    ::umask(previousMask);
    EXPECT_EQ(FileMode(folder), 0700);
    // Only the .lan files are copied, so notes.txt from the shipped folder stays behind.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name), (QStringList{u"eng.lan"_s, u"xyz.lan"_s}));
    EXPECT_EQ(ReadAll(folder + u"eng.lan"_s), QByteArray("[MESSAGES]\r\nCONVERT=Convert\r\n"));

    // A language the user changed or removed stays so; a later use changes nothing.
    WriteAll(folder + u"eng.lan"_s, "[MESSAGES]\r\nCONVERT=Mine\r\n");
    ASSERT_TRUE(QFile::remove(folder + u"xyz.lan"_s));
    // This sets the folder to 0750 (owner rwx, group r-x) to show that a later preparation does
    // not reset the mode to 0700.
    ASSERT_TRUE(QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner |
                                                  QFile::ReadGroup | QFile::ExeGroup));
    // A language shipped after the first use, which the next preparation must copy in.
    WriteAll(install.Prefix() + u"share/tolvane/lang/new.lan"_s, "[MESSAGES]\r\nCONVERT=New\r\n");
    PrepareUserFolder();
    // The newly shipped new.lan appears, and eng.lan keeps the user's edited text rather than the
    // shipped one.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files, QDir::Name), (QStringList{u"eng.lan"_s, u"new.lan"_s, u"xyz.lan"_s}));
    EXPECT_EQ(ReadAll(folder + u"eng.lan"_s), QByteArray("[MESSAGES]\r\nCONVERT=Mine\r\n"));
    EXPECT_EQ(FileMode(folder), 0750) << "a mode the user chose is kept";

    // The log folder holds no languages.
    PrepareUserFolder(UserFiles::Log);
    // The log folder is created with the same private 0700 mode but is given no language files.
    EXPECT_EQ(FileMode(UserFolder(UserFiles::Log)), 0700);
    EXPECT_EQ(QDir(UserFolder(UserFiles::Log)).entryList(QDir::Files), QStringList());
}

// The error message has the form: Cannot create folder "<path>". followed by the system's reason
// text.
TEST(ProgramFolder, AUserFolderThatCannotBeCreatedIsNamedInTheError) {
    const TempInstall install;
    // A file where a folder above the user's folder should be: not even root can create it.
    WriteAll(install.Home() + u"blocked"_s, "a file");
    const ScopedEnvironment config("XDG_CONFIG_HOME", QFile::encodeName(install.Home() + u"blocked"_s));
    try {
        PrepareUserFolder();
        ADD_FAILURE() << "no error";
    } catch (const AppError& error) {
        EXPECT_EQ(error.text(),
                  u"Cannot create folder \""_s + install.Home() + u"blocked/tolvane\". Not a directory"_s);
    }

    // The user's folder itself a file.
    const ScopedEnvironment config2("XDG_CONFIG_HOME", QFile::encodeName(install.Home()));
    // Second case: the config home is a real folder, but its tolvane entry is a file, so the same
    // "Not a directory" message names that entry.
    WriteAll(install.Home() + u"tolvane"_s, "a file");
    try {
        PrepareUserFolder();
        ADD_FAILURE() << "no error";
    } catch (const AppError& error) {
        EXPECT_EQ(error.text(), u"Cannot create folder \""_s + install.Home() + u"tolvane\". Not a directory"_s);
    }
}
