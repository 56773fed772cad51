// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LevelledConversions.h"

#include <QString>
#include <QStringList>
#include <functional>

// The source files of a batch: every regular file (or link to one) directly in folder (with recurse,
// in its subfolders too) whose extension is sourceExtension in any capitals, in the order the file
// system lists them. Entries of that extension that are no file (pipes, devices, broken links) go
// to onSkipped, when given. A folder that cannot be listed (the folder or, with recurse, a subfolder)
// raises "Cannot open folder "%s". %s" naming it (ThrowFolderUnreadable). Our own temporary files
// (names beginning ".tolvane-", such as levelling's private copies) are never sources. The list is
// complete before anything is converted, so files the batch writes are never taken as sources. A
// walk that the application's terminate flag ended is cut short.
QStringList CollectBatchFiles(const QString& folder, const QString& sourceExtension, bool recurse,
                              const std::function<void(const QString& path)>& onSkipped = {});

// Raises AppError when two sources would be converted into one destination (on Linux "a.smp" and
// "a.SMP" are two files, both becoming "a.mp3"), naming both sources and the destination:
// ""%1" and "%2" would both be converted into "%3". Nothing was converted."
void CheckSharedDestinations(const QStringList& files);
// That error about two sources and their one destination.
[[noreturn]] void ThrowSharedDestination(const QString& first, const QString& second, const QString& destination);

// The destinations of the files that exist already, in the files' order.
QStringList ExistingDestinations(const QStringList& files);

// Names for a message: the first `shown` quoted and separated by commas; when there are more,
// andMore (a language text such as "%s and %s more") takes those and the count of the others.
QString NamesList(const QStringList& names, qsizetype shown, const QString& andMore);

// Converts one file of a batch; the caller's conversion, with whatever it adds around the copy.
using ConvertBatchFile = std::function<void(const QString& source, const QString& destination)>;

// Converts every file into the same name with its target extension, replacing an existing file
// of that name; first CheckSharedDestinations refuses the whole batch when two would share one, under an outer progress
// level of one step per file converted that offers a cancel. The MP3 sides are levelled as levelling says, several at
// once (ConvertLevelled), each file converted as soon as it is ready. A cancel starts nothing new: the file being
// converted is finished, the levellings under way are killed (their files stay as they were), the rest are skipped. An
// error ends the batch the same way and then reaches the caller; the files converted before it stay converted.
BatchOutcome ConvertBatch(const QStringList& files, const ConvertBatchFile& convert,
                          const LevellingPlan& levelling = {});
