// SPDX-License-Identifier: GPL-3.0-or-later
#include "FolderView.h"
#include "PathBytes.h"

#include "RealEntry.h"
#include "UniqueDir.h"
#include "mzkUtilsWalker.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

namespace {
// What a name is as the view shows it. A name the folder holds but that cannot be examined counts
// as present, so that using it reports its error.
EntryKind KindAt(int folder, const std::string& name) {
    RealEntry entry;
    // ExamineShown returns an errno value rather than setting errno, so zero means the entry was
    // examined and ENOENT alone makes the name absent.
    if (const int error = ExamineShown(folder, name, entry))
        return error == ENOENT ? EntryKind::Absent : EntryKind::Other;
    // Only a regular file counts as RegularFile; folders, links and special files all report
    // Other.
    return S_ISREG(entry.attributes.st_mode) ? EntryKind::RegularFile : EntryKind::Other;
}

std::int64_t Nanoseconds(const timespec& time) {
    // The cast to 64 bits comes before the multiplication, so a 32-bit time_t cannot overflow; for
    // example, 2 s and 5 ns give 2,000,000,005.
    return static_cast<std::int64_t>(time.tv_sec) * 1'000'000'000 + time.tv_nsec;
}
} // namespace

std::size_t FolderView::IdentityHash::operator()(const Identity& identity) const noexcept {
    std::size_t hash = std::hash<ino_t>()(identity.inode);
    hash ^= std::hash<dev_t>()(identity.device) + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
    // The file-type bits leave the lowest bit clear, so the converted flag sets that bit, and a
    // converted and a plain view of the same inode hash differently.
    return hash ^ (identity.type | (identity.converted ? 1u : 0u));
}

FolderView::Signature FolderView::SignatureOf(const struct stat& attributes) {
    // RecordOpen compares two of these to tell whether a file changed between opens; any change to
    // inode, size, mtime or ctime makes them unequal.
    return {attributes.st_ino, attributes.st_size, Nanoseconds(attributes.st_mtim), Nanoseconds(attributes.st_ctim)};
}

// The descriptor is shared so that the root node and StatFs use the same open folder for the
// view's whole life.
FolderView::FolderView(const std::string& folder, ViewDirection direction, AlgorithmSnapshot settings)
    : m_folder(std::make_shared<const UniqueFd>(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))),
      m_direction(direction), m_settings(std::move(settings)) {
    RealEntry found;
    // errno here still comes from the failed open.
    if (!*m_folder)
        ThrowFolderUnreadable(PathFromBytes(folder), errno);
    // The opened descriptor itself is examined, so the root's identity is what was opened, even if
    // the path has since been replaced.
    if (const int error = ExamineAt(m_folder->Get(), "", AT_EMPTY_PATH, found))
        ThrowFolderUnreadable(PathFromBytes(folder), error);
    Node root;
    root.identity = {found.attributes.st_dev, found.attributes.st_ino, S_IFDIR, false};
    root.mark = found.mark;
    // The root starts with one lookup, and Forget never removes it.
    root.lookups = 1;
    root.folder = m_folder;
    m_nodes.emplace(RootNode, std::move(root));
}

std::string FolderView::ViewNameOf(const Node& node) const {
    return node.identity.converted ? ConvertedName(node.realName, m_direction) : node.realName;
}

std::string FolderView::ViewName(const ListedEntry& listed) const {
    return listed.converted ? ConvertedName(listed.realName, m_direction) : listed.realName;
}

// The descriptor is copied out under the lock, so it stays open for the caller even if the node is
// forgotten meanwhile; an unknown node gives -ESTALE and a node without a folder descriptor gives
// -ENOTDIR.
int FolderView::FolderOf(NodeId node, std::shared_ptr<const UniqueFd>& folder) const {
    const std::lock_guard lock(m_mutex);
    const auto found = m_nodes.find(node);
    if (found == m_nodes.end())
        return -ESTALE;
    if (!found->second.folder)
        return -ENOTDIR;
    folder = found->second.folder;
    return 0;
}

// Copies what a node needs under the lock, so that the slower filesystem calls that follow run
// without holding the mutex.
int FolderView::PlaceOf(NodeId node, Place& place) const {
    const std::lock_guard lock(m_mutex);
    const auto found = m_nodes.find(node);
    if (found == m_nodes.end())
        return -ESTALE;
    const Node& entry = found->second;
    place.realName = entry.realName;
    place.identity = entry.identity;
    place.mark = entry.mark;
    place.folder = entry.folder;
    place.openings = entry.openings;
    place.parent.reset();
    // The root has no parent, and Confirm takes an empty parent to mean that it should examine the
    // root's own descriptor.
    if (node == RootNode)
        return 0;
    const auto parent = m_nodes.find(entry.parent);
    // A forgotten parent, or one without a folder descriptor, leaves no folder in which to find
    // the name again.
    if (parent == m_nodes.end() || !parent->second.folder)
        return -ESTALE;
    place.parent = parent->second.folder;
    return 0;
}

