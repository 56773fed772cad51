// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSupport.h"
#include "mzkDebugUtils.h"
#include "mzkUtilsFormats.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {
// No time zone is given, so the result is local time, the same as the fixture's clock values.
QDateTime At(int year, int month, int day, int hour, int minute, int second, int msec) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second, msec));
}

// Debug mode on, a clock the test moves, and the regional defaults of the program.
class DebugLogTest : public ::testing::Test {
protected:
    // All three calls change process-wide state: debug mode on, log timestamps taken from m_now
    // (so a test moves time by assigning it), and the program's regional formats.
    void SetUp() override {
        InitDebugMode({QStringLiteral("DEBUG")});
        SetLogClock([this] { return m_now; });
        SetRegionalDefaults();
    }
    // Undoes SetUp so that later tests in the same process start clean. An empty argument list
    // turns debug mode off, an empty callable is handed to SetLogClock, and the formats saved at
    // construction are copied back.
    void TearDown() override {
        InitDebugMode({});
        SetLogClock({});
        FormatSettings() = m_savedFormats;
    }

    // Reads one day's log and requires the file to end in CRLF. It then splits on CRLF, dropping
    // empty pieces, so each entry is one line of text.
    QStringList Lines(const QDateTime& day) const {
        const QByteArray bytes = ReadAll(LogFilePath(day));
        EXPECT_TRUE(bytes.endsWith("\r\n"));
        return QString::fromLocal8Bit(bytes).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    }

    // Log files are created under this folder's LOGS subfolder, as the expected paths below show.
    TempProgramFolder m_folder;
    QDateTime m_now = At(2024, 5, 17, 9, 30, 1, 250);
    // Copied when the fixture is constructed, before SetUp changes the settings, so TearDown can
    // put back whatever was there.
    TFormatSettings m_savedFormats = FormatSettings();
};
} // namespace

