// SPDX-License-Identifier: GPL-3.0-or-later
// Conversions whose MP3 side does not look like MP3 (warnings, --strict), check naming the key that
// fits a file, and play suggesting a wrong key: end to end on a real MP3 made by lame.
#include "CliFixture.h"
#include "Codec.h"
#include "CodecFixtures.h"
#include "Language.h"
#include "ToneFiles.h"

#include <QDir>

namespace {
// The key in force (HexKey.key), two other key files and one that no test names.
const TAlgorithm InForce = MakeSettings({0x3C, 0x7E, 0x14, 0xA9}, 0, 0, 0);
const TAlgorithm Other = MakeSettings({0x01, 0xFF, 0x10, 200}, 1, 1, 3);
const TAlgorithm Third = MakeSettings({0x55, 0x66, 0x77}, 2, 0, 2);
const TAlgorithm Unknown = MakeSettings({0x99}, 0, 0, 0);

// The warnings as the command line prints them: the program, the file, the text.
const QString Program = S("tolvane-cli: ");
const QString ResultWarning = S(": El archivo resultante no parece MP3; ¿fue encriptado con otra clave?");
const QString SourceWarning = S(": El archivo origen no parece MP3; ¿ya está encriptado?");
const QString NotWritten = S(" No se escribió (--strict).");

class WrongKeyTest : public CliFixture {
protected:
    WrongKeyTest() {
        WriteAll(File("HexKey.key"), KeyFileOf(InForce));
        WriteAll(File("other.key"), KeyFileOf(Other));
        WriteAll(File("third.key"), KeyFileOf(Third));
        WriteToneMp3(File("song.mp3"), Tone{.seconds = 1.0});
        song = ReadAll(File("song.mp3"));
        WriteScrambled("song.smp", InForce);
    }

    void WriteScrambled(const char* name, const TAlgorithm& settings) const {
        WriteAll(File(name), TransformedBytes(settings, song, true));
    }

    QStringList Names(const char* folder = "") const {
        return QDir(File(folder)).entryList(QDir::Files | QDir::Hidden, QDir::Name);
    }

    // What a warning adds when another key fits: the key and the command that uses it.
    static QString KeyNote(const QString& key, const QString& command) {
        return S(" La llave %1 sí lo desencripta en MP3. Para usarla: tolvane-cli %2").arg(key, command);
    }

    QByteArray song;
};

TEST_F(WrongKeyTest, ConvertWarnsWithoutChangingTheConversionAndStrictWritesNothing) {
    Result result = Run({S("convert"), S("song.smp"), S("right.mp3")});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, QString()) << "the right key gives MP3";
    EXPECT_EQ(ReadAll(File("right.mp3")), song);

    result = Run({S("convert"), S("--key"), S("other.key"), S("song.smp"), S("wrong.mp3")});
    EXPECT_EQ(result.status, 0);
    // The key in force fits where the one given does not.
    EXPECT_EQ(result.err, Program + S("wrong.mp3") + ResultWarning +
                              KeyNote(File("HexKey.key"),
                                      S("convert --force --key %1 song.smp wrong.mp3").arg(File("HexKey.key"))) +
                              u'\n');
    EXPECT_EQ(ReadAll(File("wrong.mp3")), TransformedBytes(Other, ReadAll(File("song.smp")), false));

