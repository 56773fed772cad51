// SPDX-License-Identifier: GPL-3.0-or-later
// The percentage read from a gain program's output, chunk by chunk, with stand-in programs that
// print chosen text. Every output write is a whole number of 255-byte chunks, so the chunks read
// do not depend on timing.
#include "LevelledConversions.h"
#include "NormaliseTestSupport.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <csignal>
#include <functional>
#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {
constexpr qsizetype kChunk = 255;

// text padded with dots to a whole number of chunks.
QByteArray Chunks(QByteArray text, qsizetype count = 1) {
    // For example, "This file: 12%" is 14 bytes, so 241 dots are added to make 255. With count 2
    // the result is 510 bytes long.
    text.append(count * kChunk - text.size(), '.');
    return text;
}

struct Output {
    QByteArray bytes;
    bool toStandardError = false;
};

struct ParsingCase {
    const char* name;
    std::vector<Output> outputs;
    int exitCode;
    bool levelled;
    // The percentages the bar may show, in rising order. The test itself adds the final 100.
    std::vector<int> percents;
};

// Makes gtest name a failing parameter by its case name instead of dumping the structure.
void PrintTo(const ParsingCase& c, std::ostream* os) {
    *os << c.name;
}

class ProgressParsingTest : public ::testing::TestWithParam<ParsingCase> {
protected:
    // A stand-in "mp3gain" that writes each output from a file of its own, then keeps running a
    // little and marks its end.
    void StandIn(const std::vector<Output>& outputs, int exitCode) const {
        // Each output is written to its own file and sent with cat, so bytes such as a zero byte
        // reach the program's output unchanged.
        QByteArray script;
        for (std::size_t i = 0; i < outputs.size(); ++i) {
            const QString part = folder.File(u"part%1"_s.arg(i));
            WriteAll(part, outputs[i].bytes);
            script += "cat '" + part.toUtf8() + "'" + (outputs[i].toStandardError ? " >&2" : "") + "\n";
        }
        // The sleep keeps the program running after its last output. The end mark is written only
        // after that, so its presence proves the normaliser waited for the program to end.
        script += "sleep 0.2\n: > '" + EndMark().toUtf8() + "'\nexit " + QByteArray::number(exitCode) + "\n";
        WriteScript(folder.File(u"mp3gain"_s), script);
    }

    QString EndMark() const { return folder.File(u"ended"_s); }
    QString Song() const {
        const QString path = data.path() + u"/song.mp3"_s;
        // The song is created only once per test, so its bytes are the fixture's.
        if (!QFile::exists(path))
            WriteAll(path, Mp3Fixture("audio"));
        return path;
    }

    TempProgramFolder folder;
    QTemporaryDir data;
    ProgressRecorder progress;
};

TEST_P(ProgressParsingTest, MovesTheBarAsTheProgramPrints) {
    const ParsingCase& c = GetParam();
    StandIn(c.outputs, c.exitCode);
    EXPECT_EQ(NormalizeFile(Song(), false), c.levelled);
    // Once the run is over, the bar is full. The bar rises through percentages the program printed;
    // a busy machine may read two outputs at once and show only the later one.
    std::vector<int> percents = c.percents;
    // Completes the expected list: {12, 47} becomes {12, 47, 100}, while a list already ending in
    // 100 is left as it is.
    if (percents.empty() || percents.back() != 100)
        percents.push_back(100);
    const std::vector<int>& seen = progress.Seen().percents;
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen.back(), 100);
    // greater_equal finds the first pair where a value does not exceed the one before it. Finding
    // none means the bar rose strictly.
    EXPECT_TRUE(std::adjacent_find(seen.begin(), seen.end(), std::greater_equal<int>()) == seen.end());
    // Both ranges are sorted, so includes checks that every value seen was allowed. For the
    // expected list {12, 47, 100}, the seen list {47, 100} passes, but {45, 100} fails.
    EXPECT_TRUE(std::includes(percents.begin(), percents.end(), seen.begin(), seen.end()))
        << ::testing::PrintToString(seen);
    // The program had ended before the call returned, whatever the outcome.
    EXPECT_TRUE(QFile::exists(EndMark()));
    EXPECT_EQ(progress.Seen().made, 1);
    EXPECT_EQ(progress.Seen().destroyed, 1);
}