bool FolderView::IsPlaceOf(const Place& place, const RealEntry& found) const {
    // The converted flag is taken from the place, because the filesystem cannot report it; only
    // device, inode, type and mark come from the examination.
    const Identity identity{found.attributes.st_dev, found.attributes.st_ino, found.attributes.st_mode & S_IFMT,
                            place.identity.converted};
    return identity == place.identity && found.mark == place.mark;
}

void FolderView::NoteStale(NodeId node) {
    const std::lock_guard lock(m_mutex);
    // The root is never reported stale.
    if (const auto found = m_nodes.find(node); node != RootNode && found != m_nodes.end())
        NoteStaleLocked(node, found->second);
}

void FolderView::NoteStaleLocked(NodeId id, const Node& node) {
    // A node is queued at most once until TakeStaleNames drains the list; it is recorded under its
    // parent and its view name. The caller must hold m_mutex.
    if (std::none_of(m_stale.begin(), m_stale.end(), [id](const StaleName& stale) { return stale.node == id; }))
        m_stale.push_back({node.parent, ViewNameOf(node), id});
}

std::vector<StaleName> FolderView::TakeStaleNames() {
    const std::lock_guard lock(m_mutex);
    // The queued names are handed over, and the list is left empty.
    return std::exchange(m_stale, {});
}

int FolderView::Confirm(NodeId node, const Place& place, struct stat& attributes) {
    RealEntry found;
    if (!place.parent) {
        if (ExamineAt(place.folder->Get(), "", AT_EMPTY_PATH, found) != 0)
            return -errno;
    } else {
        const int folder = place.parent->Get();
        // The view name is built again and resolved back, so if another real entry now takes that
        // view name, the node no longer matches.
        const std::string viewName =
            place.identity.converted ? ConvertedName(place.realName, m_direction) : place.realName;
        const EntryProbe probe = [folder](const std::string& name) { return KindAt(folder, name); };
        const std::optional<ViewEntry> entry = ResolveViewName(viewName, probe, m_direction);
        // Any mismatch marks the node stale: no resolution, a different real name or converted
        // flag, an examination error, or a different file under the same name.
        if (!entry || entry->realName != place.realName || entry->converted != place.identity.converted ||
            ExamineShown(folder, place.realName, found) != 0 || !IsPlaceOf(place, found)) {
            NoteStale(node);
            return -ESTALE;
        }
    }
    attributes = found.attributes;
    return 0;
}

