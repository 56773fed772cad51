// SPDX-License-Identifier: GPL-3.0-or-later
#define FUSE_USE_VERSION 312

#include "FuseMount.h"
#include "PathBytes.h"

#include "AppError.h"
#include "FileErrors.h"
#include "FolderView.h"
#include "MountChecks.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fuse_lowlevel.h>
#include <malloc.h>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

extern char** environ;

namespace {
// ---- The file system operations: each asks the view, whose results are already FUSE's.

// How long the kernel may keep names and attributes without asking again. Opens and listings
// always ask (an open keeps the cached pages only while the file is unchanged), so this bounds
// only how long a plain stat of a changed name can show the old attributes.
constexpr double CacheSeconds = 1.0;

// The files or folders the kernel holds open, each owned here until its release. What the kernel
// never releases (a view detached while programs still read it) is closed when serving ends.
template <class Item> class OpenItems {
public:
    std::uint64_t Keep(std::unique_ptr<Item> item) {
        Item* const handle = item.get();
        const std::lock_guard lock(m_mutex);
        m_items.emplace(handle, std::move(item));
        return reinterpret_cast<std::uint64_t>(handle);
    }
    void Close(std::uint64_t handle) {
        const std::lock_guard lock(m_mutex);
        m_items.erase(reinterpret_cast<Item*>(handle));
    }

private:
    std::mutex m_mutex;
    std::unordered_map<Item*, std::unique_ptr<Item>> m_items;
};

// What the operations work on.
struct Served {
    explicit Served(FolderView& served) : view(served) {}
    FolderView& view;
    fuse_session* session = nullptr;
    OpenItems<ViewFile> files;
    OpenItems<OpenedFolder> folders;
    std::mutex droppingNames;
    std::atomic<std::size_t> forgottenSinceTrim{0};
};

Served& ServedBy(fuse_req_t request) {
    return *static_cast<Served*>(fuse_req_userdata(request));
}

FolderView& View(fuse_req_t request) {
    return ServedBy(request).view;
}

// Memory freed by many threads stays with the process in pieces unless it is handed back: it is
// after a large listing is closed and after many nodes are forgotten, so that the process holds
// about what the kernel holds.
constexpr std::size_t ManyEntries = 10'000;

void HandBackMemory() {
    ::malloc_trim(0);
}

void Forgotten(fuse_req_t request, std::size_t nodes) {
    Served& served = ServedBy(request);
    if (served.forgottenSinceTrim.fetch_add(nodes) + nodes >= ManyEntries) {
        served.forgottenSinceTrim = 0;
        HandBackMemory();
    }
}

// Tells the kernel to forget the names the view found stale, with the attributes and pages of
// their nodes. The kernel locks a folder to drop a name in it, and holds that lock while it waits
// for a lookup or a listing in the folder, so this is done only from requests the kernel does not
// wait for with a folder locked (open, release, forget), and by one thread at a time.
void DropStaleNames(fuse_req_t request) {
    Served& served = ServedBy(request);
    const std::unique_lock dropping(served.droppingNames, std::try_to_lock);
    if (!dropping)
        return; // another thread drops them
    for (const StaleName& stale : served.view.TakeStaleNames()) {
        fuse_lowlevel_notify_inval_entry(served.session, stale.parent, stale.viewName.c_str(), stale.viewName.size());
        fuse_lowlevel_notify_inval_inode(served.session, stale.node, 0, 0);
    }
}

ViewFile& FileOf(const fuse_file_info* info) {
    return *reinterpret_cast<ViewFile*>(info->fh);
}

OpenedFolder& ListingOf(const fuse_file_info* info) {
    return *reinterpret_cast<OpenedFolder*>(info->fh);
}

void Init(void*, fuse_conn_info* connection) {
    // Listings carry the attributes of their entries when a program goes on to examine them
    // ("ls -l"), and only their names and types when it does not ("find").
    if (connection->capable & FUSE_CAP_READDIRPLUS)
        connection->want |= FUSE_CAP_READDIRPLUS;
    if (connection->capable & FUSE_CAP_READDIRPLUS_AUTO)
        connection->want |= FUSE_CAP_READDIRPLUS_AUTO;
    // Attributes fetched again with another time or size drop the pages cached for the file.
    if (connection->capable & FUSE_CAP_AUTO_INVAL_DATA)
        connection->want |= FUSE_CAP_AUTO_INVAL_DATA;
}

fuse_entry_param EntryParameters(const NodeEntry& entry) {
    fuse_entry_param parameters{};
    parameters.ino = entry.node;
    parameters.attr = entry.attributes;
    parameters.attr_timeout = CacheSeconds;
    parameters.entry_timeout = CacheSeconds;
    return parameters;
}

void Lookup(fuse_req_t request, fuse_ino_t parent, const char* name) {
    NodeEntry entry;
    if (const int error = View(request).Lookup(parent, name, entry))
        fuse_reply_err(request, -error);
    else if (const fuse_entry_param parameters = EntryParameters(entry); fuse_reply_entry(request, &parameters) != 0)
        View(request).Forget(entry.node, 1); // the kernel did not take it
}

void Forget(fuse_req_t request, fuse_ino_t node, std::uint64_t count) {
    Forgotten(request, View(request).Forget(node, count) ? 1 : 0);
    DropStaleNames(request);
    fuse_reply_none(request);
}

void ForgetMany(fuse_req_t request, std::size_t count, fuse_forget_data* forgets) {
    std::size_t forgotten = 0;
    for (std::size_t i = 0; i < count; ++i)
        forgotten += View(request).Forget(forgets[i].ino, forgets[i].nlookup) ? 1 : 0;
    Forgotten(request, forgotten);
    DropStaleNames(request);
    fuse_reply_none(request);
}

void GetAttr(fuse_req_t request, fuse_ino_t node, fuse_file_info* info) {
    // The kernel names the open file when it asks for one being read.
    struct stat attributes {};
    const int error = info ? FileOf(info).Stat(attributes) : View(request).Stat(node, attributes);
    if (error)
        fuse_reply_err(request, -error);
    else
        fuse_reply_attr(request, &attributes, CacheSeconds);
}

void ReadLink(fuse_req_t request, fuse_ino_t node) {
    std::string target;
    if (const int error = View(request).ReadLink(node, target))
        fuse_reply_err(request, -error);
    else
        fuse_reply_readlink(request, target.c_str());
}

void Open(fuse_req_t request, fuse_ino_t node, fuse_file_info* info) {
    if ((info->flags & O_ACCMODE) != O_RDONLY || (info->flags & (O_TRUNC | O_CREAT)) != 0) {
        fuse_reply_err(request, EROFS);
        return;
    }
    // The attributes the kernel holds were answered at the last open or since: when the file is
    // no longer as it was then (a rewrite, or a read or stat that overlapped one), they are asked
    // for again before the first read, and the pages go (keep_cache unset). Only the first open to
    // see a change says so: an invalidation while another open's request for the attributes is
    // under way would make the kernel drop that fresh answer.
    Served& served = ServedBy(request);
    OpenedFile opened;
    const int error =
        View(request).OpenFile(node, opened, [&] { fuse_lowlevel_notify_inval_inode(served.session, node, -1, 0); });
    DropStaleNames(request);
    if (error) {
        fuse_reply_err(request, -error); // ESTALE: the kernel looks the name up again
        return;
    }
    info->keep_cache = opened.keepCache;
    info->direct_io = opened.bypassCache;
    info->fh = served.files.Keep(std::move(opened.file));
    if (fuse_reply_open(request, info) != 0)
        served.files.Close(info->fh);
}

void Read(fuse_req_t request, fuse_ino_t, std::size_t size, off_t offset, fuse_file_info* info) {
    const auto buffer = std::make_unique_for_overwrite<std::uint8_t[]>(size);
    const std::int64_t got = FileOf(info).ReadAt(buffer.get(), size, offset);
    if (got < 0)
        fuse_reply_err(request, static_cast<int>(-got));
    else
        fuse_reply_buf(request, reinterpret_cast<const char*>(buffer.get()), static_cast<std::size_t>(got));
}

void Release(fuse_req_t request, fuse_ino_t, fuse_file_info* info) {
    ServedBy(request).files.Close(info->fh);
    DropStaleNames(request);
    fuse_reply_err(request, 0);
}

void OpenDir(fuse_req_t request, fuse_ino_t node, fuse_file_info* info) {
    auto listing = std::make_unique<OpenedFolder>();
    const int error = View(request).OpenFolder(node, *listing);
    DropStaleNames(request);
    if (error) {
        fuse_reply_err(request, -error);
        return;
    }
    Served& served = ServedBy(request);
    info->fh = served.folders.Keep(std::move(listing));
    if (fuse_reply_open(request, info) != 0)
        served.folders.Close(info->fh);
}

// Fills a reply of at most size bytes with the entries of a listing from offset on: "." and ".."
// first, then the listing's entries; each entry's offset is that of the one after it. With
// attributes, every entry added counts as a lookup of its node.
void ReplyListing(fuse_req_t request, std::size_t size, off_t offset, const OpenedFolder& listing,
                  bool withAttributes) {
    std::vector<char> buffer(size);
    std::size_t used = 0;
    const std::size_t count = listing.entries.size() + 2;
    for (auto index = static_cast<std::size_t>(std::max<off_t>(offset, 0)); index < count; ++index) {
        const ListedEntry* listed = index >= 2 ? &listing.entries[index - 2] : nullptr;
        const std::string shownName = listed ? View(request).ViewName(*listed) : index == 0 ? "." : "..";
        const char* name = shownName.c_str();
        const auto next = static_cast<off_t>(index + 1);
        char* at = buffer.data() + used;
        const std::size_t left = size - used;
        std::size_t added = 0;
        // Readers skip entries of inode 0: "." and ".." show the folder's own.
        struct stat attributes {};
        attributes.st_ino = listed ? listed->inode : listing.inode;
        attributes.st_mode = listed ? listed->type : S_IFDIR;
        if (!withAttributes) {
            added = fuse_add_direntry(request, at, left, name, &attributes, next);
        } else if (fuse_add_direntry_plus(request, nullptr, 0, name, nullptr, 0) > left) {
            break;
        } else if (!listed) {
            fuse_entry_param parameters{}; // no node: the kernel has "." and ".." already
            parameters.attr = attributes;
            added = fuse_add_direntry_plus(request, at, left, name, &parameters, next);
        } else {
            NodeEntry entry;
            if (View(request).LookupListed(listing.node, *listed, entry) != 0)
                continue; // gone since the listing was made
            const fuse_entry_param parameters = EntryParameters(entry);
            added = fuse_add_direntry_plus(request, at, left, name, &parameters, next);
        }
        if (added > left)
            break;
        used += added;
    }
    fuse_reply_buf(request, buffer.data(), used);
}

void ReadDir(fuse_req_t request, fuse_ino_t, std::size_t size, off_t offset, fuse_file_info* info) {
    ReplyListing(request, size, offset, ListingOf(info), false);
}

void ReadDirPlus(fuse_req_t request, fuse_ino_t, std::size_t size, off_t offset, fuse_file_info* info) {
    ReplyListing(request, size, offset, ListingOf(info), true);
}

void ReleaseDir(fuse_req_t request, fuse_ino_t, fuse_file_info* info) {
    const bool large = ListingOf(info).entries.size() >= ManyEntries;
    ServedBy(request).folders.Close(info->fh);
    if (large)
        HandBackMemory();
    DropStaleNames(request);
    fuse_reply_err(request, 0);
}

void StatFs(fuse_req_t request, fuse_ino_t) {
    struct statvfs attributes {};
    if (const int error = View(request).StatFs(attributes))
        fuse_reply_err(request, -error);
    else
        fuse_reply_statfs(request, &attributes);
}

// The operations left out answer ENOSYS, and the mount is read-only: the kernel refuses every
// change before it gets here, and remembers that there are no extended attributes.
fuse_lowlevel_ops Operations() {
    fuse_lowlevel_ops operations{};
    operations.init = Init;
    operations.lookup = Lookup;
    operations.forget = Forget;
    operations.forget_multi = ForgetMany;
    operations.getattr = GetAttr;
    operations.readlink = ReadLink;
    operations.open = Open;
    operations.read = Read;
    operations.release = Release;
    operations.opendir = OpenDir;
    operations.readdir = ReadDir;
    operations.readdirplus = ReadDirPlus;
    operations.releasedir = ReleaseDir;
    operations.statfs = StatFs;
    return operations;
}

// ---- Mounting and unmounting.

// libfuse's messages while the view is set up, kept for the error that follows them.
std::mutex logMutex;
QString lastLogMessage;

extern "C" void KeepLogMessage(fuse_log_level, const char* format, va_list arguments) {
    char text[512];
    std::vsnprintf(text, sizeof text, format, arguments);
    const std::lock_guard lock(logMutex);
    lastLogMessage = QString::fromLocal8Bit(text).trimmed();
}

class LogCapture {
public:
    LogCapture() { fuse_set_log_func(KeepLogMessage); }
    ~LogCapture() { fuse_set_log_func(nullptr); }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    QString Last() const {
        const std::lock_guard lock(logMutex);
        return lastLogMessage;
    }
};

// The signals that end the view: each ends the serving loop (as libfuse's own handlers do) and is
// noted, so that the view is then unmounted; the loop ends by itself when the view is unmounted
// from outside. libfuse's workers block these signals, so they reach the thread serving the loop,
// which a handler run on any other thread wakes. SIGPIPE is ignored meanwhile, so that output
// nobody reads fails as an error instead of ending the program with the view left mounted.
constexpr int EndingSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
fuse_session* servedSession = nullptr;
pthread_t servingThread;
volatile std::sig_atomic_t endingSignal = 0;

extern "C" void EndServing(int signal) {
    endingSignal = signal;
    fuse_session_exit(servedSession);
    if (!pthread_equal(pthread_self(), servingThread))
        pthread_kill(servingThread, signal);
}

class SignalHandlers {
public:
    explicit SignalHandlers(fuse_session* session) {
        servedSession = session;
        servingThread = pthread_self();
        endingSignal = 0;
        struct sigaction action {};
        action.sa_handler = EndServing; // without SA_RESTART: the loop's wait returns at once
        sigemptyset(&action.sa_mask);
        for (std::size_t i = 0; i < std::size(EndingSignals); ++i)
            sigaction(EndingSignals[i], &action, &m_previous[i]);
        action.sa_handler = SIG_IGN;
        sigaction(SIGPIPE, &action, &m_previous[std::size(EndingSignals)]);
    }
    ~SignalHandlers() {
        for (std::size_t i = 0; i < std::size(EndingSignals); ++i)
            sigaction(EndingSignals[i], &m_previous[i], nullptr);
        sigaction(SIGPIPE, &m_previous[std::size(EndingSignals)], nullptr);
        servedSession = nullptr;
    }
    SignalHandlers(const SignalHandlers&) = delete;
    SignalHandlers& operator=(const SignalHandlers&) = delete;

