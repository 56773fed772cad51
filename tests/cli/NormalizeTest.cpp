// SPDX-License-Identifier: GPL-3.0-or-later
// tolvane-cli --normalize end to end, with the real mp3gain beside the program or on PATH.
#include "LoudTone.h"
#include "TestPaths.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
struct CliRun {
    int exitCode = -1;
    QString output;
    QString errors;
};

class CliNormalizeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(TestBinDir) + u"/tolvane-cli"_s, folder.File(u"tolvane-cli"_s)));
    }

    // Puts the real mp3gain beside the program.
    void LinkMp3Gain(const QString& mp3gain) const { ASSERT_TRUE(QFile::link(mp3gain, folder.File(u"mp3gain"_s))); }

    CliRun Cli(const QStringList& arguments) const {
        QProcess process;
        process.start(folder.File(u"tolvane-cli"_s), arguments);
        CliRun run;
        if (process.waitForFinished(-1) && process.exitStatus() == QProcess::NormalExit)
            run.exitCode = process.exitCode();
        run.output = QString::fromLocal8Bit(process.readAllStandardOutput());
        run.errors = QString::fromLocal8Bit(process.readAllStandardError());
        return run;
    }

    QString DataFile(const QString& name) const { return data.path() + u'/' + name; }

    TempProgramFolder folder;
    QTemporaryDir data;
};
} // namespace

TEST_F(CliNormalizeTest, ConvertLevelsTheSourceBeforeScramblingIt) {
    REQUIRE_PROGRAM(mp3gain, "mp3gain")
    LinkMp3Gain(mp3gain);
    const QString song = DataFile(u"loud song.Mp3"_s);
    MakeLoudMp3(song, 5);
    const QByteArray loud = ReadAll(song);
    ASSERT_LT(RecommendedGainChange(mp3gain, song), -3);

    const CliRun run = Cli({u"convert"_s, u"--normalize"_s, song});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.errors, QString());
    const QByteArray levelled = ReadAll(song);
    EXPECT_NE(levelled, loud);
    EXPECT_EQ(RecommendedGainChange(mp3gain, song), 0);

    // The scrambled file holds the levelled bytes.
    const QString back = DataFile(u"back.mp3"_s);
    ASSERT_EQ(Cli({u"convert"_s, DataFile(u"loud song.smp"_s), back}).exitCode, 0);
    EXPECT_EQ(ReadAll(back), levelled);
}

TEST_F(CliNormalizeTest, ConvertLevelsAnMp3DestinationAfterWritingIt) {
    REQUIRE_PROGRAM(mp3gain, "mp3gain")
    LinkMp3Gain(mp3gain);
    const QString song = DataFile(u"song.mp3"_s);
    MakeLoudMp3(song, 5);
    ASSERT_EQ(Cli({u"convert"_s, song}).exitCode, 0);
    ASSERT_LT(RecommendedGainChange(mp3gain, song), -3);

    const QString out = DataFile(u"out.MP3"_s);
    const CliRun run = Cli({u"convert"_s, u"--normalize"_s, DataFile(u"song.smp"_s), out});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(RecommendedGainChange(mp3gain, out), 0);
}

TEST_F(CliNormalizeTest, TheMp3GainOnPathLevelsWhenNoneIsBesideTheProgram) {
    REQUIRE_PROGRAM(mp3gain, "mp3gain")
    const QString song = DataFile(u"song.mp3"_s);
    MakeLoudMp3(song, 5);
    ASSERT_LT(RecommendedGainChange(mp3gain, song), -3);

    const EmptyPath path;
    ASSERT_TRUE(QFile::link(mp3gain, path.File(u"mp3gain"_s)));
    const CliRun run = Cli({u"convert"_s, u"--normalize"_s, song});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    EXPECT_EQ(run.errors, QString());
    EXPECT_EQ(RecommendedGainChange(mp3gain, song), 0);
}

TEST_F(CliNormalizeTest, WithoutTheOptionNothingIsLevelled) {
    REQUIRE_PROGRAM(mp3gain, "mp3gain")
    LinkMp3Gain(mp3gain);
    const QString song = DataFile(u"song.mp3"_s);
    MakeLoudMp3(song, 2);
    const QByteArray loud = ReadAll(song);
    ASSERT_EQ(Cli({u"convert"_s, song}).exitCode, 0);
    EXPECT_EQ(ReadAll(song), loud);
}

TEST_F(CliNormalizeTest, BatchLevelsEverySource) {
    REQUIRE_PROGRAM(mp3gain, "mp3gain")
    LinkMp3Gain(mp3gain);
    const QStringList songs{DataFile(u"a.mp3"_s), DataFile(u"B.MP3"_s)};
    for (const QString& song : songs)
        MakeLoudMp3(song, 2);
    const CliRun run = Cli({u"batch"_s, u"--normalize"_s, u"--to"_s, u"smp"_s, data.path()});
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    for (const QString& song : songs)
        EXPECT_EQ(RecommendedGainChange(mp3gain, song), 0) << song.toStdString();
}

// The conversion is done, and the run then ends with an error.
TEST_F(CliNormalizeTest, WhenLevellingIsNotPossibleTheReasonIsPrintedAndTheConversionGoesOn) {
    const EmptyPath path;
    const QString song = DataFile(u"song.mp3"_s);
    WriteAll(song, QByteArray("not really audio ").repeated(100));
    const CliRun run = Cli({u"convert"_s, u"--normalize"_s, song});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.errors, u"tolvane-cli: "_s + song +
                              u": No se normalizó: No se encuentra el programa de normalización (mp3gain).\n"_s +
                              u"tolvane-cli: "_s + song +
                              u": El archivo origen no parece MP3; ¿ya está encriptado?\n"_s);
    EXPECT_EQ(ReadAll(DataFile(u"song.smp"_s)).size(), ReadAll(song).size());
    EXPECT_EQ(ReadAll(song), QByteArray("not really audio ").repeated(100));
}
