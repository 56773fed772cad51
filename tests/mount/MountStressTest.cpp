// SPDX-License-Identifier: GPL-3.0-or-later
// The mounted view under a changing folder and at its limits: files replaced or rewritten while
// several programs read them, inode numbers given to later files, a tree deeper than any path, and
// programs that hold many files open.
#include "InodeRecycling.h"
#include "MountFixture.h"

#include <QDir>
#include <QThread>
#include <array>
#include <atomic>
#include <condition_variable>
#include <iostream>
#include <mutex>
#include <random>
#include <sys/resource.h>
#include <sys/stat.h>
#include <thread>

namespace {
constexpr int FileCount = 4;
constexpr int HeaderSize = 14;

// The bytes of one generation of one file: a header naming both, then bytes that depend on both,
// over a size that changes with the generation.
QByteArray Generation(int file, int generation) {
    QByteArray bytes = QByteArray::number(file).rightJustified(4, '0') + ' ' +
                       QByteArray::number(generation).rightJustified(8, '0') + '\n';
    const qsizetype size = 60'000 + (generation % 5) * 25'013;
    bytes.reserve(size);
    for (qsizetype i = bytes.size(); i < size; ++i)
        bytes.append(static_cast<char>((i * 31 + file * 7 + generation * 13) >> 3));
    return bytes;
}

QByteArray FileName(int file) {
    return "f" + QByteArray::number(file) + ".bin";
}

// Reads a whole file; returns 0 or the errno of what failed.
int ReadWhole(const QByteArray& path, QByteArray& bytes) {
    bytes.clear();
    const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return errno;
    char buffer[65536];
    ssize_t got = 0;
    while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
        bytes.append(buffer, got);
    const int error = got < 0 ? errno : 0;
    ::close(fd);
    return error;
}

// What readers got while a writer changed the files.
struct RaceResult {
    int reads = 0;
    int quietReads = 0;     // reads with no write during them
    int foreign = 0;        // another file's bytes
    int notAGeneration = 0; // bytes that are no whole generation of the file
    int quietWrong = 0;     // a quiet read that is not the file's latest generation exactly
    int quietFailed = 0;    // a quiet read that failed
    int failed = 0;         // any read that failed
    std::string first;      // what went wrong first

    void Note(int& count, const std::string& what) {
        ++count;
        if (first.empty())
            first = what;
    }
};

class MountStressTest : public MountFixture {
protected:
    MountStressTest() {
        QDir(m_dir.path()).mkpath(S("music"));
        QDir(m_dir.path()).mkpath(S("view"));
    }

    QByteArray Bytes(const QString& name) const { return QFile::encodeName(File(name)); }
    QByteArray Music(const QByteArray& name) const { return Bytes(S("music/")) + name; }
    QByteArray Shown(const QByteArray& name) const { return Bytes(S("view/")) + name; }

    std::unique_ptr<RunningMount> Mount(std::optional<rlimit> descriptors = {}) const {
        auto mount = std::make_unique<RunningMount>(*this, QStringList{File("music"), File("view")}, File("view"), -1,
                                                    descriptors);
        EXPECT_TRUE(mount->Mounted()) << "no view at " << File("view").toStdString();
        return mount;
    }

