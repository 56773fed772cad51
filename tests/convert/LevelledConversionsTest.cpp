// SPDX-License-Identifier: GPL-3.0-or-later
// Conversions with their MP3 side levelled by several gain programs at once, with a slow stand-in
// gain program beside the program.
#include "LevelledConversions.h"
#include "AppError.h"
#include "ConvertFixture.h"
#include "FileNames.h"
#include "RecordingProgressWindow.h"

#include <QFileInfo>

namespace {
class LevelledConversionsTest : public ConvertFixture {
protected:
    LevelledConversionsTest() { StandInGain::Write(program.File(S("mp3gain")), Log(), "0.2"); }

    QString Log() const { return File("gain.log"); }

    // Files named 0.mp3, 1.mp3, ... holding their own names; each becomes the same name with ".smp".
    std::vector<Conversion> Songs(int count) const {
        std::vector<Conversion> songs;
        for (int i = 0; i < count; ++i) {
            const QString name = QString::number(i);
            WriteAll(File(name + S(".mp3")), Song(name.toUtf8()));
            songs.push_back({File(name + S(".mp3")), File(name + S(".smp"))});
        }
        return songs;
    }

    // An MP3 file holding the name, as the stand-in knows it.
    static QByteArray Song(const QByteArray& name) { return Mp3Fixture(name + ".mp3"); }
    static QByteArray Levelled(const QByteArray& name) { return StandInGain::Levelled(Song(name)); }
    // Makes the stand-in hang (until it is killed) on the songs of these names.
    void Hang(const QStringList& names) const {
        for (const QString& name : names)
            WriteAll(File(name + S(".delay")), "1000");
    }
    // No copy of a levelling, and no ".TMP" file, is left in the folder.
    void ExpectNothingLeft() const {
        EXPECT_EQ(QDir(File("")).entryList({S(".tolvane-*"), S("*.TMP")}, QDir::Files | QDir::Hidden), QStringList());
    }

    static LevellingPlan Plan(int jobs) {
        return {.enabled = true, .jobs = jobs, .interactive = false, .notLevelled = {}};
    }

    // What the conversions saw of their sources, by index; the conversion only records.
    std::function<void(std::size_t)> Recorder(const std::vector<Conversion>& songs) {
        return [this, &songs](std::size_t index) { seen[index] = ReadAll(songs[index].source); };
    }

    TempProgramFolder program;
    RecordingProgress progress;
    std::map<std::size_t, QByteArray> seen;
};
} // namespace