    // The signal that ended serving, 0 when none did.
    static int Signal() { return endingSignal; }

private:
    struct sigaction m_previous[std::size(EndingSignals) + 1];
};

struct SessionDeleter {
    void operator()(fuse_session* session) const { fuse_session_destroy(session); }
};
using SessionHandle = std::unique_ptr<fuse_session, SessionDeleter>;

// Standard error goes nowhere while this lives.
class QuietStandardError {
public:
    QuietStandardError() : m_saved(::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 0)) {
        const int nowhere = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (nowhere >= 0) {
            ::dup2(nowhere, STDERR_FILENO);
            ::close(nowhere);
        }
    }
    ~QuietStandardError() {
        if (m_saved >= 0) {
            ::dup2(m_saved, STDERR_FILENO);
            ::close(m_saved);
        }
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int m_saved;
};

// The view in place at its mount point until this goes: then it is taken away (at once, by
// libfuse, if it is still there; nothing is done when it is gone already).
class MountedView {
public:
    MountedView(fuse_session* session, const QString& mountPoint, const LogCapture& log) : m_session(session) {
        if (fuse_session_mount(session, PathToBytes(mountPoint).constData()) != 0)
            RefuseMountPoint(mountPoint, log.Last());
    }
    ~MountedView() {
        if (!m_unmounted) {
            fuse_session_unmount(m_session);
            return;
        }
        // libfuse still closes its end and frees what it keeps. When another mount namespace made
        // while the view was mounted (a sandbox, a service started meanwhile) still holds a copy,
        // libfuse takes the view for mounted here and prints that unmounting it again failed.
        const QuietStandardError quiet;
        fuse_session_unmount(m_session);
    }
    MountedView(const MountedView&) = delete;
    MountedView& operator=(const MountedView&) = delete;