    // Scrambling a file that is scrambled already.
    result = Run({S("convert"), S("--to"), S("smp"), S("song.smp"), S("twice.smp")});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, Program + S("song.smp") + SourceWarning + u'\n');
    EXPECT_TRUE(QFile::exists(File("twice.smp")));

    const QStringList before = Names();
    result = Run({S("convert"), S("--strict"), S("--key"), S("other.key"), S("song.smp"), S("strict.mp3")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, Program + S("strict.mp3") + ResultWarning +
                              KeyNote(File("HexKey.key"),
                                      S("convert --force --key %1 song.smp strict.mp3").arg(File("HexKey.key"))) +
                              NotWritten + u'\n');
    result = Run({S("convert"), S("--strict"), S("--to"), S("smp"), S("song.smp"), S("strict.smp")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, Program + S("song.smp") + SourceWarning + NotWritten + u'\n');
    EXPECT_EQ(Names(), before) << "nothing written, nothing left behind";

    result = Run({S("convert"), S("--strict"), S("--force"), S("song.mp3")});
    EXPECT_EQ(result.status, 0) << "a real MP3 passes --strict: " << result.err.toStdString();
    EXPECT_EQ(ReadAll(File("song.smp")), TransformedBytes(InForce, song, true));
}

TEST_F(WrongKeyTest, BatchNamesEachFileAtTheEndWithACountAndStrictSkipsOnlyThoseFiles) {
    ASSERT_TRUE(QDir().mkpath(File("music")));
    WriteScrambled("music/a.smp", InForce);
    WriteScrambled("music/b.smp", Other);
    WriteScrambled("music/c.smp", InForce);
    Result result = Run({S("batch"), S("--to"), S("mp3"), S("music")});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err,
              Program + S("music/b.mp3") + ResultWarning + u'\n' + Program + S("Archivos que no parecen MP3: 1.\n"));
    EXPECT_EQ(result.out, Spanish(Text::CONVERSION_ENDED) + u'\n');
    for (const char* name : {"music/a.mp3", "music/b.mp3", "music/c.mp3"})
        EXPECT_TRUE(QFile::exists(File(name))) << name;

    WriteScrambled("music/d.smp", Third);
    for (const char* name : {"music/a.mp3", "music/b.mp3", "music/c.mp3"})
        QFile::remove(File(name));
    result = Run({S("batch"), S("--strict"), S("--to"), S("mp3"), S("music")});
    EXPECT_EQ(result.status, 1);
    QStringList lines = result.err.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 3) << result.err.toStdString();
    EXPECT_EQ(lines.takeLast(), Program + S("Archivos que no parecen MP3 y no se escribieron: 2."));
    lines.sort();
    EXPECT_EQ(lines, QStringList({Program + S("music/b.mp3") + ResultWarning + NotWritten,
                                  Program + S("music/d.mp3") + ResultWarning + NotWritten}));
    EXPECT_EQ(Names("music"), QStringList({S("a.mp3"), S("a.smp"), S("b.smp"), S("c.mp3"), S("c.smp"), S("d.smp")}));
    EXPECT_EQ(ReadAll(File("music/a.mp3")), song);
}

TEST_F(WrongKeyTest, CheckNamesTheKeyThatFitsAmongThree) {
    WriteScrambled("third.smp", Third);
    const QStringList keys{S("--key"), S("other.key"), S("--key"), S("HexKey.key"), S("--key=third.key")};
    Result result = Run(QStringList{S("check")} + keys + QStringList{S("song.mp3"), S("song.smp"), S("third.smp")});
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, S("song.mp3: parece MP3\n"
                            "song.smp: no parece MP3; lo desencripta en MP3: HexKey.key\n"
                            "third.smp: no parece MP3; lo desencripta en MP3: third.key\n"));
    EXPECT_EQ(result.err, QString());

    // A ".smp" that no key fits fails the check; the others are still told.
    WriteScrambled("lost.smp", Unknown);
    result = Run(QStringList{S("check")} + keys + QStringList{S("lost.smp"), S("song.smp")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, S("lost.smp: no parece MP3; ninguna clave lo desencripta en MP3\n"
                            "song.smp: no parece MP3; lo desencripta en MP3: HexKey.key\n"));

    // Without --key the key in force is tried.
    result = Run({S("check"), S("song.smp"), S("third.smp")});
    EXPECT_EQ(result.status, 1);
    const QStringList lines = result.out.split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines[0].startsWith(S("song.smp: no parece MP3; lo desencripta en MP3: ")));
    EXPECT_TRUE(lines[0].endsWith(S("/HexKey.key"))) << lines[0].toStdString();
    EXPECT_EQ(lines[1], S("third.smp: no parece MP3; ninguna clave lo desencripta en MP3"));

    // A file that cannot be read fails; a key file that cannot be read is an error before anything.
    result = Run({S("check"), S("missing.smp"), S("song.smp")});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.err.startsWith(S("tolvane-cli: Cannot open file \"%1\". ").arg(File("missing.smp"))))
        << result.err.toStdString();
    EXPECT_TRUE(result.out.startsWith(S("song.smp: no parece MP3; lo desencripta"))) << result.out.toStdString();
    result = Run({S("check"), S("--key"), S("missing.key"), S("--key"), S("other.key"), S("song.smp")});
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.err.startsWith(S("tolvane-cli: Cannot open file \"%1\". ").arg(File("missing.key"))))
        << result.err.toStdString();
    EXPECT_EQ(result.out, QString());
}

