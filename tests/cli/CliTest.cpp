// SPDX-License-Identifier: GPL-3.0-or-later
#include "CliFixture.h"
#include "Codec.h"
#include "CodecFixtures.h"
#include "Language.h"
#include "mzkUtilsWalker.h"

#include <QDir>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const QByteArray KeyFileText = "[ROTATE]\r\nKIND=1\r\nTIME=1\r\nCOUNT=3\r\n[XOR]\r\nKEY=0x01,0xFF,0x10,200\r\n";

class CliTest : public CliFixture {
protected:
    CliTest() { WriteAll(File("HexKey.key"), KeyFileText); }

    static TAlgorithm KeySettings() {
        TAlgorithm settings;
        settings.Key = {0x01, 0xFF, 0x10, 200};
        settings.RotateKind = 1;
        settings.RotateTime = 1;
        settings.RotateCount = 3;
        return settings;
    }

    static QByteArray Transformed(QByteArray bytes, bool scramble) {
        return TransformedBytes(KeySettings(), std::move(bytes), scramble);
    }

    static TLanguage Spanish() {
        TLanguage language;
        GetDefaultLanguage(language);
        return language;
    }
    using CliFixture::Spanish;

    QStringList Names(const char* folder = "") const {
        return QDir(File(folder)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }
};

TEST_F(CliTest, KeyPrintsTheSettingsInUse) {
    Result result = Run({S("key")});
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, S("KIND=1\nTIME=1\nCOUNT=3\nKEY=0x01,0xFF,0x10,0xC8\n"));

    const QByteArray other = "[ROTATE]\r\nKIND=0\r\nTIME=0\r\nCOUNT=0\r\n[XOR]\r\nKEY=\r\n";
    WriteAll(File("other.key"), other);
    result = Run({S("key"), S("--key"), File("other.key")});
    EXPECT_EQ(result.out, S("KIND=0\nTIME=0\nCOUNT=0\nKEY=\n"));
    EXPECT_EQ(ReadAll(File("other.key")), other) << "--key only reads";

    result = Run({S("key"), S("--key=missing.key")});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.err.startsWith(S("tolvane-cli: Cannot open file \"%1\". ").arg(File("missing.key"))))
        << result.err.toStdString();
}

// --key FILE names settings the user chose: anything short of a whole key file is an error at once
// (status 1), never the built-in key, never a wait on a pipe or a read without end.
TEST_F(CliTest, AKeyFileMustBeAWholeRegularFile) {
    const QByteArray partial = "[ROTATE]\r\nKIND=1\r\nTIME=1\r\n[XOR]\r\nKEY=1,2\r\n";
    WriteAll(File("partial.key"), partial);
    WriteAll(File("empty.key"), "");
    WriteAll(File("large.key"), KeyFileText + QByteArray(5 << 20, ' '));
    ASSERT_EQ(::mkfifo(QFile::encodeName(File("pipe.key")).constData(), 0600), 0);
    const auto noValue = [&](const char* file, const char* value, const char* section) {
        return S("tolvane-cli: %1: El archivo de clave no tiene el valor %2 en su sección [%3].\n")
            .arg(File(file), S(value), S(section));
    };
    const struct {
        QString key;
        QString error;
    } cases[] = {
        {File("partial.key"), noValue("partial.key", "COUNT", "ROTATE")},
        {File("empty.key"), noValue("empty.key", "KIND", "ROTATE")},
        {File("large.key"), S("tolvane-cli: %1: El archivo ocupa más de 4 MiB.\n").arg(File("large.key"))},
        {File("pipe.key"), S("tolvane-cli: %1: No es un archivo regular.\n").arg(File("pipe.key"))},
        {S("/dev/zero"), S("tolvane-cli: /dev/zero: No es un archivo regular.\n")},
    };
    for (const auto& entry : cases) {
        for (const char* command : {"key", "convert"}) {
            WriteAll(File("a.mp3"), "data");
            const Result result = Run({S(command), S("--key"), entry.key, File("a.mp3")});
            EXPECT_EQ(result.status, 1) << entry.key.toStdString();
            EXPECT_EQ(result.err, entry.error);
            EXPECT_TRUE(result.out.isEmpty());
            EXPECT_FALSE(QFile::exists(File("a.smp")));
        }
    }
    EXPECT_EQ(ReadAll(File("partial.key")), partial) << "--key only reads";
}

