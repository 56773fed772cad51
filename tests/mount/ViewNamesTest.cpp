// SPDX-License-Identifier: GPL-3.0-or-later
// The folder view's names: the extension rule, name clashes, and lookups that agree with listings.
#include "ViewNames.h"
#include "TargetExtension.h"

#include <QString>
#include <algorithm>
#include <gtest/gtest.h>
#include <map>

// Google Test uses this overload to print a ViewEntry in failure messages, as view name, real name
// and a mark when converted, so a mismatched listing reads as names.
void PrintTo(const ViewEntry& entry, std::ostream* os) {
    *os << '"' << entry.viewName << "\" <- \"" << entry.realName << '"' << (entry.converted ? " converted" : "");
}

namespace {
using Entries = std::vector<std::pair<std::string, EntryKind>>;

// One folder fixture: the real entries fed to ViewListing, the listing expected back for them, and
// the names that lookups must not resolve.
struct FolderCase {
    const char* name;
    ViewDirection direction;
    Entries entries;
    // Compared as a whole vector, so both the entries and their order must match.
    std::vector<ViewEntry> listing;  // in the order of the entries
    std::vector<std::string> hidden; // real names not found under their own name
};

void PrintTo(const FolderCase& folder, std::ostream* os) {
    *os << folder.name;
}

constexpr EntryKind File = EntryKind::RegularFile;
constexpr EntryKind Other = EntryKind::Other;

// Examples from these cases: 'S' sorts before 's', so among b.smp, b.SMP and b.Smp the first is
// b.SMP, which alone shows as b.mp3 while the other two keep their real names. In "a plain name
// keeps it", a.smp stays because a.mp3 already exists, and e.SMP stays even though e.mp3 is not a
// regular file. In "mirror", t.mp3 is not shown as t.smp because t.smp is already there.
const FolderCase FolderCases[] = {
    {"capitals",
     ViewDirection::ToMp3,
     {{"song.SMP", File}, {"Song.sMp", File}, {"caf\xE9.smp", File}, {"d.mp3.smp", File}, {".smp", File}},
     {{"song.mp3", "song.SMP", true},
      {"Song.mp3", "Song.sMp", true},
      {"caf\xE9.mp3", "caf\xE9.smp", true},
      {"d.mp3.mp3", "d.mp3.smp", true},
      {".mp3", ".smp", true}},
     {"song.SMP", "Song.sMp", "caf\xE9.smp", ".smp"}},
    {"other entries pass through",
     ViewDirection::ToMp3,
     {{"notes.txt", File},
      {"noext", File},
      {"x.smp.bak", File},
      {"folder.smp", Other},
      {"tune.mp3", File},
      {"smp", File}},
     {{"notes.txt", "notes.txt", false},
      {"noext", "noext", false},
      {"x.smp.bak", "x.smp.bak", false},
      {"folder.smp", "folder.smp", false},
      {"tune.mp3", "tune.mp3", false},
      {"smp", "smp", false}},
     {}},
    {"a plain name keeps it",
     ViewDirection::ToMp3,
     {{"a.smp", File}, {"a.mp3", File}, {"e.SMP", File}, {"e.mp3", Other}},
     {{"a.smp", "a.smp", false}, {"a.mp3", "a.mp3", false}, {"e.SMP", "e.SMP", false}, {"e.mp3", "e.mp3", false}},
     {}},
    {"the first in byte order takes the name",
     ViewDirection::ToMp3,
     {{"b.smp", File}, {"b.SMP", File}, {"b.Smp", File}, {"c.smp", File}, {"c.smP", File}},
     {{"b.smp", "b.smp", false},
      {"b.mp3", "b.SMP", true},
      {"b.Smp", "b.Smp", false},
      {"c.smp", "c.smp", false},
      {"c.mp3", "c.smP", true}},
     {"b.SMP", "c.smP"}},
    {"mirror",
     ViewDirection::ToSmp,
     {{"track.MP3", File}, {"t.mp3", File}, {"t.smp", File}, {"old.smp", File}, {"list.m3u", File}},
     {{"track.smp", "track.MP3", true},
      {"t.mp3", "t.mp3", false},
      {"t.smp", "t.smp", false},
      {"old.smp", "old.smp", false},
      {"list.m3u", "list.m3u", false}},
     {"track.MP3"}},
    {"a digit has no capitals",
     ViewDirection::ToSmp,
     {{"i.mPS", File}, {"i.mp3", File}, {"e.mpS", File}, {"e.mp3", Other}},
     {{"i.mPS", "i.mPS", false}, {"i.smp", "i.mp3", true}, {"e.mpS", "e.mpS", false}, {"e.mp3", "e.mp3", false}},
     {"i.mp3", "e.smp"}},
};

class FolderListing : public ::testing::TestWithParam<FolderCase> {};
} // namespace

