// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// How the folder view names its files. Names are bytes, compared byte for byte; only the letters a
// to z count as having capitals, so names that are not UTF-8 pass through untouched.

// Which files the view converts: ".smp" files shown as ".mp3" and read unscrambled (ToMp3), or
// ".mp3" files shown as ".smp" and read scrambled (ToSmp).
enum class ViewDirection { ToMp3, ToSmp };

// What a name in a real folder is, as far as the naming needs to know (links followed).
enum class EntryKind { Absent, RegularFile, Other };

// A name of the view and the real entry behind it.
struct ViewEntry {
    std::string viewName;
    std::string realName;
    bool converted = false;

    bool operator==(const ViewEntry&) const = default;
};

// The view's name for a regular file of that name: the name with its extension (from its last
// dot) replaced by the target one when the extension is the converted one in any capitals
// ("song.SMP" -> "song.mp3"); empty for any other name.
std::string ConvertedName(std::string_view realName, ViewDirection direction);

// The real folder's entries as the view lists them. A file takes its converted name unless a real
// entry already has that name, or another convertible file that sorts first (byte order) takes it;
// a file that does not take its converted name is listed under its own name, unconverted.
std::vector<ViewEntry> ViewListing(const std::vector<std::pair<std::string, EntryKind>>& entries,
                                   ViewDirection direction);
// The same, as whether each entry is shown under its converted name (else under its own).
std::vector<bool> ShownConverted(const std::vector<std::pair<std::string, EntryKind>>& entries,
                                 ViewDirection direction);

// Tells what a real name in the folder at hand is.
using EntryProbe = std::function<EntryKind(const std::string& realName)>;

// The real entry behind one name of the view, by the rule of ViewListing; none when the view has no
// such name (a file shown under its converted name is not found under its own).
std::optional<ViewEntry> ResolveViewName(std::string_view viewName, const EntryProbe& probe, ViewDirection direction);
