// SPDX-License-Identifier: GPL-3.0-or-later
// tolvane-cli mount, end to end: the view is really mounted through FUSE (/dev/fuse and root, or
// fusermount3, are needed; without them these tests fail rather than skip), read by ordinary file
// calls and by tolvane-cli play, and ended in each way a user ends it.
#include "Language.h"
#include "MountFixture.h"
#include "ToneFiles.h"

#include <QDir>
#include <QElapsedTimer>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <fstream>
#include <memory>
#include <random>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <thread>
#include <unistd.h>

namespace {
// Every MountTest writes this text to key.key. The same key is used by Convert, to scramble the
// fixture files, and by Mount, to read them back, so the view can give back the bytes that were
// scrambled.
const QByteArray KeyText = "[ROTATE]\r\nKIND=2\r\nTIME=0\r\nCOUNT=5\r\n[XOR]\r\nKEY=0x01,0xFF,0x10,200,7\r\n";
// A name that is not UTF-8 (Latin-1 "canción"), as old collections hold.
const QByteArray Latin1Stem = "canci\xF3n";

// A folder of scrambled files and others, and an empty mount point, in a program folder of its own.
class MountTest : public MountFixture {
protected:
    // RandomBytes seeds its generator with the size, so m_plain (1,000,003 bytes) and m_other
    // (5,000 bytes) are the same in every run. The key file has to be written before the first
    // Convert call, which reads it.
    MountTest() : m_plain(RandomBytes(1'000'003)), m_other(RandomBytes(5000)) {
        WriteAll(File("key.key"), KeyText);
        QDir(m_dir.path()).mkpath(S("music/sub"));
        QDir(m_dir.path()).mkpath(S("view"));
        WriteAll(File("music/plain.mp3"), m_plain);
        // Song.SMP has an upper-case extension, yet it is listed as Song.mp3, so the view matches
        // the extension whatever its case.
        Convert(S("music/plain.mp3"), S("music/Song.SMP"));
        Convert(S("music/plain.mp3"), S("music/sub/Deep.smp"));
        // clash.smp is written beside a plain clash.mp3. Since clash.mp3 already holds the plain
        // name, the view shows the scrambled file under its own name, clash.smp, next to the plain
        // one.
        Convert(S("music/plain.mp3"), S("music/clash.smp"));
        WriteAll(File("music/clash.mp3"), m_other);
        WriteAll(File("music/notes.txt"), "notes\n");
        // WritePath takes a byte path, because the Latin-1 name does not decode to a QString. The
        // file gets the scrambled bytes of Song.SMP under a mixed-case ".sMp" extension.
        WritePath(Bytes("music/") + Latin1Stem + ".sMp", ReadAll(File("music/Song.SMP")));
        // m_scrambled is the scrambled form of m_plain. The "--to smp" view, and clash.smp in
        // either view, are expected to show exactly these bytes.
        m_scrambled = ReadAll(File("music/Song.SMP"));
    }
    // The temporary folder's removal goes by decoded names, which miss this one.
    ~MountTest() override { ::unlink(QByteArray(Bytes("music/") + Latin1Stem + ".sMp").constData()); }

    // Converts a fixture-relative name to the file-name encoding, which is how the POSIX calls and
    // the byte names in the view are compared.
    QByteArray Bytes(const char* name) const { return QFile::encodeName(File(name)); }

    // Seeding with the size makes the bytes depend only on the length; two calls with the same
    // size give identical arrays.
    static QByteArray RandomBytes(qsizetype size) {
        std::mt19937 random(static_cast<unsigned>(size));
        QByteArray bytes(size, Qt::Uninitialized);
        // Each byte keeps only the low eight bits of the 32-bit mt19937 output.
        for (char& byte : bytes)
            byte = static_cast<char>(random());
        return bytes;
    }

    // An ASSERT inside a void helper returns only from the helper, so a failed conversion records
    // a fatal failure while the constructor or test carries on.
    void Convert(const QString& source, const QString& destination) const {
        const Result result =
            Run({S("convert"), S("--quiet"), S("--key"), File("key.key"), File(source), File(destination)});
        ASSERT_EQ(result.status, 0) << result.err.toStdString();
    }

    // Options go before the key and the two folders. The mount point is always view. The result is
    // checked with EXPECT, so each test decides with its own ASSERT on Mounted() whether to go on.
    std::unique_ptr<RunningMount> Mount(const QStringList& options = {}) const {
        auto mount = std::make_unique<RunningMount>(
            *this, options + QStringList{S("--key"), File("key.key"), File("music"), File("view")}, File("view"));
        EXPECT_TRUE(mount->Mounted()) << "no view at " << File("view").toStdString();
        return mount;
    }

    QByteArray m_plain;
    QByteArray m_other;
    QByteArray m_scrambled;
};
} // namespace

