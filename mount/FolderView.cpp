// SPDX-License-Identifier: GPL-3.0-or-later
#include "FolderView.h"
#include "PathBytes.h"

#include "AppError.h"
#include "FileErrors.h"
#include "UniqueDir.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {
// The attributes the view shows for a name: those of the file a link leads to when it is a regular
// file, else those of the entry itself (a link to a folder, a broken link, a folder, ...). Returns 0
// or the errno of the examination.
int ShownStat(int folder, const std::string& path, struct stat& attributes) {
    if (::fstatat(folder, path.c_str(), &attributes, 0) == 0 && S_ISREG(attributes.st_mode))
        return 0;
    return ::fstatat(folder, path.c_str(), &attributes, AT_SYMLINK_NOFOLLOW) == 0 ? 0 : errno;
}

// What a name is as the view shows it. A name the folder holds but that cannot be examined counts
// as present, so that using it reports its error.
EntryKind KindAt(int folder, const std::string& path) {
    struct stat attributes {};
    if (const int error = ShownStat(folder, path, attributes))
        return error == ENOENT ? EntryKind::Absent : EntryKind::Other;
    return S_ISREG(attributes.st_mode) ? EntryKind::RegularFile : EntryKind::Other;
}

std::int64_t Nanoseconds(const timespec& time) {
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}
} // namespace

std::size_t FolderView::IdentityHash::operator()(const Identity& identity) const noexcept {
    std::size_t hash = std::hash<ino_t>()(identity.inode);
    hash ^= std::hash<dev_t>()(identity.device) + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
    return hash ^ (identity.type | (identity.converted ? 1u : 0u));
}

FolderView::Signature FolderView::SignatureOf(const struct stat& attributes) {
    return {attributes.st_ino, attributes.st_size, Nanoseconds(attributes.st_mtim), Nanoseconds(attributes.st_ctim)};
}

FolderView::FolderView(const std::string& folder, ViewDirection direction, AlgorithmSnapshot settings)
    : m_folder(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), m_direction(direction),
      m_settings(std::move(settings)) {
    struct stat attributes {};
    if (!m_folder || ::fstat(m_folder.Get(), &attributes) != 0) {
        const QString reason = SystemText(errno);
        throw AppError(
            QStringLiteral("Cannot open folder \"%1\". %2").arg(PathForDisplay(PathFromBytes(folder)), reason),
            {"CANNOT_OPEN_FOLDER", PathFromBytes(folder), {reason}});
    }
    Node root;
    root.identity = {attributes.st_dev, attributes.st_ino, S_IFDIR, false};
    root.lookups = 1;
    m_nodes.emplace(RootNode, std::move(root));
}

int FolderView::FolderPath(NodeId node, std::string& path) const {
    path.clear();
    std::vector<const std::string*> names;
    for (NodeId at = node; at != RootNode;) {
        const auto found = m_nodes.find(at);
        if (found == m_nodes.end())
            return -ESTALE;
        names.push_back(&found->second.realName);
        at = found->second.parent;
    }
    for (auto name = names.rbegin(); name != names.rend(); ++name)
        path.append(**name).push_back('/');
    return 0;
}

int FolderView::PlaceOf(NodeId node, Place& place) const {
    const std::lock_guard lock(m_mutex);
    const auto found = m_nodes.find(node);
    if (found == m_nodes.end())
        return -ESTALE;
    const Node& entry = found->second;
    place.realName = node == RootNode ? std::string(".") : entry.realName;
    place.identity = entry.identity;
    place.openings = entry.openings;
    if (node == RootNode) {
        place.parentPath.clear();
        return 0;
    }
    return FolderPath(entry.parent, place.parentPath);
}

int FolderView::Confirm(const Place& place, struct stat& attributes) const {
    if (place.parentPath.empty() && place.realName == ".") {
        if (::fstat(m_folder.Get(), &attributes) != 0)
            return -errno;
    } else {
        const std::string viewName =
            place.identity.converted ? ConvertedName(place.realName, m_direction) : place.realName;
        const EntryProbe probe = [&](const std::string& name) {
            return KindAt(m_folder.Get(), place.parentPath + name);
        };
        const std::optional<ViewEntry> entry = ResolveViewName(viewName, probe, m_direction);
        if (!entry || entry->realName != place.realName || entry->converted != place.identity.converted)
            return -ESTALE;
        if (ShownStat(m_folder.Get(), place.Path(), attributes) != 0)
            return -ESTALE;
    }
    const Identity found{attributes.st_dev, attributes.st_ino, attributes.st_mode & S_IFMT, place.identity.converted};
    return found == place.identity ? 0 : -ESTALE;
}

