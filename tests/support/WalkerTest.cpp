// SPDX-License-Identifier: GPL-3.0-or-later
#include "TestSupport.h"
#include "mzkUtilsWalker.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>
#include <stdexcept>

namespace {
// Builds a QString from UTF-8 text, so the non-ASCII literals in these tests keep their
// characters.
QString S(const char* text) {
    return QString::fromUtf8(text);
}

// A folder tree made for one test: files are empty, names ending in '/' are folders.
class WalkerTest : public ::testing::Test {
protected:
    // Names are relative to Root(). Only names ending in '/' create folders, and mkpath also
    // creates any missing parents, so each folder should be listed before the files inside it.
    void Make(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            const QString path = Root() + S(name);
            if (path.endsWith(u'/'))
                ASSERT_TRUE(QDir().mkpath(path));
            else
                WriteAll(path, {});
        }
    }
    // Always ends in '/', so Walk can strip exactly Root().size() characters to get relative
    // paths.
    QString Root() const { return m_dir.path() + u'/'; }

    struct Found {
        QStringList files;
        QStringList folders;
    };
    // Walks with OnFile and OnDirectory recording, paths relative to the root, sorted.
    Found Walk(const QString& dir, const QString& extensions, bool recurse, const QStringList* exclusions = nullptr,
               const QString& mask = S("*.*")) {
        Found found;
        const auto relative = [this](const QString& path) { return path.mid(Root().size()); };
        // Arguments in order: folder, extension list, recurse, OnFile, exclusions, mask,
        // OnDirectory, and a plain function pointer for files that is left null here.
        WalkDirectory(
            dir, extensions, recurse, [&](const QString& path) { found.files.append(relative(path)); }, exclusions,
            mask, [&](const QString& path) { found.folders.append(relative(path)); }, nullptr);
        // Both lists are sorted so the checks hold whatever order the walk reports entries in.
        found.files.sort();
        found.folders.sort();
        return found;
    }

    // Each test gets a fresh empty folder, removed again when the fixture is destroyed.
    QTemporaryDir m_dir;
};

TEST_F(WalkerTest, TrailingSlashOrNotGivesTheSamePaths) {
    Make({"a.mp3"});
    EXPECT_EQ(Walk(m_dir.path(), {}, false).files, QStringList{S("a.mp3")});
    EXPECT_EQ(Walk(Root(), {}, false).files, QStringList{S("a.mp3")});
}