// A key file the program may not read is an error, never the default key in silence.
TEST_F(CliTest, AnUnreadableKeyFileIsAnOpenError) {
    WriteAll(File("locked.key"), KeyFileText);
    ASSERT_TRUE(QFile::setPermissions(File("locked.key"), {}));
    // The program folder is open to everyone, so that a superuser's run can go on as "nobody".
    ASSERT_TRUE(QFile::setPermissions(m_dir.path(), QFileDevice::Permissions(0x7777)));
    const Result result = RunProcess({S("key"), S("--key"), File("locked.key")}, [] {
        constexpr uid_t nobody = 65534;
        if (::geteuid() == 0 && (::setgid(nobody) != 0 || ::setuid(nobody) != 0))
            ::_exit(99);
    });
    EXPECT_EQ(result.status, 1) << result.out.toStdString();
    EXPECT_EQ(result.err, S("tolvane-cli: Cannot open file \"%1\". Permiso denegado\n").arg(File("locked.key")));
    EXPECT_TRUE(result.out.isEmpty());
}

// The key in force that the program may not read is an open error naming it, never a default.
TEST_F(CliTest, AnUnreadableKeyInForceIsAnOpenError) {
    ASSERT_TRUE(QFile::setPermissions(File("HexKey.key"), {}));
    ASSERT_TRUE(QFile::setPermissions(m_dir.path(), QFileDevice::Permissions(0x7777)));
    const Result result = RunProcess({S("key")}, [] {
        constexpr uid_t nobody = 65534;
        if (::geteuid() == 0 && (::setgid(nobody) != 0 || ::setuid(nobody) != 0))
            ::_exit(99);
    });
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, S("tolvane-cli: Cannot open file \"%1\". Permiso denegado\n").arg(File("HexKey.key")));
}

// A recorded language file that cannot be used is named with the reason; the Spanish texts follow.
TEST_F(CliTest, ALanguageFileThatCannotBeUsedIsNamed) {
    WriteAll(File("tolvane.ini"), "[LANGUAGE]\r\nFILE=broken.lan\r\n");
    WriteAll(File("broken.lan"), QByteArray("\x89PNG\r\n\x1A\n\0\0\0\rIHDR"));
    Result result = Run({S("key")});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err,
              S("tolvane-cli: No se pudo usar el archivo de idioma %1: no contiene ningún texto del idioma\n")
                  .arg(File("broken.lan")));
    EXPECT_EQ(result.out, S("KIND=1\nTIME=1\nCOUNT=3\nKEY=0x01,0xFF,0x10,0xC8\n"));

    QFile::remove(File("broken.lan"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(File("broken.lan")).constData(), 0600), 0);
    result = Run({S("key")});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(
        result.err,
        S("tolvane-cli: No se pudo usar el archivo de idioma %1: No es un archivo regular.\n").arg(File("broken.lan")));
}

// A long key is an error naming the file and the limit, never a shorter key; a number that is none
// names the file and its line.
TEST_F(CliTest, KeyFileErrorsNameTheFile) {
    QByteArrayList items;
    for (int i = 0; i < 700; ++i)
        items.append(QByteArray::number(i % 250));
    WriteAll(File("long.key"), "[ROTATE]\r\nKIND=0\r\nTIME=0\r\nCOUNT=0\r\n[XOR]\r\nKEY=" + items.join(',') + "\r\n");
    WriteAll(File("bad.key"), "[ROTATE]\r\nKIND=0\r\nTIME=0\r\nCOUNT=0\r\n\r\n[XOR]\r\nKEY=1,0x\r\n");
    const struct {
        const char* key;
        QString error;
    } cases[] = {
        {"long.key", S("tolvane-cli: La llave de %1 pasa de 2047 caracteres; no se guarda ni se usa cortada.\n")
                         .arg(File("long.key"))},
        {"bad.key", S("tolvane-cli: %1, línea 7: '0x' is not a valid integer value.\n").arg(File("bad.key"))},
    };
    for (const auto& c : cases) {
        const Result result = Run({S("key"), S("--key"), File(c.key)});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, c.error);
        EXPECT_EQ(result.out, QString());
    }
}

TEST_F(CliTest, OutputThatCannotBeWrittenIsAnError) {
    const Result result = RunProcess({S("key")}, [] {
        const int full = ::open("/dev/full", O_WRONLY);
        if (full < 0 || ::dup2(full, STDOUT_FILENO) < 0)
            ::_exit(99);
    });
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              S("tolvane-cli: No se puede escribir en la salida estándar. No queda espacio en el dispositivo\n"));
}

TEST_F(CliTest, FirstStartWritesTheDefaultKeyFileAsTheWindowDoes) {
    QFile::remove(File("HexKey.key"));
    const Result result = Run({S("key")});
    EXPECT_EQ(result.out, S("KIND=0\nTIME=0\nCOUNT=0\nKEY=0x3C,0x7E,0x14,0xA9\n"));
    EXPECT_EQ(ReadAll(File("HexKey.key")),
              QByteArray("[ROTATE]\r\nKIND=0\r\nTIME=0\r\nCOUNT=0\r\n[XOR]\r\nKEY=0x3C,0x7E,0x14,0xA9\r\n"));
}

