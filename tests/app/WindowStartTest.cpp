// SPDX-License-Identifier: GPL-3.0-or-later
#include "CommandLine.h"
#include "PathBytes.h"
#include "WindowFixture.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

using namespace Qt::Literals::StringLiterals;

// Starts with no key, language or settings file in the program's folder, and checks that one start
// writes all three and shows exactly one open-file dialog.
TEST_F(WindowTest, FirstStartCreatesItsFilesAndOpensTheLanguageChooser) {
    // Portable, the chooser opens whatever the locale says.
    const ScopedEnvironment locale("LC_ALL", "en_US.UTF-8");
    // An empty answer makes the scripted chooser behave as if the user cancelled, so no language
    // file is loaded or recorded.
    dialogs.AnswerFile(std::nullopt);
    const auto window = Start();

    // Compared byte for byte, CRLF line ends included, so any change to the written defaults or
    // their line endings fails here.
    EXPECT_EQ(ReadAll(File("HexKey.key")),
              QByteArray("[ROTATE]\r\nKIND=0\r\nTIME=0\r\nCOUNT=0\r\n[XOR]\r\nKEY=0x3C,0x7E,0x14,0xA9\r\n"));
    // 0600 leaves the key file readable and writable by its owner alone.
    EXPECT_EQ(FileMode(File("HexKey.key")), 0600);
    EXPECT_TRUE(QFile::exists(File("spa.lan")));
    // Only the audio section with device -1 is written; there is no language section, because the
    // chooser was cancelled.
    EXPECT_EQ(Settings(), QByteArray("[AUDIO]\r\nDEVICE=-1\r\n"));

    // ASSERT rather than EXPECT, because the lines below index History()[0].
    ASSERT_EQ(dialogs.History().size(), 1u);
    const ScriptedDialogs::Shown& chooser = dialogs.History()[0];
    EXPECT_EQ(chooser.kind, ScriptedDialogs::Shown::Kind::OpenFile);
    EXPECT_EQ(chooser.request.title, QStringLiteral("Elegir el idioma"));
    EXPECT_EQ(chooser.request.initialFolder, folder.Path());
    EXPECT_EQ(chooser.request.initialFileName, QStringLiteral("spa.lan"));
    // The filter is a description and a pattern joined by '|'.
    EXPECT_EQ(chooser.request.filter, QStringLiteral("Archivos de idioma|*.lan"));
    EXPECT_EQ(chooser.request.defaultExtension, QStringLiteral("lan"));
    EXPECT_TRUE(chooser.request.fileMustExist);

    // Cancelled: the built-in texts throughout, none of the form's captions beside them.
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Convertidor SMP <-> MP3"));
    EXPECT_EQ(Caption(*window, "rbSingleToMp3"), QStringLiteral("Desencriptar (.smp -> .mp3)"));
    EXPECT_EQ(Caption(*window, "btnConvertSingle"), QStringLiteral("Convertir"));
    // Equal to Defaults() means no text was taken from any file.
    EXPECT_EQ(CurrentLanguage(), Defaults());
    EXPECT_FALSE(Settings().contains("LANGUAGE")) << "nothing recorded: the next start asks again";
}