NodeEntry FolderView::Remember(NodeId parent, const std::string& realName, bool converted, struct stat attributes) {
    ShowReadOnly(attributes);
    const Identity identity{attributes.st_dev, attributes.st_ino, attributes.st_mode & S_IFMT, converted};
    const std::lock_guard lock(m_mutex);
    auto known = m_byIdentity.find(identity);
    NodeId id = 0;
    if (known != m_byIdentity.end()) {
        id = known->second;
    } else if (identity == m_nodes.at(RootNode).identity) {
        id = RootNode; // the folder itself again (a bind mount inside it); the kernel refuses the loop
    } else {
        id = m_nextNode++;
        m_byIdentity.emplace(identity, id);
        m_nodes[id].identity = identity;
    }
    Node& node = m_nodes.at(id);
    if (id != RootNode) {
        // The name it was found under last: the one tried first when the node is used.
        node.parent = parent;
        node.realName = realName;
    }
    ++node.lookups;
    node.given = SignatureOf(attributes);
    return {id, attributes};
}

int FolderView::Lookup(NodeId parent, std::string_view name, NodeEntry& entry) {
    std::string parentPath;
    {
        const std::lock_guard lock(m_mutex);
        if (const int error = FolderPath(parent, parentPath))
            return error;
    }
    const EntryProbe probe = [&](const std::string& realName) { return KindAt(m_folder.Get(), parentPath + realName); };
    const std::optional<ViewEntry> found = ResolveViewName(name, probe, m_direction);
    if (!found)
        return -ENOENT;
    struct stat attributes {};
    if (const int error = ShownStat(m_folder.Get(), parentPath + found->realName, attributes))
        return -error;
    entry = Remember(parent, found->realName, found->converted, attributes);
    return 0;
}

int FolderView::LookupListed(NodeId parent, const ListedEntry& listed, NodeEntry& entry) {
    std::string parentPath;
    {
        const std::lock_guard lock(m_mutex);
        if (const int error = FolderPath(parent, parentPath))
            return error;
    }
    struct stat attributes {};
    if (const int error = ShownStat(m_folder.Get(), parentPath + listed.realName, attributes))
        return -error;
    entry = Remember(parent, listed.realName, listed.converted, attributes);
    return 0;
}

void FolderView::Forget(NodeId node, std::uint64_t count) {
    const std::lock_guard lock(m_mutex);
    const auto found = m_nodes.find(node);
    if (node == RootNode || found == m_nodes.end())
        return;
    Node& entry = found->second;
    entry.lookups -= std::min(count, entry.lookups);
    if (entry.lookups > 0)
        return;
    m_byIdentity.erase(entry.identity);
    m_nodes.erase(found);
}

int FolderView::Stat(NodeId node, struct stat& attributes) {
    Place place;
    if (const int error = PlaceOf(node, place))
        return error;
    if (Confirm(place, attributes) != 0) {
        // An open file or folder whose name went elsewhere keeps its own attributes.
        const auto open = std::find_if(place.openings.begin(), place.openings.end(),
                                       [](const std::weak_ptr<const UniqueFd>& fd) { return !fd.expired(); });
        const std::shared_ptr<const UniqueFd> fd = open == place.openings.end() ? nullptr : open->lock();
        if (!fd)
            return -ESTALE;
        if (::fstat(fd->Get(), &attributes) != 0)
            return -errno;
    }
    ShowReadOnly(attributes);
    const std::lock_guard lock(m_mutex);
    if (const auto found = m_nodes.find(node); found != m_nodes.end())
        found->second.given = SignatureOf(attributes);
    return 0;
}

int FolderView::ReadLink(NodeId node, std::string& target) {
    Place place;
    struct stat attributes {};
    if (const int error = PlaceOf(node, place))
        return error;
    if (const int error = Confirm(place, attributes))
        return error;
    if (!S_ISLNK(attributes.st_mode))
        return -EINVAL;
    target.resize(static_cast<std::size_t>(attributes.st_size) + 1);
    for (;;) {
        const ssize_t length = ::readlinkat(m_folder.Get(), place.Path().c_str(), target.data(), target.size());
        if (length < 0)
            return -errno;
        if (static_cast<std::size_t>(length) < target.size()) {
            target.resize(static_cast<std::size_t>(length));
            return 0;
        }
        target.resize(target.size() * 2); // the link was changed to a longer one meanwhile
    }
}

