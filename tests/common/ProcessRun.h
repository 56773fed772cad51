// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>
#include <sys/stat.h>

// The one way the tests run a program of ours as a process and read what it printed.

// What a run gave.
struct ProcessResult {
    int status = -1; // -1: the program did not end normally
    QString out;
    QString err;
};

// A program run as a process: from folder, with environment (else the test's own); modifier runs
// in the child before the program starts.
struct ProcessRun {
    QString program;
    QStringList arguments;
    QString folder;
    std::optional<QProcessEnvironment> environment = {};
    std::function<void()> modifier = {};
};

// Starts the program; the caller waits for it with FinishProcess.
void StartProcess(QProcess& process, const ProcessRun& run);
// Waits for the program to end, without a limit of time (CTest ends a test that hangs), and gives
// its status and output.
ProcessResult FinishProcess(QProcess& process);
// Runs the program to its end.
ProcessResult RunProcess(const ProcessRun& run);

// Waits until done() holds or the program ends, and gives done() then. No limit of time: a busy
// machine may take long, and CTest ends a test that hangs.
bool WaitWhileRunning(QProcess& process, const std::function<bool()>& done);

// Waits until the running program has its own handler for signal (what it does with the signal
// from then on is what a test may check); false when the program ended first.
bool WaitUntilCatching(QProcess& process, int signal);

// Waits until the running program holds no descriptor of the file (device and inode as stat gave
// them); false when the program ended first.
bool WaitUntilClosedBy(QProcess& process, const struct stat& file);

// Sends signal to the program while it runs (with group: to its process group, which it must lead);
// false when it has ended and nothing was sent. A process that has ended has the id 0, and a signal
// to 0 would go to the test's own process group, CTest and the shell that started it among them.
bool SignalProcess(const QProcess& process, int signal, bool group = false);
