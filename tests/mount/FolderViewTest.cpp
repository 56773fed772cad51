// SPDX-License-Identifier: GPL-3.0-or-later
// The folder view without FUSE: reads at any offset, attributes, listings, links, nodes that follow
// the real entries as they change, and failures of single files.
#include "FolderView.h"
#include "InodeRecycling.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <random>
#include <set>

namespace {
// Five key bytes (not a divisor of the read sizes) and a rotation after the XOR: a read that starts
// at the wrong key position or rotates the wrong way gives other bytes.
const TAlgorithm Settings{{0x3C, 0x7E, 0x14, 0xA9, 0x55}, 1, 1, 3};

// The same seed always gives the same bytes. Each byte keeps the low eight bits of one generator
// output.
QByteArray RandomBytes(qsizetype size, unsigned seed) {
    std::mt19937 random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    return bytes;
}

// Converts a whole buffer from key position 0, as a conversion of an entire file from its start
// would. The buffer is taken by value, so the caller's array is unchanged.
QByteArray Transformed(QByteArray bytes, bool scramble) {
    // TransformBuffer advances this position as it goes; it is local, so each call starts over at
    // 0.
    std::int32_t position = 0;
    TransformBuffer(Settings, reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size(), position, scramble);
    return bytes;
}

// The fixture creates a temporary folder holding sub/deeper, sub/song.SMP (m_plain scrambled),
// plain.mp3 (m_plain as is) and notes.txt. Each test gets a fresh copy.
class FolderViewTest : public ::testing::Test {
protected:
    // 300'001 is 5 × 60'000 + 1, so the file does not end on a key boundary. Seed 7 keeps the
    // content the same on every run.
    FolderViewTest() : m_plain(RandomBytes(300'001, 7)) {
        QDir(m_dir.path()).mkpath(QStringLiteral("sub/deeper"));
        // The uppercase suffix checks that the view matches it without regard to case: in the
        // ToMp3 view it appears as song.mp3.
        WriteAll(Path("sub/song.SMP"), Transformed(m_plain, true));
        WriteAll(Path("plain.mp3"), m_plain);
        WriteAll(Path("notes.txt"), "notes");
    }

    QString Path(const char* name) const { return m_dir.path() + u'/' + QString::fromUtf8(name); }
    // The encoded path, for POSIX calls such as chmod, stat and symlink.
    QByteArray Bytes(const char* name) const { return QFile::encodeName(Path(name)); }

    // Each call builds a new view over the same folder, so nodes and caches of one view never
    // reach another.
    std::unique_ptr<FolderView> View(ViewDirection direction) const {
        return std::make_unique<FolderView>(QFile::encodeName(m_dir.path()).toStdString(), direction,
                                            std::make_shared<const TAlgorithm>(Settings));
    }

    // Looks up each name of a path of the view ("sub/song.mp3") as the kernel does; 0 when one fails.
    static NodeId Walk(FolderView& view, const std::string& path) {
        // Starts at the root and looks up each name in the node found before. "sub/song.mp3" looks
        // up "sub" in RootNode, then "song.mp3" in that node. An empty path gives RootNode, and 0
        // serves as "not found".
        NodeId node = RootNode;
        std::size_t start = 0;
        while (start < path.size()) {
            // When no '/' is left, find gives npos; min clamps it to the path's end, so the last
            // name runs to the end.
            const std::size_t end = std::min(path.find('/', start), path.size());
            NodeEntry entry;
            if (view.Lookup(node, std::string_view(path).substr(start, end - start), entry) != 0)
                return 0;
            node = entry.node;
            // Skips the '/'. After the last name, start passes the size and the loop ends.
            start = end + 1;
        }
        return node;
    }

    // Sorted, so comparisons do not depend on the order in which the folder lists its entries.
    static std::vector<std::string> Names(FolderView& view, NodeId node) {
        OpenedFolder folder;
        EXPECT_EQ(view.OpenFolder(node, folder), 0);
        std::vector<std::string> names;
        for (const ListedEntry& entry : folder.entries)
            names.push_back(view.ViewName(entry));
        std::sort(names.begin(), names.end());
        return names;
    }

    // ViewFile::ReadAt returns the byte count or a negative errno. The buffer is cut to what was
    // read, so a read past the end gives fewer bytes; the max with 0 turns a failure into an empty
    // result.
    static QByteArray ReadAt(const ViewFile& file, qsizetype size, std::int64_t offset) {
        QByteArray bytes(size, Qt::Uninitialized);
        const std::int64_t got = file.ReadAt(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size(), offset);
        EXPECT_GE(got, 0) << std::strerror(static_cast<int>(-got));
        bytes.resize(std::max<std::int64_t>(got, 0));
        return bytes;
    }

    // Opens a path of the view; null when it fails.
    static std::unique_ptr<ViewFile> Open(FolderView& view, const std::string& path) {
        // Walks the path, then opens the node. Only the ViewFile is kept; it is moved out of the
        // OpenedFile.
        OpenedFile opened;
        const NodeId node = Walk(view, path);
        EXPECT_NE(node, 0u) << path;
        EXPECT_EQ(view.OpenFile(node, opened), 0) << path;
        return std::move(opened.file);
    }

    QTemporaryDir m_dir;
    QByteArray m_plain;
};
} // namespace

// Each case first reads the whole file, then makes 200 random reads. Each read must equal the same
// slice of a full conversion. The cases cover both directions and files already in the target
// form, which pass through unchanged. The ToSmp view shows plain.mp3 as plain.smp with scrambled
// bytes.
TEST_F(FolderViewTest, ReadsAtAnyOffsetGiveTheBytesOfAFullConversion) {
    struct Case {
        ViewDirection direction;
        const char* path;
        QByteArray expected;
    };
    const Case cases[] = {{ViewDirection::ToMp3, "sub/song.mp3", m_plain},
                          {ViewDirection::ToSmp, "plain.smp", Transformed(m_plain, true)},
                          {ViewDirection::ToMp3, "plain.mp3", m_plain},
                          {ViewDirection::ToSmp, "sub/song.SMP", Transformed(m_plain, true)}};
    // A fixed seed makes a failing offset and size come back on every run.
    std::mt19937 random(11);
    for (const Case& c : cases) {
        const auto view = View(c.direction);
        const std::unique_ptr<ViewFile> file = Open(*view, c.path);
        ASSERT_TRUE(file) << c.path;
        EXPECT_EQ(ReadAt(*file, c.expected.size(), 0), c.expected) << c.path;
        for (int i = 0; i < 200; ++i) {
            // The offset may equal the size; that read must return nothing, just as mid returns
            // nothing. Reads that run past the end must be cut where mid cuts.
            const qsizetype offset = std::uniform_int_distribution<qsizetype>(0, c.expected.size())(random);
            const qsizetype size = std::uniform_int_distribution<qsizetype>(1, 70'000)(random);
            ASSERT_EQ(ReadAt(*file, size, offset), c.expected.mid(offset, size)) << c.path << " at " << offset;
        }
    }
}

// 5'000'000'003 lies beyond 2^32 = 4'294'967'296. The key position must come from the full 64-bit
// offset: 5'000'000'003 % 5 = 3.
TEST_F(FolderViewTest, ReadsBeyondFourGibibytesUseTheKeyPositionOfTheirOffset) {
    // A sparse file holding scrambled bytes far in: they were scrambled from the key position of
    // their offset, as a conversion of the whole file would have done.
    constexpr std::int64_t far = 5'000'000'003;
    QByteArray scrambled = m_plain.left(1000);
    std::int32_t position = static_cast<std::int32_t>(far % static_cast<std::int64_t>(Settings.Key.size()));
    TransformBuffer(Settings, reinterpret_cast<std::uint8_t*>(scrambled.data()), scrambled.size(), position, true);
    const int fd = ::open(Bytes("huge.smp").constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    // Writing at far makes a sparse file of far + 1000 bytes; everything before it is holes.
    ASSERT_EQ(::pwrite(fd, scrambled.constData(), scrambled.size(), far), scrambled.size());
    ::close(fd);
    const auto view = View(ViewDirection::ToMp3);
    const std::unique_ptr<ViewFile> file = Open(*view, "huge.mp3");
    ASSERT_TRUE(file);
    // The file ends 1000 bytes after far, so a 2000-byte read returns only 1000.
    EXPECT_EQ(ReadAt(*file, 2000, far), m_plain.left(1000));
    // far + 333 is at key position 5'000'000'336 % 5 = 1. A reader that restarted the key at the
    // read's offset would give other bytes.
    EXPECT_EQ(ReadAt(*file, 400, far + 333), m_plain.mid(333, 400));
}

// Size, modification time and inode number are the real file's. The mode loses its write bits:
// 0754 shows as 0554. The size matches because the conversion keeps the length. Folders, the root
// included, also lose their write bits.
TEST_F(FolderViewTest, AttributesAreTheRealFilesWithoutWritePermissions) {
    ASSERT_EQ(::chmod(Bytes("sub/song.SMP").constData(), 0754), 0);
    struct stat real {};
    ASSERT_EQ(::stat(Bytes("sub/song.SMP").constData(), &real), 0);
    const auto view = View(ViewDirection::ToMp3);
    NodeEntry entry;
    ASSERT_EQ(view->Lookup(Walk(*view, "sub"), "song.mp3", entry), 0);
    struct stat shown {};
    ASSERT_EQ(view->Stat(entry.node, shown), 0);
    // The attributes from the lookup and those from a later Stat must agree.
    for (const struct stat& attributes : {entry.attributes, shown}) {
        EXPECT_EQ(attributes.st_size, real.st_size);
        EXPECT_EQ(attributes.st_mtim.tv_sec, real.st_mtim.tv_sec);
        EXPECT_EQ(attributes.st_mtim.tv_nsec, real.st_mtim.tv_nsec);
        EXPECT_EQ(attributes.st_ino, real.st_ino);
        EXPECT_EQ(attributes.st_mode, S_IFREG | 0554u);
    }
    ASSERT_EQ(view->Stat(Walk(*view, "sub"), shown), 0);
    EXPECT_TRUE(S_ISDIR(shown.st_mode));
    EXPECT_EQ(shown.st_mode & 0222u, 0u);
    ASSERT_EQ(view->Stat(RootNode, shown), 0);
    EXPECT_TRUE(S_ISDIR(shown.st_mode));
}

// In the ToMp3 view, sub/song.SMP is listed and found only as song.mp3. Other names stay as they
// are, and opening a file as a folder fails with -ENOTDIR.
TEST_F(FolderViewTest, ListsFoldersUnderTheirViewNames) {
    const auto view = View(ViewDirection::ToMp3);
    EXPECT_EQ(Names(*view, RootNode), (std::vector<std::string>{"notes.txt", "plain.mp3", "sub"}));
    EXPECT_EQ(Names(*view, Walk(*view, "sub")), (std::vector<std::string>{"deeper", "song.mp3"}));
    OpenedFolder folder;
    EXPECT_EQ(view->OpenFolder(Walk(*view, "sub/song.mp3"), folder), -ENOTDIR);
    NodeEntry entry;
    EXPECT_EQ(view->Lookup(RootNode, "missing", entry), -ENOENT);
    EXPECT_EQ(view->Lookup(Walk(*view, "sub"), "song.SMP", entry), -ENOENT) << "shown under its converted name only";
}

// Only a link that resolves to a file is followed: linked.smp is shown as linked.mp3 and reads
// converted bytes. Broken links, links to folders and looping links are listed under their real
// names as links, and ReadLink returns their targets unchanged.
TEST_F(FolderViewTest, LinksToFilesAreFollowedAndOtherLinksShownAsLinks) {
    struct Link {
        const char* name;
        const char* target;
    };
    const Link links[] = {{"linked.smp", "sub/song.SMP"},
                          {"broken.smp", "nowhere.smp"},
                          {"loop", "."},
                          {"up", "../.."},
                          {"folder.smp", "sub"}};
    for (const Link& link : links)
        ASSERT_EQ(::symlink(link.target, Bytes(link.name).constData()), 0) << link.name;
    const auto view = View(ViewDirection::ToMp3);
    EXPECT_EQ(Names(*view, RootNode), (std::vector<std::string>{"broken.smp", "folder.smp", "linked.mp3", "loop",
                                                                "notes.txt", "plain.mp3", "sub", "up"}));
    const std::unique_ptr<ViewFile> file = Open(*view, "linked.mp3");
    ASSERT_TRUE(file);
    EXPECT_EQ(ReadAt(*file, m_plain.size(), 0), m_plain);
    for (const Link& link : links) {
        // The followed link is not a link in the view, so it is left out here.
        if (link.name == std::string_view("linked.smp"))
            continue;
        NodeEntry entry;
        ASSERT_EQ(view->Lookup(RootNode, link.name, entry), 0) << link.name;
        EXPECT_TRUE(S_ISLNK(entry.attributes.st_mode)) << link.name;
        std::string target;
        ASSERT_EQ(view->ReadLink(entry.node, target), 0) << link.name;
        EXPECT_EQ(target, link.target);
    }
    // The listing gives the same types.
    const std::set<std::string> shownAsLinks{"broken.smp", "loop", "up", "folder.smp"};
    OpenedFolder folder;
    ASSERT_EQ(view->OpenFolder(RootNode, folder), 0);
    // The listing's types must agree with the lookups: only the unfollowed links are links there.
    for (const ListedEntry& entry : folder.entries)
        EXPECT_EQ(S_ISLNK(entry.type), shownAsLinks.contains(entry.realName)) << entry.realName;
}

// With the file open twice, its real name is removed, renamed or replaced by another file. The
// node must keep giving the opened file's size and bytes while any handle on it stays open.
TEST_F(FolderViewTest, AnOpenFileKeepsItsBytesAndAttributesWhateverHappensToItsName) {
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"removed", [&] { ASSERT_TRUE(QFile::remove(Path("sub/song.SMP"))); }},
        {"renamed", [&] { ASSERT_TRUE(QFile::rename(Path("sub/song.SMP"), Path("sub/other.smp"))); }},
        {"replaced",
         [&] {
             WriteAll(Path("new.smp"), "short");
             ASSERT_EQ(::rename(Bytes("new.smp").constData(), Bytes("sub/song.SMP").constData()), 0);
         }},
    };
    for (const Case& c : cases) {
        // Rebuilds song.SMP and removes other.smp, so the change of one case does not carry into
        // the next.
        WriteAll(Path("sub/song.SMP"), Transformed(m_plain, true));
        QFile::remove(Path("sub/other.smp"));
        const auto view = View(ViewDirection::ToMp3);
        const NodeId node = Walk(*view, "sub/song.mp3");
        OpenedFile earlier;
        ASSERT_EQ(view->OpenFile(node, earlier), 0) << c.what;
        OpenedFile opened;
        ASSERT_EQ(view->OpenFile(node, opened), 0) << c.what;
        c.change();
        struct stat shown {};
        ASSERT_EQ(view->Stat(node, shown), 0) << c.what << ": the open file's own attributes";
        EXPECT_EQ(shown.st_size, m_plain.size()) << c.what;
        ASSERT_EQ(opened.file->Stat(shown), 0) << c.what;
        EXPECT_EQ(shown.st_size, m_plain.size()) << c.what;
        EXPECT_EQ(ReadAt(*opened.file, m_plain.size(), 0), m_plain) << c.what;
        // A new open of the node is refused as stale, so that the kernel looks the name up again.
        OpenedFile again;
        EXPECT_EQ(view->OpenFile(node, again), -ESTALE) << c.what;
        NodeEntry entry;
        const int found = view->Lookup(Walk(*view, "sub"), "song.mp3", entry);
        // The replacing file is a different file under the same name, so a new lookup gives a new
        // node. Its five bytes are read back unscrambled: a 100-byte read returns those five
        // bytes.
        if (c.what == std::string_view("replaced")) {
            ASSERT_EQ(found, 0);
            EXPECT_NE(entry.node, node) << "another file, another node";
            ASSERT_EQ(view->OpenFile(entry.node, again), 0);
            EXPECT_EQ(ReadAt(*again.file, 100, 0), Transformed("short", false));
        } else {
            EXPECT_EQ(found, -ENOENT) << c.what;
        }
        // Each open file gives them, whichever closes first.
        earlier.file.reset();
        EXPECT_EQ(view->Stat(node, shown), 0) << c.what;
        opened.file.reset();
        EXPECT_EQ(view->Stat(node, shown), -ESTALE) << c.what << ": closed, the node has nothing left";
    }
}

// Writing a real song.mp3 takes the name the converted file was shown under. The old node turns
// stale, the plain file is found under that name, and the scrambled file then shows under its real
// name song.SMP with its bytes unconverted.
TEST_F(FolderViewTest, ANameTakenByAnotherFileGetsAnotherNode) {
    const auto view = View(ViewDirection::ToMp3);
    const NodeId converted = Walk(*view, "sub/song.mp3");
    ASSERT_NE(converted, 0u);
    WriteAll(Path("sub/song.mp3"), "a plain file of that name");
    struct stat shown {};
    EXPECT_EQ(view->Stat(converted, shown), -ESTALE);
    OpenedFile opened;
    EXPECT_EQ(view->OpenFile(converted, opened), -ESTALE);
    const std::unique_ptr<ViewFile> plain = Open(*view, "sub/song.mp3");
    ASSERT_TRUE(plain);
    EXPECT_EQ(ReadAt(*plain, 100, 0), "a plain file of that name");
    const std::unique_ptr<ViewFile> scrambled = Open(*view, "sub/song.SMP");
    ASSERT_TRUE(scrambled);
    EXPECT_EQ(ReadAt(*scrambled, m_plain.size(), 0), Transformed(m_plain, true));
    EXPECT_EQ(Names(*view, Walk(*view, "sub")), (std::vector<std::string>{"deeper", "song.SMP", "song.mp3"}));
}

// The callback walks each named file in the view, so that its node exists before it is removed.
// The test needs a later file to be given a removed file's inode number. Looking that later file
// up must give a new node and queue exactly one stale name: the old view name under the root, with
// the old node.
TEST_F(FolderViewTest, AnInodeNumberGivenToALaterFileGetsANewNodeAndTheOldNameIsDropped) {
    const auto view = View(ViewDirection::ToMp3);
    std::map<std::string, NodeId> nodes; // of the files removed
    const RecycledInode recycled =
        RecycleInode(QFile::encodeName(m_dir.path()), [&](const QByteArray& name, const struct stat&) {
            nodes[name.toStdString()] = Walk(*view, name.toStdString());
            ASSERT_NE(nodes[name.toStdString()], 0u);
        });
    // The file system may never give an inode number again; then there is nothing to check.
    ASSERT_FALSE(recycled.later.isEmpty()) << "the file system never gave an inode number again";
    // Nothing is queued before the later file is looked up; that lookup is what finds the stale
    // name.
    ASSERT_TRUE(view->TakeStaleNames().empty());
    const std::string later = recycled.later.toStdString();
    const NodeId oldNode = nodes.at(recycled.removed.toStdString());
    const NodeId newNode = Walk(*view, later);
    EXPECT_NE(newNode, oldNode);
    const std::vector<StaleName> stale = view->TakeStaleNames();
    ASSERT_EQ(stale.size(), 1u);
    EXPECT_EQ(stale[0].parent, RootNode);
    EXPECT_EQ(stale[0].viewName, recycled.removed.toStdString());
    EXPECT_EQ(stale[0].node, oldNode);
    OpenedFile opened;
    EXPECT_EQ(view->OpenFile(oldNode, opened), -ESTALE);
    const std::unique_ptr<ViewFile> file = Open(*view, later);
    ASSERT_TRUE(file);
    EXPECT_EQ(ReadAt(*file, 100, 0), QByteArray::fromStdString("the new file " + later));
}

// Reopening an unchanged file keeps the page cache. A file rewritten with the same size is caught
// anyway: the cache is dropped, and from then on reads skip the cache on every open, unchanged
// again or cut shorter. The first open has nothing to keep.
TEST_F(FolderViewTest, CachedPagesAreKeptOnlyWhileTheFileIsUnchangedAndAChangedFileIsReadFromTheDisk) {
    const auto view = View(ViewDirection::ToMp3);
    const NodeId node = Walk(*view, "sub/song.mp3");
    struct Step {
        const char* what;
        std::function<void()> change;
        bool keepCache;
        bool bypassCache;
    };
    // Other random bytes of the same size, so the size alone cannot show the change.
    const QByteArray other = Transformed(RandomBytes(m_plain.size(), 9), true);
    const Step steps[] = {
        {"first open", [] {}, false, false},
        {"unchanged", [] {}, true, false},
        {"rewritten in place, same size", [&] { WriteAll(Path("sub/song.SMP"), other); }, false, true},
        {"unchanged again", [] {}, true, true},
        {"cut shorter", [&] { WriteAll(Path("sub/song.SMP"), other.left(10)); }, false, true},
    };
    for (const Step& step : steps) {
        step.change();
        OpenedFile opened;
        ASSERT_EQ(view->OpenFile(node, opened), 0) << step.what;
        EXPECT_EQ(opened.keepCache, step.keepCache) << step.what;
        EXPECT_EQ(opened.bypassCache, step.bypassCache) << step.what;
    }
}

// Opening a folder creates no nodes. Each lookup of a listed entry adds one, so the three root
// entries (notes.txt, plain.mp3, sub) give start + 3. A second lookup of notes.txt reuses its node
// and raises its count. A node goes only when Forget has taken all its lookups; the root stays
// whatever Forget is given.
TEST_F(FolderViewTest, NodesLastAsLongAsTheirLookups) {
    const auto view = View(ViewDirection::ToMp3);
    const std::size_t start = view->NodeCount();
    OpenedFolder folder;
    ASSERT_EQ(view->OpenFolder(RootNode, folder), 0);
    std::vector<NodeId> listed;
    for (const ListedEntry& entry : folder.entries) {
        NodeEntry found;
        ASSERT_EQ(view->LookupListed(RootNode, entry, found), 0) << entry.realName;
        listed.push_back(found.node);
    }
    EXPECT_EQ(view->NodeCount(), start + 3);
    NodeEntry again;
    ASSERT_EQ(view->Lookup(RootNode, "notes.txt", again), 0);
    EXPECT_NE(std::find(listed.begin(), listed.end(), again.node), listed.end()) << "the same entry, the same node";
    for (const NodeId node : listed)
        view->Forget(node, 1);
    EXPECT_EQ(view->NodeCount(), start + 1) << "notes.txt was looked up twice";
    view->Forget(again.node, 1);
    EXPECT_EQ(view->NodeCount(), start);
    struct stat shown {};
    EXPECT_EQ(view->Stat(again.node, shown), -ESTALE);
    view->Forget(RootNode, 1);
    EXPECT_EQ(view->Stat(RootNode, shown), 0) << "the folder itself is never forgotten";
}

// The ViewFile is built straight around a folder descriptor. Reading from it fails, and the view
// returns the real read's errno negated.
TEST_F(FolderViewTest, AReadThatFailsReportsTheReasonOfTheRealRead) {
    const ViewFile folder(std::make_shared<const UniqueFd>(::open(Bytes("sub").constData(), O_RDONLY | O_DIRECTORY)),
                          nullptr, false);
    std::uint8_t byte = 0;
    EXPECT_EQ(folder.ReadAt(&byte, 1, 0), -EISDIR);
}
