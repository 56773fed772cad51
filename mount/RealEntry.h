// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <cstdint>
#include <string>
#include <sys/stat.h>

// A real entry as the folder view examined it: its attributes and its creation mark, which tells it
// from a later file that the file system gave the same inode number. The mark is taken from the
// file handle (inode and generation) where the file system gives one, else from the birth time,
// else from the change time (a file changed in any way then counts as another file).
struct RealEntry {
    struct stat attributes {};
    std::uint64_t mark = 0;
};

// Examines the name in the folder (flags as for fstatat: 0, AT_SYMLINK_NOFOLLOW, or AT_EMPTY_PATH
// with an empty name for the descriptor itself). Returns 0 or the errno.
int ExamineAt(int folder, const char* name, int flags, RealEntry& entry);

// The entry the view shows for a name: the file a link leads to when it is a regular file, else
// the entry itself (a link to a folder, a broken link, a folder, ...).
int ExamineShown(int folder, const std::string& name, RealEntry& entry);
