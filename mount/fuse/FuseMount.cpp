#define FUSE_USE_VERSION 312

#include "FuseMount.h"
#include "PathBytes.h"

#include "AppError.h"
#include "FolderView.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <fuse.h>
#include <fuse_lowlevel.h>
#include <memory>
#include <mutex>
#include <pthread.h>
#include <spawn.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {
// ---- The file system operations: each asks the view, whose results are already FUSE's.

const FolderView& View() {
    return *static_cast<const FolderView*>(fuse_get_context()->private_data);
}

void* Init(fuse_conn_info*, fuse_config* config) {
    config->use_ino = 1; // the real files' inode numbers, so tools see hard links and loops as they are
    // Converted pages stay in the kernel's cache from one open to the next while the real file keeps
    // its time and size, so a file read again is served from memory without being converted anew.
    config->auto_cache = 1;
    return fuse_get_context()->private_data;
}

int GetAttr(const char* path, struct stat* attributes, fuse_file_info*) {
    return View().Stat(path, *attributes);
}

int ReadLink(const char* path, char* target, std::size_t size) {
    return View().ReadLink(path, target, size);
}

int ReadDir(const char* path, void* buffer, fuse_fill_dir_t fill, off_t, fuse_file_info*, fuse_readdir_flags) {
    std::vector<std::string> names;
    if (const int error = View().List(path, names))
        return error;
    names.insert(names.begin(), {".", ".."});
    for (const std::string& name : names)
        if (fill(buffer, name.c_str(), nullptr, 0, fuse_fill_dir_flags{}) != 0)
            return -ENOMEM;
    return 0;
}

int Open(const char* path, fuse_file_info* info) {
    if ((info->flags & O_ACCMODE) != O_RDONLY || (info->flags & (O_TRUNC | O_CREAT)) != 0)
        return -EROFS;
    std::unique_ptr<ViewFile> file;
    if (const int error = View().Open(path, file))
        return error;
    // The open file of the kernel holds the reader until Release.
    info->fh = reinterpret_cast<std::uint64_t>(file.release());
    return 0;
}

int Read(const char*, char* buffer, std::size_t size, off_t offset, fuse_file_info* info) {
    const auto* file = reinterpret_cast<const ViewFile*>(info->fh);
    return static_cast<int>(file->ReadAt(reinterpret_cast<std::uint8_t*>(buffer), size, offset));
}

int Release(const char*, fuse_file_info* info) {
    std::unique_ptr<ViewFile>(reinterpret_cast<ViewFile*>(info->fh)).reset();
    return 0;
}

int StatFs(const char*, struct statvfs* attributes) {
    return View().StatFs(*attributes);
}

// Every operation that would change something. The mount is read-only too, so the kernel refuses
// most of them before they get here.
template <typename... Arguments> int ReadOnly(Arguments...) {
    return -EROFS;
}

fuse_operations Operations() {
    fuse_operations operations{};
    operations.init = Init;
    operations.getattr = GetAttr;
    operations.readlink = ReadLink;
    operations.readdir = ReadDir;
    operations.open = Open;
    operations.read = Read;
    operations.release = Release;
    operations.statfs = StatFs;
    operations.mknod = ReadOnly<const char*, mode_t, dev_t>;
    operations.mkdir = ReadOnly<const char*, mode_t>;
    operations.unlink = ReadOnly<const char*>;
    operations.rmdir = ReadOnly<const char*>;
    operations.symlink = ReadOnly<const char*, const char*>;
    operations.rename = ReadOnly<const char*, const char*, unsigned int>;
    operations.link = ReadOnly<const char*, const char*>;
    operations.chmod = ReadOnly<const char*, mode_t, fuse_file_info*>;
    operations.chown = ReadOnly<const char*, uid_t, gid_t, fuse_file_info*>;
    operations.truncate = ReadOnly<const char*, off_t, fuse_file_info*>;
    operations.write = ReadOnly<const char*, const char*, std::size_t, off_t, fuse_file_info*>;
    operations.setxattr = ReadOnly<const char*, const char*, const char*, std::size_t, int>;
    operations.removexattr = ReadOnly<const char*, const char*>;
    operations.create = ReadOnly<const char*, mode_t, fuse_file_info*>;
    operations.utimens = ReadOnly<const char*, const timespec*, fuse_file_info*>;
    operations.fallocate = ReadOnly<const char*, int, off_t, off_t, fuse_file_info*>;
    operations.copy_file_range = [](const char*, fuse_file_info*, off_t, const char*, fuse_file_info*, off_t,
                                    std::size_t, int) -> ssize_t { return -EROFS; };
    return operations;
}

// ---- Mounting and unmounting.

QString SystemText(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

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

// The signals that end the view, and SIGUSR1 with which the serving thread says it has ended, are
// taken by sigwaitinfo only: blocked in every thread from the start (threads inherit the mask).
// SIGPIPE is held too, so that output nobody reads fails as an error instead of ending the program
// with the view left mounted.
class BlockedSignals {
public:
    BlockedSignals() {
        sigemptyset(&m_waited);
        for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGUSR1})
            sigaddset(&m_waited, signal);
        sigset_t blocked = m_waited;
        sigaddset(&blocked, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &blocked, &m_previous);
    }
    ~BlockedSignals() {
        // Neither a wake-up that came after the wait nor a held SIGPIPE is delivered afterwards.
        sigset_t held;
        sigemptyset(&held);
        sigaddset(&held, SIGUSR1);
        sigaddset(&held, SIGPIPE);
        timespec none{};
        while (sigtimedwait(&held, nullptr, &none) > 0) {
        }
        pthread_sigmask(SIG_SETMASK, &m_previous, nullptr);
    }
    BlockedSignals(const BlockedSignals&) = delete;
    BlockedSignals& operator=(const BlockedSignals&) = delete;

    int Wait() const {
        for (;;) {
            const int signal = sigwaitinfo(&m_waited, nullptr);
            if (signal > 0)
                return signal;
        }
    }