void FolderView::RecordOpen(NodeId node, const std::shared_ptr<const UniqueFd>& fd, const struct stat& attributes,
                            OpenedFile* opened) {
    const Signature now = SignatureOf(attributes);
    const std::lock_guard lock(m_mutex);
    const auto found = m_nodes.find(node);
    if (found == m_nodes.end())
        return;
    Node& entry = found->second;
    if (opened) {
        opened->keepCache = entry.opened && entry.cached == now;
        opened->attributesChanged = entry.given != now;
        entry.cached = now;
        entry.opened = true;
    }
    entry.given = now;
    std::erase_if(entry.openings, [](const std::weak_ptr<const UniqueFd>& open) { return open.expired(); });
    entry.openings.push_back(fd);
}

int FolderView::OpenReal(NodeId node, int flags, Place& place, UniqueFd& fd, struct stat& attributes) const {
    if (const int error = PlaceOf(node, place))
        return error;
    if (const int error = Confirm(place, attributes))
        return error;
    fd = UniqueFd(::openat(m_folder.Get(), place.Path().c_str(), flags | O_RDONLY | O_CLOEXEC));
    if (!fd || ::fstat(fd.Get(), &attributes) != 0)
        return -errno;
    if (attributes.st_dev != place.identity.device || attributes.st_ino != place.identity.inode)
        return -ESTALE; // replaced between the check and the open
    return 0;
}

int FolderView::OpenFile(NodeId node, OpenedFile& opened) {
    Place place;
    UniqueFd opening;
    struct stat attributes {};
    // Special files never get here (the kernel serves them), but an open must never block.
    if (const int error = OpenReal(node, O_NONBLOCK, place, opening, attributes))
        return error;
    auto fd = std::make_shared<const UniqueFd>(std::move(opening));
    RecordOpen(node, fd, attributes, &opened);
    opened.file = std::make_unique<ViewFile>(std::move(fd), place.identity.converted ? m_settings : nullptr,
                                             m_direction == ViewDirection::ToSmp);
    return 0;
}

int FolderView::OpenFolder(NodeId node, OpenedFolder& listing) {
    Place place;
    UniqueFd fd;
    struct stat attributes {};
    if (const int error = OpenReal(node, O_DIRECTORY, place, fd, attributes))
        return error;
    UniqueFd streamFd(::dup(fd.Get()));
    if (!streamFd)
        return -errno;
    const UniqueDir dir(::fdopendir(streamFd.Get()));
    if (!dir)
        return -errno;
    streamFd.Release(); // the stream owns it now
    std::vector<std::pair<std::string, EntryKind>> entries;
    std::vector<std::pair<ino_t, mode_t>> shown;
    errno = 0;
    while (const dirent* entry = ::readdir(dir.get())) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") {
            errno = 0;
            continue;
        }
        ino_t inode = entry->d_ino;
        mode_t type = DTTOIF(entry->d_type);
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            struct stat linked {};
            if (const int error = ShownStat(fd.Get(), name, linked)) {
                errno = 0;
                if (error == ENOENT)
                    continue; // gone since the folder was read
            } else {
                inode = linked.st_ino;
                type = linked.st_mode & S_IFMT;
            }
        }
        entries.emplace_back(std::move(name), S_ISREG(type) ? EntryKind::RegularFile : EntryKind::Other);
        shown.emplace_back(inode, type);
        errno = 0;
    }
    if (errno != 0)
        return -errno;
    // The listing has one entry for each real entry, in their order.
    std::vector<ViewEntry> named = ViewListing(entries, m_direction);
    listing.entries.clear();
    listing.entries.reserve(named.size());
    for (std::size_t i = 0; i < named.size(); ++i)
        listing.entries.push_back({std::move(named[i].viewName), std::move(named[i].realName), named[i].converted,
                                   shown[i].first, shown[i].second});
    listing.node = node;
    listing.inode = attributes.st_ino;
    listing.fd = std::make_shared<const UniqueFd>(std::move(fd));
    RecordOpen(node, listing.fd, attributes, nullptr);
    return 0;
}

int FolderView::StatFs(struct statvfs& attributes) const {
    return ::fstatvfs(m_folder.Get(), &attributes) == 0 ? 0 : -errno;
}

std::size_t FolderView::NodeCount() const {
    const std::lock_guard lock(m_mutex);
    return m_nodes.size();
}
