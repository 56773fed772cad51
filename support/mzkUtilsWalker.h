// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// Called with the full path of a file or folder found by WalkDirectory.
using TFileFoundEvent = std::function<void(const QString& path)>;
using TFileFoundProc = void (*)(const QString& path);
// Called with the full path of a folder that cannot be listed and the system's error number.
using TFolderUnreadableEvent = std::function<void(const QString& path, int error)>;

// Lists the entries of Dir (a trailing '/' is optional; it must not be empty) that match Mask
// ("*.*" matches every name; other masks are wildcards compared without regard to case). Every
// regular file (or link to one) whose extension is in Extensions (";"-separated, empty accepts all)
// goes to OnFile, or to OnFileProc when OnFile is empty; any other entry that is no folder (a
// broken link, a pipe, a device, a socket) and would have been taken goes to OnSkipped, if given. Every subfolder goes
// to OnDirectory; with Recurse the walk goes down into it, depth first, unless its full path is in Exclusions (compared
// without regard to case). With Recurse every subfolder is visited, also one whose name the mask does not match.
// Symlinked folders are reported but never entered. Hidden entries are listed like any other.
// Entries come in the order the file system lists them. Files with the temporary names of the
// program's writers (IsOurTemporaryName) are left out. A folder that cannot be listed (Dir itself or,
// with Recurse, a subfolder) goes to OnUnreadable when given, else it yields nothing; an error
// raised by a callback ends the walk and reaches the caller. The walk stops before the next entry
// once the application is terminating.
void WalkDirectory(const QString& dir, const QString& extensions, bool recurse, const TFileFoundEvent& onFile,
                   const QStringList* exclusions, const QString& mask, const TFileFoundEvent& onDirectory,
                   TFileFoundProc onFileProc, const TFileFoundEvent& onSkipped = {},
                   const TFolderUnreadableEvent& onUnreadable = {});

// Raises "Cannot open folder "%s". %s" (CANNOT_OPEN_FOLDER) naming the folder and the system's reason:
// an OnUnreadable for walks that must not pass over a folder.
[[noreturn]] void ThrowFolderUnreadable(const QString& path, int error);

// Whether Item is one of the pieces of List cut at each Separator. Without CaseSensitive the
// letters a to z are compared as capitals; with TrimItems, blanks and control characters at both
// ends of Item and of each piece are ignored. An empty List contains nothing; a List without the
// separator is compared whole; empty pieces take part.
bool ListContains(QString item, QString separator, QString list, bool caseSensitive, bool trimItems);

// The application's terminate flag: set when the program is ending, so that long walks stop.
// Safe to set from any thread or a signal handler.
bool ApplicationTerminating();
void SetApplicationTerminating(bool terminating);