// The accepted forms are "debug" in any ASCII case, either bare or after one of '/', '-' or '\\'.
// A double dash, an added suffix or value, a leading blank, '+' or a non-ASCII letter all fail.
TEST(DebugSwitch, OnlyWholeArgumentsCount) {
    const struct {
        QStringList arguments;
        bool on;
    } cases[] = {
        {{QStringLiteral("debug")}, true},
        {{QStringLiteral("file.mp3"), QStringLiteral("/Debug")}, true},
        {{QStringLiteral("-DEBUG")}, true},
        {{QStringLiteral("\\dEbUg")}, true},
        {{QStringLiteral("--debug")}, false},
        {{QStringLiteral("/debug:1")}, false},
        {{QStringLiteral("debugging")}, false},
        {{QStringLiteral(" DEBUG")}, false},
        {{QStringLiteral("+DEBUG")}, false},
        {{QStringLiteral("DEBUĞ")}, false},
        {{}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(HasDebugSwitch(c.arguments), c.on) << c.arguments.join(u' ').toStdString();

    // The later EXPECT_FALSE for "--debug" depends on no debugger being attached, so the test
    // stops here otherwise.
    ASSERT_FALSE(DebuggerAttached()) << "run without a debugger";
    InitDebugMode({QStringLiteral("x"), QStringLiteral("/debug")});
    EXPECT_TRUE(IsDebugMode());
    InitDebugMode({QStringLiteral("--debug")});
    EXPECT_FALSE(IsDebugMode());
}

TEST(DebugLog, NothingIsCreatedOutsideDebugMode) {
    TempProgramFolder folder;
    InitDebugMode({});
    LogEnter(QStringLiteral("a"));
    LogExit(QStringLiteral("a"));
    // Neither the LOGS folder nor any file may appear when debug mode is off.
    EXPECT_FALSE(QFileInfo::exists(folder.File(QStringLiteral("LOGS"))));
}

TEST_F(DebugLogTest, ARunWritesItsTwoLinesWithTheCurrentSeparators) {
    // The path is LOGS/yyyy/mm/ plus the program's base name and _yyyymmdd.log, taken from the
    // date passed in.
    const QString expectedPath = m_folder.File(QStringLiteral("LOGS/2024/05/")) +
                                 QFileInfo(ProgramName()).completeBaseName() + QStringLiteral("_20240517.log");
    EXPECT_EQ(LogFilePath(m_now), expectedPath);

    // The start line is written before the regional defaults are set: the machine's separators.
    FormatSettings().DateSeparator = u'.';
    FormatSettings().TimeSeparator = u'h';
    // This line picks up '.' and 'h' as separators. The exit line, written after
    // SetRegionalDefaults, uses '/' and ':'. Milliseconds are padded to three digits, so 7 prints
    // as 007.
    LogEnter(QStringLiteral("Comienza el programa ..."));
    SetRegionalDefaults();
    m_now = At(2024, 5, 17, 9, 41, 12, 7);
    LogExit(QStringLiteral("Termina el programa."));
    EXPECT_EQ(ReadAll(expectedPath), QByteArray("2024.05.17 - 09h30h01.250: --> Comienza el programa ...\r\n"
                                                "2024/05/17 - 09:41:12.007: <-- Termina el programa.\r\n"));

    // A second run the same day appends to the same file.
    LogEnter(QStringLiteral("Comienza el programa ..."));
    LogExit(QStringLiteral("Termina el programa."));
    // A second enter/exit pair on the same day appends, giving 2 + 2 = 4 lines, and the file is
    // not replaced.
    EXPECT_EQ(Lines(m_now).size(), 4);
}

// Trace: enter writes at the current depth and then goes one deeper; exit goes one shallower
// (stopping at 0) and then writes. So b is indented 3 blanks both ways, and "extra" and "c" start
// at 0.
TEST_F(DebugLogTest, NestingIndentsByThreeBlanksAndNeverGoesBelowZero) {
    LogEnter(QStringLiteral("a"));
    LogEnter(QStringLiteral("b"));
    LogExit(QStringLiteral("b"));
    LogExit(QStringLiteral("a"));
    LogExit(QStringLiteral("extra"));
    LogEnter(QStringLiteral("c"));
    LogExit(QStringLiteral("c"));
    QStringList texts;
    for (const QString& line : Lines(m_now))
        texts << line.mid(QStringLiteral("2024/05/17 - 09:30:01.250: ").size());
    EXPECT_EQ(texts, (QStringList{QStringLiteral("--> a"), QStringLiteral("   --> b"), QStringLiteral("   <-- b"),
                                  QStringLiteral("<-- a"), QStringLiteral("<-- extra"), QStringLiteral("--> c"),
                                  QStringLiteral("<-- c")}));
}

TEST_F(DebugLogTest, EachDayHasItsFileAndEachMonthItsFolder) {
    // The file is chosen from the clock at each line. The enter at 23:59:59.999 on May 31 goes to
    // May's file, and the exit 2 ms later goes to June 1 under folder 06.
    m_now = At(2024, 5, 31, 23, 59, 59, 999);
    LogEnter(QStringLiteral("start"));
    m_now = At(2024, 6, 1, 0, 0, 0, 1);
    LogExit(QStringLiteral("end"));
    EXPECT_EQ(Lines(At(2024, 5, 31, 0, 0, 0, 0)), QStringList{QStringLiteral("2024/05/31 - 23:59:59.999: --> start")});
    EXPECT_EQ(Lines(m_now), QStringList{QStringLiteral("2024/06/01 - 00:00:00.001: <-- end")});
    EXPECT_TRUE(LogFilePath(m_now).contains(QStringLiteral("/LOGS/2024/06/")));
}

TEST_F(DebugLogTest, AFolderThatCannotBeWrittenLosesTheLineSilently) {
    // A file where the folder should be stops every user, root included; a read-only program
    // folder stops the others.
    WriteAll(m_folder.File(QStringLiteral("LOGS")), "not a folder");
    // LOGS is a regular file here, so no folder can be made. The call must not throw, and it must
    // leave the file's bytes untouched.
    LogEnter(QStringLiteral("lost"));
    EXPECT_EQ(ReadAll(m_folder.File(QStringLiteral("LOGS"))), QByteArray("not a folder"));
    ASSERT_TRUE(QFile::remove(m_folder.File(QStringLiteral("LOGS"))));
    // root ignores directory permissions, so the read-only case can only show a lost line for
    // other users.
    if (geteuid() != 0) {
        QFile::setPermissions(m_folder.Path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner);
        LogEnter(QStringLiteral("lost"));
        // Write permission comes back before the check, so the temporary folder can still be
        // removed however the expectation turns out.
        QFile::setPermissions(m_folder.Path(),
                              QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
        EXPECT_FALSE(QFileInfo::exists(m_folder.File(QStringLiteral("LOGS"))));
    }
    // The lost lines changed no depth: the next line starts at depth 0.
    LogEnter(QStringLiteral("kept"));
    LogExit(QStringLiteral("kept"));
    // Only the "kept" lines exist, both at depth 0. This proves the lost enters did not raise the
    // depth.
    EXPECT_EQ(Lines(m_now), (QStringList{QStringLiteral("2024/05/17 - 09:30:01.250: --> kept"),
                                         QStringLiteral("2024/05/17 - 09:30:01.250: <-- kept")}));
}