// Names sorts byte-wise, so "Song.mp3" (0x53) comes before any lower-case name, and
// "canci\xF3n.mp3" comes before "clash.mp3" because 'a' < 'l'.
TEST_F(MountTest, ListsTheTreeWithScrambledFilesUnderTheirPlainNames) {
    const auto mount = Mount();
    ASSERT_TRUE(mount->Mounted());
    // The first line the program prints is where it mounted; Line() is that output, trimmed.
    EXPECT_TRUE(mount->Line().contains(File("view"))) << mount->Line().toStdString();
    // The two scrambled names become .mp3, plain.mp3 and notes.txt pass through unchanged, and
    // clash.smp stays as it is because the .mp3 name is taken.
    EXPECT_EQ(Names(Bytes("view")), (std::vector<QByteArray>{"Song.mp3", Latin1Stem + ".mp3", "clash.mp3", "clash.smp",
                                                             "notes.txt", "plain.mp3", "sub"}));
    EXPECT_EQ(Names(Bytes("view/sub")), std::vector<QByteArray>{"Deep.mp3"});
}

// Each case names the view it belongs to. The default view converts scrambled files to MP3; the
// "--to smp" view shows plain.mp3 scrambled as plain.smp and leaves Song.SMP as it is.
TEST_F(MountTest, ReadsGiveTheConvertedBytesWholeAndAtAnyOffsetInBothViews) {
    struct Case {
        QStringList options;
        const char* name;
        QByteArray expected;
    };
    const Case cases[] = {
        {{}, "Song.mp3", m_plain},
        {{}, "sub/Deep.mp3", m_plain},
        {{}, "clash.mp3", m_other},
        {{}, "clash.smp", m_scrambled},
        {{}, "notes.txt", "notes\n"},
        {{S("--to"), S("smp")}, "plain.smp", m_scrambled},
        {{S("--to"), S("smp")}, "Song.SMP", m_scrambled},
    };
    // A fixed seed makes the offsets and sizes the same on every run, so a failure can be
    // reproduced.
    std::mt19937 random(5);
    for (const QStringList& options : {QStringList{}, QStringList{S("--to"), S("smp")}}) {
        const auto mount = Mount(options);
        ASSERT_TRUE(mount->Mounted());
        for (const Case& c : cases) {
            // Each mount reads only the cases of its own view, so a name from the other view is
            // never opened here.
            if (c.options != options)
                continue;
            const QByteArray path = Bytes("view/") + c.name;
            EXPECT_EQ(ReadPath(path), c.expected) << c.name;
            const int fd = ::open(path.constData(), O_RDONLY | O_CLOEXEC);
            ASSERT_GE(fd, 0) << c.name;
            for (int i = 0; i < 100; ++i) {
                // The offset may equal the size, and a read at the end of the file returns zero
                // bytes; mid then gives an empty array as well, so the two still compare equal.
                const qsizetype offset = std::uniform_int_distribution<qsizetype>(0, c.expected.size())(random);
                const qsizetype size = std::uniform_int_distribution<qsizetype>(1, 300'000)(random);
                QByteArray bytes(size, Qt::Uninitialized);
                const ssize_t got = ::pread(fd, bytes.data(), size, offset);
                ASSERT_GE(got, 0) << std::strerror(errno);
                // Reads that run past the end come back short. For example, offset 999,990 with
                // size 50 on m_plain gives 13 bytes, which is what mid(999990, 50) returns.
                bytes.resize(got);
                ASSERT_EQ(bytes, c.expected.mid(offset, size)) << c.name << " at " << offset;
            }
            ::close(fd);
        }
    }
    // The name that is not UTF-8.
    const auto mount = Mount();
    // The Latin-1 name is reached only as raw bytes; it must read as the converted MP3 bytes.
    EXPECT_EQ(ReadPath(Bytes("view/") + Latin1Stem + ".mp3"), m_plain);
}

// Four threads share one mount, and two of them read Song.mp3 at the same time through separate
// descriptors. Every open failure, short read or mismatch adds to wrong.
TEST_F(MountTest, SeveralReadersAtOnceEachGetTheirBytes) {
    const auto mount = Mount();
    ASSERT_TRUE(mount->Mounted());
    const char* names[] = {"Song.mp3", "sub/Deep.mp3", "Song.mp3", "clash.smp"};
    const QByteArray* expected[] = {&m_plain, &m_plain, &m_plain, &m_scrambled};
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (int reader = 0; reader < 4; ++reader) {
        readers.emplace_back([&, reader] {
            // append changes the temporary returned by Bytes, and the descriptor is opened from it
            // before that temporary goes away.
            const int fd = ::open(Bytes("view/").append(names[reader]).constData(), O_RDONLY | O_CLOEXEC);
            if (fd < 0) {
                ++wrong;
                return;
            }
            // Each reader is seeded with its own index, so the threads read different offsets.
            std::mt19937 random(reader);
            const QByteArray& bytes = *expected[reader];
            for (int i = 0; i < 200; ++i) {
                // The offset stays below the size, so every read asks for at least one byte and at
                // most 40,000 bytes.
                const qsizetype offset = std::uniform_int_distribution<qsizetype>(0, bytes.size() - 1)(random);
                QByteArray read(std::min<qsizetype>(40'000, bytes.size() - offset), Qt::Uninitialized);
                if (::pread(fd, read.data(), read.size(), offset) != read.size() ||
                    read != bytes.mid(offset, read.size()))
                    ++wrong;
            }
            ::close(fd);
        });
    }
    for (std::thread& reader : readers)
        reader.join();
    // The threads are joined before the check, so every increment of wrong has happened by then.
    EXPECT_EQ(wrong.load(), 0);
}

TEST_F(MountTest, SizesTimesAndReadPermissionsAreTheRealFiles) {
    // The chmod happens before mounting. The view is expected to show the read bits only: 0640 on
    // the real file shows as 0440.
    ASSERT_EQ(::chmod(Bytes("music/Song.SMP").constData(), 0640), 0);
    const auto mount = Mount();
    struct stat real {};
    struct stat shown {};
    ASSERT_EQ(::stat(Bytes("music/Song.SMP").constData(), &real), 0);
    ASSERT_EQ(::stat(Bytes("view/Song.mp3").constData(), &shown), 0);
    // The size shown is the real scrambled file's size, and the modification time matches to the
    // nanosecond.
    EXPECT_EQ(shown.st_size, real.st_size);
    EXPECT_EQ(shown.st_mtim.tv_sec, real.st_mtim.tv_sec);
    EXPECT_EQ(shown.st_mtim.tv_nsec, real.st_mtim.tv_nsec);
    // S_IFREG | 0440 means a regular file with no write bits, whatever the real file allows.
    EXPECT_EQ(shown.st_mode, S_IFREG | 0440u);
    EXPECT_EQ(shown.st_uid, real.st_uid);
}

TEST_F(MountTest, PlayPlaysAFileOfTheView) {
    // A one-second MP3 tone is converted into the shown folder, so play reads it through the view.
    WriteToneMp3(File("tone.mp3"), Tone{.seconds = 1.0});
    Convert(S("tone.mp3"), S("music/tone.smp"));
    const auto mount = Mount();
    ASSERT_TRUE(mount->Mounted());
    QElapsedTimer timer;
    timer.start();
    const Result played = Run({S("play"), S("--device"), S("0"), File("view/tone.mp3")});
    EXPECT_EQ(played.status, 0) << played.err.toStdString();
    // The elapsed time above 950 ms shows the one-second tone was played to its end and not cut
    // short.
    EXPECT_GT(timer.elapsed(), 950) << "played to its end";
}

// Every changing call must fail with EROFS, and the real folder must stay exactly as it was.
TEST_F(MountTest, NothingCanBeWrittenCreatedRenamedOrRemoved) {
    const auto mount = Mount();
    ASSERT_TRUE(mount->Mounted());
    const QByteArray song = Bytes("view/Song.mp3");
    const QByteArray fresh = Bytes("view/new.mp3");
    const QByteArray sub = Bytes("view/sub");
    struct Case {
        const char* what;
        std::function<int()> call;
    };
    // Returns 0 when the open succeeded, closing the descriptor, and -1 otherwise, so it fits the
    // same -1 check as the other calls.
    const auto openResult = [](const QByteArray& path, int flags) {
        const int fd = ::open(path.constData(), flags | O_CLOEXEC, 0644);
        if (fd >= 0)
            ::close(fd);
        return fd < 0 ? -1 : 0;
    };
    // Even O_RDONLY with O_TRUNC is expected to be refused, because it would empty the file.
    const Case cases[] = {
        {"open for writing", [&] { return openResult(song, O_WRONLY); }},
        {"open for reading and writing", [&] { return openResult(song, O_RDWR); }},
        {"open truncating", [&] { return openResult(song, O_RDONLY | O_TRUNC); }},
        {"create", [&] { return openResult(fresh, O_WRONLY | O_CREAT); }},
        {"mkdir", [&] { return ::mkdir(Bytes("view/folder").constData(), 0755); }},
        {"unlink", [&] { return ::unlink(song.constData()); }},
        {"rmdir", [&] { return ::rmdir(sub.constData()); }},
        {"rename", [&] { return ::rename(song.constData(), fresh.constData()); }},
        {"link", [&] { return ::link(song.constData(), fresh.constData()); }},
        {"symlink", [&] { return ::symlink("Song.mp3", fresh.constData()); }},
        {"chmod", [&] { return ::chmod(song.constData(), 0777); }},
        {"chown", [&] { return ::chown(song.constData(), 1, 1); }},
        {"truncate", [&] { return ::truncate(song.constData(), 0); }},
        {"utimes", [&] { return ::utimensat(AT_FDCWD, song.constData(), nullptr, 0); }},
        {"setxattr", [&] { return ::setxattr(song.constData(), "user.x", "1", 1, 0); }},
        {"mknod", [&] { return ::mkfifo(Bytes("view/fifo").constData(), 0644); }},
    };
    for (const Case& c : cases) {
        // errno is cleared before each call, so a stale value cannot match EROFS.
        errno = 0;
        EXPECT_EQ(c.call(), -1) << c.what;
        EXPECT_EQ(errno, EROFS) << c.what << ": " << std::strerror(errno);
    }
    // After all the attempts, the real folder holds the same seven names as before, and Song.SMP
    // keeps its scrambled bytes.
    EXPECT_EQ(Names(Bytes("music")), (std::vector<QByteArray>{"Song.SMP", Latin1Stem + ".sMp", "clash.mp3", "clash.smp",
                                                              "notes.txt", "plain.mp3", "sub"}));
    EXPECT_EQ(ReadAll(File("music/Song.SMP")), m_scrambled);
}

TEST_F(MountTest, AVanishedFileFailsWithItsOwnErrorWhileTheRestIsServed) {
    const auto mount = Mount();
    ASSERT_TRUE(mount->Mounted());
    // Seven entries are listed before the removal, which shows the view was serving before the
    // real file went.
    ASSERT_EQ(Names(Bytes("view")).size(), 7u);
    ASSERT_TRUE(QFile::remove(File("music/Song.SMP")));
    errno = 0;
    // The real file is removed while mounted; opening its shown name then fails with ENOENT
    // instead of serving stale data.
    EXPECT_LT(::open(Bytes("view/Song.mp3").constData(), O_RDONLY | O_CLOEXEC), 0);
    EXPECT_EQ(errno, ENOENT);
    // A folder where the file was: opening works as for a real folder, reading fails as there.
    ASSERT_TRUE(QDir(m_dir.path()).mkpath(S("music/notes.txt.d")));
    ASSERT_TRUE(QFile::remove(File("music/notes.txt")));
    ASSERT_TRUE(QDir(m_dir.path()).rename(S("music/notes.txt.d"), S("music/notes.txt")));
    // Opening read-only succeeds, as it would on a real folder; the read that follows fails with
    // EISDIR.
    const int fd = ::open(Bytes("view/notes.txt").constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    char byte = 0;
    errno = 0;
    EXPECT_EQ(::read(fd, &byte, 1), -1);
    EXPECT_EQ(errno, EISDIR);
    ::close(fd);
    // The other files are still served after these failures.
    EXPECT_EQ(ReadPath(Bytes("view/sub/Deep.mp3")), m_plain);
}

// A signal ends the view with 128 + its number, as it ends every command; an unmount from outside is
// a normal end.
TEST_F(MountTest, EachWayOfEndingUnmountsWithItsExitStatus) {
    // Each case is a way of ending the view and the exit status it should give.
    struct Case {
        const char* way;
        std::function<void(const RunningMount&)> end;
        int status;
    };
    // Builds a case action that sends one signal and expects the process to still be running to
    // receive it.
    const auto send = [](int signal) {
        return [signal](const RunningMount& mount) { EXPECT_TRUE(mount.Signal(signal)); };
    };
    // 128 plus the signal number: SIGINT 2 gives 130, SIGTERM 15 gives 143, SIGHUP 1 gives 129 and
    // SIGQUIT 3 gives 131.
    const Case cases[] = {
        {"Ctrl-C", send(SIGINT), 130},
        {"SIGTERM", send(SIGTERM), 143},
        {"SIGHUP", send(SIGHUP), 129},
        {"SIGQUIT", send(SIGQUIT), 131},
        {"fusermount3 -u",
         [this](const RunningMount&) {
             // An unmount from outside the program, which must end it with status 0.
             QProcess unmount;
             unmount.start(S("fusermount3"), {S("-u"), File("view")});
             ASSERT_TRUE(unmount.waitForFinished(30000));
             EXPECT_EQ(unmount.exitCode(), 0) << unmount.readAllStandardError().toStdString();
         },
         0},
    };
    // Each case mounts afresh. Reading a file first makes sure the view has served something
    // before it is ended.
    for (const Case& c : cases) {
        auto mount = Mount();
        ASSERT_TRUE(mount->Mounted()) << c.way;
        ASSERT_EQ(ReadPath(Bytes("view/Song.mp3")), m_plain) << c.way;
        c.end(*mount);
        const Result result = mount->Finish();
        EXPECT_EQ(result.status, c.status) << c.way << ": " << result.err.toStdString();
        // Standard error must be empty: ending the view by any of these ways prints nothing.
        EXPECT_TRUE(result.err.isEmpty()) << c.way << ": " << result.err.toStdString();
        // After each end, the mount table has no entry for view and the folder is empty again.
        EXPECT_FALSE(IsMountPoint(File("view"))) << c.way;
        EXPECT_EQ(Names(Bytes("view")), std::vector<QByteArray>{}) << c.way;
    }
}

// A scrambled view with a key that changes nothing shows the MP3 files' own bytes: it says so, as
// a conversion with that key does, and serves all the same.
TEST_F(MountTest, AScrambledViewWithAKeyThatChangesNothingSaysSo) {
    WriteAll(File("nothing.key"), "[XOR]\r\nKEY=\r\n[ROTATE]\r\nKIND=0\r\nTIME=0\r\nCOUNT=0\r\n");
    // RunningMount is built directly, because Mount always passes key.key and this view needs
    // nothing.key.
    RunningMount mount(*this, {S("--to"), S("smp"), S("--key"), File("nothing.key"), File("music"), File("view")},
                       File("view"));
    ASSERT_TRUE(mount.Mounted());
    // In the scrambled view with this key, plain.smp reads as the MP3's own bytes.
    EXPECT_EQ(ReadPath(Bytes("view/plain.smp")), m_plain);
    EXPECT_TRUE(mount.Signal(SIGTERM));
    const Result result = mount.Finish();
    EXPECT_EQ(result.status, 143);
    // The only text on standard error is the one warning line, even though the view was then ended
    // by SIGTERM with status 143.
    EXPECT_EQ(result.err, S("tolvane-cli: ") + Spanish(Text::KEY_CHANGES_NOTHING) + u'\n');
}

// A mount namespace made while the view is mounted (a sandbox, a service started meanwhile) holds
// a copy of it: the view still ends with its status alone and is gone here.
TEST_F(MountTest, ACopyInAnotherMountNamespaceLeavesTheEndQuiet) {
    auto mount = Mount();
    ASSERT_TRUE(mount->Mounted());
    QProcess copy; // the namespace lives until its input ends
    // The "echo" prints a line once the new namespace, holding a copy of the mount, exists; "read
    // line" then keeps it alive until standard input closes.
    copy.start(S("unshare"), {S("--mount"), S("--propagation"), S("private"), S("sh"), S("-c"), S("echo; read line")});
    // A timeout of -1 waits with no limit for that line.
    ASSERT_TRUE(copy.waitForReadyRead(-1)) << copy.readAllStandardError().toStdString();
    // The signal is sent while the copy in the other namespace still exists.
    ASSERT_TRUE(mount->Signal(SIGINT));
    const Result result = mount->Finish();
    // Closing the write channel ends "read line", so sh exits and the namespace with the copy
    // goes.
    copy.closeWriteChannel();
    EXPECT_TRUE(copy.waitForFinished(-1));

    // Status 130 for SIGINT and an empty standard error: the copy elsewhere changes nothing in how
    // the view ends.
    EXPECT_EQ(result.status, 130);
    EXPECT_EQ(result.err, QString());
    EXPECT_FALSE(IsMountPoint(File("view")));
}

TEST_F(MountTest, AnUnmountThatFailsIsAnErrorAndLeavesNothingMounted) {
    auto mount = Mount();
    ASSERT_TRUE(mount->Mounted());
    // This descriptor stays open through the signal and Finish, so the unmount meets a busy file.
    const int busy = ::open(Bytes("view/Song.mp3").constData(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(busy, 0);
    ASSERT_TRUE(mount->Signal(SIGTERM));
    // Finish runs before busy is closed; closing it first would let the unmount succeed.
    const Result result = mount->Finish();
    ::close(busy);
    // Status 1, with the message naming the mount point and saying the view was left detached.
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, S("tolvane-cli: %1: No se pudo desmontar. La vista quedó separada; los programas que aún la "
                            "leen pierden sus archivos.\n")
                              .arg(File("view")));
    // Even so, the mount table has no entry for the path: the view was detached.
    EXPECT_FALSE(IsMountPoint(File("view")));
}

TEST_F(MountTest, OutputThatNobodyReadsIsAnErrorAndLeavesNothingMounted) {
    // A pipe whose reading end is closed: writing to it raises SIGPIPE.
    int pipe[2];
    // With the read end closed, any write the child makes to the pipe fails.
    ASSERT_EQ(::pipe2(pipe, O_CLOEXEC), 0);
    ::close(pipe[0]);
    // pipe[1] becomes the child's standard output through dup2 in the child modifier. The ready
    // line never reaches m_output, so the constructor waits until the child ends or 30 seconds
    // pass.
    RunningMount mount(*this, {File("music"), File("view")}, File("view"), pipe[1]);
    ::close(pipe[1]);
    // Finish collects status 1 and the message about standard output that cannot be written.
    const Result result = mount.Finish();
    EXPECT_EQ(result.status, 1);
    EXPECT_TRUE(result.err.contains(S("No se puede escribir en la salida estándar"))) << result.err.toStdString();
    EXPECT_FALSE(IsMountPoint(File("view")));
}

TEST_F(MountTest, BadFoldersAreRefusedAndNothingIsMounted) {
    // A plain file, and a folder with one file in it, serve as bad folders or bad mount points
    // below.
    WriteAll(File("file"), "x");
    QDir(m_dir.path()).mkpath(S("full"));
    WriteAll(File("full/x"), "x");
    struct Case {
        QString folder;
        QString mountPoint;
        QString error;
    };
    // The system's reasons in the language in use, as the rest of the message.
    const QString notFound = MessageText(Text::SYSTEM_ENOENT);
    // The expected text ends with the system's own reason for the error, taken in the language in
    // use.
    const QString notFolder = MessageText(Text::SYSTEM_ENOTDIR);
    // Each case gives a folder, a mount point and text the error must contain. A mount point
    // inside the shown folder, or the shown folder itself, gives the same message.
    const Case cases[] = {
        {File("missing"), File("view"), S("%1: No se puede abrir la carpeta. %2").arg(File("missing"), notFound)},
        {File("file"), File("view"), S("%1: No se puede abrir la carpeta. %2").arg(File("file"), notFolder)},
        {File("music"), File("nowhere"), S("%1: No se puede montar aquí. %2").arg(File("nowhere"), notFound)},
        {File("music"), File("file"), S("%1: No se puede montar aquí. %2").arg(File("file"), notFolder)},
        {File("music"), File("full"), S("%1: No se puede montar aquí: la carpeta no está vacía.").arg(File("full"))},
        {File("music"), File("music/sub/inner"), S("está dentro de la carpeta que mostraría")},
        {File("view"), File("view"), S("está dentro de la carpeta que mostraría")},
    };
    // Made after the cases are built and before the loop, so the mount point music/sub/inner
    // exists as an empty folder when it is tried.
    QDir(m_dir.path()).mkpath(S("music/sub/inner"));
    for (const Case& c : cases) {
        // The program ends without printing a line, so the constructor returns once it has ended,
        // and Finish reads its output.
        RunningMount mount(*this, {c.folder, c.mountPoint}, c.mountPoint);
        const Result result = mount.Finish();
        EXPECT_EQ(result.status, 1) << c.folder.toStdString() << " at " << c.mountPoint.toStdString();
        EXPECT_TRUE(result.err.contains(c.error)) << result.err.toStdString();
        // Standard output must be empty, since nothing was mounted to report.
        EXPECT_TRUE(result.out.isEmpty()) << result.out.toStdString();
        EXPECT_FALSE(IsMountPoint(c.mountPoint));
    }
    // A missing mount point, and the "wav" target, are refused with status 2.
    for (const QStringList& arguments :
         {QStringList{File("music")}, QStringList{S("--to"), S("wav"), File("music"), File("view")}}) {
        RunningMount mount(*this, arguments, File("view"));
        EXPECT_EQ(mount.Finish().status, 2);
    }
}

TEST_F(MountTest, AMachineWithoutFuseIsToldSo) {
    // A mount namespace of its own whose /dev has no fuse device: nothing outside it changes.
    QProcess process;
    // A tmpfs mounted over /dev in this namespace hides /dev/fuse only there. "$0" is the copied
    // program and "$1" and "$2" are the folders; exec makes its exit code the process's.
    process.start(S("unshare"), {S("--mount"), S("--propagation"), S("private"), S("sh"), S("-c"),
                                 S("mount -t tmpfs none /dev && exec \"$0\" mount \"$1\" \"$2\""), CopiedProgram(),
                                 File("music"), File("view")});
    ASSERT_TRUE(process.waitForFinished(60000));
    const QString err = QString::fromLocal8Bit(process.readAllStandardError());
    EXPECT_EQ(process.exitCode(), 1) << err.toStdString();
    // Only the start of the message is fixed; the rest is the system's reason.
    EXPECT_TRUE(err.startsWith(S("tolvane-cli: /dev/fuse: FUSE no está disponible en esta máquina. ")))
        << err.toStdString();
    EXPECT_FALSE(IsMountPoint(File("view")));
}

TEST_F(MountTest, AFileChangedAfterItWasReadIsReadWholeFromItsNewBytes) {
    // The same file rewritten in place (as "cp" does) or replaced, after none, part or all of it
    // was read through the view: a later open reads the new bytes only, never a mix.
    const QByteArray other = m_plain.left(1) + RandomBytes(m_plain.size() - 1);
    WriteAll(File("other.mp3"), other);
    Convert(S("other.mp3"), S("other.smp"));
    // sameSize is other scrambled with the key: the "same size" rewrite.
    const QByteArray sameSize = ReadAll(File("other.smp"));
    struct Case {
        const char* what;
        QByteArray scrambled;
        qsizetype readBefore;
        bool replace;
    };
    // 245,760 bytes is 60 × 4,096, a part read that stops inside the file. m_plain.size() reads it
    // all, and 0 reads nothing.
    const Case cases[] = {
        {"same size, nothing read", sameSize, 0, false},
        {"same size, part read", sameSize, 245'760, false},
        {"same size, all read", sameSize, m_plain.size(), false},
        {"shorter, nothing read", sameSize.left(70'000), 0, false},
        {"shorter, part read", sameSize.left(70'000), 245'760, false},
        {"shorter, all read", sameSize.left(70'000), m_plain.size(), false},
        {"same size, part read, replaced", sameSize, 245'760, true},
        {"shorter, all read, replaced", sameSize.left(70'000), m_plain.size(), true},
    };
    const auto mount = Mount();
    ASSERT_TRUE(mount->Mounted());
    const QByteArray song = Bytes("view/Song.mp3");
    for (const Case& c : cases) {
        // Each case starts from the first content again, and a whole read through the view
        // confirms it is seen.
        WriteAll(File("music/Song.SMP"), m_scrambled);
        ASSERT_EQ(ReadPath(song), m_plain) << c.what << ": back to the first content";
        const int fd = ::open(song.constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        // Exactly readBefore bytes are read, and the descriptor is closed before the change.
        QByteArray before(c.readBefore, Qt::Uninitialized);
        ASSERT_EQ(::read(fd, before.data(), before.size()), before.size()) << c.what;
        ::close(fd);
        // Replacing renames a new file over the old one, giving it a new inode; otherwise
        // WritePath truncates and rewrites the same file.
        if (c.replace) {
            WriteAll(File("new.smp"), c.scrambled);
            ASSERT_EQ(::rename(Bytes("new.smp").constData(), Bytes("music/Song.SMP").constData()), 0);
        } else {
            WritePath(Bytes("music/Song.SMP"), c.scrambled);
        }
        // The expected bytes are the first scrambled.size() bytes of other. For the 70,000-byte
        // case that is other.left(70000).
        const QByteArray expected = other.left(c.scrambled.size());
        const QByteArray read = ReadPath(song);
        EXPECT_EQ(read.size(), expected.size()) << c.what;
        // std::mismatch reports how many leading bytes agree, which shows how far old bytes ran.
        EXPECT_TRUE(read == expected)
            << c.what << ": old bytes up to "
            << std::mismatch(read.begin(), read.end(), expected.begin(), expected.end()).first - read.begin();
    }
}

TEST_F(MountTest, AnOpenFileKeepsItsBytesWhenItsSourceIsRenamedRemovedOrReplaced) {
    struct Case {
        const char* what;
        std::function<void()> change;
    };
    const Case cases[] = {
        {"renamed", [&] { ASSERT_TRUE(QFile::rename(File("music/Song.SMP"), File("music/Moved.smp"))); }},
        {"removed", [&] { ASSERT_TRUE(QFile::remove(File("music/Song.SMP"))); }},
        {"replaced by a shorter file",
         [&] {
             WriteAll(File("new.smp"), m_scrambled.left(1000));
             ASSERT_EQ(::rename(Bytes("new.smp").constData(), Bytes("music/Song.SMP").constData()), 0);
         }},
    };
    const auto mount = Mount();
    ASSERT_TRUE(mount->Mounted());
    for (const Case& c : cases) {
        // Clears the file left by the rename case so that each case starts the same; a failed
        // remove is ignored.
        QFile::remove(File("music/Moved.smp"));
        // Restored before every case, because the previous case renamed, removed or replaced it.
        WriteAll(File("music/Song.SMP"), m_scrambled);
        const int fd = ::open(Bytes("view/Song.mp3").constData(), O_RDONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0) << c.what << ": " << std::strerror(errno);
        QByteArray bytes(1000, Qt::Uninitialized);
        // The first 1,000 bytes are read before the change, so the descriptor has already served
        // part of the file.
        ASSERT_EQ(::read(fd, bytes.data(), bytes.size()), bytes.size());
        c.change();
        struct stat attributes {};
        EXPECT_EQ(::fstat(fd, &attributes), 0) << c.what << ": " << std::strerror(errno);
        // fstat on the open descriptor still gives the full m_plain size after the change.
        EXPECT_EQ(attributes.st_size, m_plain.size()) << c.what;
        char buffer[65536];
        ssize_t got = 0;
        // Reading on from offset 1,000 must give the rest of the original, so that together they
        // equal m_plain.
        while ((got = ::read(fd, buffer, sizeof buffer)) > 0)
            bytes.append(buffer, got);
        EXPECT_EQ(got, 0) << c.what << ": " << std::strerror(errno);
        ::close(fd);
        EXPECT_TRUE(bytes == m_plain) << c.what << ": " << bytes.size() << " bytes";
    }
}

TEST_F(MountTest, ChangesInTheFolderShowInTheNextListing) {
    const auto mount = Mount();
    ASSERT_TRUE(mount->Mounted());
    // Lists view/sub anew on each call, so every check sees the folder as it is at that moment.
    const auto listed = [&](const QByteArray& name) {
        const std::vector<QByteArray> names = Names(Bytes("view/sub"));
        return std::find(names.begin(), names.end(), name) != names.end();
    };
    // Every listing asks the folder again: a change shows at the next one.
    ASSERT_TRUE(listed("Deep.mp3"));
    WriteAll(File("music/sub/New.smp"), m_scrambled);
    EXPECT_TRUE(listed("New.mp3"));
    EXPECT_EQ(ReadPath(Bytes("view/sub/New.mp3")), m_plain);
    ASSERT_TRUE(QFile::rename(File("music/sub/New.smp"), File("music/sub/Renamed.smp")));
    // After the rename the old name is gone from the listing, and the new name is there.
    EXPECT_TRUE(!listed("New.mp3"));
    EXPECT_TRUE(listed("Renamed.mp3"));
    ASSERT_TRUE(QFile::remove(File("music/sub/Renamed.smp")));
    EXPECT_TRUE(!listed("Renamed.mp3"));
    errno = 0;
    // Once the real file is removed, opening its former shown name fails with ENOENT.
    EXPECT_LT(::open(Bytes("view/sub/Renamed.mp3").constData(), O_RDONLY | O_CLOEXEC), 0);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(MountTest, ANameClashAppearingAfterMountingShowsAtOnce) {
    const auto mount = Mount();
    ASSERT_TRUE(mount->Mounted());
    // Reading first makes the view use the name Song.mp3 for the scrambled file before the clash
    // appears.
    ASSERT_EQ(ReadPath(Bytes("view/Song.mp3")), m_plain);
    // A plain file takes the name the scrambled one had in the view.
    WriteAll(File("music/Song.mp3"), m_other);
    // The new plain file takes Song.mp3 at once, and the scrambled one shows under its own name,
    // Song.SMP.
    EXPECT_EQ(ReadPath(Bytes("view/Song.mp3")), m_other);
    EXPECT_EQ(ReadPath(Bytes("view/Song.SMP")), m_scrambled);
    // The listing now holds eight names, both Song.SMP and Song.mp3 among them.
    EXPECT_EQ(Names(Bytes("view")), (std::vector<QByteArray>{"Song.SMP", "Song.mp3", Latin1Stem + ".mp3", "clash.mp3",
                                                             "clash.smp", "notes.txt", "plain.mp3", "sub"}));
    // And gives it back when it goes.
    ASSERT_TRUE(QFile::remove(File("music/Song.mp3")));
    // With the plain file gone, Song.mp3 reads the converted bytes again and Song.SMP no longer
    // opens.
    EXPECT_EQ(ReadPath(Bytes("view/Song.mp3")), m_plain);
    errno = 0;
    EXPECT_LT(::open(Bytes("view/Song.SMP").constData(), O_RDONLY | O_CLOEXEC), 0);
    EXPECT_EQ(errno, ENOENT);
}

TEST_F(MountTest, LinksToFoldersAreLinksSoTheViewHasNoLoops) {
    // Two links point to folders ("." and ".."), and one points to a scrambled file.
    ASSERT_EQ(::symlink(".", Bytes("music/loop").constData()), 0);
    ASSERT_EQ(::symlink("..", Bytes("music/sub/up").constData()), 0);
    ASSERT_EQ(::symlink("Song.SMP", Bytes("music/linked.smp").constData()), 0);
    const auto mount = Mount();
    ASSERT_TRUE(mount->Mounted());
    // lstat shows a link, not a folder. readlink's length is 1 for "." (target[1] is the
    // terminator) and 2 for "..".
    for (const auto& [name, target] : {std::pair{"view/loop", "."}, std::pair{"view/sub/up", ".."}}) {
        struct stat attributes {};
        ASSERT_EQ(::lstat(Bytes(name).constData(), &attributes), 0) << name;
        EXPECT_TRUE(S_ISLNK(attributes.st_mode)) << name;
        char text[16] = {};
        EXPECT_EQ(::readlink(Bytes(name).constData(), text, sizeof text - 1), 1 + (target[1] == '.')) << name;
        EXPECT_STREQ(text, target) << name;
    }
    // A link to a file reads as the file, converted.
    EXPECT_EQ(ReadPath(Bytes("view/linked.mp3")), m_plain);
    // A walk that does not follow links (as find and tar do) meets every entry once.
    QProcess find;
    // find does not follow links, so the loops cannot make it walk forever.
    find.start(S("find"), {File("view")});
    ASSERT_TRUE(find.waitForFinished(60000));
    const QList<QByteArray> found = find.readAllStandardOutput().trimmed().split('\n');
    // 12 lines: view itself, the seven names listed at mount time, loop and linked.mp3, plus
    // sub/Deep.mp3 and sub/up.
    EXPECT_EQ(found.size(), 12) << find.readAllStandardError().toStdString();
    // Song.mp3 appears once, so the loop did not repeat it.
    EXPECT_EQ(found.count(Bytes("view/Song.mp3")), 1);
}

TEST_F(MountTest, AViewWhoseProgramWasKilledIsNamedWithTheCommandThatClearsIt) {
    {
        // If an ASSERT ends the test early, RunningMount's destructor detaches the stale view with
        // umount2.
        auto mount = Mount();
        ASSERT_TRUE(mount->Mounted());
        // SIGKILL gives the program no chance to unmount, so the mount stays behind in the table.
        ASSERT_TRUE(mount->Signal(SIGKILL));
        mount->Finish();
        ASSERT_TRUE(IsMountPoint(File("view"))) << "left mounted";
        // A second mount at the same place must refuse, naming the mount point and the fusermount3
        // command that clears it.
        RunningMount again(*this, {File("music"), File("view")}, File("view"));
        const Result result = again.Finish();
        EXPECT_EQ(result.status, 1);
        EXPECT_TRUE(result.err.startsWith(S("tolvane-cli: %1: No se puede montar aquí. ").arg(File("view"))))
            << result.err.toStdString();
        EXPECT_TRUE(result.err.contains(S("\"fusermount3 -u %1\"").arg(File("view")))) << result.err.toStdString();
        EXPECT_TRUE(result.out.isEmpty());
        // The command named clears it.
        QProcess unmount;
        // Running the very command named in the message must succeed.
        unmount.start(S("fusermount3"), {S("-u"), File("view")});
        ASSERT_TRUE(unmount.waitForFinished(30000));
        EXPECT_EQ(unmount.exitCode(), 0) << unmount.readAllStandardError().toStdString();
    }
    // Once it has run, a new mount at the same place works and serves the converted bytes.
    const auto mount = Mount();
    ASSERT_TRUE(mount->Mounted());
    EXPECT_EQ(ReadPath(Bytes("view/Song.mp3")), m_plain);
}
