// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "UniqueFd.h"

#include <QString>
#include <cstddef>
#include <sys/types.h>

// A new file written in the destination's folder and renamed over the destination only by
// Commit, so a destination is never half-written: until then an existing destination keeps its
// content, and a file that is not committed is removed. A destination that is a symbolic link is
// replaced where the link points; an existing destination must be a regular file. A replaced file
// keeps its permissions (and owner and group where the process may set them) and is flushed to disk
// before and after its rename. Errors name the
// destination: the create error when it cannot be made (or is the file given as source), the
// write error when writing fails.
class ReplacementFile {
public:
    // source: device and inode of the file being read, which the destination must not be.
    ReplacementFile(const QString& destination, dev_t sourceDevice, ino_t sourceInode);
    ~ReplacementFile();
    ReplacementFile(const ReplacementFile&) = delete;
    ReplacementFile& operator=(const ReplacementFile&) = delete;

    // Allocates room for size bytes up front where the file system can, which makes the writes
    // cheaper; the file's length still follows what is written. Failures are left to the writes.
    void Reserve(qint64 size);
    void Write(const unsigned char* data, std::size_t size);
    // Closes the file and puts it in the destination's place.
    void Commit();

private:
    // A path removed when it goes out of scope, unless kept.
    class RemovedPath {
    public:
        RemovedPath() = default;
        ~RemovedPath();
        RemovedPath(const RemovedPath&) = delete;
        RemovedPath& operator=(const RemovedPath&) = delete;
        QByteArray path;
    };

    QString m_destination; // as named in errors
    QByteArray m_target;   // the path that is replaced
    RemovedPath m_temporary;
    UniqueFd m_fd;
    bool m_replacing = false; // an existing destination is replaced: flushed on Commit
};
