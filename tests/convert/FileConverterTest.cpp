// SPDX-License-Identifier: GPL-3.0-or-later
#include "FileConverter.h"
#include "AppError.h"
#include "ConvertFixture.h"
#include "FsyncRecorder.h"
#include "Language.h"
#include "RecordingProgressWindow.h"
#include "mzkUtilsWalker.h"

#include <QFile>
#include <QScopeGuard>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {
using FileConverterTest = ConvertFixture;

QString ErrorOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const AppError& error) {
        return error.text();
    }
    return {};
}

QString Cause(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

TEST_F(FileConverterTest, BytesAndStepsFollowTheBlocks) {
    const struct {
        qsizetype size;
        int steps;
    } cases[] = {{0, 0}, {1, 1}, {1024, 1}, {1025, 2}, {3 * 1024 * 1024 + 5, 3 * 1024 + 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        RecordingProgress progress;
        const QByteArray original = RandomBytes(c.size);
        WriteAll(File("in.mp3"), original);
        ConvertFileCore(File("in.mp3"), File("out.smp"), true);
        EXPECT_EQ(ReadAll(File("out.smp")), Transformed(original, true));
        ASSERT_EQ(progress->closed.size(), 1u);
        EXPECT_EQ(progress->closed[0].steps, c.steps);
        EXPECT_EQ(progress->closed[0].position, c.steps);
        EXPECT_EQ(progress->stepCalls, c.steps) << "one step per block";
        EXPECT_EQ(progress->closed[0].text, S("Convirtiendo archivo ..."));
        EXPECT_FALSE(progress->closed[0].showCancel);
        EXPECT_EQ(progress->captions, QStringList{S("Por favor espere ...")});
        EXPECT_EQ(progress->windowsDestroyed, 1);
        EXPECT_EQ(Names(), QStringList({S("in.mp3"), S("out.smp")})) << "nothing else is left";
    }
}

TEST_F(FileConverterTest, RoundTripGivesTheFileBackAndEveryFileStartsAtKeyPositionZero) {
    const QByteArray original = RandomBytes(70001);
    WriteAll(File("song.mp3"), original);
    WriteAll(File("other.mp3"), RandomBytes(333));
    ConvertFileCore(File("song.mp3"), File("first.smp"), true);
    ConvertFileCore(File("other.mp3"), File("other.smp"), true);
    ConvertFileCore(File("song.mp3"), File("second.smp"), true);
    EXPECT_EQ(ReadAll(File("first.smp")), ReadAll(File("second.smp")));
    EXPECT_NE(ReadAll(File("first.smp")), original);
    ConvertFileCore(File("first.smp"), File("back.mp3"), false);
    EXPECT_EQ(ReadAll(File("back.mp3")), original);
}

TEST_F(FileConverterTest, AnExistingDestinationIsReplacedAndKeepsItsPermissions) {
    const QByteArray original = RandomBytes(2000);
    WriteAll(File("a.mp3"), original);
    WriteAll(File("a.smp"), RandomBytes(50000));
    const QByteArray name = QFile::encodeName(File("a.smp"));
    ASSERT_EQ(::chmod(name.constData(), 02640), 0);
    // Another owner and group, where this process may give them (as the superuser).
    const bool mayChown = ::geteuid() == 0;
    if (mayChown) {
        ASSERT_EQ(::chown(name.constData(), 65534, 65534), 0);
    }
    ConvertFileCore(File("a.mp3"), File("a.smp"), true);
    EXPECT_EQ(ReadAll(File("a.smp")), Transformed(original, true));
    struct stat info {};
    ASSERT_EQ(::stat(name.constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 02640u);
    if (mayChown) {
        EXPECT_EQ(info.st_uid, 65534u);
        EXPECT_EQ(info.st_gid, 65534u);
    }
}

// Replacing is durable: the new content is flushed before the rename and the folder after it, so
// a power loss leaves the old file or the new one. A new destination is not flushed.
TEST_F(FileConverterTest, AReplacedDestinationIsFlushedBeforeAndAfterItsRename) {
    WriteAll(File("a.mp3"), RandomBytes(5000));
    FlushedPaths().clear();
    ConvertFileCore(File("a.mp3"), File("a.smp"), true);
    EXPECT_EQ(FlushedPaths(), QStringList()) << "a new destination needs no flush";

    ConvertFileCore(File("a.mp3"), File("a.smp"), true);
    ASSERT_EQ(FlushedPaths().size(), 2);
    // The new content, before it has the destination's name (it has none yet, or one of ours).
    EXPECT_TRUE(FlushedPaths()[0].startsWith(File("")) && FlushedPaths()[0] != File("a.smp"))
        << FlushedPaths()[0].toStdString();
    EXPECT_EQ(FlushedPaths()[1], m_dir.path());
}

// When the folder's flush after the rename fails, the destination holds the new content already: the
// error says that it was written but may not survive a power loss, not that it could not be written.
TEST_F(FileConverterTest, AFailedFolderFlushSaysTheFileWasWritten) {
    WriteAll(File("a.mp3"), RandomBytes(5000));
    WriteAll(File("a.smp"), "old");
    FailingFlushPath() = m_dir.path();
    const auto stopFailing = qScopeGuard([] { FailingFlushPath().clear(); });
    try {
        ConvertFileCore(File("a.mp3"), File("a.smp"), true);
        ADD_FAILURE() << "no error";
    } catch (const AppError& error) {
        EXPECT_EQ(error.text(),
                  u"The file \"" + File("a.smp") + u"\" was written but may not survive a power loss. " + Cause(EIO));
        EXPECT_EQ(MessageOf(error), FormatText(MessageText(Text::NOT_DURABLE), {File("a.smp"), SystemReason(EIO)}));
    }
    EXPECT_EQ(ReadAll(File("a.smp")).size(), 5000);
}

// A new result takes the source's permission bits under the umask, as cp gives them; a replaced one
// keeps its own mode.
TEST_F(FileConverterTest, ANewResultTakesTheSourcesPermissions) {
    WriteAll(File("a.mp3"), RandomBytes(5000));
    const struct {
        mode_t source;
        mode_t mask;
        mode_t result;
    } cases[] = {{0600, 022, 0600}, {0640, 022, 0640}, {0666, 022, 0644}, {0644, 077, 0600}, {04755, 022, 0755}};
    for (const auto& c : cases) {
        ASSERT_EQ(::chmod(QFile::encodeName(File("a.mp3")).constData(), c.source), 0);
        QFile::remove(File("a.smp"));
        const mode_t previous = ::umask(c.mask);
        ConvertFileCore(File("a.mp3"), File("a.smp"), true);
        ::umask(previous);
        EXPECT_EQ(FileMode(File("a.smp")), c.result) << std::oct << c.source << " " << c.mask;
    }
    ASSERT_EQ(::chmod(QFile::encodeName(File("a.smp")).constData(), 0604), 0);
    ConvertFileCore(File("a.mp3"), File("a.smp"), true);
    EXPECT_EQ(FileMode(File("a.smp")), 0604);
}

// A shutdown signal (the application's terminate flag) ends a conversion at its next chunk: the
// temporary file goes, an existing destination keeps its content.
TEST_F(FileConverterTest, AConversionStopsAtTheNextChunkWhenTheProgramIsEnding) {
    WriteAll(File("a.mp3"), RandomBytes(3 << 20));
    for (const bool existing : {false, true}) {
        SCOPED_TRACE(existing);
        if (existing)
            WriteAll(File("a.smp"), "old");
        RecordingProgress progress;
        progress->onStep = [&] {
            if (progress->stepCalls == 300)
                SetApplicationTerminating(true);
        };
        EXPECT_THROW(ConvertFileCore(File("a.mp3"), File("a.smp"), true), OperationInterrupted);
        SetApplicationTerminating(false);
        EXPECT_LT(progress->stepCalls, 1024) << "stopped at the next chunk, not at the end";
        EXPECT_EQ(Names(), existing ? QStringList({S("a.mp3"), S("a.smp")}) : QStringList({S("a.mp3")}));
        if (existing) {
            EXPECT_EQ(ReadAll(File("a.smp")), "old");
        }
    }
}

// One step per 1024-byte block while their number fits an int; past 2 TiB, steps of a whole number
// of blocks, still covering the file and still moving in whole percent.
TEST(ProgressStepsTest, TheStepCountFitsAnIntForFilesOf2TiBAndMore) {
    constexpr qint64 TiB = qint64(1) << 40;
    const struct {
        qint64 size;
        int count;
        qint64 bytesPerStep;
    } cases[] = {
        {0, 0, 1024},
        {1025, 2, 1024},
        {2 * TiB - 1024, 0x7FFFFFFF, 1024},
        {2 * TiB, 0x40000000, 2048},
        {2 * TiB + 1, 0x40000001, 2048},
        {16 * TiB, 1908874354, 9 * 1024},
        {qint64(1) << 62, -1, -1}, // only what holds for every size
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        const ProgressSteps steps = ProgressStepsFor(c.size);
        EXPECT_GE(steps.count, 0);
        EXPECT_GE(qint64(steps.count) * steps.bytesPerStep, c.size) << "the steps cover the file";
        EXPECT_LT((qint64(steps.count) - 1) * steps.bytesPerStep, std::max<qint64>(c.size, 1));
        EXPECT_EQ(steps.bytesPerStep % 1024, 0);
        if (c.count >= 0) {
            EXPECT_EQ(steps.count, c.count);
            EXPECT_EQ(steps.bytesPerStep, c.bytesPerStep);
        }
        EXPECT_GE(steps.count, c.size >= TiB ? 100 : 0) << "whole percents still move";
    }
}

TEST_F(FileConverterTest, TheSourceItselfUnderAnyNameIsRefusedBeforeAnythingIsWritten) {
    const QByteArray original = RandomBytes(5000);
    WriteAll(File("a.mp3"), original);
    ASSERT_TRUE(QFile::link(File("a.mp3"), File("symlink.smp")));
    ASSERT_EQ(::link(QFile::encodeName(File("a.mp3")).constData(), QFile::encodeName(File("hard.smp")).constData()), 0);
    for (const char* name : {"a.mp3", "symlink.smp", "hard.smp"}) {
        RecordingProgress progress;
        EXPECT_EQ(ErrorOf([&] { ConvertFileCore(File("a.mp3"), File(name), true); }),
                  S("Cannot create file \"%1\". %2").arg(File(name), Cause(EBUSY)));
        EXPECT_EQ(ReadAll(File("a.mp3")), original) << name;
        EXPECT_EQ(progress->windowsMade, 0);
    }
    EXPECT_EQ(Names(), QStringList({S("a.mp3"), S("hard.smp"), S("symlink.smp")}));
}

// A pipe has no size: it is read up to its end, not taken for an empty file.
TEST_F(FileConverterTest, APipeIsReadUpToItsEnd) {
    const QByteArray original = RandomBytes(300 * 1024 + 7);
    const QByteArray pipe = QFile::encodeName(File("pipe.mp3"));
    ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);
    ::signal(SIGPIPE, SIG_IGN); // a reader that stops early fails the test instead of ending it
    std::thread writer([&] {
        const int fd = ::open(pipe.constData(), O_WRONLY | O_CLOEXEC);
        for (qsizetype done = 0; fd >= 0 && done < original.size();) {
            const ssize_t written = ::write(fd, original.constData() + done, std::size_t(original.size() - done));
            if (written <= 0)
                break;
            done += written;
        }
        ::close(fd);
    });
    RecordingProgress progress;
    ConvertFileCore(File("pipe.mp3"), File("out.smp"), true);
    writer.join();
    EXPECT_EQ(ReadAll(File("out.smp")), Transformed(original, true));
    EXPECT_EQ(progress->stepCalls, 301) << "one step per block";
}

TEST_F(FileConverterTest, OpenAndCreateErrorsNameTheFullPath) {
    WriteAll(File("a.mp3"), "abc");
    ASSERT_TRUE(QDir::setCurrent(m_dir.path()));
    EXPECT_EQ(ErrorOf([&] { ConvertFileCore(S("missing.mp3"), S("out.smp"), true); }),
              S("Cannot open file \"%1\". %2").arg(File("missing.mp3"), Cause(ENOENT)));
    EXPECT_EQ(ErrorOf([&] { ConvertFileCore(S("a.mp3"), S("nofolder/out.smp"), true); }),
              S("Cannot create file \"%1\". %2").arg(File("nofolder/out.smp"), Cause(ENOENT)));
    ASSERT_TRUE(QDir().mkdir(File("folder.smp")));
    EXPECT_EQ(ErrorOf([&] { ConvertFileCore(File("a.mp3"), File("folder.smp"), true); }),
              S("Cannot create file \"%1\". %2").arg(File("folder.smp"), Cause(EISDIR)));
    EXPECT_EQ(ErrorOf([&] { ConvertFileCore(File("folder.smp"), File("x.mp3"), false); }),
              S("Cannot open file \"%1\". %2").arg(File("folder.smp"), Cause(EISDIR)));
    EXPECT_EQ(Names(), QStringList({S("a.mp3"), S("folder.smp")}));
    ASSERT_TRUE(QDir::setCurrent(QDir::tempPath()));
}

// Only a regular file is replaced: a pipe or a device of that name would be destroyed by the rename.
TEST_F(FileConverterTest, ADestinationThatIsNoRegularFileIsACreateError) {
    WriteAll(File("a.mp3"), "abc");
    const QByteArray pipe = QFile::encodeName(File("pipe.smp"));
    ASSERT_EQ(::mkfifo(pipe.constData(), 0600), 0);
    ASSERT_TRUE(QFile::link(File("pipe.smp"), File("link.smp")));
    for (const char* name : {"pipe.smp", "link.smp"})
        EXPECT_EQ(ErrorOf([&] { ConvertFileCore(File("a.mp3"), File(name), true); }),
                  S("Cannot create file \"%1\". %2").arg(File(name), Cause(ENOTSUP)));
    struct stat info {};
    ASSERT_EQ(::stat(pipe.constData(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
    EXPECT_EQ(Names(), QStringList({S("a.mp3"), S("link.smp")})) << "nothing else is left";
}

// Runs action in a child process prepared by prepareChild; returns what the child reports through a pipe.
QByteArray RunInChild(const std::function<void()>& prepareChild, const std::function<QByteArray()>& action) {
    int fds[2];
    if (::pipe(fds) != 0)
        return "no pipe";
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(fds[0]);
        prepareChild();
        const QByteArray report = action();
        [[maybe_unused]] const auto written = ::write(fds[1], report.constData(), size_t(report.size()));
        ::_exit(0);
    }
    ::close(fds[1]);
    QByteArray report;
    char chunk[512];
    for (ssize_t got; (got = ::read(fds[0], chunk, sizeof chunk)) > 0;)
        report.append(chunk, got);
    ::close(fds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    return report;
}

// A child whose files may not grow beyond limit bytes.
QByteArray RunWithFileSizeLimit(rlim_t limit, const std::function<QByteArray()>& action) {
    return RunInChild(
        [limit] {
            ::signal(SIGXFSZ, SIG_IGN);
            const rlimit rl{limit, limit};
            ::setrlimit(RLIMIT_FSIZE, &rl);
        },
        action);
}

// A child bound by file permissions: the superuser's child becomes the unprivileged user "nobody".
QByteArray RunWithoutPrivileges(const std::function<QByteArray()>& action) {
    return RunInChild(
        [] {
            constexpr uid_t nobody = 65534;
            if (::geteuid() == 0 && (::setgid(nobody) != 0 || ::setuid(nobody) != 0))
                ::_exit(1);
        },
        action);
}

TEST_F(FileConverterTest, ADestinationOrFolderWeMayNotWriteIsACreateError) {
    // The folder is open to everyone, so that only the permissions set below stand in the way.
    ASSERT_TRUE(QFile::setPermissions(m_dir.path(), QFileDevice::Permissions(0x7777)));
    WriteAll(File("a.mp3"), "abc");
    ASSERT_TRUE(QFile::setPermissions(File("a.mp3"), QFile::ReadOwner | QFile::ReadOther));
    WriteAll(File("locked.smp"), "old");
    ASSERT_TRUE(QFile::setPermissions(File("locked.smp"), QFile::ReadOwner | QFile::ReadOther));
    ASSERT_TRUE(QDir().mkdir(File("closed")));
    ASSERT_TRUE(
        QFile::setPermissions(File("closed"), QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    const QByteArray report = RunWithoutPrivileges([&] {
        return (ErrorOf([&] { ConvertFileCore(File("a.mp3"), File("locked.smp"), true); }) + u'|' +
                ErrorOf([&] { ConvertFileCore(File("a.mp3"), File("closed/a.smp"), true); }))
            .toUtf8();
    });
    EXPECT_EQ(QString::fromUtf8(report), S("Cannot create file \"%1\". %2|Cannot create file \"%3\". %2")
                                             .arg(File("locked.smp"), Cause(EACCES), File("closed/a.smp")));
    EXPECT_EQ(ReadAll(File("locked.smp")), QByteArray("old"));
    EXPECT_EQ(Names(), QStringList({S("a.mp3"), S("closed"), S("locked.smp")}));
    QFile::setPermissions(File("closed"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

TEST_F(FileConverterTest, AFullDiskLeavesNoPartialFileAndTheOldDestination) {
    WriteAll(File("big.mp3"), RandomBytes(300 * 1024));
    WriteAll(File("big.smp"), "old content");
    const QByteArray report = RunWithFileSizeLimit(64 * 1024, [&] {
        RecordingProgress progress;
        const QString error = ErrorOf([&] { ConvertFileCore(File("big.mp3"), File("big.smp"), true); });
        const bool closed = progress->open.empty() && progress->windowsDestroyed == progress->windowsMade;
        return (error + (closed ? S("|closed") : S("|left open"))).toUtf8();
    });
    EXPECT_EQ(QString::fromUtf8(report), S("Cannot write file \"%1\". %2|closed").arg(File("big.smp"), Cause(EFBIG)));
    EXPECT_EQ(ReadAll(File("big.smp")), QByteArray("old content"));
    EXPECT_EQ(Names(), QStringList({S("big.mp3"), S("big.smp")}));
}
} // namespace

namespace {
// The MP3 side is the source when scrambling and the result when unscrambling; the hook hears of it
// before the destination replaces anything, and a refusal from it leaves everything as it was.
TEST_F(FileConverterTest, TheMp3SideIsReportedBeforeTheDestinationIsReplaced) {
    const QByteArray mp3Both = LooksLikeMp3BothWays(RandomBytes(5000), Settings());
    const QByteArray noise = RandomBytes(5000);
    const struct {
        const char* why;
        QByteArray source;
        bool scramble;
        bool looksLikeMp3;
    } cases[] = {
        {"an MP3 scrambled", mp3Both, true, true},
        {"noise scrambled", noise, true, false},
        {"a scrambled MP3 unscrambled", Transformed(mp3Both, true), false, true},
        {"noise unscrambled", noise, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        WriteAll(File("in"), c.source);
        std::optional<bool> heard;
        ConvertHooks hooks;
        hooks.mp3Side = [&](const QString& source, const QString& destination, bool looksLikeMp3) {
            EXPECT_EQ(source, File("in"));
            EXPECT_EQ(destination, File("out"));
            EXPECT_FALSE(QFile::exists(File("out"))) << "heard before the destination is in place";
            heard = looksLikeMp3;
        };
        ConvertFileCore(File("in"), File("out"), c.scramble, hooks);
        EXPECT_EQ(heard, c.looksLikeMp3);
        EXPECT_EQ(ReadAll(File("out")), Transformed(c.source, c.scramble)) << "the conversion is the same";
        QFile::remove(File("out"));
    }

    WriteAll(File("in"), noise);
    WriteAll(File("out"), "old");
    ConvertHooks refusing;
    refusing.mp3Side = [](const QString&, const QString&, bool) { throw AppError(S("refused")); };
    EXPECT_EQ(ErrorOf([&] { ConvertFileCore(File("in"), File("out"), true, refusing); }), S("refused"));
    EXPECT_EQ(ReadAll(File("out")), QByteArray("old"));
    EXPECT_EQ(Names(), QStringList({S("in"), S("out")})) << "nothing else is left";
}
} // namespace
