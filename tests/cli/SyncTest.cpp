// SPDX-License-Identifier: GPL-3.0-or-later
// sync end to end: the summary, the dry run, the refusal after a key change, and runs killed at
// chosen moments and run again.
#include "CliFixture.h"
#include "Codec.h"
#include "CodecFixtures.h"
#include "LoudTone.h"
#include "ToneFiles.h"

#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <csignal>
#include <sys/stat.h>

namespace {
const TAlgorithm Key = MakeSettings({0x3C, 0x7E, 0x14, 0xA9}, 0, 0, 0);
const TAlgorithm NewKey = MakeSettings({0x01, 0xFF, 0x10, 200}, 1, 1, 3);

QString Summary(int converted, int upToDate, int removed, int failed) {
    return S("Convertidos: %1. Al día: %2. Borrados: %3. Fallidos: %4.\n")
        .arg(converted)
        .arg(upToDate)
        .arg(removed)
        .arg(failed);
}

class SyncTest : public CliFixture {
protected:
    SyncTest() {
        WriteAll(File("HexKey.key"), KeyFileOf(Key));
        EXPECT_TRUE(QDir().mkpath(File("src/sub")));
        WriteToneMp3(File("tone.mp3"), Tone{.seconds = 0.5});
        m_song = ReadAll(File("tone.mp3"));
        QFile::remove(File("tone.mp3"));
    }

    // Every file under folder, hidden ones too, with its size, modification time and content.
    QMap<QString, QByteArray> Tree(const char* folder) const {
        QMap<QString, QByteArray> tree;
        QDirIterator it(File(folder), QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            struct stat info {};
            EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
            const QString relative = QDir(File(folder)).relativeFilePath(path);
            // The state file holds a random salt: only its presence is compared.
            tree.insert(relative, relative == u".tolvane-sync"
                                      ? QByteArray("state")
                                      : QByteArray::number(qint64(info.st_mtim.tv_sec)) + '.' +
                                            QByteArray::number(qint64(info.st_mtim.tv_nsec)) + ' ' + ReadAll(path));
        }
        return tree;
    }

    int TargetCount(const char* folder) const {
        int count = 0;
        QDirIterator it(File(folder), {S("*.smp")}, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            it.next();
            ++count;
        }
        return count;
    }

    QByteArray m_song;
};

TEST_F(SyncTest, FirstAndIncrementalSyncsAndTheirSummaries) {
    WriteAll(File("src/a.mp3"), m_song);
    WriteAll(File("src/sub/b.mp3"), m_song.left(5000));
    Result result = Run({S("sync"), S("src"), S("dst")});
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, Summary(2, 0, 0, 0));
    EXPECT_EQ(ReadAll(File("dst/sub/b.smp")), TransformedBytes(Key, m_song.left(5000), true));

    ASSERT_TRUE(QFile::remove(File("src/a.mp3")));
    WriteAll(File("src/c.mp3"), m_song);
    WriteAll(File("dst/notes.txt"), "mine");
    result = Run({S("sync"), S("--delete"), S("--jobs"), S("2"), S("src"), S("dst")});
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, Summary(1, 1, 1, 0));
    EXPECT_FALSE(QFile::exists(File("dst/a.smp")));
    EXPECT_EQ(ReadAll(File("dst/notes.txt")), "mine");

    result = Run({S("sync"), S("--to"), S("mp3"), S("dst"), S("out")});
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(ReadAll(File("out/c.mp3")), m_song);
    EXPECT_EQ(ReadAll(File("out/sub/b.mp3")), m_song.left(5000));
}

TEST_F(SyncTest, ADryRunPrintsThePlanAndChangesNothing) {
    WriteAll(File("src/a.mp3"), m_song);
    ASSERT_EQ(Run({S("sync"), S("src"), S("dst")}).status, 0);
    WriteAll(File("src/sub/new.mp3"), m_song);
    ASSERT_TRUE(QFile::remove(File("src/a.mp3")));
    const QMap<QString, QByteArray> before = Tree("dst");

    const Result result = Run({S("sync"), S("--dry-run"), S("--delete"), S("src"), S("dst")});
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, S("src/sub/new.mp3: se convertiría en \"dst/sub/new.smp\"\n"
                            "dst/a.smp: se borraría: su origen ya no existe\n"
                            "Por convertir: 1. Al día: 0. Por borrar: 1.\n"));
    EXPECT_EQ(Tree("dst"), before);
    EXPECT_EQ(Run({S("sync"), S("--dry-run"), S("src"), S("never")}).status, 0);
    EXPECT_FALSE(QFile::exists(File("never")));
}

TEST_F(SyncTest, AKeyChangeIsToldAndNothingConvertedUntilForce) {
    WriteAll(File("src/a.mp3"), m_song);
    ASSERT_EQ(Run({S("sync"), S("src"), S("dst")}).status, 0);
    WriteAll(File("HexKey.key"), KeyFileOf(NewKey));
    WriteAll(File("src/b.mp3"), m_song);
    const QMap<QString, QByteArray> before = Tree("dst");

    Result result = Run({S("sync"), S("src"), S("dst")});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, S("tolvane-cli: La llave cambió desde la última sincronización de \"dst\" y 1 archivos .smp "
                            "de la sincronización están encriptados con otra llave. No se convirtió nada: "
                            "reencríptelos con 'tolvane-cli rekey' o conviértalo todo de nuevo con --force.\n"));
    EXPECT_EQ(Tree("dst"), before);

    result = Run({S("sync"), S("--force"), S("src"), S("dst")});
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, Summary(2, 0, 0, 0));
    EXPECT_EQ(ReadAll(File("dst/a.smp")), TransformedBytes(NewKey, m_song, true));
    EXPECT_EQ(Run({S("sync"), S("src"), S("dst")}).out, Summary(0, 2, 0, 0));
}

