// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Language.h"
#include "ProcessRun.h"
#include "TestPaths.h"
#include "TestSupport.h"

#include <QFile>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

inline QString S(const char* text) {
    return QString::fromUtf8(text);
}

// What a run of tolvane-cli gave.
using CliResult = ProcessResult;

// A temporary folder that is tolvane-cli's program folder. Run runs the command line in this
// process (RunCommandLine) against captured output, as the program would run from the folder; the
// tests that need a process (signals, terminals, what a child's setup changes, the real program's
// exit) start a copy of tolvane-cli made in the folder.
class CliFixture : public ::testing::Test {
protected:
    using Result = CliResult;

    QString File(const QString& name) const { return m_dir.path() + u'/' + name; }
    QString File(const char* name) const { return File(S(name)); }

    // tolvane-cli run in this process with the folder as its program folder and current folder.
    // What a run changes in the process is put back after it: the current folder, the program
    // folder, the handlers of the shutdown signals; the language loaded returns to the built-in one.
    Result Run(const QStringList& arguments) const;

    // The copy of tolvane-cli in the folder, made at the first call.
    QString CopiedProgram() const;
    // Starts the copy from the folder; the caller waits for it.
    void Start(QProcess& process, const QStringList& arguments) const {
        StartProcess(process, {.program = CopiedProgram(), .arguments = arguments, .folder = m_dir.path()});
    }
    // Runs the copy from the folder to its end; modifier runs in the child before the program starts.
    Result RunProcess(const QStringList& arguments, std::function<void()> modifier = {}) const {
        return ::RunProcess({.program = CopiedProgram(),
                             .arguments = arguments,
                             .folder = m_dir.path(),
                             .modifier = std::move(modifier)});
    }
    static Result Finish(QProcess& process) { return FinishProcess(process); }

    // A text of the built-in Spanish language as the program prints it (lines end in "\n").
    static QString Spanish(Text entry);

    QTemporaryDir m_dir;
};
