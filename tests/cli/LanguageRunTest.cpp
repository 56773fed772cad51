// SPDX-License-Identifier: GPL-3.0-or-later
// One language per run: every message of tolvane-cli in the language the window would use, a
// file's name before a message about that file.
#include "CliFixture.h"
#include "IniFile.h"
#include "Language.h"

#include <QDir>
#include <QProcessEnvironment>
#include <QRegularExpression>

namespace {
// Built from the test source folder, so the English texts do not depend on what an installation
// ships; InstalledCli copies this same file when a case wants it shipped.
const QString EnglishFile = QString::fromUtf8(TestSourceDir) + S("/lang/eng.lan");

// The built-in texts, which these tests treat as Spanish.
TLanguage SpanishTexts() {
    TLanguage language;
    GetDefaultLanguage(language);
    return language;
}
// Reads the English file on every call, so each caller gets its own table.
TLanguage EnglishTexts() {
    TLanguage language;
    ReadLanguageFile(EnglishFile, language);
    return language;
}

// Pieces of a language's texts long enough to tell the language (the text between its
// placeholders and line breaks), from every entry whose text the other language does not share.
QStringList Pieces(const TLanguage& language, const TLanguage& other) {
    // Example: an entry "El archivo %s no existe." splits into "El archivo" and "no existe."; each
    // of 10 characters is kept if the other language's text of the same entry lacks it. Entries
    // equal in both languages add nothing.
    QStringList pieces;
    for (int i = 0; i < LanguageEntryCount; ++i) {
        if (language.Texts[i] == other.Texts[i])
            continue;
        for (QString piece : language.Texts[i].split(QRegularExpression(S("%s|\r\n")))) {
            piece = piece.trimmed();
            // Shorter pieces are dropped because words such as "MP3" or a lone punctuation mark
            // would match in either language.
            if (piece.size() >= 8 && !other.Texts[i].contains(piece))
                pieces << piece;
        }
    }
    return pieces;
}

// The locale variables as given (empty: unset) and a home of its own.
QProcessEnvironment Environment(const QString& home, const QByteArray& all, const QByteArray& messages,
                                const QByteArray& lang) {
    // Starts from an empty environment, so no locale of the machine running the tests leaks into
    // the run.
    QProcessEnvironment environment;
    environment.insert(S("HOME"), home);
    environment.insert(S("PATH"), S("/usr/bin:/bin"));
    const std::pair<const char*, QByteArray> locale[] = {{"LC_ALL", all}, {"LC_MESSAGES", messages}, {"LANG", lang}};
    // An empty value means unset, which is why the "empty LC_ALL" case behaves exactly like having
    // only LANG.
    for (const auto& [name, value] : locale)
        if (!value.isEmpty())
            environment.insert(QString::fromLatin1(name), QString::fromLatin1(value));
    return environment;
}

// tolvane-cli installed under a temporary prefix, with the English file shipped (or not) and a
// home of its own.
class InstalledCli {
public:
    // Builds a prefix/bin and prefix/share/tolvane/lang layout; the cases without the English file
    // expect Spanish even under an English locale.
    explicit InstalledCli(bool englishShipped) {
        EXPECT_TRUE(QDir().mkpath(Prefix() + S("bin")));
        EXPECT_TRUE(QDir().mkpath(Prefix() + S("share/tolvane/lang")));
        EXPECT_TRUE(QDir().mkpath(Home()));
        EXPECT_TRUE(QFile::copy(QString::fromUtf8(TestBinDir) + S("/tolvane-cli"), Prefix() + S("bin/tolvane-cli")));
        if (englishShipped) {
            EXPECT_TRUE(QFile::copy(EnglishFile, Prefix() + S("share/tolvane/lang/eng.lan")));
        }
    }
    QString Prefix() const { return m_dir.path() + S("/usr/"); }
    QString Home() const { return m_dir.path() + S("/home/"); }
    CliResult Run(const QStringList& arguments, const QProcessEnvironment& environment) const {
        // The working folder is the temporary folder, not the home, so relative names such as
        // missing.smp resolve there.
        return RunProcess({.program = Prefix() + S("bin/tolvane-cli"),
                           .arguments = arguments,
                           .folder = m_dir.path(),
                           .environment = environment});
    }

private:
    // Each InstalledCli owns its own temporary folder, so no settings or files carry over from one
    // case to the next.
    QTemporaryDir m_dir;
};
} // namespace

