// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "Codec.h"
#include "RealEntry.h"
#include "UniqueFd.h"
#include "ViewFile.h"
#include "ViewNames.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/types.h>
#include <unordered_map>
#include <vector>

// The number by which the kernel knows a file or folder of the view. One node stands for one real
// entry (device, inode and creation mark) as the view shows it, so a name given to another file,
// or an inode number given to a later file, gets a new node, and pages cached for one file never
// serve another.
using NodeId = std::uint64_t;
// The folder shown itself.
inline constexpr NodeId RootNode = 1;

// A name of the view as the kernel is told about it.
struct NodeEntry {
    NodeId node = 0;
    struct stat attributes {};
};

// One entry of a folder of the view (its name in the view: FolderView::ViewName).
struct ListedEntry {
    std::string realName;
    bool converted = false;
    ino_t inode = 0;
    mode_t type = 0; // the S_IFMT bits the view shows
};

// A folder of the view opened for listing: its entries as they were when it was opened.
struct OpenedFolder {
    NodeId node = 0;
    ino_t inode = 0; // the real folder's
    std::vector<ListedEntry> entries;
    std::shared_ptr<const UniqueFd> fd; // the real folder, for the attributes of the open folder
};

// A file of the view just opened.
struct OpenedFile {
    std::unique_ptr<ViewFile> file;
    // Whether the pages the kernel has cached for the node still hold the file's bytes: the file
    // is unchanged (inode, size, times) since the node was last opened.
    bool keepCache = false;
    // Whether reads should bypass the kernel's cache: the file has changed since the view first
    // opened it. Pages and sizes the kernel took from reads that began before a change can reach
    // its cache after the change was seen, so a file that changes is read from the disk at every
    // read from then on; a file that never changes keeps the kernel's cache.
    bool bypassCache = false;
};

// A name the kernel may still know that no longer leads to its node (the file went, or its inode
// number now belongs to another file): the kernel should forget the name and drop the node's
// cached attributes and pages.
struct StaleName {
    NodeId parent = 0;
    std::string viewName;
    NodeId node = 0;
};

// A read-only view of a real folder and its subfolders: convertible files appear under their
// converted names (ViewNames.h) and read converted with the settings given; everything else
// appears as it is. Links are followed when they lead to a regular file; others (to folders,
// broken, to special files) are shown as the links they are, so the view has no cycles.
//
// Each folder node holds a descriptor of its real folder (O_PATH), and entries are reached relative
// to it, so neither depth nor path length matters. Every operation returns 0 or the negated errno
// of what failed, as FUSE expects; a failure concerns that entry alone (EMFILE included). A node
// whose name no longer leads to its real entry (renamed, removed, replaced, or taken by another
// file) is stale (-ESTALE), so that the kernel looks the name up again; an open file or folder
// still gives its own attributes. Safe to call from several threads.
class FolderView {
public:
    // Opens the folder (raises AppError naming it when it cannot); later renames of the folder
    // do not move the view.
    FolderView(const std::string& folder, ViewDirection direction, AlgorithmSnapshot settings);

    // Finds a name in a folder of the view; counts one lookup of the node found.
    int Lookup(NodeId parent, std::string_view name, NodeEntry& entry);
    // The same for an entry of a listing of parent, without resolving its name again.
    int LookupListed(NodeId parent, const ListedEntry& listed, NodeEntry& entry);
    // The kernel has dropped count lookups of the node; it is forgotten when none are left
    // (returns whether it was).
    bool Forget(NodeId node, std::uint64_t count);

    // Attributes of the real entry: sizes, times, owners and read permissions as they are,
    // without write permissions.
    int Stat(NodeId node, struct stat& attributes);
    // The target of a link shown as a link.
    int ReadLink(NodeId node, std::string& target);
    // changed is called when the file is not as it was at the node's last open (or this is its
    // first), in the order in which the opens found it, before the open returns.
    int OpenFile(NodeId node, OpenedFile& opened, const std::function<void()>& changed = {});
    int OpenFolder(NodeId node, OpenedFolder& listing);
    int StatFs(struct statvfs& attributes) const;