int FolderView::Find(NodeId parent, const std::shared_ptr<const UniqueFd>& folder, const std::string& realName,
                     bool converted, NodeEntry& entry) {
    RealEntry found;
    if (const int error = ExamineShown(folder->Get(), realName, found))
        return -error;
    std::shared_ptr<const UniqueFd> own;
    // A folder keeps its own O_PATH descriptor, later used to find its children and to open it;
    // O_NOFOLLOW stops a link from being taken for the folder.
    if (S_ISDIR(found.attributes.st_mode)) {
        // The folder's own descriptor, examined again so that it is the entry remembered.
        auto opened = std::make_shared<const UniqueFd>(
            ::openat(folder->Get(), realName.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!*opened)
            return -errno;
        // This covers the name being replaced between the first examination and the open.
        if (const int error = ExamineAt(opened->Get(), "", AT_EMPTY_PATH, found))
            return -error;
        own = std::move(opened);
    }
    entry = Remember(parent, realName, converted, found, std::move(own));
    return 0;
}

NodeEntry FolderView::Remember(NodeId parent, const std::string& realName, bool converted, RealEntry found,
                               std::shared_ptr<const UniqueFd> folder) {
    struct stat& attributes = found.attributes;
    // The attributes are shown read-only before they are stored or returned.
    ShowReadOnly(attributes);
    const Identity identity{attributes.st_dev, attributes.st_ino, attributes.st_mode & S_IFMT, converted};
    const std::lock_guard lock(m_mutex);
    const Node& root = m_nodes.at(RootNode);
    NodeId id = 0;
    if (identity == root.identity && found.mark == root.mark) {
        id = RootNode; // the folder itself again (a bind mount inside it); the kernel refuses the loop
    } else if (const auto known = m_byIdentity.find(identity); known != m_byIdentity.end()) {
        id = known->second;
        Node& node = m_nodes.at(id);
        // Identity alone is not enough: the mark separates a reused inode number from the same
        // file.
        if (node.mark != found.mark) {
            // The inode number now belongs to a later file: the old node's names lead nowhere.
            NoteStaleLocked(id, node);
            id = 0;
        }
    }
    // A new node takes the next id, and the identity map now leads to it; a replaced old node
    // stays in m_nodes until it is forgotten.
    if (id == 0) {
        id = m_nextNode++;
        m_byIdentity[identity] = id;
        Node& node = m_nodes[id];
        node.identity = identity;
        node.mark = found.mark;
        // Only a new node takes the folder descriptor; a known node keeps its earlier one, and the
        // new descriptor is dropped here.
        node.folder = std::move(folder);
    }
    Node& node = m_nodes.at(id);
    if (id != RootNode) {
        // The name it was found under last: the one tried first when the node is used.
        node.parent = parent;
        node.realName = realName;
    }
    // Each successful lookup is counted, to be balanced by Forget.
    ++node.lookups;
    return {id, attributes};
}

int FolderView::Lookup(NodeId parent, std::string_view name, NodeEntry& entry) {
    std::shared_ptr<const UniqueFd> folder;
    if (const int error = FolderOf(parent, folder))
        return error;
    const int fd = folder->Get();
    const EntryProbe probe = [fd](const std::string& realName) { return KindAt(fd, realName); };
    // The view name is resolved by probing the parent folder's real entries; no match gives
    // -ENOENT.
    const std::optional<ViewEntry> found = ResolveViewName(name, probe, m_direction);
    if (!found)
        return -ENOENT;
    return Find(parent, folder, found->realName, found->converted, entry);
}

int FolderView::LookupListed(NodeId parent, const ListedEntry& listed, NodeEntry& entry) {
    std::shared_ptr<const UniqueFd> folder;
    if (const int error = FolderOf(parent, folder))
        return error;
    // A listed entry already carries its real name and converted flag, so no resolution is needed.
    return Find(parent, folder, listed.realName, listed.converted, entry);
}

bool FolderView::Forget(NodeId node, std::uint64_t count) {
    const std::lock_guard lock(m_mutex);
    const auto found = m_nodes.find(node);
    if (node == RootNode || found == m_nodes.end())
        return false;
    Node& entry = found->second;
    // The count is clamped, so that extra forgets cannot underflow; for example, 3 lookups and a
    // count of 5 leave 0.
    entry.lookups -= std::min(count, entry.lookups);
    if (entry.lookups > 0)
        return false;
    // The identity map entry is removed only if it still leads to this node, because Remember may
    // have given the identity to a newer node.
    if (const auto known = m_byIdentity.find(entry.identity); known != m_byIdentity.end() && known->second == node)
        m_byIdentity.erase(known);
    m_nodes.erase(found);
    return true;
}

int FolderView::Stat(NodeId node, struct stat& attributes) {
    Place place;
    if (const int error = PlaceOf(node, place))
        return error;
    // Attributes then come from any descriptor of the node that is still open.
    if (Confirm(node, place, attributes) != 0) {
        // An open file or folder whose name went elsewhere keeps its own attributes.
        const auto open = std::find_if(place.openings.begin(), place.openings.end(),
                                       [](const std::weak_ptr<const UniqueFd>& fd) { return !fd.expired(); });
        // A descriptor can close between the expiry check and lock, which leaves null.
        const std::shared_ptr<const UniqueFd> fd = open == place.openings.end() ? nullptr : open->lock();
        if (!fd)
            return -ESTALE;
        if (::fstat(fd->Get(), &attributes) != 0)
            return -errno;
    }
    ShowReadOnly(attributes);
    return 0;
}

int FolderView::ReadLink(NodeId node, std::string& target) {
    Place place;
    struct stat attributes {};
    if (const int error = PlaceOf(node, place))
        return error;
    if (const int error = Confirm(node, place, attributes))
        return error;
    if (!S_ISLNK(attributes.st_mode))
        return -EINVAL;
    // One byte more than st_size lets a full buffer signal a longer target; for example, st_size
    // 10 gives 11 bytes, and a length of 10 ends the loop. Only a link reaches this point, so
    // place.parent is set.
    target.resize(static_cast<std::size_t>(attributes.st_size) + 1);
    for (;;) {
        const ssize_t length = ::readlinkat(place.parent->Get(), place.realName.c_str(), target.data(), target.size());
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
                            OpenedFile* opened, const std::function<void()>& changed) {
    const Signature now = SignatureOf(attributes);
    const std::lock_guard lock(m_mutex);
    const auto found = m_nodes.find(node);
    if (found == m_nodes.end())
        return;
    Node& entry = found->second;
    if (opened) {
        // The cache is kept only when the node was opened before and its signature is unchanged.
        opened->keepCache = entry.opened && entry.cached == now;
        // An open that found the file as it was before a change another open has already seen
        // (their examinations crossed) neither reports it again nor takes the record back.
        if (!opened->keepCache && (!entry.opened || now.changed >= entry.cached.changed)) {
            if (changed)
                changed();
            // A first open is not counted as a change; only a later change after an earlier open
            // is.
            entry.changedSinceOpened = entry.opened;
            entry.cached = now;
            entry.opened = true;
        }
        opened->bypassCache = entry.changedSinceOpened;
    }
    // Closed opens are pruned first, so the list holds only live descriptors, and Stat can fall
    // back on them.
    std::erase_if(entry.openings, [](const std::weak_ptr<const UniqueFd>& open) { return open.expired(); });
    entry.openings.push_back(fd);
}

int FolderView::OpenReal(NodeId node, int flags, Place& place, UniqueFd& fd, struct stat& attributes) {
    if (const int error = PlaceOf(node, place))
        return error;
    if (const int error = Confirm(node, place, attributes))
        return error;
    // A folder is opened through its own descriptor, anything else by its name in its folder.
    fd = place.folder ? UniqueFd(::openat(place.folder->Get(), ".", flags | O_RDONLY | O_CLOEXEC))
                      : UniqueFd(::openat(place.parent->Get(), place.realName.c_str(), flags | O_RDONLY | O_CLOEXEC));
    RealEntry opened;
    if (!fd)
        return -errno;
    // The opened descriptor is compared with the place, because the name may have been replaced
    // after Confirm.
    if (const int error = ExamineAt(fd.Get(), "", AT_EMPTY_PATH, opened))
        return -error;
    if (!IsPlaceOf(place, opened)) {
        NoteStale(node); // replaced between the check and the open
        return -ESTALE;
    }
    attributes = opened.attributes;
    return 0;
}

int FolderView::OpenFile(NodeId node, OpenedFile& opened, const std::function<void()>& changed) {
    Place place;
    UniqueFd opening;
    struct stat attributes {};
    // Special files never get here (the kernel serves them), but an open must never block.
    if (const int error = OpenReal(node, O_NONBLOCK, place, opening, attributes))
        return error;
    // The descriptor is shared, so RecordOpen can track it while the ViewFile owns it.
    auto fd = std::make_shared<const UniqueFd>(std::move(opening));
    RecordOpen(node, fd, attributes, &opened, changed);
    // The settings are passed only for converted entries.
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
    // fdopendir takes over the descriptor it is given, so a duplicate is handed to it, and the
    // original stays free for examinations and for the listing.
    UniqueFd streamFd(::dup(fd.Get()));
    if (!streamFd)
        return -errno;
    const UniqueDir dir(::fdopendir(streamFd.Get()));
    if (!dir)
        return -errno;
    streamFd.Release(); // the stream owns it now
    std::vector<std::pair<std::string, EntryKind>> entries;
    std::vector<std::pair<ino_t, mode_t>> shown;
    // errno is cleared before each readdir, so that a null result can be told apart as the end of
    // the folder or an error.
    errno = 0;
    while (const dirent* entry = ::readdir(dir.get())) {
        std::string name = entry->d_name;
        if (name == "." || name == "..") {
            errno = 0;
            continue;
        }
        ino_t inode = entry->d_ino;
        mode_t type = DTTOIF(entry->d_type);
        // A link or an unknown type is examined, so the listing shows what the name leads to;
        // errors other than ENOENT keep the values from the directory entry.
        if (entry->d_type == DT_LNK || entry->d_type == DT_UNKNOWN) {
            RealEntry linked;
            if (const int error = ExamineShown(fd.Get(), name, linked)) {
                // errno is cleared so that the examination's error is not taken for a readdir
                // failure.
                errno = 0;
                if (error == ENOENT)
                    continue; // gone since the folder was read
            } else {
                inode = linked.attributes.st_ino;
                type = linked.attributes.st_mode & S_IFMT;
            }
        }
        entries.emplace_back(std::move(name), S_ISREG(type) ? EntryKind::RegularFile : EntryKind::Other);
        shown.emplace_back(inode, type);
        errno = 0;
    }
    if (errno != 0)
        return -errno;
    // The listing has one entry for each real entry, in their order.
    const std::vector<bool> converted = ShownConverted(entries, m_direction);
    listing.entries.clear();
    listing.entries.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i)
        listing.entries.push_back({std::move(entries[i].first), converted[i], shown[i].first, shown[i].second});
    listing.node = node;
    listing.inode = attributes.st_ino;
    listing.fd = std::make_shared<const UniqueFd>(std::move(fd));
    // A folder has no OpenedFile and no change callback; recording it only lets Stat fall back on
    // the open folder.
    RecordOpen(node, listing.fd, attributes, nullptr, {});
    return 0;
}

int FolderView::StatFs(struct statvfs& attributes) const {
    // The statistics come from the filesystem that holds the root folder.
    return ::fstatvfs(m_folder->Get(), &attributes) == 0 ? 0 : -errno;
}

std::size_t FolderView::NodeCount() const {
    const std::lock_guard lock(m_mutex);
    return m_nodes.size();
}