TEST(CliLanguage, InstalledWithNothingRecordedTheLocaleChoosesTheLanguage) {
    const TLanguage spanish = SpanishTexts();
    const TLanguage english = EnglishTexts();
    // Each case binds a reference to one of the two tables above, which outlive the loop.
    const struct {
        const char* why;
        QByteArray all, messages, lang;
        bool englishShipped;
        const TLanguage& language;
    } cases[] = {
        {"es_MX.UTF-8", "", "", "es_MX.UTF-8", true, spanish},
        {"LC_ALL first", "en_US.UTF-8", "es_ES.UTF-8", "es_MX.UTF-8", true, english},
        {"LC_ALL Spanish", "es_MX.UTF-8", "en_US.UTF-8", "en_US.UTF-8", true, spanish},
        {"LC_MESSAGES before LANG", "", "es_ES.UTF-8", "en_US.UTF-8", true, spanish},
        {"C", "", "", "C", true, english},
        {"POSIX", "POSIX", "", "", true, english},
        {"no locale at all", "", "", "", true, english},
        {"empty LC_ALL", "", "", "es_AR.UTF-8", true, spanish},
        {"no English file", "", "", "en_US.UTF-8", false, spanish},
    };
    // A fresh installation per case keeps a file written by one run from deciding another's
    // language.
    for (const auto& c : cases) {
        const InstalledCli cli(c.englishShipped);
        const QProcessEnvironment environment = Environment(cli.Home(), c.all, c.messages, c.lang);
        // Converting a missing file fails with exit 1 and one message whose text shows which
        // language was chosen.
        const CliResult output = cli.Run({S("convert"), S("missing.smp")}, environment);
        EXPECT_EQ(output.status, 1) << c.why;
        // The expected line is the file's name, then the chosen table's text, so any mix of
        // languages fails here.
        EXPECT_EQ(output.err, S("tolvane-cli: missing.smp: ") + c.language[Text::SELECTED_FILE_DONT_EXISTS] + u'\n')
            << c.why;
        // Nothing recorded: the command line never writes the settings file.
        EXPECT_FALSE(QFile::exists(cli.Home() + S(".config/tolvane/tolvane.ini"))) << c.why;
    }
}

TEST(CliLanguage, ARecordedLanguageBeatsTheLocale) {
    // The recorded language is read from the home's settings file, so this installation ships the
    // English file it names.
    const InstalledCli cli(true);
    const QProcessEnvironment environment = Environment(cli.Home(), "", "", "es_MX.UTF-8");
    ASSERT_EQ(cli.Run({S("key")}, environment).status, 0); // the user's folder with the shipped files
    WriteAll(cli.Home() + S(".config/tolvane/tolvane.ini"), "[LANGUAGE]\r\nFILE=eng.lan\r\n");
    // The locale still says Spanish; an English message proves the recorded FILE=eng.lan was
    // preferred.
    const CliResult output = cli.Run({S("convert"), S("missing.smp")}, environment);
    EXPECT_EQ(output.err, S("tolvane-cli: missing.smp: ") + EnglishTexts()[Text::SELECTED_FILE_DONT_EXISTS] + u'\n');
}

