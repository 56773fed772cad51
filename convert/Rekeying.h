// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <QString>
#include <QStringList>

struct TAlgorithm;

// What re-scrambling one file from an old key to a new one did.
enum class RekeyOutcome {
    Rescrambled, // the old key fitted: the file now holds the same audio scrambled with the new key
    AlreadyDone, // the new key fits already: left as it is, so no file is ever scrambled twice
    NotFitting,  // the old key does not unscramble it into MP3: left as it is
};

// Re-scrambles path from the settings from to the settings to (RescrambleFileCore) when from fits
// it and to does not; whether a key fits is the verdict of Mp3FileProbe on the file unscrambled with
// it. Raises what the probe and the conversion raise (AppError, OperationInterrupted); the file is
// left as it was then.
RekeyOutcome RekeyFile(const QString& path, const TAlgorithm& from, const TAlgorithm& to);

// What a run over several files found: its counts, and the lines ("file: reason") about the files it
// left alone or failed on.
struct RekeyTally {
    qsizetype rescrambled = 0;
    qsizetype alreadyDone = 0;
    qsizetype notFitting = 0;
    qsizetype failed = 0;
    QStringList lines;

    // An entry that is no regular file: counted as failed and named.
    void Skip(const QString& path);
    // "Re-scrambled: %s. Already done: %s. Not fitting the old key: %s. Failed: %s." in the language in use.
    QString Summary() const;
};

// The ".smp" files of a folder to re-scramble (with recursive, at any depth), as CollectBatchFiles
// takes them; entries of that name that are no file go to tally as skipped.
QStringList CollectRekeyFiles(const QString& folder, bool recursive, RekeyTally& tally);

// Re-scrambles the files one by one (RekeyFile) under a progress level of one step per file (with
// a cancel button when showCancel), counting what each gave into tally; a file that raises AppError
// is left as it was, counted as failed and its message noted, and the others go on. A cancel of the
// progress window starts no new file: false is returned then, true when every file was taken. When
// the program is ending (ApplicationTerminating) it raises OperationInterrupted before the next file.
bool RekeyFiles(const QStringList& files, const TAlgorithm& from, const TAlgorithm& to, RekeyTally& tally,
                bool showCancel);
