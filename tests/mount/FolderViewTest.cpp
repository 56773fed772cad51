// The folder view without FUSE: reads at any offset, attributes, listings and failures of single files.
#include "FolderView.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <random>

namespace {
// Five key bytes (not a divisor of the read sizes) and a rotation after the XOR: a read that starts
// at the wrong key position or rotates the wrong way gives other bytes.
const TAlgorithm Settings{{0x3C, 0x7E, 0x14, 0xA9, 0x55}, 1, 1, 3};

QByteArray RandomBytes(qsizetype size, unsigned seed) {
    std::mt19937 random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = static_cast<char>(random());
    return bytes;
}

QByteArray Transformed(QByteArray bytes, bool scramble) {
    std::int32_t position = 0;
    TransformBuffer(Settings, reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size(), position, scramble);
    return bytes;
}

class FolderViewTest : public ::testing::Test {
protected:
    FolderViewTest() : m_plain(RandomBytes(300'001, 7)) {
        QDir(m_dir.path()).mkpath(QStringLiteral("sub/deeper"));
        WriteAll(Path("sub/song.SMP"), Transformed(m_plain, true));
        WriteAll(Path("plain.mp3"), m_plain);
        WriteAll(Path("notes.txt"), "notes");
    }

    QString Path(const char* name) const { return m_dir.path() + u'/' + QString::fromUtf8(name); }

    FolderView View(ViewDirection direction) const {
        return FolderView(QFile::encodeName(m_dir.path()).toStdString(), direction,
                          std::make_shared<const TAlgorithm>(Settings));
    }

    static QByteArray ReadAt(const ViewFile& file, qsizetype size, std::int64_t offset) {
        QByteArray bytes(size, Qt::Uninitialized);
        const std::int64_t got = file.ReadAt(reinterpret_cast<std::uint8_t*>(bytes.data()), bytes.size(), offset);
        EXPECT_GE(got, 0) << std::strerror(static_cast<int>(-got));
        bytes.resize(std::max<std::int64_t>(got, 0));
        return bytes;
    }

    QTemporaryDir m_dir;
    QByteArray m_plain;
};
} // namespace

TEST_F(FolderViewTest, ReadsAtAnyOffsetGiveTheBytesOfAFullConversion) {
    struct Case {
        ViewDirection direction;
        const char* path;
        QByteArray expected;
    };
    const Case cases[] = {{ViewDirection::ToMp3, "/sub/song.mp3", m_plain},
                          {ViewDirection::ToSmp, "/plain.smp", Transformed(m_plain, true)},
                          {ViewDirection::ToMp3, "/plain.mp3", m_plain},
                          {ViewDirection::ToSmp, "/sub/song.SMP", Transformed(m_plain, true)}};
    std::mt19937 random(11);
    for (const Case& c : cases) {
        const FolderView view = View(c.direction);
        std::unique_ptr<ViewFile> file;
        ASSERT_EQ(view.Open(c.path, file), 0) << c.path;
        EXPECT_EQ(ReadAt(*file, c.expected.size(), 0), c.expected) << c.path;
        for (int i = 0; i < 200; ++i) {
            const qsizetype offset = std::uniform_int_distribution<qsizetype>(0, c.expected.size())(random);
            const qsizetype size = std::uniform_int_distribution<qsizetype>(1, 70'000)(random);
            ASSERT_EQ(ReadAt(*file, size, offset), c.expected.mid(offset, size)) << c.path << " at " << offset;
        }
    }
}

TEST_F(FolderViewTest, ReadsBeyondFourGibibytesUseTheKeyPositionOfTheirOffset) {
    // A sparse file holding scrambled bytes far in: they were scrambled from the key position of
    // their offset, as a conversion of the whole file would have done.
    constexpr std::int64_t far = 5'000'000'003;
    QByteArray scrambled = m_plain.left(1000);
    std::int32_t position = static_cast<std::int32_t>(far % static_cast<std::int64_t>(Settings.Key.size()));
    TransformBuffer(Settings, reinterpret_cast<std::uint8_t*>(scrambled.data()), scrambled.size(), position, true);
    const int fd = ::open(QFile::encodeName(Path("huge.smp")).constData(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::pwrite(fd, scrambled.constData(), scrambled.size(), far), scrambled.size());
    ::close(fd);
    std::unique_ptr<ViewFile> file;
    ASSERT_EQ(View(ViewDirection::ToMp3).Open("/huge.mp3", file), 0);
    EXPECT_EQ(ReadAt(*file, 2000, far), m_plain.left(1000));
    EXPECT_EQ(ReadAt(*file, 400, far + 333), m_plain.mid(333, 400));
}

TEST_F(FolderViewTest, AttributesAreTheRealFilesWithoutWritePermissions) {
    ASSERT_EQ(::chmod(QFile::encodeName(Path("sub/song.SMP")).constData(), 0754), 0);
    struct stat real {};
    ASSERT_EQ(::stat(QFile::encodeName(Path("sub/song.SMP")).constData(), &real), 0);
    struct stat shown {};
    ASSERT_EQ(View(ViewDirection::ToMp3).Stat("/sub/song.mp3", shown), 0);
    EXPECT_EQ(shown.st_size, real.st_size);
    EXPECT_EQ(shown.st_mtim.tv_sec, real.st_mtim.tv_sec);
    EXPECT_EQ(shown.st_mtim.tv_nsec, real.st_mtim.tv_nsec);
    EXPECT_EQ(shown.st_ino, real.st_ino);
    EXPECT_EQ(shown.st_mode, S_IFREG | 0554u);
    ASSERT_EQ(View(ViewDirection::ToMp3).Stat("/sub", shown), 0);
    EXPECT_TRUE(S_ISDIR(shown.st_mode));
    EXPECT_EQ(shown.st_mode & 0222u, 0u);
}

TEST_F(FolderViewTest, ListsFoldersUnderTheirViewNames) {
    const FolderView view = View(ViewDirection::ToMp3);
    std::vector<std::string> names;
    ASSERT_EQ(view.List("/", names), 0);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"notes.txt", "plain.mp3", "sub"}));
    ASSERT_EQ(view.List("/sub", names), 0);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"deeper", "song.mp3"}));
    EXPECT_EQ(view.List("/sub/song.mp3", names), -ENOTDIR);
    EXPECT_EQ(view.List("/missing", names), -ENOENT);
}

