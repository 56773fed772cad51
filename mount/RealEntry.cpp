// SPDX-License-Identifier: GPL-3.0-or-later
#include "RealEntry.h"

#include <cerrno>
#include <cstddef>
#include <fcntl.h>
#include <sys/sysmacros.h>

namespace {
// Seconds and nanoseconds as one count: 2 s and 5 ns give 2,000,000,005.
std::uint64_t Nanoseconds(const statx_timestamp& time) {
    return static_cast<std::uint64_t>(time.tv_sec) * 1'000'000'000u + time.tv_nsec;
}

timespec TimeOf(const statx_timestamp& time) {
    return {static_cast<time_t>(time.tv_sec), static_cast<long>(time.tv_nsec)};
}

// The file system's handle of the entry, reduced to 64 bits (FNV-1a); 0 when it gives none.
std::uint64_t HandleMark(int folder, const char* name, int flags) {
    // Room for the header and the largest handle, zeroed and aligned so that it can be used as a
    // file_handle.
    alignas(file_handle) unsigned char storage[sizeof(file_handle) + MAX_HANDLE_SZ] = {};
    auto* const handle = reinterpret_cast<file_handle*>(storage);
    // On the way in, handle_bytes gives the room there is; the call sets it to the handle's own
    // length.
    handle->handle_bytes = MAX_HANDLE_SZ;
    int mountId = 0;
    // name_to_handle_at follows a link only with AT_SYMLINK_FOLLOW, while statx follows unless
    // told not to, so the flag is turned around and the handle is of the same entry statx
    // examined.
    const int handleFlags = (flags & AT_EMPTY_PATH) | ((flags & AT_SYMLINK_NOFOLLOW) ? 0 : AT_SYMLINK_FOLLOW);
    // With no handle, the caller falls back to the times.
    if (::name_to_handle_at(folder, name, handle, &mountId, handleFlags) != 0)
        return 0;
    const unsigned char* const bytes = storage + offsetof(file_handle, f_handle);
    // The handle type is mixed into the seed, so equal bytes of different types differ; then each
    // byte is XORed in and the hash multiplied.
    std::uint64_t hash = 0xcbf29ce484222325u ^ static_cast<unsigned>(handle->handle_type);
    for (unsigned i = 0; i < handle->handle_bytes; ++i)
        hash = (hash ^ bytes[i]) * 0x100000001b3u;
    return hash;
}
} // namespace

int ExamineAt(int folder, const char* name, int flags, RealEntry& entry) {
    struct statx found {};
    // AT_STATX_SYNC_AS_STAT asks for what stat would give; the birth time is asked for too, and
    // may not come back.
    if (::statx(folder, name, flags | AT_STATX_SYNC_AS_STAT, STATX_BASIC_STATS | STATX_BTIME, &found) != 0)
        return errno;
    struct stat& attributes = entry.attributes;
    // Cleared first, so the fields that are not copied from statx stay zero.
    attributes = {};
    attributes.st_dev = makedev(found.stx_dev_major, found.stx_dev_minor);
    attributes.st_ino = found.stx_ino;
    attributes.st_mode = found.stx_mode;
    attributes.st_nlink = found.stx_nlink;
    attributes.st_uid = found.stx_uid;
    attributes.st_gid = found.stx_gid;
    attributes.st_rdev = makedev(found.stx_rdev_major, found.stx_rdev_minor);
    attributes.st_size = static_cast<off_t>(found.stx_size);
    attributes.st_blksize = found.stx_blksize;
    attributes.st_blocks = static_cast<blkcnt_t>(found.stx_blocks);
    attributes.st_atim = TimeOf(found.stx_atime);
    attributes.st_mtim = TimeOf(found.stx_mtime);
    attributes.st_ctim = TimeOf(found.stx_ctime);
    entry.mark = HandleMark(folder, name, flags);
    if (entry.mark == 0)
        entry.mark = Nanoseconds((found.stx_mask & STATX_BTIME) ? found.stx_btime : found.stx_ctime);
    return 0;
}

int ExamineShown(int folder, const std::string& name, RealEntry& entry) {
    // A link to a regular file is shown as that file. A link to a folder (found, but not regular),
    // a broken link (which fails) or anything else is examined as itself, without following it; an
    // absent name fails both times and returns the second errno.
    if (ExamineAt(folder, name.c_str(), 0, entry) == 0 && S_ISREG(entry.attributes.st_mode))
        return 0;
    return ExamineAt(folder, name.c_str(), AT_SYMLINK_NOFOLLOW, entry);
}
