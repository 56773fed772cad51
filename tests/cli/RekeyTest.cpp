// SPDX-License-Identifier: GPL-3.0-or-later
// rekey: .smp files moved from an old key to a new one in place, end to end on real MP3s made by lame.
#include "CliFixture.h"
#include "Codec.h"
#include "CodecFixtures.h"
#include "ToneFiles.h"

#include <QDir>
#include <QDirIterator>
#include <csignal>

namespace {
// The key in force (the new key), the newest kept key (the old one) and an older kept key.
const TAlgorithm New = MakeSettings({0x3C, 0x7E, 0x14, 0xA9}, 0, 0, 0);
const TAlgorithm Old = MakeSettings({0x01, 0xFF, 0x10, 200}, 1, 1, 3);
const TAlgorithm Older = MakeSettings({0x55, 0x66, 0x77}, 2, 0, 2);
const TAlgorithm Unknown = MakeSettings({0x99, 0x42}, 1, 0, 5);

const QString NotFitting = S(": la clave anterior no lo desencripta en MP3; se deja como está");

QString Summary(int rescrambled, int alreadyDone, int notFitting, int failed) {
    return S("Reencriptados: %1. Ya hechos: %2. No encajan con la clave anterior: %3. Fallidos: %4.\n")
        .arg(rescrambled)
        .arg(alreadyDone)
        .arg(notFitting)
        .arg(failed);
}

class RekeyTest : public CliFixture {
protected:
    RekeyTest() {
        WriteAll(File("HexKey.key"), KeyFileOf(New));
        EXPECT_TRUE(QDir().mkpath(File("keys")));
        WriteAll(File("keys/HexKey-20240101-000000.key"), KeyFileOf(Older));
        WriteAll(File("keys/HexKey-20250101-101010.key"), KeyFileOf(Old));
        EXPECT_TRUE(QDir().mkpath(File("music/sub")));
        WriteToneMp3(File("a.mp3"), Tone{.seconds = 1.0});
        WriteToneMp3(File("b.mp3"), Tone{.seconds = 1.5, .frequency = 660.0});
        songA = ReadAll(File("a.mp3"));
        songB = ReadAll(File("b.mp3"));
    }

    void WriteScrambled(const char* name, const TAlgorithm& settings, const QByteArray& song) const {
        WriteAll(File(name), TransformedBytes(settings, song, true));
    }

    // A folder of each kind of file: two made with the old key (one named in capitals), one with the
    // new key, one with an older kept key, a plain MP3 and noise under ".smp" names, a file of
    // another type and, in a subfolder, one more made with the old key.
    void WriteMixedFolder() const {
        WriteScrambled("music/a.smp", Old, songA);
        WriteScrambled("music/B.SMP", Old, songB);
        WriteScrambled("music/c.smp", New, songA);
        WriteScrambled("music/older.smp", Older, songB);
        WriteAll(File("music/plain.smp"), songA);
        WriteAll(File("music/noise.smp"), RandomBytes(64 * 1024));
        WriteAll(File("music/notes.txt"), "notes\n");
        WriteScrambled("music/sub/d.smp", Old, songB);
    }

    // Every file under folder, hidden ones too, with its content.
    QMap<QString, QByteArray> Tree(const char* folder) const {
        QMap<QString, QByteArray> tree;
        QDirIterator it(File(folder), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            tree.insert(QDir(File(folder)).relativeFilePath(path), ReadAll(path));
        }
        return tree;
    }

    static QStringList SortedLines(const QString& text) {
        QStringList lines = text.split(u'\n', Qt::SkipEmptyParts);
        lines.sort();
        return lines;
    }