// Genuine files with a tail players ignore are MP3 to convert, --strict and check alike.
TEST_F(WrongKeyTest, TailsAfterTheLastFrameAreNoFalseAlarm) {
    for (const QByteArray& tail : {QByteArray(1, '\0'), QByteArray("\r\n"), QByteArray(300, '\x7F')}) {
        SCOPED_TRACE(tail.size());
        WriteAll(File("tail.mp3"), song + tail);
        Result result = Run({S("convert"), S("--strict"), S("--force"), S("tail.mp3")});
        EXPECT_EQ(result.status, 0) << result.err.toStdString();
        EXPECT_EQ(result.err, QString());
        result = Run({S("check"), S("tail.mp3"), S("tail.smp")});
        EXPECT_EQ(result.status, 0) << result.err.toStdString();
        const QStringList lines = result.out.split(u'\n', Qt::SkipEmptyParts);
        ASSERT_EQ(lines.size(), 2);
        EXPECT_EQ(lines[0], S("tail.mp3: parece MP3"));
        EXPECT_TRUE(lines[1].startsWith(S("tail.smp: no parece MP3; lo desencripta en MP3: ")))
            << lines[1].toStdString();
    }
}

// A file of a few frames is too short to tell: no warning, --strict writes it, and check says so
// with the keys it tried, and passes.
TEST_F(WrongKeyTest, AFewFramesAreTooShortToTell) {
    WriteAll(File("short.mp3"), song.left(600));
    WriteAll(File("short.smp"), TransformedBytes(InForce, song.left(600), true));
    Result result = Run({S("convert"), S("--strict"), S("short.mp3"), S("made.smp")});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, QString());
    result = Run({S("convert"), S("--strict"), S("--key"), S("other.key"), S("short.smp"), S("made.mp3")});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, QString());
    EXPECT_TRUE(QFile::exists(File("made.smp")) && QFile::exists(File("made.mp3")));

    result = Run({S("check"), S("--key"), S("HexKey.key"), S("--key"), S("other.key"), S("short.mp3"), S("short.smp")});
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, S("short.mp3: no se puede saber si es MP3 (muy corto o dañado)\n"
                            "short.smp: no se puede saber si es MP3 (muy corto o dañado); no se puede saber si lo "
                            "desencripta en MP3: HexKey.key, other.key\n"));
}

// The keys kept when the key in force was replaced: listed oldest first with their moments, and
// tried by check, newest first, when none of the other keys fits.
TEST_F(WrongKeyTest, CheckTriesTheKeptKeysAndKeyListsThem) {
    ASSERT_TRUE(QDir().mkpath(File("keys")));
    WriteAll(File("keys/HexKey-20250101-101010.key"), KeyFileOf(Other));
    WriteAll(File("keys/HexKey-20250101-101010-2.key"), KeyFileOf(Third));
    WriteAll(File("keys/HexKey-20241231-235959.key"), "[XOR]\r\nKEY=1,zz\r\n"); // cannot be read: left out
    WriteAll(File("keys/notes.txt"), KeyFileOf(Unknown));
    WriteAll(File("keys/HexKey-2025.key"), KeyFileOf(Unknown));
    WriteScrambled("other.smp", Other);
    WriteScrambled("third.smp", Third);
    WriteScrambled("lost.smp", Unknown);

    Result result = Run({S("key"), S("--list")});
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, S("2024-12-31 23:59:59  %1\n2025-01-01 10:10:10  %2\n2025-01-01 10:10:10  %3\n")
                              .arg(File("keys/HexKey-20241231-235959.key"), File("keys/HexKey-20250101-101010.key"),
                                   File("keys/HexKey-20250101-101010-2.key")));

    result = Run({S("check"), S("song.smp"), S("other.smp"), S("third.smp"), S("lost.smp")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, S("song.smp: no parece MP3; lo desencripta en MP3: %1\n"
                            "other.smp: no parece MP3; lo desencripta en MP3: %2\n"
                            "third.smp: no parece MP3; lo desencripta en MP3: %3\n"
                            "lost.smp: no parece MP3; ninguna clave lo desencripta en MP3\n")
                              .arg(File("HexKey.key"), File("keys/HexKey-20250101-101010.key"),
                                   File("keys/HexKey-20250101-101010-2.key")));

    // After the --key files: a kept key fits where they do not.
    result = Run({S("check"), S("--key"), S("other.key"), S("third.smp")});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(
        result.out,
        S("third.smp: no parece MP3; lo desencripta en MP3: %1\n").arg(File("keys/HexKey-20250101-101010-2.key")));

    // No kept keys: nothing listed.
    QDir(File("keys")).removeRecursively();
    result = Run({S("key"), S("--list")});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, QString());
}

