// SPDX-License-Identifier: GPL-3.0-or-later
// A converted copy of a tree kept up to date: what is converted, what is left, what is removed, and
// the refusal after a key change.
#include "Syncing.h"
#include "AppError.h"
#include "ConvertFixture.h"
#include "PathBytes.h"
#include "RecordingProgressWindow.h"
#include "ToneFiles.h"

#include <QDirIterator>
#include <QFileInfo>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
const TAlgorithm OtherKey = MakeSettings({0x01, 0xFF, 0x10, 200}, 1, 1, 3);

class SyncingTest : public ConvertFixture {
protected:
    SyncingTest() {
        EXPECT_TRUE(QDir().mkpath(File("src/sub/deep")));
        WriteToneMp3(File("tone.mp3"), Tone{.seconds = 0.5});
        m_song = ReadAll(File("tone.mp3"));
        QFile::remove(File("tone.mp3"));
    }

    SyncRequest Request(bool removeOrphans = false) const {
        return {.source = File("src"), .destination = File("dst"), .removeOrphans = removeOrphans};
    }

    // Plans and carries out a sync; the failures go to the test's log as failures.
    SyncPlan Sync(const SyncRequest& request) const {
        const SyncPlan plan = PlanSync(request);
        const SyncResult result = CarryOutSync(request, plan, [](const QString& file, const AppError& error) {
            ADD_FAILURE() << file.toStdString() << ": " << error.text().toStdString();
        });
        EXPECT_EQ(result.converted, qsizetype(plan.conversions.size()));
        EXPECT_EQ(result.removed, plan.removals.size());
        return plan;
    }

    // Every file below folder as "relative path: size bytes, modification time, content hash";
    // hidden files (the state file) left out.
    static QStringList Tree(const QString& folder) {
        QStringList lines;
        QDirIterator it(folder, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            struct stat info {};
            EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
            lines << QStringLiteral("%1: %2 %3.%4 %5")
                         .arg(path.mid(folder.size() + 1))
                         .arg(info.st_size)
                         .arg(info.st_mtim.tv_sec)
                         .arg(info.st_mtim.tv_nsec)
                         .arg(qHash(ReadAll(path)));
        }
        lines.sort();
        return lines;
    }

    static QStringList Relative(const SyncPlan& plan) {
        QStringList names;
        for (const SyncFile& file : plan.conversions)
            names << file.relative;
        names.sort();
        return names;
    }

    QByteArray m_song;
};

TEST_F(SyncingTest, AFirstSyncMirrorsEveryMp3WithItsSizeAndTime) {
    WriteAll(File("src/a.mp3"), m_song);
    WriteAll(File("src/sub/deep/b.MP3"), "b song");
    WriteAll(File("src/sub/notes.txt"), "notes");
    WriteAll(File("src/sub/c.smp"), "not a source when scrambling");

    const SyncPlan plan = Sync(Request());
    EXPECT_EQ(Relative(plan), (QStringList{S("a.mp3"), S("sub/deep/b.MP3")}));
    EXPECT_EQ(plan.bytes, m_song.size() + 6);
    EXPECT_EQ(ReadAll(File("dst/a.smp")), Transformed(m_song, true));
    EXPECT_EQ(ReadAll(File("dst/sub/deep/b.smp")), Transformed("b song", true));
    EXPECT_EQ(QFileInfo(File("dst/a.smp")).lastModified(), QFileInfo(File("src/a.mp3")).lastModified());
    EXPECT_EQ(QDir(File("dst/sub")).entryList(QDir::Files | QDir::Hidden), QStringList{}) << "only .mp3 sources";

    // The state file holds a fingerprint, never the key.
    const QByteArray state = ReadAll(SyncStateFile(File("dst")));
    EXPECT_TRUE(state.contains("key=")) << state.constData();
    EXPECT_FALSE(state.toLower().contains(QByteArray("3c7e14a955"))) << state.constData();

    const SyncPlan again = PlanSync(Request());
    EXPECT_TRUE(again.conversions.empty());
    EXPECT_EQ(again.upToDate, 2);
    EXPECT_EQ(again.keyRecord, KeyRecord::None);
}