// In the Mp3GainLines case, analysing maps to half the percentage and writing to 50 plus half. So
// 17% analysed shows 8, and the chunk holding 86% analysed then 34% written shows only 50 + 17 =
// 67. Then 52% written shows 76. Any value shown that is not in a case's list fails the includes
// check, so 43 from 86% analysed must never appear.
INSTANTIATE_TEST_SUITE_P(
    Chunks, ProgressParsingTest,
    ::testing::Values(
        ParsingCase{"RisesButNeverMovesBack",
                    {{Chunks("This file: 12%")}, {Chunks("This file: 47%")}, {Chunks("This file: 45%")}},
                    0,
                    true,
                    {12, 47}},
        ParsingCase{"NeverBeyondAFullBar", {{Chunks("This file: 100%")}, {Chunks("This file: 150%")}}, 0, true, {100}},
        ParsingCase{"OnlyTheFirstThisFileOfAChunkCounts", {{Chunks("This file: 20% This file: 30%")}}, 0, true, {20}},
        ParsingCase{"PercentSignAsLateAsTheFifteenthCharacter", {{Chunks("This file: 047%")}}, 0, true, {47}},
        ParsingCase{"PercentSignBeyondTheFifteenthCharacter", {{Chunks("This file:  047%")}}, 0, true, {}},
        ParsingCase{"NoPercentSign", {{Chunks("This file: 47 percent")}}, 0, true, {}},
        ParsingCase{"BlanksAndControlCharactersAroundTheNumber", {{Chunks("This file:\x01 7%")}}, 0, true, {7}},
        ParsingCase{"TextAfterAZeroByteIsIgnored", {{Chunks(QByteArray("ab\0This file: 47%", 17))}}, 0, true, {}},
        ParsingCase{
            "ThisFileSplitAcrossTwoChunks", {{Chunks(QByteArray(kChunk - 5, '.') + "This file: 47%", 2)}}, 0, true, {}},
        ParsingCase{"PercentageInTheNextChunk",
                    {{Chunks(QByteArray(kChunk - 12, '.') + "This file: 4" + "7%", 2)}},
                    0,
                    true,
                    {}},
        ParsingCase{"StandardErrorOnly",
                    {{Chunks("This file: 30%"), true}, {Chunks("This file: 60%"), true}},
                    0,
                    true,
                    {30, 60}},
        ParsingCase{"BothChannels", {{Chunks("This file: 30%"), true}, {Chunks("This file: 60%")}}, 0, true, {30, 60}},
        ParsingCase{"ANonZeroExitIsAFailure", {{Chunks("This file: 47%")}}, 3, false, {47}},
        ParsingCase{"NotANumberStopsReadingButWaitsForTheEnd",
                    {{Chunks("This file: 10%")}, {Chunks("This file: q7%")}, {Chunks("This file: 90%")}},
                    0,
                    false,
                    {10}},
        ParsingCase{"EmptyNumber", {{Chunks("This file:   %")}}, 0, false, {}},
        // mp3gain's own lines: analysing fills the first half of the bar, writing the second.
        ParsingCase{"Mp3GainLines",
                    {{Chunks("      \r 17% of 481070 bytes analyzed\r")},
                     {Chunks("\r 86% of 481070 bytes analyzed\r\r 34% of 481070 bytes written\r")},
                     {Chunks("\r 52% of 481070 bytes written\r")}},
                    0,
                    true,
                    {8, 67, 76}},
        ParsingCase{"Mp3GainLineWithoutItsStartInTheChunk", {{Chunks("7% of 481070 bytes analyzed\r")}}, 0, true, {}},
        ParsingCase{"NoOutput", {}, 0, true, {}}),
    [](const ::testing::TestParamInfo<ParsingCase>& info) { return info.param.name; });