// eng.lan gives the window caption and the chooser's two texts, so the English case's expected
// title and filter can only come from that file being loaded before the chooser opens.
TEST_F(WindowTest, AFirstStartAsksInTheLanguageOfTheLocaleAndKeepsItIfTheUserCancels) {
    WriteAll(File("eng.lan"), "[frmTolvane]\r\nCAPTION=Converter\r\n[MESSAGES]\r\n"
                              "FILTER_LANGUAGE_FILES=Language files\r\nCHOOSE_LANGUAGE=Choose the language\r\n");
    // Each case pairs an LC_ALL value with the file the chooser offers, the chooser's title and
    // filter, and the window title left after cancelling.
    const struct {
        QByteArray locale;
        QString offered, title, filter, window;
    } cases[] = {
        {"en_GB.UTF-8", u"eng.lan"_s, u"Choose the language"_s, u"Language files|*.lan"_s, u"Converter"_s},
        {"es_AR.UTF-8", u"spa.lan"_s, u"Elegir el idioma"_s, u"Archivos de idioma|*.lan"_s,
         u"Convertidor SMP <-> MP3"_s},
    };
    for (const auto& c : cases) {
        const ScopedEnvironment locale("LC_ALL", c.locale);
        // Cleared before each start so the English texts from the first case cannot show up in the
        // Spanish one.
        CurrentLanguage() = TLanguage{};
        dialogs.AnswerFile(std::nullopt);
        // History keeps growing across the loop, so the count is taken before Start, and back() is
        // the newest dialog.
        const std::size_t before = dialogs.History().size();
        const auto window = Start();
        ASSERT_EQ(dialogs.History().size(), before + 1) << c.locale.constData();
        const ScriptedDialogs::Shown& chooser = dialogs.History().back();
        EXPECT_EQ(chooser.request.title, c.title) << c.locale.constData();
        EXPECT_EQ(chooser.request.filter, c.filter) << c.locale.constData();
        EXPECT_EQ(chooser.request.initialFileName, c.offered) << c.locale.constData();
        // Cancelled: the window stays in that language, and the next start asks again.
        EXPECT_EQ(window->windowTitle(), c.window) << c.locale.constData();
        EXPECT_FALSE(Settings().contains("LANGUAGE")) << c.locale.constData();
        // Releases the BASS audio library's output device before the loop starts another window.
        BASS_Free();
    }
}

// Choosing spa.lan appends a language section holding the bare file name after the audio section.
TEST_F(WindowTest, ChoosingSpaLanRecordsItAndLaterStartsLoadItFromTheProgramFolder) {
    dialogs.AnswerFile(File("spa.lan"));
    Start();
    EXPECT_EQ(Settings(), QByteArray("[AUDIO]\r\nDEVICE=-1\r\n[LANGUAGE]\r\nFILE=spa.lan\r\n"));
    EXPECT_EQ(CurrentLanguage(), Defaults());

    // Started from a folder that holds another "spa.lan": the program's own is loaded, unasked.
    QTemporaryDir elsewhere;
    // This decoy's caption differs from the default, so a title of "Wrong folder" would show that
    // the recorded name was resolved against the working directory.
    WriteAll(elsewhere.filePath(QStringLiteral("spa.lan")), "[frmTolvane]\r\nCAPTION=Wrong folder\r\n");
    const QString previous = QDir::currentPath();
    QDir::setCurrent(elsewhere.path());
    CurrentLanguage() = TLanguage{};
    const auto window = Start();
    // Restored right after Start, since only that call needs to run from the other folder.
    QDir::setCurrent(previous);
    // Still just the first start's chooser: the second start asked nothing.
    EXPECT_EQ(dialogs.History().size(), 1u);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Convertidor SMP <-> MP3"));
    EXPECT_EQ(CurrentLanguage(), Defaults());
}

// eng.lan sits outside the program's folder; its caption is applied, but only the name "eng.lan"
// is written to the settings.
TEST_F(WindowTest, ALanguageChosenElsewhereIsRecordedByItsBareName) {
    QTemporaryDir elsewhere;
    const QString english = elsewhere.filePath(QStringLiteral("eng.lan"));
    WriteAll(english, "[frmTolvane]\r\nCAPTION=SMP converter\r\n");
    dialogs.AnswerFile(english);
    const auto window = Start();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("SMP converter"));
    EXPECT_TRUE(Settings().endsWith("[LANGUAGE]\r\nFILE=eng.lan\r\n"));

    // Not in the program's folder: the next start asks again.
    dialogs.AnswerFile(std::nullopt);
    // Cleared so the title below shows what the next start loads, not texts left in memory.
    CurrentLanguage() = TLanguage{};
    const auto next = Start();
    // At the next start the bare name is not found beside the program, so the chooser opens again
    // (2 dialogs) and the built-in title is shown.
    EXPECT_EQ(dialogs.History().size(), 2u);
    EXPECT_EQ(next->windowTitle(), QStringLiteral("Convertidor SMP <-> MP3"));
}

