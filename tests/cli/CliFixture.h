// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "TestPaths.h"
#include "TestSupport.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

inline QString S(const char* text) {
    return QString::fromUtf8(text);
}

// A temporary program folder holding a copy of tolvane-cli, run with QProcess from that folder.
class CliFixture : public ::testing::Test {
protected:
    struct Result {
        int status = -1; // -1: the program did not end normally
        QString out;
        QString err;
    };

    CliFixture() { EXPECT_TRUE(QFile::copy(QString::fromUtf8(TestBinDir) + S("/tolvane-cli"), File("tolvane-cli"))); }

    QString File(const QString& name) const { return m_dir.path() + u'/' + name; }
    QString File(const char* name) const { return File(S(name)); }

    // Starts the program; the caller waits for it.
    void Start(QProcess& process, const QStringList& arguments) const {
        process.setProgram(File("tolvane-cli"));
        process.setArguments(arguments);
        process.setWorkingDirectory(m_dir.path());
        process.start();
        ASSERT_TRUE(process.waitForStarted());
    }

    // Waits until done() holds while the program runs; false when the program ended first. No limit
    // of time: a busy machine may take long, and CTest ends a test that hangs.
    static bool WaitWhileRunning(QProcess& process, const std::function<bool()>& done) {
        while (process.state() == QProcess::Running) {
            if (done())
                return true;
            process.waitForFinished(5);
        }
        return done();
    }

    // Waits until the running program has its own handler for signal (what it does with the signal
    // from then on is what a test may check); false when the program ended first.
    static bool WaitUntilCatching(QProcess& process, int signal) {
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

    static Result Finish(QProcess& process) {
        EXPECT_TRUE(process.waitForFinished(60000));
        Result result;
        if (process.exitStatus() == QProcess::NormalExit)
            result.status = process.exitCode();
        result.out = QString::fromLocal8Bit(process.readAllStandardOutput());
        result.err = QString::fromLocal8Bit(process.readAllStandardError());
        return result;
    }

    // Runs the program to its end; modifier runs in the child before the program starts.
    Result Run(const QStringList& arguments, std::function<void()> modifier = {}) const {
        QProcess process;
        if (modifier)
            process.setChildProcessModifier(modifier);
        Start(process, arguments);
        return Finish(process);
    }

    QTemporaryDir m_dir;
};