private:
    sigset_t m_waited;
    sigset_t m_previous;
};

// SIGUSR2 interrupts a wait of the serving thread without doing anything else.
extern "C" void Nothing(int) {}

class WakeSignal {
public:
    WakeSignal() {
        struct sigaction action {};
        action.sa_handler = Nothing;
        sigemptyset(&action.sa_mask);
        sigaction(SIGUSR2, &action, &m_previous);
    }
    ~WakeSignal() { sigaction(SIGUSR2, &m_previous, nullptr); }
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

private:
    struct sigaction m_previous;
};

struct FuseDeleter {
    void operator()(fuse* handle) const { fuse_destroy(handle); }
};
using FuseHandle = std::unique_ptr<fuse, FuseDeleter>;

// The view in place at its mount point until this goes: then it is taken away (at once, by
// libfuse, if it is still there; nothing is done when it is gone already).
class MountedView {
public:
    MountedView(fuse* handle, const QByteArray& mountPoint, const LogCapture& log) : m_handle(handle) {
        if (fuse_mount(handle, mountPoint.constData()) != 0)
            throw AppError(QStringLiteral("Cannot mount at \"%1\". %2")
                               .arg(PathForDisplay(PathFromBytes(mountPoint)), log.Last()));
    }
    ~MountedView() { fuse_unmount(m_handle); }
    MountedView(const MountedView&) = delete;
    MountedView& operator=(const MountedView&) = delete;

private:
    fuse* m_handle;
};

// Serves the file system's requests on its own thread (libfuse adds workers as reads come in) and
// sends SIGUSR1 to the thread that started it when it stops.
class ServingThread {
public:
    explicit ServingThread(fuse* handle) : m_handle(handle), m_starter(pthread_self()), m_thread([this] { Serve(); }) {}
    ~ServingThread() { Stop(); }
    ServingThread(const ServingThread&) = delete;
    ServingThread& operator=(const ServingThread&) = delete;

    bool Ended() const { return m_ended.load(); }

    // Waits until serving ends by itself (the view was unmounted).
    void Join() {
        if (m_thread.joinable())
            m_thread.join();
    }

    // Ends serving while the view is still mounted.
    void Stop() {
        if (!m_thread.joinable())
            return;
        fuse_session_exit(fuse_get_session(m_handle));
        const WakeSignal wake;
        while (!m_ended.load()) {
            pthread_kill(m_thread.native_handle(), SIGUSR2);
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        m_thread.join();
    }

private:
    void Serve() {
        const std::unique_ptr<fuse_loop_config, void (*)(fuse_loop_config*)> config(fuse_loop_cfg_create(),
                                                                                    fuse_loop_cfg_destroy);
        fuse_loop_mt(m_handle, config.get());
        m_ended.store(true);
        pthread_kill(m_starter, SIGUSR1);
    }

    fuse* m_handle;
    pthread_t m_starter;
    std::atomic<bool> m_ended{false};
    std::thread m_thread;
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

void CheckFuseDevice() {
    struct stat attributes {};
    if (::stat("/dev/fuse", &attributes) != 0)
        throw AppError(QStringLiteral("FUSE is not available on this machine: /dev/fuse: %1").arg(SystemText(errno)));
    if (!S_ISCHR(attributes.st_mode))
        throw AppError(QStringLiteral("FUSE is not available on this machine: /dev/fuse is not a device."));
}
} // namespace

void ServeFolderView(const FolderView& view, const QString& mountPoint, const std::function<void()>& mounted) {
    CheckFuseDevice();
    const QByteArray at = PathToBytes(mountPoint);
    const LogCapture log;
    const char* options[] = {"tolvane-cli", "-o", "ro,default_permissions,fsname=tolvane,subtype=tolvane"};
    fuse_args arguments = FUSE_ARGS_INIT(3, const_cast<char**>(options));
    const fuse_operations operations = Operations();
    const FuseHandle handle(fuse_new(&arguments, &operations, sizeof operations, const_cast<FolderView*>(&view)));
    fuse_opt_free_args(&arguments);
    if (!handle)
        throw AppError(QStringLiteral("Cannot mount at \"%1\". %2").arg(mountPoint, log.Last()));

    const BlockedSignals signals;
    const MountedView mountedView(handle.get(), at, log);
    ServingThread serving(handle.get());
    mounted();
    if (signals.Wait() == SIGUSR1) {
        serving.Join(); // unmounted from outside
        return;
    }
    const QString failure = UnmountUnlessBusy(at);
    if (failure.isEmpty() || serving.Ended()) {
        serving.Join();
        return;
    }
    serving.Stop();
    throw AppError(QStringLiteral("Cannot unmount \"%1\". %2 The view was detached; programs still reading it "
                                  "lose their files.")
                       .arg(mountPoint, failure.endsWith(u'.') ? failure : failure + u'.'));
}