    // Eight readers read the files through the view while write(file, generation) changes one at a
    // time; after each change the writer waits until two reads have begun and ended with no write
    // during them, so that every change is checked by quiet reads however busy the machine is,
    // while the other readers meet the changes half done. Every read is checked for being the
    // file's own; whole says that every read must be a whole generation (a replaced file never
    // shows half-written).
    RaceResult Race(const std::function<void(int file, int generation)>& write, bool whole) {
        constexpr int Readers = 8;
        constexpr int Writes = 1200;
        constexpr int QuietReadsPerWrite = 2;
        std::array<std::atomic<int>, FileCount> latest;
        for (int file = 0; file < FileCount; ++file) {
            WriteAll(File(S("music/") + QString::fromLatin1(FileName(file))), Generation(file, file));
            latest[file] = file;
        }
        const auto mount = Mount();
        if (!mount->Mounted())
            return {};
        std::atomic<int> started{0};
        std::atomic<int> finished{0};
        std::atomic<bool> written{false};
        std::mutex mutex;
        std::condition_variable readDone;
        RaceResult result;

        std::thread writer([&] {
            for (int generation = FileCount; generation < FileCount + Writes; ++generation) {
                const int file = generation % FileCount;
                ++started;
                write(file, generation);
                latest[file] = generation;
                ++finished;
                std::unique_lock lock(mutex);
                const int target = result.quietReads + QuietReadsPerWrite;
                readDone.wait(lock, [&] { return result.quietReads >= target; });
            }
            written = true;
        });
        std::vector<std::thread> readers;
        for (int reader = 0; reader < Readers; ++reader) {
            readers.emplace_back([&, reader] {
                std::mt19937 random(static_cast<unsigned>(reader));
                while (!written) {
                    const int file = std::uniform_int_distribution<int>(0, FileCount - 1)(random);
                    const int startedBefore = started.load();
                    const int finishedBefore = finished.load();
                    const int expected = latest[file].load();
                    QByteArray bytes;
                    const int error = ReadWhole(Shown(FileName(file)), bytes);
                    const bool quiet = startedBefore == finishedBefore && started.load() == startedBefore;
                    const bool header = bytes.size() >= HeaderSize && bytes[4] == ' ' && bytes[HeaderSize - 1] == '\n';
                    const int shownFile = header ? bytes.left(4).toInt() : -1;
                    const int shownGeneration = header ? bytes.mid(5, 8).toInt() : -1;
                    const bool isGeneration = shownFile >= 0 && bytes == Generation(shownFile, shownGeneration);
                    const std::string what =
                        FileName(file).toStdString() + (quiet ? " (quiet)" : "") + ": " +
                        (error ? std::strerror(error)
                               : std::to_string(bytes.size()) + " bytes, file " + std::to_string(shownFile) +
                                     " generation " + std::to_string(shownGeneration) + ", expected " +
                                     std::to_string(expected));
                    const std::lock_guard lock(mutex);
                    ++result.reads;
                    result.quietReads += quiet ? 1 : 0;
                    if (error) {
                        result.Note(result.failed, what);
                        if (quiet)
                            result.Note(result.quietFailed, what);
                    } else {
                        if (shownFile >= 0 && shownFile != file)
                            result.Note(result.foreign, what);
                        if (whole && !isGeneration)
                            result.Note(result.notAGeneration, what);
                        if (quiet && !(isGeneration && shownFile == file && shownGeneration == expected))
                            result.Note(result.quietWrong, what);
                    }
                    readDone.notify_all();
                }
            });
        }
        for (std::thread& reader : readers)
            reader.join();
        writer.join();
        std::cout << "reads " << result.reads << ", with no write during them " << result.quietReads << ", failed "
                  << result.failed << (result.first.empty() ? "" : "; first fault: ") << result.first << "\n";
        return result;
    }
};

void ExpectExactReads(const RaceResult& result) {
    EXPECT_GT(result.quietReads, 0) << "no read without a write during it to check";
    EXPECT_EQ(result.foreign, 0) << result.first;
    EXPECT_EQ(result.notAGeneration, 0) << result.first;
    EXPECT_EQ(result.quietWrong, 0) << result.first;
    EXPECT_EQ(result.quietFailed, 0) << result.first;
}
} // namespace

TEST_F(MountStressTest, FilesReplacedWhileReadAreReadWholeAndOnlyAsThemselves) {
    // Written aside and renamed over the old one, as editors and taggers save: the inode the
    // replaced file had is free at once, and the next file written aside often gets it.
    const RaceResult result = Race(
        [&](int file, int generation) {
            WritePath(Music("next.tmp"), Generation(file, generation));
            ASSERT_EQ(::rename(Music("next.tmp").constData(), Music(FileName(file)).constData()), 0);
        },
        true);
    ExpectExactReads(result);
}