    // Tells that the view was unmounted from here already.
    void Unmounted() { m_unmounted = true; }

private:
    fuse_session* m_session;
    bool m_unmounted = false;
};

// Unmounts the view unless it is in use; on failure returns the reason.
QString UnmountUnlessBusy(const QByteArray& mountPoint) {
    if (geteuid() == 0) {
        if (::umount2(mountPoint.constData(), 0) == 0 || errno == EINVAL) // EINVAL: gone already
            return {};
        return SystemText(errno);
    }
    // Without privileges, through the set-user-ID helper that mounted it.
    const char* arguments[] = {"fusermount3", "-u", mountPoint.constData(), nullptr};
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    pid_t child = 0;
    const int spawned =
        posix_spawnp(&child, "fusermount3", nullptr, &attributes, const_cast<char* const*>(arguments), environ);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0)
        return QStringLiteral("fusermount3: %1").arg(SystemText(spawned));
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return {};
    return QStringLiteral("fusermount3 could not unmount it.");
}

// Every file a program holds open in the view holds one here: the soft limit goes up to the hard
// one, so that one program's many open files leave room for the others.
void RaiseDescriptorLimit() {
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

void CheckFuseDevice() {
    struct stat attributes {};
    if (::stat("/dev/fuse", &attributes) != 0) {
        const int error = errno;
        throw AppError(QStringLiteral("FUSE is not available on this machine: /dev/fuse: %1").arg(SystemText(error)),
                       {Text::FUSE_UNAVAILABLE, QStringLiteral("/dev/fuse"), {}, error});
    }
    if (!S_ISCHR(attributes.st_mode))
        throw AppError(QStringLiteral("FUSE is not available on this machine: /dev/fuse is not a device."),
                       {Text::FUSE_UNAVAILABLE, QStringLiteral("/dev/fuse"), {}, ENODEV});
}
} // namespace