    QByteArray songA;
    QByteArray songB;
};

TEST_F(RekeyTest, MixedFolderIsRescrambledWhereTheOldKeyFitsAndTheRestIsLeftAlone) {
    WriteMixedFolder();
    QMap<QString, QByteArray> expected = Tree("music");
    const Result result = Run({S("rekey"), S("music")});
    EXPECT_EQ(result.status, 1) << "files that do not fit the old key";
    EXPECT_EQ(result.out, Summary(2, 1, 3, 0));
    EXPECT_EQ(SortedLines(result.err), QStringList({S("tolvane-cli: music/noise.smp") + NotFitting,
                                                    S("tolvane-cli: music/older.smp") + NotFitting,
                                                    S("tolvane-cli: music/plain.smp") + NotFitting}));
    // Each re-scrambled file is its plain MP3 converted with the new key; nothing else changed or
    // was left behind, and no plain MP3 reached the folder.
    expected[S("a.smp")] = TransformedBytes(New, songA, true);
    expected[S("B.SMP")] = TransformedBytes(New, songB, true);
    EXPECT_EQ(Tree("music"), expected);
}

TEST_F(RekeyTest, RunAgainAfterAnInterruptionScramblesNothingTwice) {
    WriteMixedFolder();
    // A run cut off after some files: those are done, the others still have the old key.
    WriteScrambled("music/a.smp", New, songA);
    Result result = Run({S("rekey"), S("--recursive"), S("--quiet"), S("music")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, QString()) << "--quiet: no summary";
    const QMap<QString, QByteArray> done = Tree("music");
    EXPECT_EQ(done.value(S("a.smp")), TransformedBytes(New, songA, true));
    EXPECT_EQ(done.value(S("B.SMP")), TransformedBytes(New, songB, true));
    EXPECT_EQ(done.value(S("sub/d.smp")), TransformedBytes(New, songB, true)) << "--recursive";

    result = Run({S("rekey"), S("--recursive"), S("music")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, Summary(0, 4, 3, 0));
    EXPECT_EQ(Tree("music"), done);
}

// A real interruption: SIGTERM once the handler is in place ends the run at its next chunk with the
// file under way as it was; the run again finishes the job.
TEST_F(RekeyTest, SignalLeavesEachFileWholeAndARunAgainFinishes) {
    constexpr int Files = 12;
    for (int i = 0; i < Files; ++i)
        WriteScrambled(qPrintable(S("music/%1.smp").arg(i)), Old, i % 2 ? songA : songB);
    QProcess process;
    Start(process, {S("rekey"), S("music")});
    const bool caught = WaitUntilCatching(process, SIGTERM);
    if (caught)
        SignalProcess(process, SIGTERM);
    const Result first = Finish(process);
    EXPECT_TRUE(first.status == 0 || first.status == 128 + SIGTERM) << first.status;
    EXPECT_TRUE(first.out.startsWith(S("Reencriptados: "))) << "the summary, also after the signal";
    const auto check = [&](const QMap<QString, QByteArray>& tree, bool allDone) {
        EXPECT_EQ(tree.size(), Files) << "no temporary or plain file left";
        for (int i = 0; i < Files; ++i) {
            const QByteArray& song = i % 2 ? songA : songB;
            const QByteArray content = tree.value(S("%1.smp").arg(i));
            const bool rekeyed = content == TransformedBytes(New, song, true);
            EXPECT_TRUE(rekeyed || (!allDone && content == TransformedBytes(Old, song, true))) << i;
        }
    };
    check(Tree("music"), false);
    const Result second = Run({S("rekey"), S("music")});
    EXPECT_EQ(second.status, 0) << second.err.toStdString();
    check(Tree("music"), true);
}

TEST_F(RekeyTest, FromAndToKeyFilesAndTheRefusalWithoutAKeptKey) {
    WriteAll(File("older.key"), KeyFileOf(Older));
    WriteAll(File("unknown.key"), KeyFileOf(Unknown));
    WriteScrambled("music/older.smp", Older, songB);
    WriteScrambled("music/a.smp", Old, songA);
    const QByteArray keyInForce = ReadAll(File("HexKey.key"));
    Result result = Run({S("rekey"), S("--from"), S("older.key"), S("--to=unknown.key"), S("music/older.smp"),
                         S("music/a.smp"), S("music/missing.smp")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.out, Summary(1, 0, 1, 1));
    const QStringList lines = SortedLines(result.err);
    ASSERT_EQ(lines.size(), 2) << result.err.toStdString();
    EXPECT_TRUE(lines[0].startsWith(S("tolvane-cli: Cannot open file \"%1\". ").arg(File("music/missing.smp"))))
        << lines[0].toStdString();
    EXPECT_EQ(lines[1], S("tolvane-cli: music/a.smp") + NotFitting);
    EXPECT_EQ(ReadAll(File("music/older.smp")), TransformedBytes(Unknown, songB, true));
    EXPECT_EQ(ReadAll(File("music/a.smp")), TransformedBytes(Old, songA, true));
    EXPECT_EQ(ReadAll(File("HexKey.key")), keyInForce) << "the key in force is only read";

    // Without kept keys the old key must be named; nothing is touched.
    QDir(File("keys")).removeRecursively();
    result = Run({S("rekey"), S("music")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err,
              S("tolvane-cli: No hay ninguna llave conservada en %1; indique la clave anterior con --from.\n")
                  .arg(File("keys/")));
    EXPECT_EQ(ReadAll(File("music/a.smp")), TransformedBytes(Old, songA, true));
}
} // namespace
