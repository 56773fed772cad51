#include "FolderView.h"
#include "PathBytes.h"

#include "AppError.h"
#include "ReadFullyAt.h"

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {
constexpr mode_t WritePermissions = S_IWUSR | S_IWGRP | S_IWOTH;

// The attributes of a name, links followed; a broken link is described by the link itself. Returns
// 0 or the errno of the first examination.
int StatAt(int folder, const std::string& path, struct stat& attributes) {
    if (::fstatat(folder, path.c_str(), &attributes, 0) == 0)
        return 0;
    const int error = errno;
    if (error == ENOENT && ::fstatat(folder, path.c_str(), &attributes, AT_SYMLINK_NOFOLLOW) == 0)
        return 0;
    return error;
}

// What a name is, links followed; a broken link counts as an entry that is not a file. A name the
// folder holds but that cannot be examined counts as present, so that using it reports its error.
EntryKind KindAt(int folder, const std::string& path) {
    struct stat attributes {};
    if (const int error = StatAt(folder, path, attributes))
        return error == ENOENT ? EntryKind::Absent : EntryKind::Other;
    return S_ISREG(attributes.st_mode) ? EntryKind::RegularFile : EntryKind::Other;
}

// A closed directory stream on every path.
struct DirCloser {
    void operator()(DIR* dir) const { ::closedir(dir); }
};
} // namespace

std::int64_t ViewFile::ReadAt(std::uint8_t* buffer, std::size_t size, std::int64_t offset) const {
    const ssize_t got = ReadFullyAt(m_fd.Get(), buffer, size, offset);
    if (got < 0)
        return -errno;
    const auto done = static_cast<std::size_t>(got);
    if (m_settings) {
        const std::size_t keyLength = m_settings->Key.size();
        std::int32_t position =
            keyLength ? static_cast<std::int32_t>(offset % static_cast<std::int64_t>(keyLength)) : 0;
        TransformBuffer(*m_settings, buffer, done, position, m_scramble);
    }
    return static_cast<std::int64_t>(done);
}

FolderView::FolderView(const std::string& folder, ViewDirection direction, AlgorithmSnapshot settings)
    : m_folder(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), m_direction(direction),
      m_settings(std::move(settings)) {
    if (!m_folder)
        throw AppError(QStringLiteral("Cannot open folder \"%1\". %2")
                           .arg(PathForDisplay(PathFromBytes(folder)), QString::fromLocal8Bit(std::strerror(errno))));
}

int FolderView::Resolve(const char* viewPath, RealPath& real) const {
    std::string path(viewPath);
    path.erase(0, path.find_first_not_of('/'));
    if (path.empty()) {
        real = {".", false};
        return 0;
    }
    // Folders keep their names in the view, so only the last name needs mapping.
    const std::size_t slash = path.rfind('/');
    const std::string parent = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    const EntryProbe probe = [&](const std::string& name) { return KindAt(m_folder.Get(), parent + name); };
    const std::optional<ViewEntry> entry =
        ResolveViewName(std::string_view(path).substr(parent.size()), probe, m_direction);
    if (!entry)
        return -ENOENT;
    real = {parent + entry->realName, entry->converted};
    return 0;
}

int FolderView::Stat(const char* viewPath, struct stat& attributes) const {
    RealPath real;
    if (const int error = Resolve(viewPath, real))
        return error;
    if (const int error = StatAt(m_folder.Get(), real.path, attributes))
        return -error;
    attributes.st_mode &= ~WritePermissions;
    return 0;
}

int FolderView::List(const char* viewPath, std::vector<std::string>& names) const {
    RealPath real;
    if (const int error = Resolve(viewPath, real))
        return error;
    UniqueFd fd(::openat(m_folder.Get(), real.path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (!fd)
        return -errno;
    const std::unique_ptr<DIR, DirCloser> dir(::fdopendir(fd.Get()));
    if (!dir)
        return -errno;
    fd.Release(); // the stream owns it now
    std::vector<std::pair<std::string, EntryKind>> entries;
    errno = 0;
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..") {
            const EntryKind kind = KindAt(::dirfd(dir.get()), name);
            if (kind != EntryKind::Absent) // gone since the folder was read
                entries.emplace_back(name, kind);
        }
        errno = 0;
    }
    if (errno != 0)
        return -errno;
    names.clear();
    for (ViewEntry& entry : ViewListing(entries, m_direction))
        names.push_back(std::move(entry.viewName));
    return 0;
}

int FolderView::ReadLink(const char* viewPath, char* target, std::size_t size) const {
    RealPath real;
    if (const int error = Resolve(viewPath, real))
        return error;
    if (size == 0)
        return -EINVAL;
    const ssize_t length = ::readlinkat(m_folder.Get(), real.path.c_str(), target, size - 1);
    if (length < 0)
        return -errno;
    target[length] = '\0';
    return 0;
}

int FolderView::StatFs(struct statvfs& attributes) const {
    return ::fstatvfs(m_folder.Get(), &attributes) == 0 ? 0 : -errno;
}

int FolderView::Open(const char* viewPath, std::unique_ptr<ViewFile>& file) const {
    RealPath real;
    if (const int error = Resolve(viewPath, real))
        return error;
    // Special files never get here (the kernel serves them), but an open must never block.
    UniqueFd fd(::openat(m_folder.Get(), real.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!fd)
        return -errno;
    file = std::make_unique<ViewFile>(std::move(fd), real.converted ? m_settings : nullptr,
                                      m_direction == ViewDirection::ToSmp);
    return 0;
}