TEST_F(CliTest, ConvertTakesItsDirectionAndDestinationFromTheSource) {
    const QByteArray original = RandomBytes(5000);
    WriteAll(File("Song.MP3"), original);
    Result result = Run({S("convert"), S("Song.MP3")});
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_TRUE(result.out.isEmpty());
    EXPECT_EQ(ReadAll(File("Song.smp")), Transformed(original, true));

    result = Run({S("convert"), S("Song.smp"), S("back.mp3")});
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(ReadAll(File("back.mp3")), original);

    WriteAll(File("voice.wav"), original);
    result = Run({S("convert"), S("--to"), S("smp"), S("voice.wav")});
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(ReadAll(File("voice.smp")), Transformed(original, true));

    WriteAll(File("-dash.smp"), original);
    result = Run({S("convert"), S("--quiet"), S("--"), S("-dash.smp")});
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(ReadAll(File("-dash.mp3")), Transformed(original, false));
}

TEST_F(CliTest, AnExistingDestinationNeedsForce) {
    WriteAll(File("a.mp3"), "new");
    WriteAll(File("a.smp"), "old");
    Result result = Run({S("convert"), S("a.mp3")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              S("tolvane-cli: a.smp: ") + Spanish(Text::OVERWRITE_PROMPT).section(u'\n', 0, 0) + S(" (--force)\n"));
    EXPECT_EQ(ReadAll(File("a.smp")), QByteArray("old"));

    result = Run({S("convert"), S("--force"), S("a.mp3")});
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(ReadAll(File("a.smp")), Transformed("new", true));

    result = Run({S("convert"), S("--force"), S("--to"), S("mp3"), S("a.mp3")});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.err.startsWith(S("tolvane-cli: Cannot create file \"%1\". ").arg(File("a.mp3"))))
        << result.err.toStdString();
    EXPECT_EQ(ReadAll(File("a.mp3")), QByteArray("new"));
}

TEST_F(CliTest, WrongUsageAndMissingFilesGiveTheirStatuses) {
    WriteAll(File("x.wav"), "x");
    const struct {
        QStringList arguments;
        int status;
        QString errorContains;
    } cases[] = {
        {{}, 2, S("falta el comando")},
        {{S("play-it")}, 2, S("comando desconocido 'play-it'")},
        {{S("convert"), S("--bogus"), S("x.wav")}, 2, S("opción desconocida '--bogus'")},
        {{S("convert"), S("-x.mp3")}, 2, S("opción desconocida '-x.mp3'")},
        {{S("convert")}, 2, S("falta un operando")},
        {{S("convert"), S("a"), S("b"), S("c")}, 2, S("operando de más 'c'")},
        {{S("convert"), S("--to"), S("wav"), S("x.wav")}, 2, S("--to lleva smp o mp3")},
        {{S("convert"), S("--force=yes"), S("x.wav")}, 2, S("no lleva valor")},
        {{S("convert"), S("x.wav"), S("--key")}, 2, S("necesita un valor")},
        // The file given is named: a name with neither extension, a folder, a missing file.
        {{S("convert"), S("x.wav")}, 2, S("x.wav: ") + Spanish(Text::CONVERTION_TYPE_NOT_SELECTED)},
        {{S("convert"), File("")}, 1, File("") + S(": ") + Spanish(Text::CLI_IS_A_FOLDER)},
        {{S("convert"), S("--to"), S("mp3"), File("")}, 1, File("") + S(": ") + Spanish(Text::CLI_IS_A_FOLDER)},
        {{S("convert"), S("missing.mp3")}, 1, S("missing.mp3: ") + Spanish(Text::SELECTED_FILE_DONT_EXISTS)},
        {{S("batch"), File("")}, 2, Spanish(Text::CONVERTION_TYPE_NOT_SELECTED)},
        {{S("batch"), S("--to"), S("mp3"), S("nofolder")}, 1, Spanish(Text::SOURCE_DIR_NOT_FOUND)},
        {{S("key"), S("extra")}, 2, S("operando de más 'extra'")},
        // Before the command only the options for every command are taken.
        {{S("--to"), S("smp"), S("convert"), S("x.wav")}, 2, S("opción desconocida '--to' antes del comando")},
        {{S("-q"), S("key")}, 2, S("opción desconocida '-q' antes del comando")},
        {{S("--quiet")}, 2, S("falta el comando")},
        {{S("--key")}, 2, S("necesita un valor")},
        {{S("--quiet=yes"), S("key")}, 2, S("no lleva valor")},
        {{S("--quiet"), S("play-it")}, 2, S("comando desconocido 'play-it'")},
    };
    for (const auto& c : cases) {
        const Result result = Run(c.arguments);
        EXPECT_EQ(result.status, c.status) << c.arguments.join(u' ').toStdString();
        EXPECT_TRUE(result.err.contains(c.errorContains)) << result.err.toStdString();
    }
}