// New, changed (content of the same size with another time, and another size), removed and renamed
// sources: the sync converts exactly the new and changed ones, and with removal the tree ends as a
// fresh sync of the sources makes it.
TEST_F(SyncingTest, AnIncrementalSyncConvertsTheNewAndChangedAndRemovesTheGone) {
    for (const char* name : {"src/same.mp3", "src/touched.mp3", "src/longer.mp3", "src/gone.mp3", "src/sub/old.mp3"})
        WriteAll(File(name), name);
    Sync(Request());

    WriteAll(File("src/new.mp3"), "new");
    const struct timespec earlier[2] = {{1000, 0}, {1000, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(File("src/touched.mp3")).constData(), earlier, 0), 0);
    WriteAll(File("src/longer.mp3"), "a longer content");
    ASSERT_TRUE(QFile::remove(File("src/gone.mp3")));
    ASSERT_TRUE(QFile::rename(File("src/sub/old.mp3"), File("src/sub/renamed.mp3")));

    const SyncPlan plan = Sync(Request(true));
    EXPECT_EQ(Relative(plan), (QStringList{S("longer.mp3"), S("new.mp3"), S("sub/renamed.mp3"), S("touched.mp3")}));
    EXPECT_EQ(plan.upToDate, 1);
    QStringList removed = plan.removals;
    removed.sort();
    EXPECT_EQ(removed, (QStringList{File("dst/gone.smp"), File("dst/sub/old.smp")}));

    SyncRequest fresh = Request();
    fresh.destination = File("fresh");
    Sync(fresh);
    EXPECT_EQ(Tree(File("dst")), Tree(File("fresh")));
    EXPECT_EQ(ReadAll(File("dst/longer.smp")), Transformed("a longer content", true));
}

// Removal takes only names sync writes whose source is gone; never another file.
TEST_F(SyncingTest, RemovalNeverTouchesForeignFiles) {
    WriteAll(File("src/kept.Mp3"), "kept");
    Sync(Request());
    const QStringList foreign{S("dst/notes.txt"), S("dst/CAPITALS.SMP"), S("dst/song.mp3"), S("dst/sub/cover.jpg")};
    ASSERT_TRUE(QDir().mkpath(File("dst/sub")));
    for (const QString& name : foreign)
        WriteAll(File(name), "foreign");
    WriteAll(File("dst/orphan.smp"), "made by an earlier sync");

    const SyncPlan plan = Sync(Request(true));
    EXPECT_EQ(plan.removals, QStringList{File("dst/orphan.smp")});
    EXPECT_FALSE(QFile::exists(File("dst/orphan.smp")));
    for (const QString& name : foreign)
        EXPECT_EQ(ReadAll(File(name)), "foreign") << name.toStdString();
    EXPECT_TRUE(QFile::exists(File("dst/kept.smp"))) << "its source has other capitals";
    EXPECT_TRUE(QFile::exists(SyncStateFile(File("dst"))));
}

TEST_F(SyncingTest, UnscramblingMirrorsTheSmpFiles) {
    WriteAll(File("src/sub/a.smp"), Transformed(m_song, true));
    WriteAll(File("src/b.mp3"), "not a source when unscrambling");
    SyncRequest request = Request();
    request.scramble = false;
    const SyncPlan plan = Sync(request);
    EXPECT_EQ(Relative(plan), QStringList{S("sub/a.smp")});
    EXPECT_EQ(ReadAll(File("dst/sub/a.mp3")), m_song);
    EXPECT_TRUE(PlanSync(request).conversions.empty());
}

// After a key change the targets made with the old key are not taken as up to date: nothing is
// converted until force converts everything again, which then records the new key.
TEST_F(SyncingTest, AKeyChangeIsRefusedUntilForced) {
    WriteAll(File("src/a.mp3"), m_song);
    WriteAll(File("src/sub/b.mp3"), m_song);
    Sync(Request());
    const QByteArray before = ReadAll(File("dst/a.smp"));
    SetAlgorithm(OtherKey);

    try {
        PlanSync(Request());
        ADD_FAILURE() << "no refusal";
    } catch (const AppError& error) {
        EXPECT_EQ(error.entry().text, Text::SYNC_KEY_CHANGED);
        EXPECT_EQ(error.text(), FormatText(CurrentLanguage()[Text::SYNC_KEY_CHANGED], {File("dst"), S("2")}));
    }
    EXPECT_EQ(ReadAll(File("dst/a.smp")), before);

    SyncRequest forced = Request();
    forced.force = true;
    const SyncPlan plan = Sync(forced);
    EXPECT_EQ(plan.conversions.size(), 2u);
    EXPECT_EQ(plan.keyRecord, KeyRecord::After);
    EXPECT_EQ(ReadAll(File("dst/a.smp")), TransformedBytes(OtherKey, m_song, true));
    const SyncPlan again = PlanSync(Request());
    EXPECT_TRUE(again.conversions.empty());
    EXPECT_EQ(again.keyRecord, KeyRecord::None);
}

// Targets that fit the key in force (re-scrambled by rekey) let the sync go on, and the new key is recorded.
TEST_F(SyncingTest, TargetsThatFitTheNewKeyLetTheSyncGoOn) {
    WriteAll(File("src/a.mp3"), m_song);
    Sync(Request());
    SetAlgorithm(OtherKey);
    // As rekey leaves it, but with the time kept, so that the target still counts as up to date.
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(File("dst/a.smp")).constData(), &info), 0);
    WriteAll(File("dst/a.smp"), TransformedBytes(OtherKey, m_song, true));
    const struct timespec times[2] = {info.st_mtim, info.st_mtim};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(File("dst/a.smp")).constData(), times, 0), 0);

    const SyncPlan plan = Sync(Request());
    EXPECT_TRUE(plan.conversions.empty());
    EXPECT_EQ(plan.keyRecord, KeyRecord::Before);
    EXPECT_EQ(PlanSync(Request()).keyRecord, KeyRecord::None);
}