// Many runs, each of whose whole output is in one language: texts of that language and none of the
// other's. Portable, so the recorded language decides (Spanish: the built-in texts).
class CliLanguageRuns : public CliFixture {
protected:
    // Sets up every file the cases need: noise.mp3 and noise.smp are filler bytes, not real songs,
    // and full/ holds both types of each name so converting to mp3 finds existing destinations.
    CliLanguageRuns() {
        WriteAll(File("HexKey.key"), "[ROTATE]\r\nKIND=0\r\nTIME=0\r\nCOUNT=0\r\n[XOR]\r\nKEY=0x3C,0x7E\r\n");
        QDir(m_dir.path()).mkpath(S("music"));
        QDir(m_dir.path()).mkpath(S("empty"));
        QDir(m_dir.path()).mkpath(S("full"));
        WriteAll(File("noise.mp3"), QByteArray(5000, 'x'));
        WriteAll(File("noise.smp"), QByteArray(5000, 'y'));
        WriteAll(File("music/a.mp3"), QByteArray(3000, 'a'));
        for (const char* name : {"full/1.smp", "full/1.mp3", "full/2.smp", "full/2.mp3", "full/3.smp", "full/3.mp3",
                                 "full/4.smp", "full/4.mp3"})
            WriteAll(File(name), "z");
        // A gain program beside the program that fails.
        WriteAll(File("mp3gain"), "#!/bin/sh\nexit 3\n");
        // Owner read and execute make the script runnable; its exit 3 is what the --normalize case
        // reports as GAIN_EXIT_STATUS.
        QFile::setPermissions(File("mp3gain"), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    }

    // status is the expected exit code: 2 for usage errors, 1 for failures, 0 for success.
    struct Case {
        QStringList arguments;
        int status;
        // The message that must be there, of the language table.
        Text shows;
    };
    // The cases run in this order against one folder, so a later run sees what an earlier one
    // wrote, such as music/a.smp from the batch or synced/ from the first real sync.
    static std::vector<Case> Cases() {
        return {
            {{S("convert"), S("missing.smp")}, 1, Text::SELECTED_FILE_DONT_EXISTS},
            {{S("convert"), S("a.wav")}, 2, Text::CONVERTION_TYPE_NOT_SELECTED},
            {{S("--bogus"), S("key")}, 2, Text::CLI_UNKNOWN_LEADING_OPTION},
            {{S("frob")}, 2, Text::CLI_UNKNOWN_COMMAND},
            {{}, 2, Text::CLI_MISSING_COMMAND},
            {{S("convert")}, 2, Text::CLI_MISSING_OPERAND},
            {{S("convert"), S("a"), S("b"), S("c")}, 2, Text::CLI_EXTRA_OPERAND},
            {{S("convert"), S("--bogus"), S("noise.mp3")}, 2, Text::CLI_UNKNOWN_OPTION},
            {{S("convert"), S("--force=yes"), S("noise.mp3")}, 2, Text::CLI_OPTION_TAKES_NO_VALUE},
            {{S("convert"), S("noise.mp3"), S("--to")}, 2, Text::CLI_OPTION_NEEDS_VALUE},
            {{S("convert"), S("--to"), S("ogg"), S("noise.mp3")}, 2, Text::CLI_INVALID_TARGET},
            {{S("play"), S("--device"), S("x"), S("noise.mp3")}, 2, Text::CLI_INVALID_DEVICE},
            {{S("batch"), S("--to"), S("smp"), S("nofolder")}, 1, Text::SOURCE_DIR_NOT_FOUND},
            {{S("batch"), S("--to"), S("smp"), S("empty")}, 1, Text::FILES_OF_TYPE_NOT_FOUND},
            {{S("batch"), S("--to"), S("mp3"), S("full")}, 1, Text::CLI_DESTINATIONS_EXIST},
            {{S("batch"), S("--to"), S("smp"), S("music")}, 0, Text::CONVERSION_ENDED},
            {{S("convert"), S("--to"), S("mp3"), S("noise.smp"), S("out.mp3")}, 0, Text::NOT_MP3_RESULT},
            {{S("convert"), S("--strict"), S("--to"), S("mp3"), S("noise.smp"), S("out2.mp3")},
             1,
             Text::CLI_NOT_WRITTEN_STRICT},
            {{S("convert"), S("noise.mp3"), S("music/a.mp3")}, 1, Text::OVERWRITE_PROMPT},
            {{S("check"), S("noise.smp"), S("noise.mp3")}, 1, Text::CLI_NO_KEY_FITS},
            {{S("check"), S("missing.mp3")}, 1, Text::CANNOT_OPEN_FILE},
            {{S("rekey"), S("noise.smp")}, 1, Text::CLI_NO_KEPT_KEY},
            {{S("rekey"), S("--from"), S("HexKey.key"), S("noise.smp")}, 1, Text::CLI_REKEY_NOT_FITTING},
            {{S("rekey"), S("--from"), S("HexKey.key"), S("noise.mp3")}, 1, Text::CLI_REKEY_SUMMARY},
            {{S("--key"), S("missing.key"), S("key")}, 1, Text::CANNOT_OPEN_FILE},
            {{S("play"), S("--device"), S("0"), S("noise.smp")}, 1, Text::CLI_WRONG_KEY},
            {{S("convert"), S("--normalize"), S("noise.mp3"), S("levelled.smp")}, 1, Text::GAIN_EXIT_STATUS},
            {{S("sync"), S("--dry-run"), S("music"), S("synced")}, 0, Text::CLI_SYNC_WOULD_MAKE},
            {{S("sync"), S("music"), S("synced")}, 0, Text::CLI_SYNC_SUMMARY},
            {{S("sync"), S("--dry-run"), S("--delete"), S("music"), S("synced")}, 0, Text::CLI_SYNC_PLAN_SUMMARY},
        };
    }

    // foreign holds the other language's pieces absent from this one; more than 50 are required so
    // that finding none of them is a meaningful check.
    void ExpectOneLanguage(const TLanguage& language, const TLanguage& other, const char* name) {
        const QStringList foreign = Pieces(other, language);
        ASSERT_GT(foreign.size(), 50);
        // stdout and stderr are checked together, since some cases report on stdout.
        for (const Case& c : Cases()) {
            const Result result = Run(c.arguments);
            const QString both = result.out + result.err;
            const QString what = S("%1: tolvane-cli %2\n%3").arg(S(name), c.arguments.join(u' '), both);
            EXPECT_EQ(result.status, c.status) << what.toStdString();
            // The longest piece of the text between its placeholders.
            QString shown;
            // Only the first line of the expected text is used, split at its placeholders; for
            // "Cannot open %s" the piece kept is "Cannot open". On equal lengths the first piece
            // wins, because the comparison is strict.
            for (const QString& piece : language[c.shows].section(S("\r\n"), 0, 0).split(S("%s")))
                if (piece.trimmed().size() > shown.size())
                    shown = piece.trimmed();
            EXPECT_TRUE(both.contains(shown)) << "no \"" << shown.toStdString() << "\" in " << what.toStdString();
            for (const QString& piece : foreign)
                EXPECT_FALSE(both.contains(piece)) << "\"" << piece.toStdString() << "\" in " << what.toStdString();
        }
    }
};

// With no recorded language the built-in Spanish texts must hold for every case.
TEST_F(CliLanguageRuns, SpanishRunsHoldNoEnglish) {
    ExpectOneLanguage(SpanishTexts(), EnglishTexts(), "Spanish");
}

TEST_F(CliLanguageRuns, EnglishRunsHoldNoSpanish) {
    // The language file sits beside the portable settings file that names it, in the test folder.
    ASSERT_TRUE(QFile::copy(EnglishFile, File("eng.lan")));
    WriteAll(File("tolvane.ini"), "[LANGUAGE]\r\nFILE=eng.lan\r\n");
    ExpectOneLanguage(EnglishTexts(), SpanishTexts(), "English");
}

// Each expected stderr is compared whole, so the name must come first, right after the program's
// prefix.
TEST_F(CliLanguageRuns, AMessageAboutOneFileBeginsWithItsName) {
    const struct {
        QStringList arguments;
        QString err;
    } cases[] = {
        {{S("convert"), S("song.smp")}, S("tolvane-cli: song.smp: El archivo seleccionado no existe.\n")},
        {{S("convert"), S("noise.mp3"), S("music/a.mp3")},
         S("tolvane-cli: music/a.mp3: El archivo destino ya existe, si continua se sobreescribirá su contenido. "
           "(--force)\n")},
        {{S("batch"), S("--to"), S("smp"), S("nofolder")},
         S("tolvane-cli: nofolder: No existe el directorio origen.\n")},
        {{S("--key"), S("missing.key"), S("key")},
         S("tolvane-cli: Cannot open file \"%1\". No existe el archivo o el directorio\n").arg(File("missing.key"))},
        {{S("convert"), S("--to"), S("mp3"), S("noise.smp"), S("out.mp3")},
         S("tolvane-cli: out.mp3: El archivo resultante no parece MP3; ¿fue encriptado con otra clave?\n")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Run(c.arguments).err, c.err) << c.arguments.join(u' ').toStdString();
    // check reports a file that does not look like MP3 on stdout, name first, with no program
    // prefix.
    const Result check = Run({S("check"), S("noise.mp3")});
    EXPECT_EQ(check.out, S("noise.mp3: no parece MP3\n"));
}

// The help body stays in English in both runs; only its line naming the message language and the
// usage error's pointer change.
TEST_F(CliLanguageRuns, HelpStaysEnglishAndSaysWhichLanguageTheMessagesUse) {
    Result result = Run({S("--help")});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.out.contains(S("Messages are in Spanish (the built-in texts)"))) << result.out.toStdString();
    // The pointer to the help after a usage error is in the language of the run.
    EXPECT_EQ(Run({S("frob")}).err, S("tolvane-cli: comando desconocido 'frob'\nPruebe 'tolvane-cli --help'.\n"));
    ASSERT_TRUE(QFile::copy(EnglishFile, File("eng.lan")));
    WriteAll(File("tolvane.ini"), "[LANGUAGE]\r\nFILE=eng.lan\r\n");
    result = Run({S("--help")});
    // Once English is recorded, the help names the language file's full path.
    EXPECT_TRUE(result.out.contains(S("Messages are in English (%1)").arg(File("eng.lan"))))
        << result.out.toStdString();
    EXPECT_EQ(Run({S("frob")}).err, S("tolvane-cli: unknown command 'frob'\nTry 'tolvane-cli --help'.\n"));
}
