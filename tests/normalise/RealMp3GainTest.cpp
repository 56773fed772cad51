// SPDX-License-Identifier: GPL-3.0-or-later
// Levelling with the real mp3gain, linked into the program's folder.
#include "LevelledConversions.h"
#include "NormaliseTestSupport.h"
#include "PathBytes.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
struct Decoded {
    qsizetype samples = 0;
    int peak = 0;
};

// Decodes the MP3 file with lame; the number of samples and the highest absolute sample.
Decoded Decode(const QString& lame, const QString& path) {
    // The decoded WAV goes next to the MP3 and is removed after reading.
    const QString wavPath = path + u".decoded.wav"_s;
    int exitCode = -1;
    const QByteArray output = RunTool(lame, {u"--quiet"_s, u"--decode"_s, path, wavPath}, &exitCode);
    EXPECT_EQ(exitCode, 0) << output.toStdString();
    const QByteArray wav = ReadAll(wavPath);
    QFile::remove(wavPath);
    // The samples start 8 bytes after the first "data" tag, past the tag and its 4-byte size. A
    // WAV without the tag gives zero samples and a peak of 0.
    const qsizetype data = wav.indexOf("data");
    Decoded decoded;
    if (data < 0)
        return decoded;
    // Each step reads one 16-bit little-endian sample, and "at + 1 < size" ensures both of its
    // bytes exist.
    for (qsizetype at = data + 8; at + 1 < wav.size(); at += 2) {
        const int sample = qFromLittleEndian<qint16>(wav.constData() + at);
        decoded.peak = std::max(decoded.peak, std::abs(sample));
        ++decoded.samples;
    }
    return decoded;
}
} // namespace

TEST(RealMp3Gain, LevelsALoudMp3InPlaceAndItStillDecodes) {
    REQUIRE_PROGRAM(mp3gain, "mp3gain")
    REQUIRE_PROGRAM(lame, "lame")
    TempProgramFolder folder;
    // Links the installed mp3gain into the program folder, where the normaliser looks first.
    ASSERT_TRUE(QFile::link(mp3gain, folder.File(u"mp3gain"_s)));
    QTemporaryDir data;
    ASSERT_TRUE(QDir(data.path()).mkdir(u"my songs"_s));
    // The folder has a space in its name and the extension is in mixed case.
    const QString song = data.path() + u"/my songs/loud tone.Mp3"_s;
    MakeLoudMp3(song, 20);
    const QByteArray before = ReadAll(song);
    const int changeBefore = RecommendedGainChange(mp3gain, song);
    const Decoded decodedBefore = Decode(lame, song);
    // A recommended change of -3 or more would leave too little to level for the later checks to
    // mean anything.
    ASSERT_LT(changeBefore, -3) << "the fixture is not loud enough";

    ProgressRecorder progress;
    EXPECT_TRUE(NormalizeFile(song, false));

    EXPECT_NE(ReadAll(song), before);
    // Once levelled, mp3gain recommends no further change.
    EXPECT_EQ(RecommendedGainChange(mp3gain, song), 0);
    const Decoded decodedAfter = Decode(lame, song);
    // Levelling may change the gain but not the length. The peak must be nonzero and less than
    // half of what it was.
    EXPECT_EQ(decodedAfter.samples, decodedBefore.samples);
    EXPECT_GT(decodedAfter.peak, 0);
    EXPECT_LT(decodedAfter.peak * 2, decodedBefore.peak);
    // The bar followed the program's own progress lines, forward only.
    EXPECT_GE(progress.Seen().percents.size(), 2u);
    // less_equal makes is_sorted reject any value that is equal to or below the one before it, so
    // each percentage must be higher than the last.
    EXPECT_TRUE(std::is_sorted(progress.Seen().percents.begin(), progress.Seen().percents.end(), std::less_equal<>()));
    EXPECT_EQ(progress.Seen().destroyed, 1);
}

TEST(RealMp3Gain, AFileThatIsNoMp3IsAFailure) {
    REQUIRE_PROGRAM(mp3gain, "mp3gain")
    TempProgramFolder folder;
    ASSERT_TRUE(QFile::link(mp3gain, folder.File(u"mp3gain"_s)));
    QTemporaryDir data;
    const QString song = data.path() + u"/noise.mp3"_s;
    // Bytes that mp3gain cannot read as MP3 frames.
    WriteAll(song, QByteArray(4096, '\x55'));
    // mp3gain does run on the file but fails, and its exit status becomes the reason.
    const NormalizeOutcome outcome = TryNormalizeFile(song, false);
    EXPECT_FALSE(outcome.levelled);
    EXPECT_EQ(outcome.reason, u"mp3gain ended with exit status 1");
}

// A name that is not UTF-8 (Latin-1 here) is levelled too; nothing else is left in its folder.
TEST(RealMp3Gain, LevelsAFileWhoseNameIsNotUtf8) {
    REQUIRE_PROGRAM(mp3gain, "mp3gain")
    TempProgramFolder folder;
    ASSERT_TRUE(QFile::link(mp3gain, folder.File(u"mp3gain"_s)));
    QTemporaryDir data;
    const QString plain = data.path() + u"/plain.mp3"_s;
    MakeLoudMp3(plain, 20);
    const QByteArray before = ReadAll(plain);
    // The name is built from raw bytes, and PathFromBytes turns them into the QString that is
    // passed to the normaliser.
    const QByteArray latin1 = QFile::encodeName(data.path()) + "/canci\xF3n.mp3";
    ASSERT_EQ(std::rename(QFile::encodeName(plain).constData(), latin1.constData()), 0);

    ProgressRecorder progress;
    const NormalizeOutcome outcome = TryNormalizeFile(PathFromBytes(latin1), false);
    EXPECT_TRUE(outcome.levelled) << outcome.reason.toStdString();
    // The file is renamed back to a plain name before the checks that read it.
    ASSERT_EQ(std::rename(latin1.constData(), QFile::encodeName(plain).constData()), 0);
    EXPECT_NE(ReadAll(plain), before);
    EXPECT_EQ(RecommendedGainChange(mp3gain, plain), 0);
    // Only the levelled file remains, so the private copy made under its own name was removed.
    EXPECT_EQ(QDir(data.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"plain.mp3"_s});
}