int ServeFolderView(FolderView& view, const QString& mountPoint, const std::function<void()>& mounted) {
    CheckFuseDevice();
    RaiseDescriptorLimit();
    const QByteArray at = PathToBytes(mountPoint);
    const LogCapture log;
    const char* options[] = {"tolvane-cli", "-o", "ro,default_permissions,fsname=tolvane,subtype=tolvane"};
    fuse_args arguments = FUSE_ARGS_INIT(3, const_cast<char**>(options));
    const fuse_lowlevel_ops operations = Operations();
    Served served{view};
    const SessionHandle session(fuse_session_new(&arguments, &operations, sizeof operations, &served));
    fuse_opt_free_args(&arguments);
    if (!session)
        RefuseMountPoint(mountPoint, log.Last());
    served.session = session.get();

    const SignalHandlers signals(session.get());
    MountedView mountedView(session.get(), mountPoint, log);
    mounted();
    // libfuse adds workers as requests come in; the loop ends on a signal or when the view is
    // unmounted from outside.
    const std::unique_ptr<fuse_loop_config, void (*)(fuse_loop_config*)> config(fuse_loop_cfg_create(),
                                                                                fuse_loop_cfg_destroy);
    fuse_session_loop_mt(session.get(), config.get());
    const int signal = SignalHandlers::Signal();
    if (signal == 0)
        return 0;
    const QString failure = UnmountUnlessBusy(at);
    if (failure.isEmpty()) {
        mountedView.Unmounted();
        return signal;
    }
    // The view is detached as this returns.
    throw AppError(QStringLiteral("Cannot unmount \"%1\". %2 The view was detached; programs still reading it "
                                  "lose their files.")
                       .arg(mountPoint, failure.endsWith(u'.') ? failure : failure + u'.'),
                   {Text::CANNOT_UNMOUNT, mountPoint, {}});
}
