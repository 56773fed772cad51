// The window program itself, run from a temporary program folder and ended by a signal.
#include "TestPaths.h"
#include "TestSupport.h"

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
bool WaitFor(const QString& path) {
    for (int i = 0; i < 200 && !QFile::exists(path); ++i)
        QThread::msleep(50);
    return QFile::exists(path);
}

// Every log line written under the folder, in file order.
QStringList LogLines(const QString& folder) {
    QStringList files;
    QDirIterator it(folder + QStringLiteral("LOGS"), {QStringLiteral("*.log")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        files << it.next();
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
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        const pid_t test = ::getpid();
        process.setChildProcessModifier([test] {
            ::prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (::getppid() != test)
                ::_exit(127);
        });
        process.start(program, arguments);
    }
    ~WindowProgramRun() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(-1);
        }
    }
    WindowProgramRun(const WindowProgramRun&) = delete;
    WindowProgramRun& operator=(const WindowProgramRun&) = delete;

    QProcess process;
};
} // namespace

TEST(WindowProgram, ASignalClosesItAndTheShutdownCodeRuns) {
    const struct {
        const char* why;
        int signal;
        QStringList arguments;
        bool languageRecorded; // else the language chooser is open when the signal comes
        bool logged;
    } cases[] = {
        {"SIGTERM in the chooser", SIGTERM, {QStringLiteral("DEBUG")}, false, true},
        {"SIGINT in the window", SIGINT, {QStringLiteral("-debug")}, true, true},
        {"SIGTERM without debug mode", SIGTERM, {QStringLiteral("--debug")}, true, false},
    };
    for (const auto& c : cases) {
        QTemporaryDir folder;
        const QString path = folder.path() + u'/';
        ASSERT_TRUE(
            QFile::copy(QString::fromUtf8(TestBinDir) + QStringLiteral("/tolvane"), path + QStringLiteral("tolvane")));
        WriteAll(path + QStringLiteral("tolvane.ini"), c.languageRecorded
                                                           ? "[AUDIO]\r\nDEVICE=0\r\n[LANGUAGE]\r\nFILE=spa.lan\r\n"
                                                           : "[AUDIO]\r\nDEVICE=0\r\n");

        WindowProgramRun run(path + QStringLiteral("tolvane"), c.arguments);
        QProcess& program = run.process;
        ASSERT_TRUE(program.waitForStarted()) << c.why;
        ASSERT_TRUE(WaitFor(path + QStringLiteral("spa.lan"))) << c.why;
        QThread::msleep(500);
        ASSERT_EQ(kill(static_cast<pid_t>(program.processId()), c.signal), 0);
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
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}/\\d\\d/\\d\\d - \\d\\d:\\d\\d:\\d\\d\\.\\d{3}: "))
                        .match(lines[1])
                        .hasMatch())
            << lines[1].toStdString();
    }
}