TEST_F(FolderViewTest, LinksAreFollowedAndBrokenOnesShownAsLinks) {
    ASSERT_EQ(::symlink("sub/song.SMP", QFile::encodeName(Path("linked.smp")).constData()), 0);
    ASSERT_EQ(::symlink("nowhere.smp", QFile::encodeName(Path("broken.smp")).constData()), 0);
    const FolderView view = View(ViewDirection::ToMp3);
    std::vector<std::string> names;
    ASSERT_EQ(view.List("/", names), 0);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"broken.smp", "linked.mp3", "notes.txt", "plain.mp3", "sub"}));
    std::unique_ptr<ViewFile> file;
    ASSERT_EQ(view.Open("/linked.mp3", file), 0);
    EXPECT_EQ(ReadAt(*file, m_plain.size(), 0), m_plain);
    struct stat shown {};
    ASSERT_EQ(view.Stat("/broken.smp", shown), 0);
    EXPECT_TRUE(S_ISLNK(shown.st_mode));
    char target[64];
    ASSERT_EQ(view.ReadLink("/broken.smp", target, sizeof target), 0);
    EXPECT_STREQ(target, "nowhere.smp");
}

TEST_F(FolderViewTest, AFileThatFailsFailsWithItsOwnErrorAndTheRestIsServed) {
    const FolderView view = View(ViewDirection::ToMp3);
    std::unique_ptr<ViewFile> file;
    ASSERT_EQ(view.Open("/sub/song.mp3", file), 0);
    ASSERT_TRUE(QFile::remove(Path("sub/song.SMP")));
    std::unique_ptr<ViewFile> again;
    EXPECT_EQ(view.Open("/sub/song.mp3", again), -ENOENT);
    struct stat shown {};
    EXPECT_EQ(view.Stat("/sub/song.mp3", shown), -ENOENT);
    EXPECT_EQ(ReadAt(*file, 10, 0), m_plain.left(10)) << "a file open before it vanished reads on";
    EXPECT_EQ(view.Open("/plain.mp3", again), 0);

    // A read that fails reports the reason of the real read.
    const ViewFile folder(UniqueFd(::open(QFile::encodeName(m_dir.path()).constData(), O_RDONLY | O_DIRECTORY)),
                          nullptr, false);
    std::uint8_t byte = 0;
    EXPECT_EQ(folder.ReadAt(&byte, 1, 0), -EISDIR);
}