// The program itself ends with the status of the run and prints what the run prints.
TEST_F(CliTest, TheProgramEndsWithTheStatusOfTheRun) {
    const struct {
        QStringList arguments;
        int status;
    } cases[] = {
        {{S("key")}, 0},
        {{S("convert"), S("missing.mp3")}, 1},
        {{S("play-it")}, 2},
    };
    for (const auto& c : cases) {
        const Result program = RunProcess(c.arguments);
        EXPECT_EQ(program.status, c.status) << c.arguments.join(u' ').toStdString();
        const Result inProcess = Run(c.arguments);
        EXPECT_EQ(inProcess.status, program.status);
        EXPECT_EQ(inProcess.out, program.out);
        EXPECT_EQ(inProcess.err, program.err);
    }
}

TEST_F(CliTest, HelpAndVersion) {
    Result result = Run({S("--help")});
    EXPECT_EQ(result.status, 0);
    for (const char* word : {"convert", "batch", "key", "--key FILE", "--quiet", "130"})
        EXPECT_TRUE(result.out.contains(S(word))) << word;
    result = Run({S("batch"), S("--help")});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.out.contains(S("--recursive")));
    result = Run({S("--version")});
    EXPECT_TRUE(result.out.startsWith(S("tolvane-cli "))) << result.out.toStdString();
}

TEST_F(CliTest, OptionsForEveryCommandAlsoComeBeforeTheCommand) {
    WriteAll(File("other.key"), "[ROTATE]\r\nKIND=0\r\nTIME=0\r\nCOUNT=0\r\n[XOR]\r\nKEY=0x05\r\n");
    const QByteArray original = RandomBytes(1000);
    WriteAll(File("a.mp3"), original);

    Result result = Run({S("--quiet"), S("--key"), File("other.key"), S("convert"), S("a.mp3")});
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
    TAlgorithm other;
    other.Key = {0x05};
    EXPECT_EQ(ReadAll(File("a.smp")), TransformedBytes(other, original, true));

    // The same run with the options after the command gives the same.
    ASSERT_TRUE(QFile::rename(File("a.smp"), File("first.smp")));
    result = Run({S("convert"), S("--quiet"), S("--key=") + File("other.key"), S("a.mp3")});
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(ReadAll(File("a.smp")), ReadAll(File("first.smp")));

    result = Run({S("--key=") + File("other.key"), S("key")});
    EXPECT_EQ(result.out, S("KIND=0\nTIME=0\nCOUNT=0\nKEY=0x05\n"));
    result = Run({S("--help"), S("batch")});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.out.contains(S("--recursive")));
    result = Run({S("--quiet"), S("--version")});
    EXPECT_EQ(result.status, 0);
    EXPECT_TRUE(result.out.startsWith(S("tolvane-cli "))) << result.out.toStdString();
}

TEST_F(CliTest, BatchConvertsTheFilesOfTheFolderAndOnRequestItsSubfolders) {
    ASSERT_TRUE(QDir().mkpath(File("music/sub")));
    const QByteArray original = RandomBytes(3000);
    for (const char* name : {"music/a.mp3", "music/B.MP3", "music/c.smp", "music/sub/d.mp3"})
        WriteAll(File(name), original);
    Result result = Run({S("batch"), S("--to"), S("smp"), S("music")});
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, Spanish(Text::CONVERSION_ENDED) + u'\n');
    EXPECT_EQ(Names("music"), QStringList({S("B.MP3"), S("B.smp"), S("a.mp3"), S("a.smp"), S("c.smp")}));
    EXPECT_EQ(ReadAll(File("music/B.smp")), Transformed(original, true));
    EXPECT_EQ(ReadAll(File("music/c.smp")), original);

    result = Run({S("batch"), S("--quiet"), S("--recursive"), S("--force"), S("--to"), S("smp"), S("music")});
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_TRUE(result.out.isEmpty());
    EXPECT_EQ(ReadAll(File("music/sub/d.smp")), Transformed(original, true));

    ASSERT_TRUE(QDir().mkpath(File("empty")));
    result = Run({S("batch"), S("--to"), S("mp3"), S("empty")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, S("tolvane-cli: ") + FormatText(Spanish(Text::FILES_OF_TYPE_NOT_FOUND), S(".smp")) + u'\n');
}

