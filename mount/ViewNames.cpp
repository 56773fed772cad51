#include "ViewNames.h"

#include <algorithm>
#include <unordered_map>

namespace {
// The extension a converted file has in the real folder (in capitals) and the one it takes in the view.
struct Extensions {
    std::string_view source;
    std::string_view target;
};

Extensions ExtensionsOf(ViewDirection direction) {
    return direction == ViewDirection::ToMp3 ? Extensions{".SMP", ".mp3"} : Extensions{".MP3", ".smp"};
}

bool EqualsInCapitals(std::string_view text, std::string_view capitals) {
    return std::equal(text.begin(), text.end(), capitals.begin(), capitals.end(), [](char c, char upper) {
        return (c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c) == upper;
    });
}

// The real names that would take the converted name viewName: its stem with the source extension in
// every mix of capitals, in byte order. Empty when viewName is not a converted name.
std::vector<std::string> Claimants(std::string_view viewName, ViewDirection direction) {
    const Extensions extensions = ExtensionsOf(direction);
    if (!viewName.ends_with(extensions.target))
        return {};
    const std::string_view stem = viewName.substr(0, viewName.size() - extensions.target.size());
    std::vector<std::string> names;
    for (unsigned small = 0; small < 8; ++small) {
        std::string name(stem);
        name += extensions.source;
        for (std::size_t letter = 0; letter < 3; ++letter)
            if (small & (1u << letter))
                name[stem.size() + 1 + letter] += 'a' - 'A';
        names.push_back(std::move(name));
    }
    std::sort(names.begin(), names.end());
    return names;
}

// The real entry that shows under the converted name: a real entry of that very name, else the first
// regular file among its claimants; none when neither exists.
std::optional<ViewEntry> OwnerOf(const std::string& convertedName, const EntryProbe& probe, ViewDirection direction) {
    if (probe(convertedName) != EntryKind::Absent)
        return ViewEntry{convertedName, convertedName, false};
    for (std::string& claimant : Claimants(convertedName, direction))
        if (probe(claimant) == EntryKind::RegularFile)
            return ViewEntry{convertedName, std::move(claimant), true};
    return std::nullopt;
}

bool TakesConvertedName(const std::string& realName, const std::string& convertedName, const EntryProbe& probe,
                        ViewDirection direction) {
    const std::optional<ViewEntry> owner = OwnerOf(convertedName, probe, direction);
    return owner && owner->converted && owner->realName == realName;
}
} // namespace

std::string ConvertedName(std::string_view realName, ViewDirection direction) {
    const std::size_t dot = realName.rfind('.');
    if (dot == std::string_view::npos || !EqualsInCapitals(realName.substr(dot), ExtensionsOf(direction).source))
        return {};
    return std::string(realName.substr(0, dot)) + std::string(ExtensionsOf(direction).target);
}

std::vector<ViewEntry> ViewListing(const std::vector<std::pair<std::string, EntryKind>>& entries,
                                   ViewDirection direction) {
    const std::unordered_map<std::string, EntryKind> kinds(entries.begin(), entries.end());
    const EntryProbe probe = [&kinds](const std::string& name) {
        const auto found = kinds.find(name);
        return found == kinds.end() ? EntryKind::Absent : found->second;
    };
    std::vector<ViewEntry> listing;
    listing.reserve(entries.size());
    for (const auto& [name, kind] : entries) {
        const std::string converted = kind == EntryKind::RegularFile ? ConvertedName(name, direction) : std::string();
        if (!converted.empty() && TakesConvertedName(name, converted, probe, direction))
            listing.push_back({converted, name, true});
        else
            listing.push_back({name, name, false});
    }
    return listing;
}

std::optional<ViewEntry> ResolveViewName(std::string_view viewName, const EntryProbe& probe, ViewDirection direction) {
    const std::string name(viewName);
    const EntryKind kind = probe(name);
    if (kind == EntryKind::Absent) {
        std::optional<ViewEntry> owner = OwnerOf(name, probe, direction);
        return owner && owner->converted ? owner : std::nullopt;
    }
    if (kind == EntryKind::RegularFile) {
        const std::string converted = ConvertedName(name, direction);
        if (!converted.empty() && TakesConvertedName(name, converted, probe, direction))
            return std::nullopt;
    }
    return ViewEntry{name, name, false};
}
