// SPDX-License-Identifier: GPL-3.0-or-later
// Faults injected with strace into the system calls of tolvane-cli: refused reads of the key, folders
// that cannot be listed; and key files that cannot be loaded.
#include "CliFixture.h"
#include "CrashPoints.h"
#include "Language.h"
#include "ToneFiles.h"

#include <QDir>
#include <cstring>

namespace {
const QByteArray KeyText = "[ROTATE]\r\nKIND=1\r\nTIME=1\r\nCOUNT=3\r\n[XOR]\r\nKEY=0x01,0xFF,0x10,200\r\n";

class FaultInjectionTest : public CliFixture {
protected:
    FaultInjectionTest() { WriteAll(File("HexKey.key"), KeyText); }

    // Runs tolvane-cli under strace with the faults that straceOptions inject.
    Result RunWithFaults(const QStringList& straceOptions, const QStringList& arguments) const {
        Result result = ::RunProcess({.program = S("strace"),
                                      .arguments = QStringList{S("-o"), S("/dev/null")} + straceOptions +
                                                   QStringList{S("--"), CopiedProgram()} + arguments,
                                      .folder = m_dir.path(),
                                      .environment = EnvironmentUnderStrace()});
        // strace tells which path it follows; the other lines are the program's.
        QStringList lines = result.err.split(u'\n');
        lines.removeIf([](const QString& line) { return line.contains(u"strace: Requested path"); });
        result.err = lines.join(u'\n');
        return result;
    }
};

// The key file read once: a refused open or a failed read of it, at whichever of its reads, is an
// error naming the file and the reason (exit 1), with no output; or, when no read was refused, the
// conversion with the key in force. The key file is never rewritten and no key is kept.
TEST_F(FaultInjectionTest, ARefusedReadOfTheKeyNeverChangesTheKeyNorTheOutput) {
    WriteToneMp3(File("a.mp3"), Tone{44100, 2, 0.3});
    ASSERT_EQ(Run({S("convert"), S("a.mp3"), S("expected.smp")}).status, 0);
    const QByteArray expected = ReadAll(File("expected.smp"));
    const struct {
        QString call;
        int error;
        QString message; // the open's or the read's error
        int calls;       // of that system call on the key file in one run: one open, two reads (the second at its end)
    } faults[] = {{S("openat"), EACCES, S("Cannot open file \"%1\". %2"), 1},
                  {S("openat"), EPERM, S("Cannot open file \"%1\". %2"), 1},
                  {S("read"), EIO, S("Cannot read file \"%1\". %2"), 2}};
    for (const auto& fault : faults) {
        for (const int when : {1, 2, 3}) {
            SCOPED_TRACE(QString(fault.call + u" " + QString::number(when)).toStdString());
            QFile::remove(File("a.smp"));
            const Result result =
                RunWithFaults({S("-P"), File("HexKey.key"), S("-e"), S("trace=") + fault.call, S("-e"),
                               S("inject=%1:error=%2:when=%3")
                                   .arg(fault.call, QString::fromLatin1(strerrorname_np(fault.error)))
                                   .arg(when)},
                              {S("convert"), S("a.mp3"), S("a.smp")});
            if (when <= fault.calls) {
                EXPECT_EQ(result.status, 1);
                EXPECT_EQ(result.err, S("tolvane-cli: ") +
                                          fault.message.arg(File("HexKey.key"), SystemReason(fault.error)) + u'\n');
                EXPECT_FALSE(QFile::exists(File("a.smp")));
            } else {
                EXPECT_EQ(result.status, 0) << result.err.toStdString();
                EXPECT_EQ(ReadAll(File("a.smp")), expected);
            }
            EXPECT_EQ(ReadAll(File("HexKey.key")), KeyText);
            EXPECT_FALSE(QFileInfo::exists(File("keys")));
        }
    }
}

// The settings file is read once too: a refused open of it is an error naming it (the built-in texts
// tell it), never the defaults; a second open would be refused, but there is none.
TEST_F(FaultInjectionTest, ARefusedReadOfTheSettingsIsAnErrorNamingThem) {
    const QByteArray settings = "[AUDIO]\r\nDEVICE=0\r\n";
    WriteAll(File("tolvane.ini"), settings);
    for (const int when : {1, 2}) {
        SCOPED_TRACE(when);
        const Result result = RunWithFaults({S("-P"), File("tolvane.ini"), S("-e"), S("trace=openat"), S("-e"),
                                             S("inject=openat:error=EACCES:when=%1").arg(when)},
                                            {S("key")});
        if (when == 1) {
            EXPECT_EQ(result.status, 1);
            EXPECT_EQ(result.err,
                      S("tolvane-cli: Cannot open file \"%1\". %2\n").arg(File("tolvane.ini"), SystemReason(EACCES)));
        } else {
            EXPECT_EQ(result.status, 0) << result.err.toStdString();
        }
        EXPECT_EQ(ReadAll(File("tolvane.ini")), settings);
    }
}

// A folder of a batch that cannot be listed is an error naming it, not "no files", and nothing is
// converted: the folder itself, or with --recursive a subfolder.
TEST_F(FaultInjectionTest, AFolderThatCannotBeListedIsAnErrorNamingIt) {
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(S("songs/sub")));
    WriteAll(File("songs/a.mp3"), "a");
    WriteAll(File("songs/sub/b.mp3"), "b");
    const struct {
        QString refused;
        QStringList arguments;
    } cases[] = {{S("songs"), {S("batch"), S("--to"), S("smp"), S("songs")}},
                 {S("songs/sub"), {S("batch"), S("--recursive"), S("--to"), S("smp"), S("songs")}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.refused.toStdString());
        // The walk opens a folder by its name with a '/' at the end.
        const Result result = RunWithFaults(
            {S("-P"), c.refused + u'/', S("-e"), S("trace=openat"), S("-e"), S("inject=openat:error=EACCES")},
            c.arguments);
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(
            result.err,
            S("tolvane-cli: %1: No se puede abrir la carpeta. %2\n").arg(c.refused, MessageText(Text::SYSTEM_EACCES)));
        EXPECT_FALSE(QFile::exists(File("songs/a.smp")));
        EXPECT_FALSE(QFile::exists(File("songs/sub/b.smp")));
    }
}

