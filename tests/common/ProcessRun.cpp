// SPDX-License-Identifier: GPL-3.0-or-later
#include "ProcessRun.h"

#include <gtest/gtest.h>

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
