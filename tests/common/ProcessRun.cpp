// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProcessRun.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

#include <csignal>

// The environment and modifier are applied only when given; otherwise the child inherits the
// test's own environment. A failed start is recorded as a test failure, and the caller still goes
// on.
void StartProcess(QProcess& process, const ProcessRun& run) {
    process.setProgram(run.program);
    process.setArguments(run.arguments);
    process.setWorkingDirectory(run.folder);
    if (run.environment)
        process.setProcessEnvironment(*run.environment);
    if (run.modifier)
        process.setChildProcessModifier(run.modifier);
    process.start();
    EXPECT_TRUE(process.waitForStarted()) << run.program.toStdString();
}

// status stays -1 unless the program exits normally. Output is decoded with the local 8-bit
// encoding.
ProcessResult FinishProcess(QProcess& process) {
    EXPECT_TRUE(process.waitForFinished(-1));
    ProcessResult result;
    if (process.exitStatus() == QProcess::NormalExit)
        result.status = process.exitCode();
    result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
    result.err = QString::fromLocal8Bit(process.readAllStandardError());
    return result;
}

ProcessResult RunProcess(const ProcessRun& run) {
    QProcess process;
    StartProcess(process, run);
    return FinishProcess(process);
}

// Checks done() about every 5 ms while the program runs. After it ends, done() is checked once
// more, so a condition reached just before the exit still counts.
bool WaitWhileRunning(QProcess& process, const std::function<bool()>& done) {
    while (process.state() == QProcess::Running) {
        if (done())
            return true;
        process.waitForFinished(5);
    }
    return done();
}

bool WaitUntilCatching(QProcess& process, int signal) {
    // SigCgt in /proc/<pid>/status is a hex mask of caught signals, with signal n at bit n−1. For
    // SIGTERM (15) that is bit 14, mask 0x4000.
    const QString status = QStringLiteral("/proc/%1/status").arg(process.processId());
    return WaitWhileRunning(process, [&] {
        QFile file(status);
        if (!file.open(QIODevice::ReadOnly))
            return false;
        for (const QByteArray& line : file.readAll().split('\n'))
            if (line.startsWith("SigCgt:"))
                return ((line.mid(7).trimmed().toULongLong(nullptr, 16) >> (signal - 1)) & 1) != 0;
        return false;
    });
}

// Each entry in /proc/<pid>/fd is stat'ed through its link and compared by device and inode, so
// the file is recognised under any path. An entry that vanishes mid-scan fails stat and is
// skipped.
bool WaitUntilClosedBy(QProcess& process, const struct stat& file) {
    const QString descriptors = QStringLiteral("/proc/%1/fd").arg(process.processId());
    return WaitWhileRunning(process, [&] {
        for (const QString& name : QDir(descriptors).entryList(QDir::Files | QDir::System)) {
            struct stat held {};
            if (::stat(QFile::encodeName(descriptors + u'/' + name).constData(), &held) == 0 &&
                held.st_dev == file.st_dev && held.st_ino == file.st_ino)
                return false;
        }
        return true;
    });
}

bool SignalProcess(const QProcess& process, int signal, bool group) {
    const auto pid = static_cast<pid_t>(process.processId());
    // The pid is 0 once the program has ended; ids of 1 and below are refused, so a signal never
    // reaches the test's own group or init. With group set, −pid addresses the program's process
    // group.
    if (process.state() != QProcess::Running || pid <= 1)
        return false;
    return ::kill(group ? -pid : pid, signal) == 0;
}
