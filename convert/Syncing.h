// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "LevelledConversions.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

class AppError;
struct TAlgorithm;

// Keeping a converted copy of a tree up to date: every ".mp3" (scrambling; ".smp" unscrambling) at
// any depth under the source folder has its conversion at the same relative path under the
// destination folder, with the other extension. Sources are taken as batch --recursive takes them
// (CollectBatchFiles): links to files count, other entries are skipped and told, links to folders
// are not entered, names are bytes. A target is up to date when it is a file with the size and the
// modification time of its source: the conversion gives it the source's time before it gets its
// name (ConvertHooks::keepSourceTime), so only a complete conversion of the source as it is now
// looks up to date, and a run killed at any point is finished by the next one.
//
// The destination holds a small state file with a fingerprint of the key it was synced with
// (a salted SHA-256, never the key). When the key in force differs, the up-to-date ".smp" files of
// the sync (the targets when scrambling, the sources when unscrambling) must fit the key in force:
// after a rekey they do and the new key is recorded; otherwise nothing is converted and the sync
// says so (SYNC_KEY_CHANGED), unless force converts everything again.

struct SyncRequest {
    QString source;             // the folder mirrored
    QString destination;        // the folder of the conversions; made when missing
    bool scramble = true;       // ".mp3" to ".smp"; false: ".smp" to ".mp3"
    bool force = false;         // convert every source again, whatever the destination holds
    bool removeOrphans = false; // remove targets whose source is gone
    int jobs = 1;               // conversions at once (with levelling: gain programs at once)
    // Levelling of the MP3 sides, as a batch levels them. A levelled result of unscrambling has its own
    // size: it is up to date with the time of its source, which it gets once it is levelled.
    LevellingPlan levelling = {};
};

// A source to convert, by its path below the source folder (its own extension).
struct SyncFile {
    QString relative;
    qint64 size = 0;
};

// When the key in force is recorded in the destination.
enum class KeyRecord {
    None,   // it is recorded already
    Before, // before anything is converted: no key recorded yet, or the files fit the key in force
    After,  // once every conversion succeeded: force converts files of another key again
};

struct SyncPlan {
    std::vector<SyncFile> conversions; // new and changed sources, in the order of the walk
    qint64 bytes = 0;                  // their sizes together
    qsizetype upToDate = 0;
    QStringList removals; // targets whose source is gone (with removeOrphans)
    KeyRecord keyRecord = KeyRecord::Before;
};

// The full paths of a planned file's source and target.
QString SyncSourcePath(const SyncRequest& request, const SyncFile& file);
QString SyncTargetPath(const SyncRequest& request, const SyncFile& file);

// Walks the source folder (and, with removeOrphans, the destination) and says what is to be done;
// changes nothing. Only the files to convert or remove are kept, so memory follows the work, not
// the size of the tree. Raises the shared-destination error of a batch when two sources would be
// converted into one target, SYNC_KEY_CHANGED as above, the folder error when a folder cannot be
// listed. onSkipped gets source entries that are no file. A walk that the application's terminate
// flag ended is cut short.
SyncPlan PlanSync(const SyncRequest& request, const std::function<void(const QString& path)>& onSkipped = {});

struct SyncResult {
    qsizetype converted = 0;
    qsizetype removed = 0;
    qsizetype failed = 0;
};

// Carries out a plan: folders are made as needed, targets removed, sources converted by `jobs`
// threads at once (with levelling, levelled by up to `jobs` gain programs and converted one at a
// time), the key recorded as the plan says. Progress is one level (files and bytes done of all, the
// time left in its text) with a cancel. A file that cannot be converted or removed goes to
// onFailed (on the calling thread) and the rest go on. A cancel or the program ending stops the
// conversions under way at their next chunk, nothing left behind, and raises OperationInterrupted.
SyncResult CarryOutSync(const SyncRequest& request, const SyncPlan& plan,
                        const std::function<void(const QString& file, const AppError& error)>& onFailed);

// The state file in a destination folder. Its name begins like our temporary files, so no walk
// takes it for a user's file.
QString SyncStateFile(const QString& destination);

// The key's fingerprint with a salt: hex SHA-256 over a fixed label, the salt, the rotation and the key.
QByteArray KeyFingerprint(const TAlgorithm& settings, const QByteArray& salt);
