// SPDX-License-Identifier: GPL-3.0-or-later
// The fastest a FUSE view can be on this machine: a read-only file system, mounted the way the
// folder view is, with one file of SIZE bytes whose reads are answered with zeros without reading
// or converting anything. Reading it costs only what the kernel and libfuse spend on each request
// and page, so `cat` of it against `cat` of a file on disk shows how close to the disk any view
// can come here. Runs in the foreground until SIGINT or SIGTERM.
//
// Usage: bench_fuse_floor MOUNTPOINT SIZE   (the file is MOUNTPOINT/zeros)
#define FUSE_USE_VERSION 312

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fuse.h>
#include <fuse_lowlevel.h>
#include <memory>
#include <sys/stat.h>

namespace {
constexpr const char* FileName = "zeros";
off_t fileSize = 0;

void* Init(fuse_conn_info*, fuse_config* config) {
    config->auto_cache = 1; // as the folder view
    return nullptr;
}

int GetAttr(const char* path, struct stat* attributes, fuse_file_info*) {
    *attributes = {};
    if (std::strcmp(path, "/") == 0) {
        attributes->st_mode = S_IFDIR | 0555;
        attributes->st_nlink = 2;
        return 0;
    }
    if (path[0] != '/' || std::strcmp(path + 1, FileName) != 0)
        return -ENOENT;
    attributes->st_mode = S_IFREG | 0444;
    attributes->st_nlink = 1;
    attributes->st_size = fileSize;
    return 0;
}

int ReadDir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags) {
    if (std::strcmp(path, "/") != 0)
        return -ENOTDIR;
    for (const char* name : {".", "..", FileName})
        fill(buffer, name, nullptr, 0, fuse_fill_dir_flags{});
    return 0;
}

int Read(const char*, char* buffer, std::size_t size, off_t offset, fuse_file_info*) {
    if (offset >= fileSize)
        return 0;
    const auto count = static_cast<std::size_t>(std::min<off_t>(static_cast<off_t>(size), fileSize - offset));
    std::memset(buffer, 0, count);
    return static_cast<int>(count);
}
} // namespace

int main(int argc, char** argv) {
    if (argc != 3 || std::atoll(argv[2]) <= 0) {
        std::fprintf(stderr, "usage: %s MOUNTPOINT SIZE\n", argv[0]);
        return 2;
    }
    fileSize = std::atoll(argv[2]);
    fuse_operations operations{};
    operations.init = Init;
    operations.getattr = GetAttr;
    operations.readdir = ReadDir;
    operations.read = Read;
    // Set up and served as the folder view is: the same options and libfuse's default loop.
    const char* options[] = {argv[0], "-o", "ro,default_permissions,fsname=tolvane-floor"};
    fuse_args arguments = FUSE_ARGS_INIT(3, const_cast<char**>(options));
    const std::unique_ptr<fuse, void (*)(fuse*)> handle(fuse_new(&arguments, &operations, sizeof operations, nullptr),
                                                        fuse_destroy);
    fuse_opt_free_args(&arguments);
    if (!handle || fuse_mount(handle.get(), argv[1]) != 0)
        return 1;
    fuse_session* session = fuse_get_session(handle.get());
    int status = 1;
    if (fuse_set_signal_handlers(session) == 0) {
        const std::unique_ptr<fuse_loop_config, void (*)(fuse_loop_config*)> config(fuse_loop_cfg_create(),
                                                                                    fuse_loop_cfg_destroy);
        status = fuse_loop_mt(handle.get(), config.get()) == 0 ? 0 : 1;
        fuse_remove_signal_handlers(session);
    }
    fuse_unmount(handle.get());
    return status;
}
