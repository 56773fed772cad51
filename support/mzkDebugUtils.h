// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

// The debug-mode switch and the activity log. In debug mode every line goes to
// LOGS/yyyy/mm/<program>_yyyymmdd.log in the user's log folder (the program's folder when portable); otherwise nothing
// is written or created. The log never reports a failure of its own. Main thread only.

// True when a debugger is tracing the process.
bool DebuggerAttached();

// True when one of the arguments (without the program's own path) is "DEBUG", "\DEBUG", "/DEBUG"
// or "-DEBUG" in any case of a to z; an argument that only contains one of them does not count.
bool HasDebugSwitch(const QStringList& arguments);

// Sets the debug mode once at start-up: a debugger is attached, or the arguments hold the switch.
void InitDebugMode(const QStringList& arguments);
bool IsDebugMode();

// "--> text" at the current depth, then one level deeper.
void LogEnter(const QString& text);
// One level back, then "<-- text" at that depth.
void LogExit(const QString& text);
// The text at the current depth.
void LogLine(const QString& text);

// The log file for a moment of writing.
QString LogFilePath(const QDateTime& moment);

// The clock read for each line (tests move it across days and months); empty: the local time.
void SetLogClock(std::function<QDateTime()> clock);
