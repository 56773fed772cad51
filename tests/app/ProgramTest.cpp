// SPDX-License-Identifier: GPL-3.0-or-later
// The window program itself, run from a temporary program folder and ended by a signal.
#include "ProcessRun.h"
#include "TestPaths.h"
#include "TestSupport.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {
// Polls up to 200 times at 50 ms, about 10 s. It returns the last check, so a file that appears
// during the final sleep still counts.
bool WaitFor(const QString& path) {
    for (int i = 0; i < 200 && !QFile::exists(path); ++i)
        QThread::msleep(50);
    return QFile::exists(path);
}

// Every log line written under the folder, in file order.
QStringList LogLines(const QString& folder) {
    // The folder must end in a slash, because LOGS is appended directly. If LOGS is missing the
    // iterator yields nothing and the list is empty.
    QStringList files;
    QDirIterator it(folder + QStringLiteral("LOGS"), {QStringLiteral("*.log")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
    // Sorting the paths puts the lines in file-name order; each file is split on CRLF, dropping
    // empty pieces.
    files.sort();
    QStringList lines;
    for (const QString& file : files)
        lines << QString::fromLocal8Bit(ReadAll(file)).split(QStringLiteral("\r\n"), Qt::SkipEmptyParts);
    return lines;
}

// The window program run from a folder. It is killed and waited for when the test leaves on any
// path, and the system kills it should the test program itself end first.
class WindowProgramRun {
public:
    WindowProgramRun(const QString& program, const QStringList& arguments) {
        // The program's stdout and stderr go straight to the test's own output.
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        // Taken in the parent before start, because the modifier lambda runs in the child, where
        // getpid would give the child's own id.
        const pid_t test = ::getpid();
        // Runs in the child between fork and exec. PR_SET_PDEATHSIG has the kernel send SIGKILL
        // when the parent dies. The getppid check covers a parent that already died before prctl
        // took effect: the child is then reparented and exits with 127 instead of running on.
        process.setChildProcessModifier([test] {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != test)
                ::_exit(127);
        });
        process.start(program, arguments);
    }
    // Kills a program that is still running and waits with no time limit (-1), so that no process
    // outlives the test.
    ~WindowProgramRun() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(-1);
        }
    }
    // Copies are deleted because the object owns one QProcess and kills it when it is destroyed.
    WindowProgramRun(const WindowProgramRun&) = delete;
    WindowProgramRun& operator=(const WindowProgramRun&) = delete;

    QProcess process;
};
} // namespace

// Each case runs a fresh copy of the program in a temporary folder with its own ini and sends a
// signal. It expects a normal exit with code 0 and, when logging is on, exactly the start and end
// log lines.
TEST(WindowProgram, ASignalClosesItAndTheShutdownCodeRuns) {
    const struct {
        const char* why;
        int signal;
        QStringList arguments;
        bool languageRecorded; // else the language chooser is open when the signal comes
        // The third case passes "-debug.smp" after "--", so it is taken as a file name; then no
        // LOGS folder may appear.
        bool logged;
    } cases[] = {
        {"SIGTERM in the chooser", SIGTERM, {QStringLiteral("DEBUG")}, false, true},
        {"SIGINT in the window", SIGINT, {QStringLiteral("-debug")}, true, true},
        {"SIGTERM without debug mode", SIGTERM, {QStringLiteral("--"), QStringLiteral("-debug.smp")}, true, false},
    };
    for (const auto& c : cases) {
        QTemporaryDir folder;
        // The trailing slash lets file names and LogLines append directly to the path.
        const QString path = folder.path() + u'/';
        ASSERT_TRUE(
            QFile::copy(QString::fromUtf8(TestBinDir) + QStringLiteral("/tolvane"), path + QStringLiteral("tolvane")));
        WriteAll(path + QStringLiteral("tolvane.ini"), c.languageRecorded
                                                           ? "[AUDIO]\r\nDEVICE=0\r\n[LANGUAGE]\r\nFILE=spa.lan\r\n"
                                                           : "[AUDIO]\r\nDEVICE=0\r\n");

        WindowProgramRun run(path + QStringLiteral("tolvane"), c.arguments);
        QProcess& program = run.process;
        ASSERT_TRUE(program.waitForStarted()) << c.why;
        // The test waits until spa.lan appears beside the program before going on.
        ASSERT_TRUE(WaitFor(path + QStringLiteral("spa.lan"))) << c.why;
        // Signalling only once the program catches the signal: before that, the default action
        // would end it abnormally and the exit checks would fail.
        ASSERT_TRUE(WaitUntilCatching(program, c.signal)) << c.why;
        ASSERT_TRUE(SignalProcess(program, c.signal)) << c.why;
        ASSERT_TRUE(program.waitForFinished(15000)) << c.why;
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << c.why;
        EXPECT_EQ(program.exitCode(), 0) << c.why;

        const QStringList lines = LogLines(path);
        if (!c.logged) {
            EXPECT_FALSE(QFile::exists(path + QStringLiteral("LOGS"))) << c.why;
            continue;
        }
        ASSERT_EQ(lines.size(), 2) << c.why;
        EXPECT_TRUE(lines[0].endsWith(QStringLiteral(": --> Comienza el programa ..."))) << lines[0].toStdString();
        EXPECT_TRUE(lines[1].endsWith(QStringLiteral(": <-- Termina el programa."))) << lines[1].toStdString();
        // The end line must begin with a timestamp of the form yyyy/mm/dd - hh:mm:ss.mmm followed
        // by a colon and a space.
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}/\\d\\d/\\d\\d - \\d\\d:\\d\\d:\\d\\d\\.\\d{3}: "))
                        .match(lines[1])
                        .hasMatch())
            << lines[1].toStdString();
    }
}

