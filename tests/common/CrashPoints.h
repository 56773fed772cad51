// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <functional>

// The environment for a program run under strace: LeakSanitizer cannot work under ptrace, so a
// sanitizer build's leak check is left off there (everything else stays as set).
QProcessEnvironment EnvironmentUnderStrace();

// A program killed at its system calls one after another: for each call chosen, the case's files are
// made afresh, the program runs under strace until that call, where it gets SIGKILL; then what the
// kill left is checked, the program runs again as a user would re-run it, and the result is checked.
// The calls are those of the program's main thread as a first, whole run under strace makes them
// (each named by its system call and its count among calls of that name, which is how strace's
// injection counts). Calls before the first one that names the case's folder (loading libraries,
// starting Qt) are taken every sparseStep-th; every later call is taken, or every denseStep-th.
struct CrashPointCase {
    QString program;       // full path
    QStringList arguments; // of the killed runs
    QStringList rerun;     // arguments of the run that follows each kill; it must exit 0
    QString folder;        // working folder of every run, named in the program's calls
    int sparseStep = 16;
    int denseStep = 1;
    std::function<void()> prepare;                        // makes the files afresh
    std::function<void(const QString& call)> checkKilled; // after a run killed at call
    std::function<void(const QString& call)> checkRerun;  // after the re-run that follows it
};

struct CrashPointSummary {
    int calls = 0;  // system calls of a whole run
    int killed = 0; // runs killed (each followed by a re-run)
};

// Runs the case; failures are reported as GoogleTest failures naming the call ("rename #1", ...).
CrashPointSummary KillAtEachSystemCall(const CrashPointCase& crashCase);
