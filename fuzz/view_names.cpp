// SPDX-License-Identifier: GPL-3.0-or-later
// The folder view's names over any folder: the listing has one entry per real entry and no name
// twice; a file is converted exactly when a plain reading of the rule says so (its converted name
// is not a real entry's, and no regular file sorting first claims it); and looking a name up finds
// exactly what the listing shows under it, for every name of the listing, of the folder, and each
// real name with its extension changed either way.
//
// Input: the first byte's lowest bit chooses the direction (0: ".smp" shown as ".mp3"); then one
// entry a line, its first character 'F' for a regular file (anything else: another kind of entry)
// and the rest its name; a line starting with '?' is a name only looked up.
#include "FuzzSupport.h"
#include "ViewNames.h"

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace {
using Entries = std::vector<std::pair<std::string, EntryKind>>;

struct Folder {
    ViewDirection direction = ViewDirection::ToMp3;
    Entries entries;
    std::vector<std::string> lookups;
};

// Names a folder can hold: not empty, no '/' nor NUL, each once.
Folder ReadFolder(std::string_view input) {
    Folder folder;
    if (input.empty())
        return folder;
    folder.direction = (input.front() & 1) == 0 ? ViewDirection::ToMp3 : ViewDirection::ToSmp;
    input.remove_prefix(1);
    std::set<std::string> names;
    while (!input.empty() && folder.entries.size() < 64) {
        const std::size_t end = std::min(input.find('\n'), input.size());
        const std::string_view line = input.substr(0, end);
        input.remove_prefix(std::min(end + 1, input.size()));
        if (line.size() < 2)
            continue;
        const std::string name(line.substr(1));
        if (line.front() == '?') {
            folder.lookups.push_back(name);
            continue;
        }
        if (name.find('/') != std::string::npos || name.find('\0') != std::string::npos || !names.insert(name).second)
            continue;
        folder.entries.emplace_back(name, line.front() == 'F' ? EntryKind::RegularFile : EntryKind::Other);
    }
    return folder;
}

ViewDirection Other(ViewDirection direction) {
    return direction == ViewDirection::ToMp3 ? ViewDirection::ToSmp : ViewDirection::ToMp3;
}

// The rule read plainly: a regular file with a converted name takes it unless a real entry has that
// name or another regular file with the same converted name sorts before it.
bool ShouldConvert(const Folder& folder, const std::string& name, EntryKind kind) {
    const std::string converted = ConvertedName(name, folder.direction);
    if (kind != EntryKind::RegularFile || converted.empty())
        return false;
    for (const auto& [other, otherKind] : folder.entries) {
        if (other == converted)
            return false;
        if (otherKind == EntryKind::RegularFile && other < name && ConvertedName(other, folder.direction) == converted)
            return false;
    }
    return true;
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const Folder folder = ReadFolder(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::map<std::string, EntryKind> kinds(folder.entries.begin(), folder.entries.end());
    const EntryProbe probe = [&kinds](const std::string& name) {
        const auto found = kinds.find(name);
        return found == kinds.end() ? EntryKind::Absent : found->second;
    };

    const std::vector<ViewEntry> listing = ViewListing(folder.entries, folder.direction);
    FUZZ_CHECK(listing.size() == folder.entries.size());
    std::map<std::string, ViewEntry> shown;
    for (std::size_t i = 0; i < listing.size(); ++i) {
        const ViewEntry& entry = listing[i];
        const auto& [name, kind] = folder.entries[i];
        FUZZ_CHECK(entry.realName == name);
        FUZZ_CHECK(entry.converted == ShouldConvert(folder, name, kind));
        FUZZ_CHECK(entry.viewName == (entry.converted ? ConvertedName(name, folder.direction) : name));
        FUZZ_CHECK(shown.emplace(entry.viewName, entry).second);
    }

    std::set<std::string> lookups(folder.lookups.begin(), folder.lookups.end());
    for (const auto& [name, kind] : folder.entries) {
        lookups.insert(name);
        for (const ViewDirection direction : {folder.direction, Other(folder.direction)})
            if (std::string changed = ConvertedName(name, direction); !changed.empty())
                lookups.insert(std::move(changed));
    }
    for (const auto& [name, entry] : shown)
        lookups.insert(name);
    for (const std::string& name : lookups) {
        const auto found = shown.find(name);
        const std::optional<ViewEntry> resolved = ResolveViewName(name, probe, folder.direction);
        FUZZ_CHECK(found == shown.end() ? !resolved : resolved == found->second);
    }
    return 0;
}
