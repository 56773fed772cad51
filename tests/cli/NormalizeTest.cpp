// SPDX-License-Identifier: GPL-3.0-or-later
// tolvane-cli --normalize, with the real mp3gain beside the program or on PATH.
#include "CliFixture.h"
#include "LoudTone.h"

#include <QDir>

using namespace Qt::StringLiterals;

namespace {
// Each test gets its own temporary data folder for songs, apart from the program folder that
// File() names, so the .smp files that convert writes next to a source land in that data folder.
class CliNormalizeTest : public CliFixture {
protected:
    // Puts the real mp3gain beside the program.
    void LinkMp3Gain(const QString& mp3gain) const { ASSERT_TRUE(QFile::link(mp3gain, File(u"mp3gain"_s))); }

    QString DataFile(const QString& name) const { return data.path() + u'/' + name; }

    // QTemporaryDir deletes its folder when the fixture is destroyed, so each test starts with an
    // empty data folder.
    QTemporaryDir data;
};
} // namespace

TEST_F(CliNormalizeTest, ConvertLevelsTheSourceBeforeScramblingIt) {
    REQUIRE_PROGRAM(mp3gain, "mp3gain")
    LinkMp3Gain(mp3gain);
    // The space and the mixed-case ".Mp3" check that such a source is still taken as MP3 and that
    // its .smp is named from the stem.
    const QString song = DataFile(u"loud song.Mp3"_s);
    MakeLoudMp3(song, 5);
    const QByteArray loud = ReadAll(song);
    // A recommended change below -3 shows the tone is loud enough that levelling must alter it;
    // after levelling the recommendation is 0.
    ASSERT_LT(RecommendedGainChange(mp3gain, song), -3);

    const Result run = Run({u"convert"_s, u"--normalize"_s, song});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.err, QString());
    const QByteArray levelled = ReadAll(song);
    EXPECT_NE(levelled, loud);
    EXPECT_EQ(RecommendedGainChange(mp3gain, song), 0);

    // The scrambled file holds the levelled bytes.
    const QString back = DataFile(u"back.mp3"_s);
    // Converting the .smp back gives exactly the bytes the source had after levelling, so
    // levelling ran before the scrambling.
    ASSERT_EQ(Run({u"convert"_s, DataFile(u"loud song.smp"_s), back}).status, 0);
    EXPECT_EQ(ReadAll(back), levelled);
}

TEST_F(CliNormalizeTest, ConvertLevelsAnMp3DestinationAfterWritingIt) {
    REQUIRE_PROGRAM(mp3gain, "mp3gain")
    LinkMp3Gain(mp3gain);
    const QString song = DataFile(u"song.mp3"_s);
    MakeLoudMp3(song, 5);
    // This first convert makes song.smp from the loud, unlevelled source, so only the second run's
    // --normalize can level out.MP3.
    ASSERT_EQ(Run({u"convert"_s, song}).status, 0);
    ASSERT_LT(RecommendedGainChange(mp3gain, song), -3);

    const QString out = DataFile(u"out.MP3"_s);
    const Result run = Run({u"convert"_s, u"--normalize"_s, DataFile(u"song.smp"_s), out});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(RecommendedGainChange(mp3gain, out), 0);
}

TEST_F(CliNormalizeTest, TheMp3GainOnPathLevelsWhenNoneIsBesideTheProgram) {
    REQUIRE_PROGRAM(mp3gain, "mp3gain")
    const QString song = DataFile(u"song.mp3"_s);
    MakeLoudMp3(song, 5);
    ASSERT_LT(RecommendedGainChange(mp3gain, song), -3);

    const EmptyPath path;
    // Nothing is linked beside the program here, so the only mp3gain the run can find is this one
    // in the folder that EmptyPath provides.
    ASSERT_TRUE(QFile::link(mp3gain, path.File(u"mp3gain"_s)));
    const Result run = Run({u"convert"_s, u"--normalize"_s, song});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    EXPECT_EQ(run.err, QString());
    EXPECT_EQ(RecommendedGainChange(mp3gain, song), 0);
}

TEST_F(CliNormalizeTest, WithoutTheOptionNothingIsLevelled) {
    REQUIRE_PROGRAM(mp3gain, "mp3gain")
    LinkMp3Gain(mp3gain);
    const QString song = DataFile(u"song.mp3"_s);
    MakeLoudMp3(song, 2);
    const QByteArray loud = ReadAll(song);
    ASSERT_EQ(Run({u"convert"_s, song}).status, 0);
    EXPECT_EQ(ReadAll(song), loud);
}

TEST_F(CliNormalizeTest, BatchLevelsEverySource) {
    REQUIRE_PROGRAM(mp3gain, "mp3gain")
    LinkMp3Gain(mp3gain);
    const QStringList songs{DataFile(u"a.mp3"_s), DataFile(u"B.MP3"_s)};
    for (const QString& song : songs)
        MakeLoudMp3(song, 2);
    // The capital ".MP3" source must be levelled too.
    const Result run = Run({u"batch"_s, u"--normalize"_s, u"--to"_s, u"smp"_s, data.path()});
    ASSERT_EQ(run.status, 0) << run.err.toStdString();
    for (const QString& song : songs)
        EXPECT_EQ(RecommendedGainChange(mp3gain, song), 0) << song.toStdString();
}

// The conversion is done, and the run then ends with an error.
TEST_F(CliNormalizeTest, WhenLevellingIsNotPossibleTheReasonIsPrintedAndTheConversionGoesOn) {
    // With this in force and nothing beside the program, no mp3gain can be found.
    const EmptyPath path;
    const QString song = DataFile(u"song.mp3"_s);
    WriteAll(song, QByteArray("not really audio ").repeated(100));
    const Result run = Run({u"convert"_s, u"--normalize"_s, song});
    EXPECT_EQ(run.status, 1);
    // The levelling failure is reported first, then the not-MP3 warning, and each line names the
    // source.
    EXPECT_EQ(run.err, u"tolvane-cli: "_s + song +
                           u": No se normalizó: No se encuentra el programa de normalización (mp3gain).\n"_s +
                           u"tolvane-cli: "_s + song + u": El archivo origen no parece MP3; ¿ya está encriptado?\n"_s);
    // The .smp is still written with the source's size, and the source is left byte for byte as it
    // was.
    EXPECT_EQ(ReadAll(DataFile(u"song.smp"_s)).size(), ReadAll(song).size());
    EXPECT_EQ(ReadAll(song), QByteArray("not really audio ").repeated(100));
}