// After a key change, rekey moves the targets to the new key in place and keeps their times, so the
// next sync finds them up to date, records the new key and converts nothing.
TEST_F(SyncTest, AfterARekeyTheNextSyncConvertsNothing) {
    WriteAll(File("src/a.mp3"), m_song);
    WriteAll(File("src/sub/b.mp3"), m_song);
    ASSERT_EQ(Run({S("sync"), S("src"), S("dst")}).status, 0);
    const QFileInfo before(File("dst/sub/b.smp"));
    WriteAll(File("old.key"), KeyFileOf(Key));
    WriteAll(File("HexKey.key"), KeyFileOf(NewKey));
    Result result = Run({S("rekey"), S("--from"), S("old.key"), S("--recursive"), S("dst")});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(ReadAll(File("dst/sub/b.smp")), TransformedBytes(NewKey, m_song, true));
    EXPECT_EQ(QFileInfo(File("dst/sub/b.smp")).lastModified(), before.lastModified());

    result = Run({S("sync"), S("src"), S("dst")});
    EXPECT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(result.out, Summary(0, 2, 0, 0));
    EXPECT_EQ(Run({S("sync"), S("src"), S("dst")}).out, Summary(0, 2, 0, 0));
}

// Levelled both ways with the real mp3gain: scrambling levels the source first, unscrambling the
// result, which then has a size of its own and gets its source's time once levelled; a second run
// finds everything up to date.
TEST_F(SyncTest, LevelledSyncsAreUpToDateTheNextTime) {
    REQUIRE_PROGRAM(mp3gain, "mp3gain");
    MakeLoudMp3(File("src/loud.mp3"), 2);
    Result result = Run({S("sync"), S("--normalize"), S("src"), S("dst")});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(RecommendedGainChange(mp3gain, File("src/loud.mp3")), 0) << "the source is levelled first";
    EXPECT_EQ(ReadAll(File("dst/loud.smp")), TransformedBytes(Key, ReadAll(File("src/loud.mp3")), true));
    EXPECT_EQ(Run({S("sync"), S("--normalize"), S("src"), S("dst")}).out, Summary(0, 1, 0, 0));

    MakeLoudMp3(File("plain.mp3"), 2);
    ASSERT_TRUE(QDir().mkpath(File("scrambled")));
    WriteAll(File("scrambled/loud.smp"), TransformedBytes(Key, ReadAll(File("plain.mp3")), true));
    result = Run({S("sync"), S("--to"), S("mp3"), S("--normalize"), S("scrambled"), S("out")});
    ASSERT_EQ(result.status, 0) << result.err.toStdString();
    EXPECT_EQ(RecommendedGainChange(mp3gain, File("out/loud.mp3")), 0) << "the result is levelled";
    EXPECT_NE(ReadAll(File("out/loud.mp3")), ReadAll(File("plain.mp3")));
    EXPECT_EQ(QFileInfo(File("out/loud.mp3")).lastModified(), QFileInfo(File("scrambled/loud.smp")).lastModified());
    EXPECT_EQ(Run({S("sync"), S("--to"), S("mp3"), S("--normalize"), S("scrambled"), S("out")}).out,
              Summary(0, 1, 0, 0));
}

// Killed (SIGKILL) once a chosen number of targets exist, and run again: the tree is the one an
// uninterrupted sync makes, with nothing left over.
TEST_F(SyncTest, KilledAtAnyMomentAndRunAgainItFinishesTheJob) {
    constexpr int Files = 40;
    for (const char* folder : {"src/0", "src/1", "src/2"})
        ASSERT_TRUE(QDir().mkpath(File(folder)));
    for (int i = 0; i < Files; ++i)
        WriteAll(File(qPrintable(S("src/%1/%2.mp3").arg(i % 3).arg(i))), RandomBytes(1024 * 1024 + i));
    ASSERT_EQ(Run({S("sync"), S("src"), S("reference")}).status, 0);
    const QMap<QString, QByteArray> expected = Tree("reference");
    ASSERT_EQ(expected.size(), Files + 1);

    int landed = 0; // kills that found the run still going
    for (const int killAt : {0, 1, 10, 25}) {
        QDir(File("dst")).removeRecursively();
        QProcess process;
        Start(process, {S("sync"), S("--jobs"), S("3"), S("src"), S("dst")});
        // Zero: once the state file is there, before any target.
        const bool killed = WaitWhileRunning(process, [&] {
            return killAt == 0 ? QFile::exists(File("dst/.tolvane-sync")) : TargetCount("dst") >= killAt;
        });
        if (killed)
            SignalProcess(process, SIGKILL);
        process.waitForFinished(-1);
        landed += process.exitStatus() == QProcess::CrashExit ? 1 : 0;
        for (const QString& name : Tree("dst").keys())
            EXPECT_TRUE(expected.contains(name) || name.startsWith(u".tolvane-") || name.contains(u"/.tolvane-"))
                << killAt << ' ' << name.toStdString();
        const Result rerun = Run({S("sync"), S("--jobs"), S("3"), S("src"), S("dst")});
        EXPECT_EQ(rerun.status, 0) << rerun.err.toStdString();
        EXPECT_EQ(Tree("dst"), expected) << "killed after " << killAt << " targets";
    }
    // The first kill comes before any conversion: at least that one finds the run going.
    EXPECT_GE(landed, 1);
}
} // namespace