TEST_F(WrongKeyTest, PlaySuggestsAWrongKeyOnlyWhenTheUnscrambledStartIsNoMp3) {
    WriteAll(File("noise.mp3"), QByteArray(8192, '\x5A'));
    WriteAll(File("noise.smp"), QByteArray(8192, '\x5A'));
    EXPECT_TRUE(QFile::copy(QString::fromUtf8(TestBinDir) + S("/bass_sndfile.so"), File("bass_sndfile.so")));
    const struct {
        QStringList arguments;
        QString error;
    } cases[] = {
        {{S("--key"), S("other.key"), S("song.smp")},
         S("tolvane-cli: song.smp: No se le pudo dar play (unsupported file format) (¿clave equivocada?)") +
             KeyNote(File("HexKey.key"), S("play --key %1 song.smp").arg(File("HexKey.key"))) + u'\n'},
        {{S("noise.smp")},
         S("tolvane-cli: noise.smp: No se le pudo dar play (unsupported file format) (¿clave equivocada?)\n")},
        {{S("noise.mp3")}, S("tolvane-cli: noise.mp3: No se le pudo dar play (unsupported file format)\n")},
    };
    for (const auto& c : cases) {
        const Result result = Run(QStringList{S("play"), S("--device"), S("0")} + c.arguments);
        EXPECT_EQ(result.status, 1) << c.arguments.join(u' ').toStdString();
        EXPECT_EQ(result.err, c.error);
    }
}
// A result that does not look like MP3 names a kept key that fits and the command that uses it;
// that command gives the MP3. Play names it too.
TEST_F(WrongKeyTest, ConvertAndPlayNameAKeptKeyThatFitsAndHowToUseIt) {
    ASSERT_TRUE(QDir().mkpath(File("keys")));
    const QString kept = File("keys/HexKey-20250101-101010.key");
    WriteAll(kept, KeyFileOf(Other));
    WriteAll(File("keys/HexKey-20250202-101010.key"), KeyFileOf(Third));
    WriteScrambled("other.smp", Other);
    const QString command = S("convert --force --key %1 other.smp out.mp3").arg(kept);
    Result result = Run({S("convert"), S("other.smp"), S("out.mp3")});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, Program + S("out.mp3") + ResultWarning + KeyNote(kept, command) + u'\n');
    EXPECT_NE(ReadAll(File("out.mp3")), song);

    result = Run(command.split(u' '));
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(result.err, QString());
    EXPECT_EQ(ReadAll(File("out.mp3")), song);

    result = Run({S("play"), S("--device"), S("0"), S("other.smp")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              S("tolvane-cli: other.smp: No se le pudo dar play (unsupported file format) (¿clave equivocada?)") +
                  KeyNote(kept, S("play --key %1 other.smp").arg(kept)) + u'\n');

    // No key fits: the warning alone.
    WriteScrambled("lost.smp", Unknown);
    result = Run({S("convert"), S("lost.smp"), S("lost.mp3")});
    EXPECT_EQ(result.err, Program + S("lost.mp3") + ResultWarning + u'\n');
}

// Scrambling with a key that changes nothing writes a copy of the MP3: the command says so, and
// --strict refuses before anything is written.
TEST_F(WrongKeyTest, AKeyThatChangesNothingIsPointedOutAndStrictRefusesIt) {
    const QString warning = Program + Spanish(Text::KEY_CHANGES_NOTHING) + u'\n';
    for (const QByteArray& key : {QByteArray("[XOR]\r\nKEY=\r\n[ROTATE]\r\nKIND=0\r\nTIME=0\r\nCOUNT=0\r\n"),
                                  QByteArray("[XOR]\r\nKEY=0,0\r\n[ROTATE]\r\nKIND=1\r\nTIME=0\r\nCOUNT=8\r\n")}) {
        SCOPED_TRACE(key.toStdString());
        WriteAll(File("empty.key"), key);
        QFile::remove(File("copy.smp"));
        Result result = Run({S("convert"), S("--key"), S("empty.key"), S("song.mp3"), S("copy.smp")});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, warning);
        EXPECT_EQ(ReadAll(File("copy.smp")), song);

        const QStringList before = Names();
        result = Run({S("convert"), S("--strict"), S("--key"), S("empty.key"), S("song.mp3"), S("strict.smp")});
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, Program + Spanish(Text::KEY_CHANGES_NOTHING) + NotWritten + u'\n');
        EXPECT_EQ(Names(), before) << "nothing written";

        ASSERT_TRUE(QDir().mkpath(File("music")));
        WriteAll(File("music/a.mp3"), song);
        result = Run({S("batch"), S("--force"), S("--key"), S("empty.key"), S("--to"), S("smp"), S("music")});
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.err, warning);
        EXPECT_EQ(ReadAll(File("music/a.smp")), song);

        // Unscrambling with it, and scrambling with a key that changes something, say nothing of it.
        result = Run({S("convert"), S("--force"), S("--key"), S("empty.key"), S("copy.smp"), S("back.mp3")});
        EXPECT_EQ(result.err, QString());
        result = Run({S("convert"), S("--force"), S("song.mp3"), S("changed.smp")});
        EXPECT_EQ(result.err, QString());
    }
}
} // namespace