// The listing must equal the expected one entry for entry and in order, so no real name is
// dropped, repeated or shown under another name.
TEST_P(FolderListing, ShowsEachEntryOnce) {
    const FolderCase& folder = GetParam();
    EXPECT_EQ(ViewListing(folder.entries, folder.direction), folder.listing);
}

TEST_P(FolderListing, LookupsFindWhatTheListingShows) {
    const FolderCase& folder = GetParam();
    // The probe answers only from the case's own entries and reports Absent for any other name, so
    // ResolveViewName sees the same folder that ViewListing listed.
    const std::map<std::string, EntryKind> kinds(folder.entries.begin(), folder.entries.end());
    const EntryProbe probe = [&](const std::string& name) {
        const auto found = kinds.find(name);
        return found == kinds.end() ? EntryKind::Absent : found->second;
    };
    // Each view name in the listing must resolve back to exactly the entry shown for it, real name
    // and conversion flag included.
    for (const ViewEntry& entry : ViewListing(folder.entries, folder.direction)) {
        EXPECT_EQ(ResolveViewName(entry.viewName, probe, folder.direction), entry) << entry.viewName;
    }
    // A real name shown under a different view name must not be reachable under its real name as
    // well, so no file answers to two names.
    for (const std::string& name : folder.hidden)
        EXPECT_EQ(ResolveViewName(name, probe, folder.direction), std::nullopt) << name;
    // Names that no case contains must resolve to nothing, whichever direction the case uses.
    EXPECT_EQ(ResolveViewName("absent.mp3", probe, folder.direction), std::nullopt);
    EXPECT_EQ(ResolveViewName("absent.smp", probe, folder.direction), std::nullopt);
}

// Each instance is named after its case; Google Test accepts only letters, digits and underscores
// in such names, so spaces become underscores.
INSTANTIATE_TEST_SUITE_P(Folders, FolderListing, ::testing::ValuesIn(FolderCases), [](const auto& info) {
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), ' ', '_');
    return name;
});

// ConvertedName is checked against the converter's own TargetExtension and TargetFileName for each
// sample and both directions: when the converter's target extension is the one the direction
// produces, the expected name is the converter's file name, otherwise an empty string. Near misses
// such as x.smp.txt, x.smpp and x. take their expected outcome from TargetExtension rather than
// from a value written here.
TEST(ConvertedName, FollowsTheConvertersExtensionRule) {
    for (const char* name : {"song.smp", "song.SMP", "a.b.sMp", ".smp", "x.mp3", "x.MP3", "x.Mp3", "x.smp.txt", "x",
                             "x.", "x.smpp", "dots..smp"}) {
        const QString target = TargetExtension(QString::fromLatin1(name));
        for (const ViewDirection direction : {ViewDirection::ToMp3, ViewDirection::ToSmp}) {
            const bool converts = target == (direction == ViewDirection::ToMp3 ? u".mp3" : u".smp");
            const std::string expected =
                converts ? TargetFileName(QString::fromLatin1(name)).toStdString() : std::string();
            EXPECT_EQ(ConvertedName(name, direction), expected) << name;
        }
    }
}
