// SPDX-License-Identifier: GPL-3.0-or-later
#include "ViewNames.h"

#include "AsciiCase.h"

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
    return std::equal(text.begin(), text.end(), capitals.begin(), capitals.end(),
                      [](char c, char upper) { return UpperCaseAZ(c) == upper; });
}

// The real names that would take the converted name viewName: its stem with the source extension in
// every mix of capitals (letters only: the "3" of ".MP3" has none), in byte order (capitals sort
// first, so the first letter of the extension decides most). Empty when viewName is not a converted
// name.
std::vector<std::string> Claimants(std::string_view viewName, ViewDirection direction) {
    const Extensions extensions = ExtensionsOf(direction);
    if (!viewName.ends_with(extensions.target))
        return {};
    const std::string_view stem = viewName.substr(0, viewName.size() - extensions.target.size());
    std::vector<std::string> names;
    names.reserve(8);
    for (unsigned small = 0; small < 8; ++small) {
        std::string name(stem);
        name += extensions.source;
        for (std::size_t letter = 0; letter < 3; ++letter)
            if (small & (4u >> letter))
                name[stem.size() + 1 + letter] += 'a' - 'A';
        if (ConvertedName(name, direction) == viewName)
            names.push_back(std::move(name));
    }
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
    // The converted name of every regular file that has one, and the file that takes each: the
    // first in byte order, unless a real entry has that name.
    std::unordered_map<std::string_view, EntryKind> kinds;
    kinds.reserve(entries.size());
    for (const auto& [name, kind] : entries)
        kinds.emplace(name, kind);
    std::vector<std::string> converted(entries.size());
    std::unordered_map<std::string_view, std::string_view> takers;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& [name, kind] = entries[i];
        if (kind != EntryKind::RegularFile)
            continue;
        converted[i] = ConvertedName(name, direction);
        if (converted[i].empty() || kinds.contains(converted[i]))
            continue;
        const auto [taker, added] = takers.emplace(converted[i], name);
        if (!added && std::string_view(name) < taker->second)
            taker->second = name;
    }
    std::vector<ViewEntry> listing;
    listing.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string& name = entries[i].first;
        const auto taker = converted[i].empty() ? takers.end() : takers.find(converted[i]);
        if (taker != takers.end() && taker->second == name)
            listing.push_back({converted[i], name, true});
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
