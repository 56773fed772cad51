#pragma once

#include <QString>
#include <QStringList>
#include <functional>

// The source files of a batch: every file directly in folder (with recurse, in its subfolders too)
// whose extension is sourceExtension in any capitals, in the order the file system lists them. The
// list is complete before anything is converted, so files the batch writes are never taken as sources.
QStringList CollectBatchFiles(const QString& folder, const QString& sourceExtension, bool recurse);

// Converts one file of a batch; the caller's conversion, with whatever it adds around the copy.
using ConvertBatchFile = std::function<void(const QString& source, const QString& destination)>;

enum class BatchOutcome { Completed, Cancelled };

// Converts every file into the same name with its target extension, replacing an existing file
// of that name, under an outer progress level of one step per file that offers a cancel. The
// cancel is read before the first file and after every file: the file being converted is finished,
// the rest are skipped. An error ends the batch and reaches the caller; the files converted before
// it stay converted.
BatchOutcome ConvertBatch(const QStringList& files, const ConvertBatchFile& convert);