TEST_F(MountStressTest, FilesRewrittenInPlaceWhileReadAreReadWholeOnceTheRewriteIsDone) {
    const RaceResult result = Race(
        [&](int file, int generation) {
            const QByteArray bytes = Generation(file, generation);
            const int fd = ::open(Music(FileName(file)).constData(), O_WRONLY | O_TRUNC | O_CLOEXEC);
            ASSERT_GE(fd, 0);
            // In four writes, so that readers meet it half written.
            const qsizetype part = bytes.size() / 4 + 1;
            for (qsizetype at = 0; at < bytes.size(); at += part) {
                const qsizetype size = std::min(part, bytes.size() - at);
                ASSERT_EQ(::write(fd, bytes.constData() + at, size), size);
            }
            ::close(fd);
        },
        false);
    ExpectExactReads(result);
}

TEST_F(MountStressTest, AnInodeNumberGivenToALaterFileDoesNotBringItUnderTheOldName) {
    const auto mount = Mount();
    ASSERT_TRUE(mount->Mounted());
    // Each file to be removed is read through the view (its node known, its pages cached) and
    // removed once the view has let it go, so that its inode is free at once.
    const RecycledInode recycled =
        RecycleInode(Bytes(S("music")), [&](const QByteArray& name, const struct stat& real) {
            ASSERT_EQ(ReadPath(Shown(name)), "the old file " + name);
            ASSERT_TRUE(mount->WaitUntilClosed(real));
        });
    ASSERT_FALSE(recycled.later.isEmpty()) << "the file system never gave an inode number again";
    // The new file by its own name first (the view meets the inode number again), then the old name.
    EXPECT_EQ(ReadPath(Shown(recycled.later)), "the new file " + recycled.later);
    QByteArray bytes;
    EXPECT_EQ(ReadWhole(Shown(recycled.removed), bytes), ENOENT) << bytes.toStdString();
    struct stat shown {};
    errno = 0;
    EXPECT_EQ(::stat(Shown(recycled.removed).constData(), &shown), -1);
    EXPECT_EQ(errno, ENOENT);
    EXPECT_EQ(ReadPath(Shown(recycled.later)), "the new file " + recycled.later);
}