TEST(ProgressParsing, AProgramThatCannotStartGivesFalseAndNoWindowIsLeft) {
    TempProgramFolder folder;
    QTemporaryDir data;
    ProgressRecorder progress;
    // The file has no execute bit, so the program cannot start. A window is still made once and
    // destroyed once.
    WriteAll(folder.File(u"mp3gain"_s), "#!/bin/sh\n"); // not executable
    const QString song = data.path() + u"/song.mp3"_s;
    WriteAll(song, Mp3Fixture("audio"));
    const NormalizeOutcome outcome = TryNormalizeFile(song, true);
    EXPECT_FALSE(outcome.levelled);
    EXPECT_EQ(outcome.reason, u"Could not execute command line!");
    EXPECT_EQ(progress.Seen().made, 1);
    EXPECT_EQ(progress.Seen().destroyed, 1);
}

TEST(ProgressParsing, ANumberThatCannotBeReadIsTheReason) {
    TempProgramFolder folder;
    QTemporaryDir data;
    WriteScript(folder.File(u"mp3gain"_s), "echo 'This file: q7%'\n");
    const QString song = data.path() + u"/song.mp3"_s;
    WriteAll(song, Mp3Fixture("audio"));
    // An unreadable number becomes the reason, quoted as it was printed.
    EXPECT_EQ(TryNormalizeFile(song, false).reason, u"'q7' is not a valid integer value");
}

TEST(ProgressParsing, AFailingProgramIsTheReason) {
    TempProgramFolder folder;
    QTemporaryDir data;
    WriteScript(folder.File(u"mp3gain"_s), "exit 2\n");
    const QString song = data.path() + u"/song.mp3"_s;
    WriteAll(song, Mp3Fixture("audio"));
    EXPECT_EQ(TryNormalizeFile(song, false).reason, u"mp3gain ended with exit status 2");
    // The shell kills itself with a signal, so there is no exit status to report.
    WriteScript(folder.File(u"mp3gain"_s), "kill -KILL $$\n");
    EXPECT_EQ(TryNormalizeFile(song, false).reason, u"mp3gain ended abnormally");
}
} // namespace

namespace {
// A progress window whose first percentage update throws.
class FailingWindow final : public NormalizeProgress {
public:
    void SetPercent(int) override { throw std::runtime_error("window gone"); }
};
} // namespace

// The program is killed, not waited for, and the file stays as it was.
TEST(ProgressParsing, AFailingWindowEndsTheProgramAndLeavesTheFile) {
    TempProgramFolder folder;
    QTemporaryDir data;
    const NormalizeProgressFactory previous =
        SetNormalizeProgressFactory([](const QString&) { return std::make_unique<FailingWindow>(); });
    const QString pidFile = folder.File(u"pid"_s);
    // exec replaces the shell with sleep under the same process id. The id saved in the file is
    // therefore the process that would keep running.
    WriteScript(folder.File(u"mp3gain"_s),
                "echo $$ > '" + pidFile.toUtf8() + "'\necho 'This file: 47%'\nexec sleep 1000\n");
    const QString song = data.path() + u"/song.mp3"_s;
    WriteAll(song, Mp3Fixture("audio"));
    // The exception's message becomes the outcome's reason.
    EXPECT_EQ(TryNormalizeFile(song, false).reason, u"window gone");
    // Signal 0 only tests whether the process exists, so a nonzero result means it is gone.
    EXPECT_NE(::kill(pid_t(ReadAll(pidFile).trimmed().toInt()), 0), 0) << "the program still runs";
    EXPECT_EQ(ReadAll(song), Mp3Fixture("audio"));
    // Besides the song being unchanged, no private copy is left in its folder.
    EXPECT_EQ(QDir(data.path()).entryList(QDir::Files | QDir::Hidden), QStringList{u"song.mp3"_s});
    // The factory in place before this test is put back.
    SetNormalizeProgressFactory(previous);
}