TEST_F(WalkerTest, ExtensionListsDecideWhichFilesAreHandedOut) {
    // Extensions match case-insensitively and only as a whole suffix, so "c.mp3x" is left out. A
    // trailing ';' adds an empty entry that matches "d", which has no extension. An empty list
    // hands out every file.
    Make({"a.MP3", "b.Mp3", "c.mp3x", "d", "e.wav", ".hidden.mp3", "f.tar.mp3"});
    const struct {
        const char* extensions;
        QStringList expected;
    } cases[] = {
        {".mp3", {S(".hidden.mp3"), S("a.MP3"), S("b.Mp3"), S("f.tar.mp3")}},
        {".mp3;.wav", {S(".hidden.mp3"), S("a.MP3"), S("b.Mp3"), S("e.wav"), S("f.tar.mp3")}},
        {".wav;", {S("d"), S("e.wav")}},
        {"", {S(".hidden.mp3"), S("a.MP3"), S("b.Mp3"), S("c.mp3x"), S("d"), S("e.wav"), S("f.tar.mp3")}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Walk(Root(), S(c.extensions), false).files, c.expected) << c.extensions;
}

TEST_F(WalkerTest, SubfoldersAreReportedAndEnteredOnlyWithRecurse) {
    Make({"top.mp3", "Sub/", "Sub/inner.mp3", "Sub/Deep/", "Sub/Deep/deep.mp3", ".hid/", ".hid/h.mp3", "Skip/",
          "Skip/no.mp3"});
    const Found flat = Walk(Root(), S(".mp3"), false);
    EXPECT_EQ(flat.files, QStringList{S("top.mp3")});
    EXPECT_EQ(flat.folders, QStringList({S(".hid"), S("Skip"), S("Sub")}));

    // Exclusions are full paths compared without regard to case: "SKIP" excludes "Skip" and
    // "sub/deep" excludes "Sub/Deep". Excluded folders are still reported as folders but are not
    // entered. The hidden ".hid" folder is entered.
    const QStringList exclusions{Root() + S("SKIP"), Root() + S("sub/deep")};
    const Found deep = Walk(Root(), S(".mp3"), true, &exclusions);
    EXPECT_EQ(deep.files, QStringList({S(".hid/h.mp3"), S("Sub/inner.mp3"), S("top.mp3")}));
    EXPECT_EQ(deep.folders, QStringList({S(".hid"), S("Skip"), S("Sub"), S("Sub/Deep")}));
}

TEST_F(WalkerTest, SymlinkedFoldersAreReportedButNeverEntered) {
    Make({"real/", "real/in.mp3", "file.mp3"});
    // "real/loop" points back at the root, so a walk that followed folder links would never end.
    // The file link "alias.mp3" is still handed out like a plain file.
    ASSERT_TRUE(QFile::link(Root() + S("real"), Root() + S("linked")));
    ASSERT_TRUE(QFile::link(Root(), Root() + S("real/loop")));
    ASSERT_TRUE(QFile::link(Root() + S("file.mp3"), Root() + S("alias.mp3")));
    const Found found = Walk(Root(), S(".mp3"), true);
    EXPECT_EQ(found.files, QStringList({S("alias.mp3"), S("file.mp3"), S("real/in.mp3")}));
    EXPECT_EQ(found.folders, QStringList({S("linked"), S("real"), S("real/loop")}));
}

TEST_F(WalkerTest, MasksMatchWithoutRegardToCase) {
    Make({"noext", "a.mp3", "b.SMP", "sub/", "sub/c.smp"});
    // "*.*" also matches "noext", which has no dot.
    EXPECT_EQ(Walk(Root(), {}, false).files, QStringList({S("a.mp3"), S("b.SMP"), S("noext")})) << "*.* matches all";
    const Found masked = Walk(Root(), {}, true, nullptr, S("*.smp"));
    EXPECT_EQ(masked.files, QStringList({S("b.SMP"), S("sub/c.smp")}));
    EXPECT_EQ(masked.folders, QStringList{S("sub")}) << "with Recurse a folder the mask misses is still visited";
    // Without recurse, a folder is reported only when its name matches the mask.
    EXPECT_TRUE(Walk(Root(), {}, false, nullptr, S("*.smp")).folders.isEmpty());
}

// Global because RecordProc is passed as a plain function pointer, which cannot capture a list.
QStringList procFiles;
void RecordProc(const QString& path) {
    procFiles.append(path);
}

// With both callbacks set, only OnFile receives the file. With an empty OnFile at the second call,
// the function pointer receives it instead.
TEST_F(WalkerTest, OnFileTakesPrecedenceOverOnFileProc) {
    Make({"a.mp3"});
    procFiles.clear();
    QStringList eventFiles;
    WalkDirectory(
        Root(), {}, false, [&](const QString& path) { eventFiles.append(path); }, nullptr, S("*.*"), {}, RecordProc);
    EXPECT_EQ(eventFiles, QStringList{Root() + S("a.mp3")});
    EXPECT_TRUE(procFiles.isEmpty());
    WalkDirectory(Root(), {}, false, {}, nullptr, S("*.*"), {}, RecordProc);
    EXPECT_EQ(procFiles, QStringList{Root() + S("a.mp3")});
}

// The terminate flag is checked before each entry, so setting it inside the first call stops the
// walk after one file of four.
TEST_F(WalkerTest, TerminateFlagStopsBeforeTheNextEntry) {
    Make({"a", "b", "c", "d"});
    int calls = 0;
    WalkDirectory(
        Root(), {}, false,
        [&](const QString&) {
            ++calls;
            SetApplicationTerminating(true);
        },
        nullptr, S("*.*"), {}, nullptr);
    EXPECT_EQ(calls, 1);
    calls = 0;
    WalkDirectory(
        Root(), {}, false, [&](const QString&) { ++calls; }, nullptr, S("*.*"), {}, nullptr);
    EXPECT_EQ(calls, 0) << "a terminating application walks nothing";
    // The flag is global and would make every later walk in this process return nothing if it were
    // left set.
    SetApplicationTerminating(false);
}

// An exception from the callback leaves WalkDirectory and ends the walk after the first call. A
// folder that does not exist yields no files, while an empty folder argument throws
// std::invalid_argument.
TEST_F(WalkerTest, CallbackErrorsEndTheWalkAndMissingFoldersYieldNothing) {
    Make({"a", "b"});
    int calls = 0;
    const auto failing = [&](const QString&) {
        ++calls;
        throw std::runtime_error("stop");
    };
    EXPECT_THROW(WalkDirectory(Root(), {}, false, failing, nullptr, S("*.*"), {}, nullptr), std::runtime_error);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(Walk(Root() + S("missing"), {}, true).files.isEmpty());
    EXPECT_THROW(WalkDirectory({}, {}, false, {}, nullptr, S("*.*"), {}, nullptr), std::invalid_argument);
}

// Trimming applies to both the item and the list entries. A list without the separator is compared
// whole. An empty item matches an empty entry, but an empty list contains nothing. Case folding
// covers only a to z. An empty separator compares the whole list.
TEST(ListContains, FollowsItsRules) {
    const struct {
        const char* item;
        const char* separator;
        const char* list;
        bool caseSensitive;
        bool trimItems;
        bool expected;
    } cases[] = {
        {"b", ";", "a;b;c", false, false, true},  {"c", ";", "a;b;c", false, false, true},
        {"d", ";", "a;b;c", false, false, false}, {"b", ";", "a; b", false, true, true},
        {"b", ";", "a; b", false, false, false},  {" b\t", ";", "a;b", false, true, true},
        {"B", ";", "b", true, false, false},      {"B", ";", "b", false, false, true},
        {"b", ";", " b", false, true, false}, // without a separator the list is compared untrimmed
        {"", ";", "a;;b", false, false, true},    {"", ";", "a;", false, false, true},
        {"", ";", "", false, false, false},       {"x", ";", "", false, false, false},
        {"b", "::", "a::b", false, false, true},  {"é", ";", "É;a", false, false, false}, // only a to z change case
        {"ab", "", "ab", false, false, true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ListContains(S(c.item), S(c.separator), S(c.list), c.caseSensitive, c.trimItems), c.expected)
            << '"' << c.item << "\" in \"" << c.list << "\" cs=" << c.caseSensitive << " trim=" << c.trimItems;
}
} // namespace
