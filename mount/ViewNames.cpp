// SPDX-License-Identifier: GPL-3.0-or-later
#include "ViewNames.h"

#include "AsciiCase.h"

#include <algorithm>
#include <tuple>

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

std::vector<bool> ShownConverted(const std::vector<std::pair<std::string, EntryKind>>& entries,
                                 ViewDirection direction) {
    // Sorted lists rather than hash tables: a folder of 100,000 files is listed in a few
    // megabytes. The real names, and the files that claim each converted name no real entry has.
    std::vector<std::string_view> names;
    names.reserve(entries.size());
    for (const auto& entry : entries)
        names.emplace_back(entry.first);
    std::sort(names.begin(), names.end());
    std::vector<std::string> converted(entries.size());
    std::vector<std::size_t> claims;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const auto& [name, kind] = entries[i];
        if (kind != EntryKind::RegularFile)
            continue;
        converted[i] = ConvertedName(name, direction);
        if (!converted[i].empty() && !std::binary_search(names.begin(), names.end(), converted[i]))
            claims.push_back(i);
    }
    names = {};
    // Of the files claiming one name, the first in byte order takes it.
    std::sort(claims.begin(), claims.end(), [&](std::size_t a, std::size_t b) {
        return std::tie(converted[a], entries[a].first) < std::tie(converted[b], entries[b].first);
    });
    std::vector<bool> taken(entries.size(), false);
    for (std::size_t at = 0; at < claims.size(); ++at)
        taken[claims[at]] = at == 0 || converted[claims[at - 1]] != converted[claims[at]];
    return taken;
}

std::vector<ViewEntry> ViewListing(const std::vector<std::pair<std::string, EntryKind>>& entries,
                                   ViewDirection direction) {
    const std::vector<bool> taken = ShownConverted(entries, direction);
    std::vector<ViewEntry> listing;
    listing.reserve(entries.size());
    for (std::size_t i = 0; i < entries.size(); ++i) {
        const std::string& name = entries[i].first;
        listing.push_back({taken[i] ? ConvertedName(name, direction) : name, name, taken[i]});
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