// A key file that cannot be loaded is left exactly as it is, start after start, and nothing is kept
// for it; the kept keys are listed all the same.
TEST_F(FaultInjectionTest, ABrokenKeyFileIsLeftAsItIsAndTheKeptKeysAreStillListed) {
    const QByteArray broken = "[XOR]\r\nKEY=0xZZ,banana\r\n";
    WriteAll(File("HexKey.key"), broken);
    for (int start = 0; start < 2; ++start) {
        const Result result = Run({S("key")});
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(result.err.contains(File("HexKey.key"))) << result.err.toStdString();
        EXPECT_EQ(ReadAll(File("HexKey.key")), broken);
        EXPECT_FALSE(QFileInfo::exists(File("keys")));
    }
    const Result empty = Run({S("key"), S("--list")});
    EXPECT_EQ(empty.status, 0) << empty.err.toStdString();
    EXPECT_EQ(empty.out, QString());

    ASSERT_TRUE(QDir(m_dir.path()).mkdir(S("keys")));
    WriteAll(File("keys/HexKey-20260102-030405.key"), KeyText);
    const Result listed = Run({S("key"), S("--list")});
    EXPECT_EQ(listed.status, 0) << listed.err.toStdString();
    EXPECT_EQ(listed.out, S("2026-01-02 03:04:05  %1\n").arg(File("keys/HexKey-20260102-030405.key")));
    EXPECT_EQ(ReadAll(File("HexKey.key")), broken);
}
} // namespace