// Help and version must succeed with every display variable removed. Wrong usage exits with 2 and
// a message on stderr. A missing display exits with 1 and one stderr line.
TEST(WindowProgram, HelpVersionAndWrongUsageNeedNoWindowAndNoDisplayIsOneLine) {
    const struct {
        const char* why;
        QStringList arguments;
        QString platform; // QT_QPA_PLATFORM; empty: unset, with DISPLAY and WAYLAND_DISPLAY unset too
        int status;
        QString outStart;
        QString error;
    } cases[] = {
        {"help",
         {QStringLiteral("--help")},
         QString(),
         0,
         QStringLiteral("Usage: tolvane [options] [--] [FILE]\n"),
         {}},
        {"version", {QStringLiteral("--version")}, QString(), 0, QStringLiteral("tolvane "), {}},
        {"unknown option",
         {QStringLiteral("--verbose")},
         QStringLiteral("offscreen"),
         2,
         QString(),
         QStringLiteral("tolvane: Unknown option 'verbose'.\nTry 'tolvane --help'.\n")},
        {"two file names",
         {QStringLiteral("a.smp"), QStringLiteral("b.smp")},
         QStringLiteral("offscreen"),
         2,
         QString(),
         QStringLiteral("tolvane: Takes one file name; 'b.smp' is one too many.\nTry 'tolvane --help'.\n")},
        {"no display",
         {},
         QString(),
         1,
         QString(),
         QStringLiteral("tolvane: cannot open a window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set).\n")},
        {"no X display",
         {},
         QStringLiteral("xcb"),
         1,
         QString(),
         QStringLiteral("tolvane: cannot open a window: no X display (DISPLAY is not set).\n")},
    };
    for (const auto& c : cases) {
        QTemporaryDir folder;
        const QString program = folder.filePath(QStringLiteral("tolvane"));
        ASSERT_TRUE(QFile::copy(QString::fromUtf8(TestBinDir) + QStringLiteral("/tolvane"), program));
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // All three variables are removed first, and QT_QPA_PLATFORM is set again only when the
        // case gives one. An empty platform therefore means a fully unset display.
        for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
            environment.remove(QString::fromLatin1(name));
        if (!c.platform.isEmpty())
            environment.insert(QStringLiteral("QT_QPA_PLATFORM"), c.platform);
        process.setProcessEnvironment(environment);
        process.start(program, c.arguments);
        ASSERT_TRUE(process.waitForFinished(15000)) << c.why;
        EXPECT_EQ(process.exitStatus(), QProcess::NormalExit) << c.why;
        EXPECT_EQ(process.exitCode(), c.status) << c.why;
        const QString out = QString::fromLocal8Bit(process.readAllStandardOutput());
        // Standard output must start with outStart and be empty exactly when outStart is empty, so
        // error cases may print nothing there.
        EXPECT_TRUE(out.startsWith(c.outStart) && (c.outStart.isEmpty() == out.isEmpty()))
            << c.why << ": " << out.toStdString();
        EXPECT_EQ(QString::fromLocal8Bit(process.readAllStandardError()), c.error) << c.why;
        // The folder must hold only the copied binary: none of these runs may write an ini, a
        // language file or logs.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot),
                  QStringList{QStringLiteral("tolvane")})
            << c.why << ": nothing written beside the program";
    }
}

// A display that does not answer: the one line names it, no abort.
TEST(WindowProgram, ADisplayThatCannotBeReachedIsOneLineAndStatusOne) {
    QTemporaryDir folder;
    const QString program = folder.filePath(QStringLiteral("tolvane"));
    ASSERT_TRUE(QFile::copy(QString::fromUtf8(TestBinDir) + QStringLiteral("/tolvane"), program));
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.remove(QStringLiteral("QT_QPA_PLATFORM"));
    environment.remove(QStringLiteral("WAYLAND_DISPLAY"));
    // Display :97 is set to stand for a display that does not answer. The program must still exit
    // normally with status 1 and name the DISPLAY value in its one stderr line.
    environment.insert(QStringLiteral("DISPLAY"), QStringLiteral(":97"));
    process.setProcessEnvironment(environment);
    process.start(program, {});
    ASSERT_TRUE(process.waitForFinished(15000));
    EXPECT_EQ(process.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(process.exitCode(), 1);
    EXPECT_EQ(QString::fromLocal8Bit(process.readAllStandardError()),
              QStringLiteral("tolvane: cannot open a window: no display could be reached (DISPLAY=\":97\").\n"));
}