TEST_F(CliTest, MessagesComeFromTheRecordedLanguage) {
    TLanguage english = Spanish();
    english[Text::CONVERSION_ENDED] = S("Conversion finished.");
    SaveLanguage(File("eng.lan"), english);
    WriteAll(File("tolvane.ini"), "[AUDIO]\r\nDEVICE=-1\r\n[LANGUAGE]\r\nFILE=eng.lan\r\n");
    ASSERT_TRUE(QDir().mkpath(File("music")));
    WriteAll(File("music/a.mp3"), "abc");
    EXPECT_EQ(Run({S("batch"), S("--to"), S("smp"), S("music")}).out, S("Conversion finished.\n"));

    // A recorded file that is gone: the language the window speaks while it asks for another, the
    // locale's when its file is there, else the built-in texts.
    WriteAll(File("tolvane.ini"), "[LANGUAGE]\r\nFILE=gone.lan\r\n");
    for (const auto& [locale, expected] : {std::pair{"es_ES.UTF-8", QString(Spanish(Text::CONVERSION_ENDED) + u'\n')},
                                           std::pair{"en_US.UTF-8", S("Conversion finished.\n")}}) {
        const ScopedEnvironment messages("LC_ALL", locale);
        EXPECT_EQ(Run({S("batch"), S("--force"), S("--to"), S("smp"), S("music")}).out, expected) << locale;
    }
}

TEST_F(CliTest, AFileSizeLimitGivesTheWriteErrorAndLeavesNothingBehind) {
    WriteAll(File("big.mp3"), RandomBytes(300 * 1024));
    WriteAll(File("big.smp"), "old");
    const Result result = RunProcess({S("convert"), S("--force"), S("big.mp3")}, [] {
        const rlimit limit{64 * 1024, 64 * 1024};
        ::setrlimit(RLIMIT_FSIZE, &limit);
    });
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.err.startsWith(S("tolvane-cli: Cannot write file \"%1\". ").arg(File("big.smp"))))
        << result.err.toStdString();
    EXPECT_EQ(ReadAll(File("big.smp")), QByteArray("old"));
    EXPECT_EQ(Names(), QStringList({S("HexKey.key"), S("big.mp3"), S("big.smp"), S("tolvane-cli")}));
}

// What the program wrote to a terminal standard error, read once it has ended.
QByteArray TerminalOutput(int master) {
    QByteArray output;
    char chunk[4096];
    for (ssize_t got; (got = ::read(master, chunk, sizeof chunk)) > 0;)
        output.append(chunk, got);
    return output;
}

TEST_F(CliTest, ProgressIsDrawnOnATerminalUnlessQuiet) {
    ASSERT_TRUE(QDir().mkpath(File("music")));
    for (const char* name : {"music/a.mp3", "music/b.mp3"})
        WriteAll(File(name), LooksLikeMp3BothWays(RandomBytes(4000), KeySettings()));
    for (const bool quiet : {false, true}) {
        SCOPED_TRACE(quiet);
        int master = -1;
        int slave = -1;
        ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
        QStringList arguments{S("batch"), S("--force"), S("--to"), S("smp"), S("music")};
        if (quiet)
            arguments.append(S("--quiet"));
        const Result result = RunProcess(arguments, [slave] { ::dup2(slave, STDERR_FILENO); });
        ::close(slave);
        ::fcntl(master, F_SETFL, O_NONBLOCK);
        const QString drawn = QString::fromLocal8Bit(TerminalOutput(master));
        ::close(master);
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.out, quiet ? QString() : Spanish(Text::CONVERSION_ENDED) + u'\n');
        if (quiet) {
            EXPECT_TRUE(drawn.isEmpty()) << drawn.toStdString();
            continue;
        }
        EXPECT_TRUE(drawn.startsWith(Spanish(Text::CONVERTING_FILES) + S(" [") + QString(30, u'-') + S("]   0%")))
            << drawn.toStdString();
        EXPECT_TRUE(drawn.endsWith(S("\033[J"))) << "the lines are erased at the end: " << drawn.toStdString();
    }
}

// Starts tolvane-cli with the shutdown signals blocked and sends one at once: it waits, pending,
// until the program installs its handler (which unblocks them), so it arrives at a known point.
// This function is called in the child before the program starts.
// Run in the child before the program starts: Ctrl-C is pressed while the shutdown signals are
// blocked, so it is pending when the program starts and reaches it as soon as the program handles
// signals, however late the test would have sent it.
void PressCtrlCBeforeTheProgramHandlesIt() {
    sigset_t blocked;
    sigemptyset(&blocked);
    for (const int signal : {SIGINT, SIGTERM, SIGHUP})
        sigaddset(&blocked, signal);
    sigprocmask(SIG_BLOCK, &blocked, nullptr);
    ::raise(SIGINT);
}

