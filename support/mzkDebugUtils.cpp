// SPDX-License-Identifier: GPL-3.0-or-later
#include "mzkDebugUtils.h"

#include "AppError.h"
#include "FileNames.h"
#include "ProgramFolder.h"
#include "mzkUtilsFormats.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace {
// Set only by InitDebugMode; until then WriteLine writes nothing.
bool debugMode = false;
// Indent level of the next line, three spaces each; never below zero.
int logDepth = 0;

// While empty, WriteLine reads the current local time.
std::function<QDateTime()>& LogClock() {
    static std::function<QDateTime()> clock;
    return clock;
}

// Writes one line; the depth changes by `before` ahead of writing and by `after` once written.
void WriteLine(const QString& text, int before, int after) {
    if (!IsDebugMode())
        return;
    // Read once, so the file chosen and the line's stamp come from the same moment.
    const QDateTime moment = LogClock() ? LogClock()() : QDateTime::currentDateTime();
    const int depth = logDepth + before;
    // A LogExit with no LogEnter before it leaves the depth at zero; this step stays even when the
    // write below fails.
    logDepth = std::max(depth, 0);
    const QString path = LogFilePath(moment);
    try {
        PrepareUserFolder(UserFiles::Log);
    } catch (const AppError&) {
        return;
    }
    // Creates the year and month folders of LogFilePath on the first line of a month.
    if (!QDir().mkpath(QFileInfo(path).path()))
        return;
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    // FormatDateTime's letters: 'mm' here is the month, 'nn' the minute.
    const QString line = FormatDateTime(QStringLiteral("yyyy/mm/dd - hh:nn:ss.zzz"), moment) + QStringLiteral(": ") +
                         QString(3 * logDepth, u' ') + text;
    const QByteArray bytes = line.toLocal8Bit() + "\r\n";
    if (file.write(bytes) != bytes.size() || !file.flush())
        return;
    // Only a written line takes LogEnter one level deeper.
    logDepth = std::max(logDepth + after, 0);
}
} // namespace

bool DebuggerAttached() {
    // A TracerPid other than 0 names a tracing process; a status file that cannot be opened gives
    // false.
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (QByteArray line = status.readLine(); !line.isEmpty(); line = status.readLine()) {
        if (line.startsWith("TracerPid:"))
            return line.mid(10).trimmed() != "0";
    }
    return false;
}

bool HasDebugSwitch(const QStringList& arguments) {
    static const QStringList switches = {QStringLiteral("DEBUG"), QStringLiteral("\\DEBUG"), QStringLiteral("/DEBUG"),
                                         QStringLiteral("-DEBUG")};
    // Each argument must equal a switch as a whole, so "XDEBUG" does not count.
    return std::any_of(arguments.begin(), arguments.end(),
                       [](const QString& argument) { return switches.contains(UpperCaseAZ(argument)); });
}

void InitDebugMode(const QStringList& arguments) {
    debugMode = DebuggerAttached() || HasDebugSwitch(arguments);
}

bool IsDebugMode() {
    return debugMode;
}

void LogEnter(const QString& text) {
    WriteLine(QStringLiteral("--> ") + text, 0, +1);
}

void LogExit(const QString& text) {
    WriteLine(QStringLiteral("<-- ") + text, -1, 0);
}

void LogLine(const QString& text) {
    WriteLine(text, 0, 0);
}

QString LogFilePath(const QDateTime& moment) {
    const QString programName = QFileInfo(ProgramName()).completeBaseName();
    // Qt's pattern letters here (MM is the month), not FormatDateTime's.
    return UserFolder(UserFiles::Log) + QStringLiteral("LOGS/") + moment.toString(QStringLiteral("yyyy/MM/")) +
           programName + u'_' + moment.toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".log");
}

void SetLogClock(std::function<QDateTime()> clock) {
    LogClock() = std::move(clock);
}
