// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "UniqueFd.h"

#include <QByteArray>
#include <QString>
#include <cstddef>
#include <sys/stat.h>
#include <sys/types.h>

// Who may read a settings or key file written by ReplacementFile: a Shared file is created as any new
// file (0666 under the umask) and a replaced one keeps its mode; a Private file is readable and
// writable by its owner alone (0600), whatever mode a replaced one had. Both are flushed to disk.
enum class FileAccess { Shared, Private };

// The one way every file is written: a new file in the destination's folder, put in the
// destination's place only by Commit, so a destination is never half-written: until then an
// existing destination keeps its content. The new file has no name while it is written (O_TMPFILE)
// where the file system allows it, so a killed run leaves nothing behind; elsewhere it has a hidden
// name of ours (IsOurTemporaryName) that the next ReplacementFile in that folder removes once no
// live process holds it. A destination that is a symbolic link is replaced where the link points; an
// existing destination must be a regular file. A replaced file keeps its permissions (and owner and
// group where the process may set them); it is flushed to disk before its rename and the folder
// after it. Errors name the destination: the create error when it cannot be made (or is the file
// given as source), the write error when writing fails, NOT_DURABLE when the folder's flush after the
// rename fails (the destination holds the new content then).
class ReplacementFile {
public:
    // A conversion's result. source: the status of the file being read, which the destination must
    // not be; a new destination gets its permission bits (under the umask, as cp gives them).
    ReplacementFile(const QString& destination, const struct stat& source);
    // A settings or key file.
    ReplacementFile(const QString& destination, FileAccess access);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Allocates room for size bytes up front where the file system can, which makes the writes
    // cheaper; the file's length still follows what is written. Failures are left to the writes.
    void Reserve(qint64 size);
    void Write(const unsigned char* data, std::size_t size);
    void Write(const QByteArray& data);
    // Gives the file a modification time (and the same access time); done last before Commit, so that
    // a file under the destination's name has this time from the moment it is there.
    void SetModificationTime(const struct timespec& time);
    // Puts the file in the destination's place, replacing what is there.
    void Commit();
    // Puts the file in the destination's place only when nothing is there; false (and nothing
    // written) when the destination exists.
    bool CommitNew();

private:
    // Checks the destination (status as stat gave it, or the error of stat) and opens the new file.
    void Open(int statError, const struct stat& existing, mode_t newMode);
    void KeepOwnerAndMode(uid_t owner, gid_t group, mode_t mode);
    void Flush();
    void FlushFolder();

    QString m_destination; // as named in errors
    QByteArray m_target;   // the path that is replaced
    QByteArray m_folder;   // the target's folder, with a trailing '/'
    QByteArray m_named;    // the temporary's name while it has one; removed unless committed
    UniqueFd m_fd;
    bool m_replacing = false; // an existing destination is replaced: flushed on Commit
    bool m_flush = false;     // flushed on Commit even when new
};

// Whether a file name (without its folder) is one of the temporary names of ReplacementFile, or of the
// writers that came before it; such a file is never taken for a user's file.
bool IsOurTemporaryName(const QByteArray& name);

// Removes the temporary files that runs which ended left in the folder (with a trailing '/'): those
// no live process holds. Done once per folder and process (later calls do nothing): by ReplacementFile
// for the folders it writes in, and by the key's load for the user's folder.
void RemoveLeftovers(const QByteArray& folder);

// For tests: whether new files get a hidden name of ours while written instead of none, as on file
// systems without O_TMPFILE.
void SetNamedTemporaryFiles(bool named);