// Ctrl-C while the batch walks its folder cancels it: nothing is converted, and the answer is the
// cancel, not "no files found".
TEST_F(CliTest, CtrlCDuringTheFolderWalkCancelsTheBatch) {
    ASSERT_TRUE(QDir().mkpath(File("music")));
    for (const char* name : {"music/1.mp3", "music/2.mp3"})
        WriteAll(File(name), LooksLikeMp3BothWays(RandomBytes(1000), KeySettings()));
    QProcess process;
    process.setChildProcessModifier(PressCtrlCBeforeTheProgramHandlesIt);
    Start(process, {S("batch"), S("--to"), S("smp"), S("music")});
    const Result result = Finish(process);
    EXPECT_EQ(result.status, 130);
    EXPECT_EQ(result.err, S("tolvane-cli: ") + Spanish(Text::CONVERTION_CANCELLED) + u'\n');
    EXPECT_EQ(Names("music"), QStringList({S("1.mp3"), S("2.mp3")}));
}

// A signal while the batch works on a file (here: while the stand-in gain program levels it) ends
// the batch before that file is written; the files before it stay converted, nothing else is left.
TEST_F(CliTest, ASignalDuringABatchEndsItAtTheFileUnderWay) {
    ASSERT_TRUE(QDir().mkpath(File("music")));
    for (const char* name : {"1.mp3", "2.mp3", "3.mp3"})
        WriteAll(File("music/") + S(name), Mp3Fixture(name));
    QStringList order;
    WalkDirectory(
        File("music"), S(".mp3"), false, [&](const QString& path) { order.append(path); }, nullptr, S("*.*"), {},
        nullptr);
    ASSERT_EQ(order.size(), 3);
    const QString held = order[1].mid(order[1].lastIndexOf(u'/') + 1);
    // The program is given a private copy: the file held is known by the name it holds. Its
    // levelling is held until the signal has been sent.
    WriteAll(File("mp3gain"),
             QStringLiteral("#!/bin/sh\nif grep -qF '%1' \"$3\"; then : > '%2'; while test ! -e '%3'; do sleep 0.01; "
                            "done; fi\n")
                 .arg(held, File("started"), File("signalled"))
                 .toUtf8());
    ASSERT_TRUE(QFile::setPermissions(File("mp3gain"), QFileDevice::ReadOwner | QFileDevice::ExeOwner));

    QProcess process;
    // One levelling at a time: the files after the one held are not begun.
    Start(process, {S("batch"), S("--normalize"), S("--jobs"), S("1"), S("--to"), S("smp"), S("music")});
    ASSERT_TRUE(WaitWhileRunning(process, [&] { return QFile::exists(File("started")); }))
        << "the batch never levelled " << held.toStdString();
    ASSERT_TRUE(SignalProcess(process, SIGTERM));
    WriteAll(File("signalled"), {});
    const Result result = Finish(process);

    EXPECT_EQ(result.status, 128 + SIGTERM);
    EXPECT_TRUE(result.err.endsWith(Spanish(Text::CONVERTION_CANCELLED) + u'\n')) << result.err.toStdString();
    for (qsizetype i = 0; i < order.size(); ++i)
        EXPECT_EQ(QFile::exists(order[i].chopped(4) + S(".smp")), i == 0) << order[i].toStdString();
    EXPECT_EQ(Names("music").filter(S(".part")), QStringList());
}