// File names are bytes: a language file whose name is Latin-1 is chosen, recorded in the settings
// file byte for byte, and loaded from that record at the next start.
TEST_F(WindowTest, ALanguageFileNameThatIsNotUtf8IsRecordedAndReadBackByteForByte) {
    // On its own, \xE9 is not valid UTF-8, so any round trip through UTF-8 would change these
    // bytes.
    const QByteArray name = "ingl\xE9s.lan";
    // The path is built and opened as bytes with fopen, so no QString carries the name until the
    // dialog's answer.
    const QByteArray path = QFile::encodeName(folder.File(QString())) + name;
    FILE* file = std::fopen(path.constData(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("[frmTolvane]\r\nCAPTION=English\r\n", file);
    std::fclose(file);
    // The dialog answers with the QString that PathFromBytes makes from the raw path.
    dialogs.AnswerFile(PathFromBytes(path));
    const auto window = Start();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("English"));
    // The comparison is on bytes, so the settings must hold the 0xE9 byte unchanged.
    EXPECT_TRUE(Settings().endsWith(QByteArray("[LANGUAGE]\r\nFILE=" + name + "\r\n"))) << Settings().constData();

    CurrentLanguage() = TLanguage{};
    const auto next = Start();
    // Only the first start's chooser is in History: the second start loaded the recorded name
    // directly.
    EXPECT_EQ(dialogs.History().size(), 1u) << "the recorded language opens without asking";
    EXPECT_EQ(next->windowTitle(), QStringLiteral("English"));
}

// A language file whose name holds a line break (legal on Linux) is refused with a clear error
// instead of writing lines of its own into the settings file.
TEST_F(WindowTest, ALanguageFileNameWithALineBreakIsRefused) {
    // The name holds '\n' and text shaped like an audio section; if it were recorded unchanged,
    // the settings would gain a DEVICE=3 line.
    const QString name = File("x.lan\n[AUDIO]\nDEVICE=3.lan");
    WriteAll(name, "[frmTolvane]\r\nCAPTION=Injected\r\n");
    // Written beforehand so the check below can show that the settings file is untouched.
    WriteAll(File("tolvane.ini"), "[AUDIO]\r\nDEVICE=0\r\n");
    dialogs.AnswerFile(name);
    const auto window = Start();
    EXPECT_EQ(Settings(), "[AUDIO]\r\nDEVICE=0\r\n");
    // Two dialogs: the chooser, then the error about the name.
    ASSERT_EQ(dialogs.History().size(), 2u);
    EXPECT_EQ(dialogs.History()[1].icon, Dialogs::Icon::Error);
    EXPECT_TRUE(dialogs.History()[1].text.endsWith(QStringLiteral(" holds a line break.")))
        << dialogs.History()[1].text.toStdString();
}

// other.lan is the recorded language, yet spa.lan is missing; the start still writes spa.lan with
// the default texts, which are read back and compared.
TEST_F(WindowTest, AMissingSpaLanIsWrittenAgainAndAnExistingOneIsKept) {
    WriteAll(File("other.lan"), "[frmTolvane]\r\nCAPTION=Other\r\n");
    WriteSettings("other.lan");
    const auto window = Start();
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Other"));
    TLanguage written;
    ReadLanguageFile(File("spa.lan"), written);
    EXPECT_EQ(written, Defaults());

    // An existing spa.lan with edited contents must survive a start byte for byte.
    WriteAll(File("spa.lan"), "[frmTolvane]\r\nCAPTION=Edited\r\n");
    Start();
    EXPECT_EQ(ReadAll(File("spa.lan")), QByteArray("[frmTolvane]\r\nCAPTION=Edited\r\n"));
}

// Both orders of the two sections, and a lower-case "device" key, count as an existing device
// number: the settings stay byte for byte.
TEST_F(WindowTest, AnExistingDeviceNumberIsLeftAsItIs) {
    for (const QByteArray& settings : {QByteArray("[AUDIO]\r\nDEVICE=0\r\n[LANGUAGE]\r\nFILE=spa.lan\r\n"),
                                       QByteArray("[LANGUAGE]\r\nFILE=spa.lan\r\n[AUDIO]\r\ndevice=7\r\n")}) {
        WriteAll(File("tolvane.ini"), settings);
        Start();
        EXPECT_EQ(Settings(), settings);
    }
    // With spa.lan recorded, neither start opened any dialog.
    EXPECT_TRUE(dialogs.History().empty());
}

TEST_F(WindowTest, TheNormaliseOptionIsShownOnlyWithItsProgramBesideTheProgramOrOnPath) {
    const EmptyPath path;
    WriteSettings("spa.lan");
    // Nothing named mp3gain is in path's folder or beside the program, so the option stays hidden.
    EXPECT_TRUE(Control<QCheckBox>(*Start(), "chkNormalizar")->isHidden());

    WriteAll(path.File(QStringLiteral("mp3gain")), "#!/bin/sh\n");
    // The fake program is given owner read and execute permissions so it can be found as a
    // runnable file.
    ASSERT_TRUE(QFile::setPermissions(path.File(QStringLiteral("mp3gain")), QFile::ReadOwner | QFile::ExeOwner));
    EXPECT_FALSE(Control<QCheckBox>(*Start(), "chkNormalizar")->isHidden());
    // Removed so that the next case depends on the program's folder alone.
    ASSERT_TRUE(QFile::remove(path.File(QStringLiteral("mp3gain"))));

    WriteAll(File("mp3gain"), "#!/bin/sh\n");
    const auto window = Start();
    auto* option = Control<QCheckBox>(*window, "chkNormalizar");
    EXPECT_FALSE(option->isHidden());
    // Shown, but not checked by default.
    EXPECT_FALSE(option->isChecked());

    // A folder of that name is not the program.
    ASSERT_TRUE(QFile::remove(File("mp3gain")));
    // A directory with the program's name must not count as the program.
    ASSERT_TRUE(QDir(folder.Path()).mkdir(QStringLiteral("mp3gain")));
    EXPECT_TRUE(Control<QCheckBox>(*Start(), "chkNormalizar")->isHidden());
}

// Only CONVERT is set in the file; every other text, including the window caption, keeps its
// default.
TEST_F(WindowTest, ALanguageFileWithOneMessageChangesOnlyThatText) {
    WriteAll(File("one.lan"), "[MESSAGES]\r\nCONVERT=Convert\r\n");
    WriteSettings("one.lan");
    const auto window = Start();
    TLanguage expected = Defaults();
    expected[Text::CONVERT] = QStringLiteral("Convert");
    EXPECT_EQ(CurrentLanguage(), expected);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Convertidor SMP <-> MP3"));
}

TEST_F(WindowTest, AnErrorInTheKeyFileIsShownAndTheLaterStepsStillRun) {
    const EmptyPath path;
    WriteAll(File("HexKey.key"), "[ROTATE]\r\nKIND=0\r\nTIME=0\r\nCOUNT=0\r\n[XOR]\r\nKEY=0x3C,zz\r\n");
    dialogs.AnswerFile(File("spa.lan"));
    const auto window = Start();

    // The language first (here chosen), then the key's error in it.
    ASSERT_EQ(dialogs.History().size(), 2u);
    EXPECT_EQ(dialogs.History()[0].kind, ScriptedDialogs::Shown::Kind::OpenFile);
    const ScriptedDialogs::Shown& error = dialogs.History()[1];
    EXPECT_EQ(error.kind, ScriptedDialogs::Shown::Kind::Message);
    EXPECT_EQ(error.icon, Dialogs::Icon::Error);
    EXPECT_EQ(error.title, ApplicationTitle());
    EXPECT_EQ(error.text, File("HexKey.key") + QStringLiteral(", línea 6: 'zz' is not a valid integer value."));

    // The later steps still ran: spa.lan is written, the option is hidden, and the default
    // settings are saved.
    EXPECT_TRUE(QFile::exists(File("spa.lan")));
    EXPECT_TRUE(Control<QCheckBox>(*window, "chkNormalizar")->isHidden());
    EXPECT_TRUE(Settings().startsWith("[AUDIO]\r\nDEVICE=-1\r\n"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Convertidor SMP <-> MP3"));
    EXPECT_EQ(CurrentLanguage(), Defaults());
}

// A key file that cannot be loaded is left as it is, start after start, and nothing is kept for it.
TEST_F(WindowTest, ABrokenKeyFileIsLeftAsItIsAcrossStarts) {
    // Neither value in KEY is a valid number.
    const QByteArray broken = "[XOR]\r\nKEY=0xZZ,banana\r\n";
    WriteAll(File("HexKey.key"), broken);
    // The first start asks for the language first; each start then tells what is wrong with the key.
    dialogs.AnswerFile(File("spa.lan"));
    // History is not cleared between starts, so the count of key errors equals the start number:
    // 1, then 2.
    for (int start = 1; start <= 2; ++start) {
        const auto window = Start();
        const auto keyErrors =
            std::count_if(dialogs.History().begin(), dialogs.History().end(), [&](const auto& shown) {
                return shown.icon == Dialogs::Icon::Error && shown.text.startsWith(File("HexKey.key"));
            });
        EXPECT_EQ(keyErrors, start);
        // The broken file is never rewritten, and no "keys" entry is created beside it.
        EXPECT_EQ(ReadAll(File("HexKey.key")), broken);
        EXPECT_FALSE(QFileInfo::exists(File("keys")));
    }
}

// A directory named tolvane.ini cannot be opened as a file, so its error is shown first, and the
// chooser still opens after it.
TEST_F(WindowTest, ASettingsFileThatCannotBeWrittenIsShownAndTheLanguageStillOpens) {
    // A folder where the settings file should be: no user can write it.
    ASSERT_TRUE(QDir(folder.Path()).mkdir(QStringLiteral("tolvane.ini")));
    dialogs.AnswerFile(std::nullopt);
    Start();
    ASSERT_EQ(dialogs.History().size(), 2u);
    EXPECT_EQ(dialogs.History()[0].text,
              QStringLiteral("Cannot open file \"") + File("tolvane.ini") + QStringLiteral("\". Es un directorio."));
    EXPECT_EQ(dialogs.History()[1].kind, ScriptedDialogs::Shown::Kind::OpenFile);
}

// DEBUG is dropped in any of its three forms, yet DEBUG.mp3 is a file name. "--" ends the options,
// so a name starting with '-' counts as a file. -style takes its value with it. Help wins over a
// file. Two files, or an unknown option, are wrong usage.
TEST_F(WindowTest, TheFileOfTheCommandLineIsPutIntoTheFileFieldAsIfTyped) {
    using Action = WindowCommandLine::Action;
    const struct {
        QStringList arguments;
        Action action;
        std::optional<QString> file;
    } cases[] = {
        {{}, Action::Run, std::nullopt},
        {{QStringLiteral("DEBUG")}, Action::Run, std::nullopt},
        {{QStringLiteral("-debug"), QStringLiteral("song.smp")}, Action::Run, QStringLiteral("song.smp")},
        {{QStringLiteral("/my songs/a.mp3"), QStringLiteral("/DEBUG")}, Action::Run, QStringLiteral("/my songs/a.mp3")},
        {{QStringLiteral("a.smp"), QStringLiteral("b.smp")}, Action::WrongUsage, std::nullopt},
        {{QStringLiteral("--"), QStringLiteral("a.smp"), QStringLiteral("-b.smp")}, Action::WrongUsage, std::nullopt},
        {{QStringLiteral("DEBUG.mp3")}, Action::Run, QStringLiteral("DEBUG.mp3")},
        {{QStringLiteral("--"), QStringLiteral("-song.smp")}, Action::Run, QStringLiteral("-song.smp")},
        {{QStringLiteral("--"), QStringLiteral("-DEBUG")}, Action::Run, QStringLiteral("-DEBUG")},
        {{QStringLiteral("-style"), QStringLiteral("fusion"), QStringLiteral("a.smp")},
         Action::Run,
         QStringLiteral("a.smp")},
        {{QStringLiteral("--help")}, Action::Help, std::nullopt},
        {{QStringLiteral("-h"), QStringLiteral("a.smp")}, Action::Help, std::nullopt},
        {{QStringLiteral("--version")}, Action::Version, std::nullopt},
        {{QStringLiteral("--verbose")}, Action::WrongUsage, std::nullopt},
        {{QStringLiteral("-song.smp")}, Action::WrongUsage, std::nullopt},
    };
    for (const auto& c : cases) {
        const WindowCommandLine parsed = ParseWindowCommandLine(c.arguments);
        EXPECT_EQ(parsed.action, c.action) << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(parsed.file, c.file) << c.arguments.join(u' ').toStdString();
    }
    // The help text begins with the usage line, and the wrong-usage text names the option it
    // rejects.
    EXPECT_TRUE(ParseWindowCommandLine({QStringLiteral("--help")}).text.startsWith(QStringLiteral("Usage: tolvane ")));
    EXPECT_TRUE(ParseWindowCommandLine({QStringLiteral("--verbose")}).text.contains(QStringLiteral("verbose")));

    WriteSettings("spa.lan");
    const auto window = Start();
    // The capitalised .SMP extension is still recognised: the button offers conversion to .mp3.
    window->OpenFile(QStringLiteral("/music/Song.SMP"));
    EXPECT_EQ(Control<QLineEdit>(*window, "edFileName")->text(), QStringLiteral("/music/Song.SMP"));
    EXPECT_EQ(Caption(*window, "btnConvertSingle"), QStringLiteral("Convertir a .mp3"));
    EXPECT_EQ(Caption(*window, "chkNormalizar"), QStringLiteral("Normalizar mp3 resultante."));
}

// Installed, the program takes the language from the locale without asking, keeps its files under
// the user's config folder, and writes nothing beside the program.
TEST_F(WindowTest, AnInstalledWindowKeepsItsFilesInTheUserFolderAndOffersItsLanguages) {
    const TempInstall install({{QStringLiteral("eng.lan"), "[frmTolvane]\r\nCAPTION=Converter\r\n"}});
    const ScopedEnvironment locale("LC_ALL", "en_US.UTF-8");
    const QString user = install.ConfigHome() + QStringLiteral("tolvane/");
    const auto window = Start();

    EXPECT_TRUE(dialogs.History().empty()) << "the locale chose the language";
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Converter"));
    dialogs.AnswerFile(user + QStringLiteral("spa.lan"));
    // The chooser starts in the user folder, and choosing spa.lan there brings back the built-in
    // title.
    window->ChooseLanguage();
    ASSERT_EQ(dialogs.History().size(), 1u);
    EXPECT_EQ(dialogs.History()[0].request.initialFolder, user);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Convertidor SMP <-> MP3"));
    // The user folder is 0700 and the key file inside it is 0600.
    EXPECT_EQ(FileMode(user), 0700);
    EXPECT_EQ(FileMode(user + QStringLiteral("HexKey.key")), 0600);
    EXPECT_TRUE(QFile::exists(user + QStringLiteral("spa.lan")));
    EXPECT_EQ(ReadAll(user + QStringLiteral("tolvane.ini")),
              QByteArray("[AUDIO]\r\nDEVICE=-1\r\n[LANGUAGE]\r\nFILE=spa.lan\r\n"));
    EXPECT_EQ(QDir(folder.Path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList())
        << "nothing beside the program";
}

// The config home points at a plain file, so creating blocked/tolvane fails with "not a
// directory".
TEST_F(WindowTest, AnInstalledWindowWhoseUserFolderCannotBeCreatedNamesItAndStillOpens) {
    const TempInstall install;
    WriteAll(install.Home() + QStringLiteral("blocked"), "a file");
    const ScopedEnvironment config("XDG_CONFIG_HOME", QFile::encodeName(install.Home() + QStringLiteral("blocked")));
    dialogs.AnswerFile(std::nullopt);
    const auto window = Start();

    // The folder's error, the language chooser, then the key that could not be written.
    const QString user = install.Home() + QStringLiteral("blocked/tolvane");
    // Three dialogs in a fixed order: the folder error, the chooser, then the key file's error.
    ASSERT_EQ(dialogs.History().size(), 3u);
    EXPECT_EQ(dialogs.History()[0].icon, Dialogs::Icon::Error);
    EXPECT_EQ(dialogs.History()[0].text, user + QStringLiteral(": No se puede crear la carpeta. No es un directorio."));
    EXPECT_EQ(dialogs.History()[1].kind, ScriptedDialogs::Shown::Kind::OpenFile);
    EXPECT_EQ(dialogs.History()[2].text,
              QStringLiteral("Cannot open file \"") + user + QStringLiteral("/HexKey.key\". No es un directorio."));
    // Even with none of its files written, the window can still be shown, with the built-in texts.
    window->show();
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Convertidor SMP <-> MP3")); // the built-in language
}