// As batch --recursive: two sources of one target refuse the sync; names are bytes; links to files
// are sources, other entries are skipped and told, links to folders are not entered.
TEST_F(SyncingTest, CollisionsNamesAndLinksFollowTheBatch) {
    WriteAll(File("src/a.mp3"), "a");
    WriteAll(File("src/a.MP3"), "A");
    try {
        PlanSync(Request());
        ADD_FAILURE() << "no refusal";
    } catch (const AppError& error) {
        EXPECT_EQ(error.entry().text, Text::SHARED_DESTINATION);
    }
    ASSERT_TRUE(QFile::remove(File("src/a.MP3")));

    const QByteArray latin1 = QFile::encodeName(File("src/")) + "\xE9t\xE9.mp3";
    WriteAll(PathFromBytes(latin1), "summer");
    ASSERT_EQ(::symlink("a.mp3", QFile::encodeName(File("src/link.mp3")).constData()), 0);
    ASSERT_EQ(::mkfifo(QFile::encodeName(File("src/pipe.mp3")).constData(), 0600), 0);
    ASSERT_EQ(::symlink("sub", QFile::encodeName(File("src/linked")).constData()), 0);
    WriteAll(File("src/sub/inside.mp3"), "inside");

    QStringList skipped;
    const SyncRequest request = Request();
    const SyncPlan plan = PlanSync(request, [&skipped](const QString& path) { skipped << path; });
    EXPECT_EQ(skipped, QStringList{File("src/pipe.mp3")});
    EXPECT_EQ(plan.conversions.size(), 4u) << Relative(plan).join(u' ').toStdString();
    CarryOutSync(request, plan, [](const QString& file, const AppError& error) {
        ADD_FAILURE() << file.toStdString() << ": " << error.text().toStdString();
    });
    EXPECT_EQ(ReadAll(PathFromBytes(QByteArray(QFile::encodeName(File("dst/")) + "\xE9t\xE9.smp"))),
              Transformed("summer", true));
    EXPECT_EQ(ReadAll(File("dst/link.smp")), Transformed("a", true));
    EXPECT_FALSE(QFileInfo(File("dst/link.smp")).isSymLink());
    EXPECT_FALSE(QFile::exists(File("dst/linked")));
}

// Several threads at once give the tree one thread gives.
TEST_F(SyncingTest, ConversionsOnSeveralThreadsGiveTheSameTree) {
    for (int i = 0; i < 24; ++i)
        WriteAll(File(QStringLiteral("src/sub/%1.mp3").arg(i)), m_song.left(1000 * (i + 1)));
    SyncRequest single = Request();
    single.destination = File("single");
    SyncRequest several = Request();
    several.jobs = 4;
    Sync(single);
    Sync(several);
    EXPECT_EQ(Tree(File("dst")), Tree(File("single")));
    EXPECT_EQ(Tree(File("dst")).size(), 24);
}
// One level of bytes: files and bytes done of all and the time left in its text; a cancel starts no
// new file and ends the sync as interrupted.
TEST_F(SyncingTest, ProgressShowsFilesAndBytesAndACancelStops) {
    for (const char* name : {"src/a.mp3", "src/b.mp3", "src/c.mp3"})
        WriteAll(File(name), m_song.left(3000));
    const SyncPlan plan = PlanSync(Request());
    {
        const RecordingProgress progress;
        CarryOutSync(Request(), plan, [](const QString&, const AppError&) { ADD_FAILURE(); });
        // Each file's own level (one thread: the conversions' levels show below the sync's), then the sync's.
        ASSERT_EQ(progress->closed.size(), 4u);
        const ProgressRecord::Level& level = progress->closed.back();
        EXPECT_EQ(level.steps, 9) << "one step per 1024 bytes";
        EXPECT_EQ(level.position, 9);
        EXPECT_EQ(level.text, S("Archivos 3/3, 0.0 MB/0.0 MB, quedan 0:00"));
        EXPECT_TRUE(level.showCancel);
    }
    QDir(File("dst")).removeRecursively();
    const RecordingProgress progress;
    progress->cancelAfterSteps = 1;
    EXPECT_THROW(CarryOutSync(Request(), plan, [](const QString&, const AppError&) { ADD_FAILURE(); }),
                 OperationInterrupted);
    EXPECT_EQ(QDir(File("dst")).entryList(QDir::Files).size(), 1) << "the first file, then nothing new";
}
} // namespace
