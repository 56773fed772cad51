// SPDX-License-Identifier: GPL-3.0-or-later
#include "CrashPoints.h"

#include <QFile>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <optional>
#include <vector>

namespace {
// One system call of the recorded run, identified the way strace's inject "when=" counts it: by
// name and by its ordinal among calls of that name.
struct Call {
    QString name;
    int count = 0;      // 1 for the first call of that name, 2 for the next, ...
    bool names = false; // the call's line names the case's folder
};

// Outcome of one run; status is the exit code as QProcess reports it, and err holds standard error
// only, since the channels are kept apart.
struct Ended {
    bool crashed = false;
    int status = -1;
    QByteArray err;
};

// Waits without a time limit. A crash exit and exit code 137 (128 + 9, the usual status for death
// by SIGKILL) both count as crashed. Only runs of strace get the environment with leak detection
// off.
Ended Run(const QString& program, const QStringList& arguments, const QString& folder) {
    QProcess process;
    if (program == u"strace")
        process.setProcessEnvironment(EnvironmentUnderStrace());
    process.setProgram(program);
    process.setArguments(arguments);
    process.setWorkingDirectory(folder);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    process.start();
    process.waitForFinished(-1);
    return {process.exitStatus() == QProcess::CrashExit || process.exitCode() == 128 + 9, process.exitCode(),
            process.readAllStandardError()};
}

// The calls of one whole run, in order, from strace's record of the main thread.
std::vector<Call> RecordCalls(const CrashPointCase& crashCase) {
    // The temporary folder, and the record in it, is removed when RecordCalls returns.
    const QTemporaryDir recordFolder;
    const QString record = recordFolder.filePath(QStringLiteral("calls"));
    // The files are made afresh before recording, so the recorded calls are those of the same
    // start that each killed run later gets.
    crashCase.prepare();
    const Ended ended =
        Run(QStringLiteral("strace"),
            QStringList{QStringLiteral("-o"), record, QStringLiteral("--"), crashCase.program} + crashCase.arguments,
            crashCase.folder);
    // The recording run must end cleanly, or the list would not be that of a whole run.
    EXPECT_FALSE(ended.crashed);
    EXPECT_EQ(ended.status, 0) << ended.err.toStdString();
    QFile file(record);
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    // Lines in strace's record start with the call name and "("; lines such as "+++ exited with 0
    // +++" do not match and are skipped.
    static const QRegularExpression callLine(QStringLiteral("^([a-z0-9_]+)\\("));
    QHash<QString, int> counts;
    std::vector<Call> calls;
    const QByteArray folder = QFile::encodeName(crashCase.folder);
    for (const QByteArray& line : file.readAll().split('\n')) {
        const QRegularExpressionMatch match = callLine.match(QString::fromLatin1(line));
        if (!match.hasMatch())
            continue;
        const QString name = match.captured(1);
        // For example, the third openat in the record gets count 3, which is what when=3 selects.
        // names holds when the raw line contains the folder's encoded path.
        calls.push_back({name, ++counts[name], line.contains(folder)});
    }
    return calls;
}
} // namespace

QProcessEnvironment EnvironmentUnderStrace() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    const QString asan = environment.value(QStringLiteral("ASAN_OPTIONS"));
    // An existing setting is kept and extended: "halt_on_error=1" becomes
    // "halt_on_error=1:detect_leaks=0".
    environment.insert(QStringLiteral("ASAN_OPTIONS"),
                       asan.isEmpty() ? QStringLiteral("detect_leaks=0") : asan + QStringLiteral(":detect_leaks=0"));
    return environment;
}

CrashPointSummary KillAtEachSystemCall(const CrashPointCase& crashCase) {
    const std::vector<Call> calls = RecordCalls(crashCase);
    CrashPointSummary summary;
    summary.calls = int(calls.size());
    // The index of the first call that names the folder; unset until one is met.
    std::optional<std::size_t> denseFrom;
    for (std::size_t index = 0; index < calls.size(); ++index) {
        const Call& call = calls[index];
        if (!denseFrom && call.names)
            denseFrom = index;
        // With sparseStep 16 and the first naming call at index 40, indices 0, 16 and 32 are
        // taken, then 40, 41, 42 and so on. With denseStep 2 it is 40, 42 and so on. The first
        // naming call itself is always taken.
        if (denseFrom ? (index - *denseFrom) % std::size_t(crashCase.denseStep) != 0
                      : index % std::size_t(crashCase.sparseStep) != 0)
            continue;
        // For example "openat #3 (call 57)", where the call number counts from 1 over the whole
        // record.
        const QString where = QStringLiteral("%1 #%2 (call %3)").arg(call.name).arg(call.count).arg(index + 1);
        SCOPED_TRACE(where.toStdString());
        crashCase.prepare();
        // strace delivers SIGKILL when the program makes the chosen call; its own record goes to
        // /dev/null.
        const Ended killed =
            Run(QStringLiteral("strace"),
                QStringList{QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-e"),
                            QStringLiteral("inject=%1:signal=KILL:when=%2").arg(call.name).arg(call.count),
                            QStringLiteral("--"), crashCase.program} +
                    crashCase.arguments,
                crashCase.folder);
        if (killed.crashed)
            ++summary.killed;
        crashCase.checkKilled(where);
        // The re-run is not traced and uses the rerun arguments in the same folder.
        const Ended rerun = Run(crashCase.program, crashCase.rerun, crashCase.folder);
        EXPECT_FALSE(rerun.crashed);
        EXPECT_EQ(rerun.status, 0) << rerun.err.toStdString();
        crashCase.checkRerun(where);
        // HasFailure covers every failure of the current test so far. The loop stops at the first
        // one instead of checking the calls after it.
        if (::testing::Test::HasFailure())
            break;
    }
    return summary;
}