// Each shutdown signal ends a conversion under way at its next chunk, also one waiting on a pipe:
// the temporary file is removed, an existing destination keeps its content, the status is 128 + the
// signal's number.
TEST_F(CliTest, ASignalEndsAConversionAtOnceAndLeavesNothing) {
    const QByteArray pipe = QFile::encodeName(File("pipe.mp3"));
    ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);
    const struct {
        int signal;
        bool destinationExists;
        bool writerOpens; // else the program still waits for a writer of the pipe
    } cases[] = {
        {SIGINT, true, true},
        {SIGTERM, false, true},
        {SIGHUP, true, true},
        {SIGINT, false, false},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.signal);
        QFile::remove(File("out.smp"));
        if (entry.destinationExists)
            WriteAll(File("out.smp"), "old");
        QProcess process;
        Start(process, {S("convert"), S("--force"), S("--to"), S("smp"), File("pipe.mp3"), File("out.smp")});
        int writer = -1;
        if (entry.writerOpens) {
            WaitWhileRunning(process, [&] {
                writer = ::open(pipe.constData(), O_WRONLY | O_NONBLOCK);
                return writer >= 0;
            });
            ASSERT_GE(writer, 0) << "the conversion never opened the pipe";
            const QByteArray chunk(300 * 1024, 'x');
            ASSERT_EQ(::fcntl(writer, F_SETFL, 0), 0);
            ASSERT_EQ(::write(writer, chunk.constData(), std::size_t(chunk.size())), chunk.size());
        } else {
            // The conversion is under way once the program handles the signal itself.
            ASSERT_TRUE(WaitUntilCatching(process, entry.signal)) << Finish(process).err.toStdString();
        }
        ASSERT_TRUE(SignalProcess(process, entry.signal));
        const Result result = Finish(process); // the writer is still open: the pipe has not ended
        if (writer >= 0)
            ::close(writer);

        EXPECT_EQ(result.status, 128 + entry.signal) << result.err.toStdString();
        EXPECT_EQ(result.err, S("tolvane-cli: ") + Spanish(Text::CONVERTION_CANCELLED) + u'\n');
        if (entry.destinationExists)
            EXPECT_EQ(ReadAll(File("out.smp")), "old");
        else
            EXPECT_FALSE(QFile::exists(File("out.smp")));
        EXPECT_EQ(Names().filter(S(".part")), QStringList());
    }
}

// Only regular files (and links to them) are sources of a batch: a pipe, a broken link or a socket
// of the source type is skipped with a line on standard error instead of hanging or failing the batch.
TEST_F(CliTest, ABatchSkipsWhatIsNoFile) {
    ASSERT_TRUE(QDir().mkpath(File("music")));
    const QByteArray song = LooksLikeMp3BothWays(RandomBytes(1000), KeySettings());
    WriteAll(File("music/song.mp3"), song);
    ASSERT_TRUE(QFile::link(File("music/song.mp3"), File("music/link.mp3")));
    ASSERT_TRUE(QFile::link(File("music/gone.mp3"), File("music/broken.mp3")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(File("music/pipe.mp3")).constData(), 0600), 0);
    const Result result = Run({S("batch"), S("--to"), S("smp"), S("music")});
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    QStringList skipped = result.err.split(u'\n', Qt::SkipEmptyParts);
    skipped.sort();
    EXPECT_EQ(skipped, QStringList({S("tolvane-cli: music/broken.mp3: No es un archivo regular; se omite."),
                                    S("tolvane-cli: music/pipe.mp3: No es un archivo regular; se omite.")}));
    EXPECT_EQ(ReadAll(File("music/song.smp")), Transformed(song, true));
    EXPECT_EQ(ReadAll(File("music/link.smp")), Transformed(song, true));
}

// Playing something that is no file fails at once instead of waiting on it.
TEST_F(CliTest, PlayingAPipeFailsAtOnce) {
    ASSERT_EQ(::mkfifo(QFile::encodeName(File("pipe.smp")).constData(), 0600), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(File("pipe.mp3")).constData(), 0600), 0);
    for (const char* name : {"pipe.smp", "pipe.mp3"}) {
        const Result result = Run({S("play"), S("--device"), S("0"), File(name)});
        EXPECT_EQ(result.status, 1) << name;
        EXPECT_FALSE(result.err.isEmpty());
    }
    const Result result = Run({S("play"), S("--device"), S("0"), File("pipe.smp")});
    EXPECT_EQ(result.err, S("tolvane-cli: %1: No es un archivo regular.\n").arg(File("pipe.smp")));
}

