// SPDX-License-Identifier: GPL-3.0-or-later
#include "BatchConversion.h"
#include "AppError.h"
#include "ConvertFixture.h"
#include "FileConverter.h"
#include "RecordingProgressWindow.h"

#include <QFile>
#include <sys/stat.h>

namespace {
// Uses the fixture's scratch folder and settings. Its conversions unscramble, turning .smp sources
// into MP3 results.
class BatchConversionTest : public ConvertFixture {
protected:
    // Converts through the real converter, recording each source's name.
    ConvertBatchFile Recorder(QStringList& converted) {
        // The lambda holds converted by reference, so the list must outlive the batch. A name is
        // appended only after its conversion returns, so a conversion that throws is not recorded.
        return [&converted](const QString& source, const QString& destination) {
            ConvertFileCore(source, destination, false);
            converted.append(QFileInfo(source).fileName());
        };
    }
    // The tests do not rely on the collection order, so results are sorted first. The sort is
    // case-sensitive, which puts "B.SMP" before "a.smp".
    static QStringList Sorted(QStringList names) {
        names.sort();
        return names;
    }
};

TEST_F(BatchConversionTest, CollectsTheSourceTypeDirectlyInTheFolderOrBelowIt) {
    // "a.smp" and "B.SMP" match the type in any letter case. "c.mp3" and "d.smpx" do not match.
    // "sub/e.smp" is found only by the recursive call.
    for (const char* name : {"a.smp", "B.SMP", "c.mp3", "d.smpx"})
        WriteAll(File(name), "x");
    ASSERT_TRUE(QDir().mkpath(File("sub")));
    WriteAll(File("sub/e.smp"), "x");
    EXPECT_EQ(Sorted(CollectBatchFiles(m_dir.path(), S(".smp"), false)), QStringList({File("B.SMP"), File("a.smp")}));
    // A folder given with a trailing '/' yields the same paths as one without it.
    EXPECT_EQ(Sorted(CollectBatchFiles(m_dir.path() + u'/', S(".smp"), true)),
              QStringList({File("B.SMP"), File("a.smp"), File("sub/e.smp")}));
}

// Only regular files (and links to them) are sources; a pipe, a broken link or a folder of the
// source type is skipped and reported to the caller, never handed to the converter.
TEST_F(BatchConversionTest, CollectsRegularFilesOnlyAndReportsTheRest) {
    WriteAll(File("a.smp"), "x");
    ASSERT_TRUE(QFile::link(File("a.smp"), File("link.smp")));
    ASSERT_TRUE(QFile::link(File("gone.smp"), File("broken.smp")));
    ASSERT_EQ(::mkfifo(QFile::encodeName(File("pipe.smp")).constData(), 0600), 0);
    ASSERT_TRUE(QDir().mkpath(File("folder.smp")));
    QStringList skipped;
    EXPECT_EQ(
        Sorted(CollectBatchFiles(m_dir.path(), S(".smp"), false, [&](const QString& path) { skipped.append(path); })),
        QStringList({File("a.smp"), File("link.smp")}));
    // folder.smp is in neither list; the link to a.smp counts as a source.
    EXPECT_EQ(Sorted(skipped), QStringList({File("broken.smp"), File("pipe.smp")}));
}

// Two sources that one destination would take ("a.smp" and "a.SMP" both become "a.mp3") refuse
// the whole batch, naming both, before anything is converted.
TEST_F(BatchConversionTest, SourcesSharingADestinationRefuseTheWholeBatch) {
    // "1.smp" clashes with nothing, yet it is not converted either, because the refusal covers the
    // whole batch.
    for (const char* name : {"1.smp", "a.smp", "a.SMP"})
        WriteAll(File(name), "x");
    QStringList converted;
    try {
        ConvertBatch({File("1.smp"), File("a.smp"), File("a.SMP")}, Recorder(converted));
        ADD_FAILURE() << "the batch ran";
    } catch (const AppError& error) {
        EXPECT_EQ(error.text(), S("\"%1\" and \"%2\" would both be converted into \"%3\". Nothing was converted.")
                                    .arg(File("a.smp"), File("a.SMP"), File("a.mp3")));
    }
    EXPECT_TRUE(converted.isEmpty());
    // No .mp3 file appears: the refusal comes before any output is written.
    EXPECT_EQ(Names(), QStringList({S("1.smp"), S("a.SMP"), S("a.smp")}));
    // Names that differ only in case do not clash when they sit in different folders.
    EXPECT_NO_THROW(CheckSharedDestinations({File("a.smp"), File("sub/a.SMP")})) << "other folders, other names";
}

TEST(BatchNamesTest, ExistingNamesAreListedUpToAFewThenCounted) {
    const QStringList names{S("a"), S("b"), S("c"), S("d"), S("e")};
    const QString andMore = S("%s and %s more");
    EXPECT_EQ(NamesList(names.mid(0, 1), 3, andMore), S("\"a\""));
    EXPECT_EQ(NamesList(names.mid(0, 3), 3, andMore), S("\"a\", \"b\", \"c\""));
    // With a limit of 3, five names list the first three and count the other two: 5 - 3 = 2.
    EXPECT_EQ(NamesList(names, 3, andMore), S("\"a\", \"b\", \"c\" and 2 more"));
}

TEST_F(BatchConversionTest, ConvertsEachFileIntoItsTargetNameUnderAnOuterLevel) {
    const QByteArray original = RandomBytes(3000);
    WriteAll(File("a.smp"), original);
    WriteAll(File("B.SMP"), original);
    // The existing "old" B.mp3 is replaced by the converted result.
    WriteAll(File("B.mp3"), "old");
    RecordingProgress progress;
    QStringList converted;
    EXPECT_EQ(ConvertBatch({File("a.smp"), File("B.SMP")}, Recorder(converted)), BatchOutcome::Completed);
    EXPECT_EQ(converted, QStringList({S("a.smp"), S("B.SMP")}));
    EXPECT_EQ(ReadAll(File("a.mp3")), Transformed(original, false));
    EXPECT_EQ(ReadAll(File("B.mp3")), Transformed(original, false));
    // Levels are recorded as they close: the inner levels for a.smp and B.SMP first, then the
    // outer level at index 2, with one step per file.
    ASSERT_EQ(progress->closed.size(), 3u) << "one inner level per file, then the outer one";
    EXPECT_EQ(progress->closed[2].steps, 2);
    EXPECT_EQ(progress->closed[2].position, 2);
    EXPECT_EQ(progress->closed[2].text, S("Convirtiendo archivos ..."));
    EXPECT_TRUE(progress->closed[2].showCancel);
    EXPECT_EQ(progress->captions.first(), S("Por favor espere ..."));
    EXPECT_EQ(progress->windowsMade, 1);
    EXPECT_EQ(progress->windowsDestroyed, 1);
}

TEST_F(BatchConversionTest, CancelFinishesTheCurrentFileAndSkipsTheRest) {
    const QStringList names{S("1.smp"), S("2.smp"), S("3.smp")};
    QStringList files;
    for (const QString& name : names) {
        WriteAll(File(name), RandomBytes(2048));
        files.append(File(name));
    }
    // With 2, the flag is set while the second file converts. That file still finishes and the
    // third is skipped. With 3, all three finish, yet the outcome is still Cancelled.
    for (int cancelDuring : {2, 3}) {
        SCOPED_TRACE(cancelDuring);
        RecordingProgress progress;
        QStringList converted;
        const auto convert = [&](const QString& source, const QString& destination) {
            // converted.size() + 1 is the 1-based number of the file about to be converted.
            if (converted.size() + 1 == cancelDuring)
                progress->cancelled = true;
            Recorder(converted)(source, destination);
        };
        EXPECT_EQ(ConvertBatch(files, convert), BatchOutcome::Cancelled);
        EXPECT_EQ(converted, names.mid(0, cancelDuring));
        EXPECT_EQ(progress->windowsDestroyed, 1);
    }
}

TEST_F(BatchConversionTest, AnErrorStopsTheBatchAndKeepsTheFilesBeforeIt) {
    WriteAll(File("1.smp"), "one");
    WriteAll(File("3.smp"), "three");
    RecordingProgress progress;
    QStringList converted;
    // 2.smp does not exist, so the second file fails to open. The first stays converted and the
    // third is never reached.
    EXPECT_THROW(ConvertBatch({File("1.smp"), File("2.smp"), File("3.smp")}, Recorder(converted)), AppError);
    EXPECT_EQ(converted, QStringList{S("1.smp")});
    EXPECT_TRUE(QFile::exists(File("1.mp3")));
    EXPECT_FALSE(QFile::exists(File("3.mp3")));
    // Every progress level is closed even though the batch ends with an exception.
    EXPECT_TRUE(progress->open.empty());
    EXPECT_EQ(progress->windowsDestroyed, 1);
}

TEST_F(BatchConversionTest, ACancelAskedForBeforeTheBatchConvertsNothing) {
    WriteAll(File("1.smp"), "one");
    RecordingProgress progress;
    // An enclosing level is open before the batch starts. Only that level stays open afterwards,
    // since the batch closes its own.
    ProgressLevel enclosing(1, S("outer"), 3, S("c"), true);
    progress->cancelled = true;
    QStringList converted;
    EXPECT_EQ(ConvertBatch({File("1.smp")}, Recorder(converted)), BatchOutcome::Cancelled);
    EXPECT_TRUE(converted.isEmpty());
    EXPECT_EQ(progress->open.size(), 1u);
}

// A cancel that the batch's own window already shows when its first file is due (for example
// Ctrl-C while the files were collected) ends the batch as cancelled, not as finished.
TEST_F(BatchConversionTest, ACancelSeenBeforeTheFirstFileEndsAsCancelled) {
    WriteAll(File("1.smp"), "one");
    RecordingProgress progress;
    // Unlike the previous test, no enclosing level exists, so the cancel is seen on the batch's
    // own window.
    progress->cancelled = true;
    QStringList converted;
    EXPECT_EQ(ConvertBatch({File("1.smp")}, Recorder(converted)), BatchOutcome::Cancelled);
    EXPECT_TRUE(converted.isEmpty());
    EXPECT_EQ(progress->windowsDestroyed, 1);
}
} // namespace