    // The name under which a listing shows its entry.
    std::string ViewName(const ListedEntry& listed) const;

    // The names found stale since the last call, each once.
    std::vector<StaleName> TakeStaleNames();

    // The nodes known (the folder itself included).
    std::size_t NodeCount() const;

private:
    // What the view finds under a node's name to tell whether it is still the node's entry.
    struct Identity {
        dev_t device = 0;
        ino_t inode = 0;
        mode_t type = 0;
        bool converted = false;
        bool operator==(const Identity&) const = default;
    };
    struct IdentityHash {
        std::size_t operator()(const Identity& identity) const noexcept;
    };
    // What identifies the bytes of a file: its inode, size and times.
    struct Signature {
        ino_t inode = 0;
        off_t size = 0;
        std::int64_t modified = 0; // nanoseconds
        std::int64_t changed = 0;
        bool operator==(const Signature&) const = default;
    };
    static Signature SignatureOf(const struct stat& attributes);
    struct Node {
        NodeId parent = 0;
        std::string realName;
        Identity identity;
        std::uint64_t mark = 0; // the creation mark (RealEntry.h)
        std::uint64_t lookups = 0;
        std::shared_ptr<const UniqueFd> folder; // a folder's own descriptor (O_PATH); null for others
        Signature cached;                       // the file as it was when the node was last opened
        bool opened = false;
        bool changedSinceOpened = false; // a later open found the file changed
        // The real entry of each open of the node while it is open (all the same entry).
        std::vector<std::weak_ptr<const UniqueFd>> openings;
    };
    // Where a node's real entry is, copied out of the table.
    struct Place {
        std::shared_ptr<const UniqueFd> parent; // the folder holding it; null for the folder shown
        std::string realName;
        Identity identity;
        std::uint64_t mark = 0;
        std::shared_ptr<const UniqueFd> folder;
        std::vector<std::weak_ptr<const UniqueFd>> openings;
    };

    int PlaceOf(NodeId node, Place& place) const;
    int FolderOf(NodeId node, std::shared_ptr<const UniqueFd>& folder) const;
    // The real entry of a place when its view name still leads to it; -ESTALE otherwise (and the
    // name is noted as stale).
    int Confirm(NodeId node, const Place& place, struct stat& attributes);
    bool IsPlaceOf(const Place& place, const RealEntry& found) const;
    void NoteStale(NodeId node);
    void NoteStaleLocked(NodeId id, const Node& node); // with m_mutex held
    // Opens a node's real entry (read-only, with the flags added) when it is still the node's.
    int OpenReal(NodeId node, int flags, Place& place, UniqueFd& fd, struct stat& attributes);
    int Find(NodeId parent, const std::shared_ptr<const UniqueFd>& folder, const std::string& realName, bool converted,
             NodeEntry& entry);
    NodeEntry Remember(NodeId parent, const std::string& realName, bool converted, RealEntry found,
                       std::shared_ptr<const UniqueFd> folder);
    void RecordOpen(NodeId node, const std::shared_ptr<const UniqueFd>& fd, const struct stat& attributes,
                    OpenedFile* opened, const std::function<void()>& changed);
    std::string ViewNameOf(const Node& node) const;

    std::shared_ptr<const UniqueFd> m_folder;
    ViewDirection m_direction;
    AlgorithmSnapshot m_settings;

    mutable std::mutex m_mutex;
    std::unordered_map<NodeId, Node> m_nodes;
    // The node each real entry has now; a node whose inode number went to a later file is left out.
    std::unordered_map<Identity, NodeId, IdentityHash> m_byIdentity;
    NodeId m_nextNode = RootNode + 1;
    std::vector<StaleName> m_stale;
};