TEST_F(MountStressTest, ATreeDeeperThanAnyPathIsWalkedWhole) {
    // 200 folders in one another, each named with 30 characters and holding one file: over 6,000
    // bytes of path, made and read level by level.
    constexpr int Depth = 200;
    const auto levelName = [](int level) {
        return QByteArray("level " + QByteArray::number(level)).leftJustified(30, '-');
    };
    {
        int folder = ::open(Bytes(S("music")).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        ASSERT_GE(folder, 0);
        for (int level = 0; level < Depth; ++level) {
            ASSERT_EQ(::mkdirat(folder, levelName(level).constData(), 0755), 0) << level;
            const int next = ::openat(folder, levelName(level).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            ::close(folder);
            folder = next;
            ASSERT_GE(folder, 0) << level;
            const int file = ::openat(folder, "file.txt", O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            const QByteArray text = "file of level " + QByteArray::number(level);
            ASSERT_EQ(::write(file, text.constData(), text.size()), text.size());
            ::close(file);
        }
        ::close(folder);
    }
    {
        const auto mount = Mount();
        ASSERT_TRUE(mount->Mounted());
        QProcess find;
        find.start(S("find"), {File("view")});
        ASSERT_TRUE(find.waitForFinished(120000));
        const QList<QByteArray> found = find.readAllStandardOutput().trimmed().split('\n');
        EXPECT_EQ(find.exitCode(), 0) << find.readAllStandardError().toStdString();
        EXPECT_EQ(found.size(), 1 + 2 * Depth);
        EXPECT_TRUE(found.last().endsWith("/file.txt")) << found.last().size() << " bytes";
        // The deepest file, read through the view level by level.
        int folder = ::open(Bytes(S("view")).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        for (int level = 0; level < Depth && folder >= 0; ++level) {
            const int next = ::openat(folder, levelName(level).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
            EXPECT_GE(next, 0) << level << ": " << std::strerror(errno);
            ::close(folder);
            folder = next;
        }
        ASSERT_GE(folder, 0);
        const int file = ::openat(folder, "file.txt", O_RDONLY | O_CLOEXEC);
        ::close(folder);
        ASSERT_GE(file, 0) << std::strerror(errno);
        char text[64] = {};
        EXPECT_GT(::read(file, text, sizeof text - 1), 0);
        ::close(file);
        EXPECT_STREQ(text, "file of level 199");
    }
    // The temporary folder's removal goes by whole paths, which this tree outgrows.
    QProcess remove;
    remove.start(S("rm"), {S("-rf"), File("music")});
    EXPECT_TRUE(remove.waitForFinished(60000));
}

TEST_F(MountStressTest, OneProgramHoldingManyFilesLeavesTheOthersReading) {
    constexpr int Held = 1'100;
    rlimit own{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &own), 0);
    ASSERT_GT(own.rlim_cur, static_cast<rlim_t>(Held + 100)) << "the test itself holds the files";
    const QByteArray song = Generation(0, 0);
    WriteAll(File("music/song.mp3"), song);
    WriteAll(File("music/other.mp3"), "other");
    struct Case {
        const char* what;
        rlimit limit;
        bool enough; // whether the view can hold them all
    };
    const Case cases[] = {
        {"a soft limit of 1,024 under a higher hard one", {1024, own.rlim_max}, true},
        {"a hard limit of 1,024", {1024, 1024}, false},
    };
    for (const Case& c : cases) {
        const auto mount = Mount(c.limit);
        ASSERT_TRUE(mount->Mounted()) << c.what;
        std::vector<int> held;
        int failure = 0;
        for (int i = 0; i < Held && failure == 0; ++i) {
            const int fd = ::open(Shown("song.mp3").constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0)
                failure = errno;
            else
                held.push_back(fd);
        }
        if (c.enough) {
            EXPECT_EQ(held.size(), static_cast<std::size_t>(Held)) << c.what << ": " << std::strerror(failure);
            // The others go on: listings and opens of other files.
            EXPECT_EQ(Names(Bytes(S("view"))), (std::vector<QByteArray>{"other.mp3", "song.mp3"})) << c.what;
            EXPECT_EQ(ReadPath(Shown("other.mp3")), "other") << c.what;
        } else {
            EXPECT_EQ(failure, EMFILE) << c.what << ": " << held.size() << " opened";
        }
        // Files already open still read, whatever the limit.
        ASSERT_FALSE(held.empty()) << c.what;
        QByteArray bytes(song.size(), Qt::Uninitialized);
        EXPECT_EQ(::pread(held.front(), bytes.data(), bytes.size(), 0), song.size()) << c.what;
        EXPECT_TRUE(bytes == song) << c.what;
        for (const int fd : held)
            ::close(fd);
        // The kernel tells the view of the closes after they returned: once it has closed its
        // files, its descriptors serve again.
        const QString descriptors = S("/proc/%1/fd").arg(mount->Pid());
        QElapsedTimer waited;
        waited.start();
        while (QDir(descriptors).count() > 100 && waited.elapsed() < 60000)
            QThread::yieldCurrentThread();
        EXPECT_EQ(ReadPath(Shown("other.mp3")), "other") << c.what;
        EXPECT_EQ(Names(Bytes(S("view"))).size(), 2u) << c.what;
    }
}