TEST_F(LevelledConversionsTest, TheMp3SideIsLevelledWhenEnabled) {
    const struct {
        const char* source;
        const char* destination;
        bool enabled;
        QStringList levelled;
    } cases[] = {
        {"a.Mp3", "a.smp", true, {S("a.Mp3")}},
        {"a.smp", "b.MP3", true, {S("a.smp")}}, // the stand-in names a file by the text it holds
        {"b.MP3", "c.wav", true, {S("b.MP3")}},
        {"a.Mp3", "d.smp", false, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        for (const char* name : {"a.Mp3", "a.smp", "b.MP3"})
            WriteAll(File(name), Mp3Fixture(name));
        QFile::remove(Log());
        QByteArray converted;
        const BatchOutcome outcome = ConvertLevelled(
            {{File(c.source), File(c.destination)}},
            {.enabled = c.enabled, .jobs = 1, .interactive = false, .notLevelled = {}}, [&](std::size_t) {
                converted = ReadAll(File(c.source));
                WriteAll(File(c.destination), converted);
            });
        EXPECT_EQ(outcome, BatchOutcome::Completed);
        EXPECT_EQ(StandInGain::Started(Log()), c.levelled);
        // A levelled source is converted with its levelled bytes; a levelled result after it is written.
        const bool sourceLevelled = IsMp3Name(S(c.source)) && c.enabled;
        const QByteArray source = Mp3Fixture(c.source);
        EXPECT_EQ(converted, sourceLevelled ? StandInGain::Levelled(source) : source);
        EXPECT_EQ(ReadAll(File(c.destination)),
                  IsMp3Name(S(c.destination)) && c.enabled ? StandInGain::Levelled(converted) : converted);
    }
}

TEST_F(LevelledConversionsTest, UpToJobsProgramsRunAtOnceAndEveryFileIsConvertedLevelled) {
    for (const int jobs : {1, 3}) {
        SCOPED_TRACE(jobs);
        QFile::remove(Log());
        seen.clear();
        const std::vector<Conversion> songs = Songs(7);
        EXPECT_EQ(ConvertLevelled(songs, Plan(jobs), Recorder(songs)), BatchOutcome::Completed);
        // Never more than jobs at once; several at once when allowed (a busy machine may keep a
        // start from overlapping every other).
        EXPECT_LE(StandInGain::MostAtOnce(Log()), jobs);
        EXPECT_GE(StandInGain::MostAtOnce(Log()), std::min(jobs, 2));
        ASSERT_EQ(seen.size(), songs.size());
        for (std::size_t i = 0; i < songs.size(); ++i)
            EXPECT_EQ(seen[i], Levelled(QByteArray::number(qulonglong(i)))) << i;
        ExpectNothingLeft();
        // The progress: one level of the files levelled, stepped once per file, with a cancel button.
        ASSERT_FALSE(progress->closed.empty());
        const ProgressRecord::Level& level = progress->closed.back();
        EXPECT_EQ(level.text, CurrentLanguage()[Text::LEVELLING_FILES]);
        EXPECT_EQ(level.steps, 7);
        EXPECT_EQ(level.position, 7);
        EXPECT_TRUE(level.showCancel);
        EXPECT_EQ(progress->windowsMade, progress->windowsDestroyed);
    }
}

TEST_F(LevelledConversionsTest, FilesThatCannotBeLevelledAreToldInTheirOrderAndStillConverted) {
    std::vector<Conversion> songs;
    for (const char* name : {"bad-a", "good-b", "bad-c", "good-d", "bad-e"}) {
        WriteAll(File(name) + S(".mp3"), Song(name));
        songs.push_back({File(name) + S(".mp3"), File(name) + S(".smp")});
    }
    // The first good file takes long: the failures after it end first.
    WriteAll(File("good-b.delay"), "0.6");
    QStringList told;
    LevellingPlan plan = Plan(5);
    plan.notLevelled = [&told](const QString& file, const NormalizeOutcome& outcome) {
        told << QFileInfo(file).fileName() + S(": ") + outcome.reason;
    };
    EXPECT_EQ(ConvertLevelled(songs, plan, Recorder(songs)), BatchOutcome::Completed);
    EXPECT_EQ(told, QStringList({S("bad-a.mp3: mp3gain ended with exit status 1"),
                                 S("bad-c.mp3: mp3gain ended with exit status 1"),
                                 S("bad-e.mp3: mp3gain ended with exit status 1")}));
    EXPECT_EQ(seen.size(), 5u) << "a file that cannot be levelled is converted all the same";
    EXPECT_EQ(seen[1], Levelled("good-b"));
    EXPECT_EQ(seen[2], Song("bad-c"));
}

// A cancel while several programs run starts nothing new and kills the programs under way, hung as
// they are: their files stay as they were; no copy or temporary file is left.
TEST_F(LevelledConversionsTest, ACancelKillsTheRunningProgramsAndStartsNothingNew) {
    const std::vector<Conversion> songs = Songs(8);
    WriteAll(File("0.delay"), "0");
    Hang({S("1"), S("2"), S("3")});
    const std::function<void(std::size_t)> record = Recorder(songs);
    const BatchOutcome outcome = ConvertLevelled(songs, Plan(3), [&](std::size_t index) {
        record(index);
        progress->cancelled = true; // pressed while the first file is converted
    });
    EXPECT_EQ(outcome, BatchOutcome::Cancelled);
    for (const QString& name : StandInGain::Started(Log()))
        EXPECT_TRUE(QStringList({S("0.mp3"), S("1.mp3"), S("2.mp3")}).contains(name)) << "the first three, no more";
    EXPECT_EQ(seen.size(), 1u) << "nothing is converted after the cancel";
    for (std::size_t i = 0; i < songs.size(); ++i) {
        const QByteArray name = QByteArray::number(qulonglong(i));
        EXPECT_EQ(ReadAll(songs[i].source), i == 0 ? Levelled(name) : Song(name)) << i;
    }
    ExpectNothingLeft();
}

TEST_F(LevelledConversionsTest, AConversionErrorKillsTheRunningProgramsThenReachesTheCaller) {
    const std::vector<Conversion> songs = Songs(6);
    WriteAll(File("0.delay"), "0");
    Hang({S("1"), S("2")});
    int conversions = 0;
    try {
        ConvertLevelled(songs, Plan(3), [&](std::size_t) {
            ++conversions;
            throw AppError(S("cannot create"));
        });
        ADD_FAILURE() << "the error did not reach the caller";
    } catch (const AppError& error) {
        EXPECT_EQ(error.text(), S("cannot create"));
    }
    EXPECT_EQ(conversions, 1);
    EXPECT_LE(StandInGain::Started(Log()).size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(ReadAll(songs[std::size_t(i)].source), i == 0 ? Levelled("0") : Song(QByteArray::number(i))) << i;
    ExpectNothingLeft();
}