// Two sources that one destination would take refuse the whole batch, naming both; destinations
// that exist refuse it too unless --force: up to three named, then how many more.
TEST_F(CliTest, ABatchRefusesSharedAndExistingDestinations) {
    ASSERT_TRUE(QDir().mkpath(File("music/sub")));
    for (const char* name : {"music/a.mp3", "music/sub/b.mp3", "music/sub/b.MP3"})
        WriteAll(File(name), "data");
    for (const bool recursive : {false, true}) {
        QStringList arguments{S("batch"), S("--to"), S("smp"), File("music")};
        if (recursive)
            arguments.insert(1, S("--recursive"));
        const Result result = Run(arguments);
        if (!recursive) {
            EXPECT_EQ(result.status, 0);
            QFile::remove(File("music/a.smp"));
            continue;
        }
        EXPECT_EQ(result.status, 1);
        const QString first = File("music/sub/b.mp3"), second = File("music/sub/b.MP3");
        const QString message =
            S("tolvane-cli: \"%1\" y \"%2\" se convertirían ambos en \"%3\". No se convirtió nada.\n");
        EXPECT_TRUE(result.err == message.arg(first, second, File("music/sub/b.smp")) ||
                    result.err == message.arg(second, first, File("music/sub/b.smp")))
            << result.err.toStdString();
    }
    EXPECT_EQ(Names("music"), QStringList({S("a.mp3")}));
    EXPECT_EQ(Names("music/sub"), QStringList({S("b.MP3"), S("b.mp3")}));

    ASSERT_TRUE(QFile::remove(File("music/sub/b.MP3")));
    for (const char* name : {"music/c.mp3", "music/d.mp3", "music/e.mp3"})
        WriteAll(File(name), "data");
    for (const char* name : {"music/a.smp", "music/c.smp", "music/d.smp", "music/e.smp", "music/sub/b.smp"})
        WriteAll(File(name), "old");
    Result result = Run({S("batch"), S("--recursive"), S("--to"), S("smp"), S("music")});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.err.startsWith(S("tolvane-cli: Estos archivos ya existen: \""))) << result.err.toStdString();
    EXPECT_TRUE(result.err.endsWith(S("\" y 2 más. No se convirtió nada; --force los reemplaza.\n")))
        << result.err.toStdString();
    EXPECT_EQ(ReadAll(File("music/sub/b.smp")), "old");
    for (const char* name : {"music/c.smp", "music/d.smp"})
        QFile::remove(File(name));
    result = Run({S("batch"), S("--to"), S("smp"), S("music")});
    EXPECT_EQ(result.status, 1);
    for (const char* name : {"\"music/a.smp\"", "\"music/e.smp\""})
        EXPECT_TRUE(result.err.contains(S(name))) << result.err.toStdString();
    EXPECT_FALSE(result.err.contains(S("más"))) << result.err.toStdString();
    result = Run({S("batch"), S("--force"), S("--to"), S("smp"), S("music")});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(ReadAll(File("music/e.smp")), Transformed("data", true));
}
// File names are bytes: a Latin-1 name (no UTF-8) is converted, walked and recorded in the settings
// file as it is, and messages show its odd byte escaped. The arguments go through a shell, since
// QProcess would pass them as UTF-8.
TEST_F(CliTest, NamesThatAreNotUtf8AreUsedByteForByte) {
    const QByteArray folder = QFile::encodeName(m_dir.path()) + '/';
    const auto writeBytes = [&](const QByteArray& name, const QByteArray& content) {
        FILE* made = std::fopen(QByteArray(folder + name).constData(), "wb");
        ASSERT_NE(made, nullptr) << name.constData();
        std::fwrite(content.constData(), 1, std::size_t(content.size()), made);
        std::fclose(made);
    };
    const auto readBytes = [&](const QByteArray& name) {
        QByteArray content;
        if (FILE* file = std::fopen(QByteArray(folder + name).constData(), "rb")) {
            char buffer[4096];
            for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;)
                content.append(buffer, qsizetype(got));
            std::fclose(file);
        }
        return content;
    };
    CopiedProgram();
    const auto runShell = [&](const QString& command) {
        return ::RunProcess({.program = S("/bin/sh"), .arguments = {S("-c"), command}, .folder = m_dir.path()});
    };
    const QByteArray original = RandomBytes(5000);
    writeBytes("canci\xF3n.mp3", original);
    Result result = runShell(S("./tolvane-cli convert \"$(printf 'canci\\363n.mp3')\""));
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(readBytes("canci\xF3n.smp"), Transformed(original, true));

    ASSERT_TRUE(QDir().mkpath(File("music")));
    writeBytes("music/\xE9t\xE9.mp3", original);
    result = runShell(S("./tolvane-cli batch --to smp music"));
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(readBytes("music/\xE9t\xE9.smp"), Transformed(original, true));

    result = runShell(S("./tolvane-cli convert \"$(printf 'canci\\363n.mp3')\" \"$(printf 'no\\351/x.smp')\""));
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              S("tolvane-cli: Cannot create file \"%1/no\\xE9/x.smp\". No existe el archivo o el directorio\n")
                  .arg(m_dir.path()));

    // A language file whose name is Latin-1, recorded in the settings file byte for byte.
    TLanguage english = Spanish();
    english[Text::CONVERSION_ENDED] = S("Conversion finished.");
    SaveLanguage(File("english.lan"), english);
    ASSERT_EQ(
        std::rename(QByteArray(folder + "english.lan").constData(), QByteArray(folder + "ingl\xE9s.lan").constData()),
        0);
    writeBytes("tolvane.ini", "[LANGUAGE]\r\nFILE=ingl\xE9s.lan\r\n");
    result = runShell(S("./tolvane-cli batch --force --to smp music"));
    EXPECT_EQ(result.out, S("Conversion finished.\n")) << result.err.toStdString();
}
} // namespace
