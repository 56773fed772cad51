// SPDX-License-Identifier: GPL-3.0-or-later
#include "Syncing.h"

#include "AppError.h"
#include "BatchConversion.h"
#include "Codec.h"
#include "FileConverter.h"
#include "FileErrors.h"
#include "FileNames.h"
#include "Language.h"
#include "Mp3FileProbe.h"
#include "PathBytes.h"
#include "ReplacementFile.h"
#include "SmallFile.h"
#include "TargetExtension.h"
#include "mzkUtilsProgress.h"
#include "mzkUtilsWalker.h"

#include <QCryptographicHash>
#include <QRandomGenerator>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <fcntl.h>
#include <mutex>
#include <optional>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace {
const QByteArray FingerprintLabel = "tolvane sync key fingerprint 1";
constexpr int SaltBytes = 16;

// Appends a slash only when missing, so "music" and "music/" both give "music/"; every source,
// target and state path below is built by plain concatenation on this.
QString WithSlash(const QString& folder) {
    return folder.endsWith(u'/') ? folder : folder + u'/';
}

// The extension walked as sources; called with the opposite flag it gives the extension targets
// carry, as the orphan walk in PlanSync does.
QString SourceExtension(bool scramble) {
    return scramble ? QStringLiteral(".mp3") : QStringLiteral(".smp");
}

// The status of what a path names (through links); none when it cannot be had.
std::optional<struct stat> StatusOf(const QString& path) {
    // stat follows links, so a link to a file reports the file, and a broken link gives none.
    struct stat info {};
    if (::stat(PathToBytes(path).constData(), &info) != 0)
        return std::nullopt;
    return info;
}

bool IsRegular(const std::optional<struct stat>& info) {
    return info && S_ISREG(info->st_mode);
}

// The name with its extension in every other mix of capitals (a to z only), e.g. "a.MP3" for "a.mp3".
QStringList OtherCapitals(const QString& path) {
    // The stem is the name with the extension chopped off, so the dot is part of the extension and
    // is kept as it is, having no capital.
    const QString extension = ExtractFileExt(path);
    const QString stem = path.chopped(extension.size());
    QStringList names{stem};
    // Each letter of the extension doubles the names: for "a.Mp3" the loop builds "a.mp3",
    // "a.mP3", "a.Mp3", "a.MP3", and removing the path itself leaves three. Characters outside a
    // to z get one form only.
    for (const QChar c : extension) {
        QStringList longer;
        const QChar lower = c.toLatin1() >= 'A' && c.toLatin1() <= 'Z' ? QChar(c.unicode() + 32) : c;
        const QChar upper = lower.toLatin1() >= 'a' && lower.toLatin1() <= 'z' ? QChar(lower.unicode() - 32) : lower;
        for (const QString& name : names) {
            longer << name + lower;
            if (upper != lower)
                longer << name + upper;
        }
        names = std::move(longer);
    }
    names.removeAll(path);
    return names;
}

// Two sources share a target only when their extensions differ in capitals; a name in the capitals
// sync writes is met by the check of the other one, so the common case costs nothing.
void CheckSharedTarget(const QString& source, bool scramble) {
    if (ExtractFileExt(source) == SourceExtension(scramble))
        return;
    // Any other spelling of the extension that is a regular file would map to the same target, so
    // the first one found raises the error naming both sources.
    for (const QString& other : OtherCapitals(source))
        if (IsRegular(StatusOf(other)))
            ThrowSharedDestination(other, source, TargetFileName(source));
}

bool SameTime(const struct timespec& a, const struct timespec& b) {
    return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec;
}

bool UpToDate(const struct stat& source, const QString& target, bool sameSize) {
    const std::optional<struct stat> info = StatusOf(target);
    // The modification times must match to the nanosecond; a missing target, or one that is no
    // regular file, is never up to date.
    return IsRegular(info) && (!sameSize || info->st_size == source.st_size) && SameTime(info->st_mtim, source.st_mtim);
}

// Whether the key in force unscrambles a ".smp" file into MP3; a file that cannot be read does not fit.
bool FitsKeyInForce(const QString& smpFile) {
    try {
        // Only AppError becomes "does not fit"; anything else the probe raises reaches the
        // planner.
        return Mp3FileProbe(smpFile).Verdict(*Algorithm()) == Mp3Verdict::Mp3;
    } catch (const AppError&) {
        return false;
    }
}

struct SyncState {
    QByteArray salt;
    QByteArray fingerprint;
};

std::optional<SyncState> ReadSyncState(const QString& destination) {
    // No state file gives none, which PlanSync treats as a destination with no key recorded. Lines
    // other than "salt=" and "key=" are ignored, and a later line with the same prefix overrides
    // an earlier one.
    const std::optional<QByteArray> content = ReadSmallFile(SyncStateFile(destination));
    if (!content)
        return std::nullopt;
    SyncState state;
    for (const QByteArray& line : content->split('\n')) {
        if (line.startsWith("salt="))
            state.salt = QByteArray::fromHex(line.mid(5).trimmed());
        else if (line.startsWith("key="))
            state.fingerprint = line.mid(4).trimmed();
    }
    return state;
}

void WriteSyncState(const QString& destination) {
    // A fresh salt is drawn on each write, so the recorded fingerprint differs between writes even
    // for the same key.
    QByteArray salt(SaltBytes, Qt::Uninitialized);
    QRandomGenerator::system()->generate(salt.begin(), salt.end());
    // Written through ReplacementFile and committed, so a reader sees either the previous state
    // file or the complete new one.
    ReplacementFile file(SyncStateFile(destination), FileAccess::Shared);
    file.Write("salt=" + salt.toHex() + "\nkey=" + KeyFingerprint(*Algorithm(), salt) + '\n');
    file.Commit();
}

// The file error of that kind for errno.
AppError FileErrorOf(FileError kind, const QString& path) {
    // errno is read first, before any other call can change it; the raised error is caught and
    // returned so callers can hand it to onFailed without unwinding.
    const int error = errno;
    try {
        ThrowFileError(kind, path, error);
    } catch (const AppError& raised) {
        return raised;
    }
}

// Makes the folder and those above it that are missing; a folder made meanwhile by another
// thread is as good. Raises the create error of the target that needs it.
void MakeFolders(const QByteArray& folder, const QString& target) {
    // EEXIST counts as made, which also covers another worker making the same folder at the same
    // moment.
    if (folder.isEmpty() || ::mkdir(folder.constData(), 0777) == 0 || errno == EEXIST)
        return;
    if (errno != ENOENT)
        ThrowFileError(FileError::Create, target, errno);
    // Searching from the second-to-last byte steps over a trailing slash. For "/a/b/c" with "/a"
    // missing: "/a/b/c" fails with ENOENT, then "/a/b" too, "/a" is made, then "/a/b", then
    // "/a/b/c" on the way back.
    const qsizetype slash = folder.lastIndexOf('/', folder.size() - 2);
    // No parent left to make: "/a" (slash at 0) or a relative "a" (no slash) cannot be created, so
    // ENOENT is raised for the target.
    if (slash <= 0)
        ThrowFileError(FileError::Create, target, ENOENT);
    MakeFolders(folder.left(slash), target);
    if (::mkdir(folder.constData(), 0777) != 0 && errno != EEXIST)
        ThrowFileError(FileError::Create, target, errno);
}

void MakeFolderOf(const QString& target) {
    const QByteArray path = PathToBytes(target);
    // The folder is everything before the last slash; a target with no slash gives an empty
    // folder, which MakeFolders takes as nothing to make.
    MakeFolders(path.left(std::max<qsizetype>(0, path.lastIndexOf('/'))), target);
}

// Whether a target's size is that of its source: not when the result of unscrambling is levelled.
bool SameSizeTargets(const SyncRequest& request) {
    // Scrambling, or unscrambling without levelling, keeps the size; only levelled unscrambling
    // gives results that are compared by time alone.
    return request.scramble || !request.levelling.enabled;
}

// Converts one planned file. A levelled result gets its source's time only once it is levelled
// (ConvertLevelling), so a run killed before that converts it again.
void Convert(const SyncRequest& request, const SyncFile& file) {
    const QString target = SyncTargetPath(request, file);
    // Sources lie at any depth, so the target's folders are made before the conversion opens the
    // target.
    MakeFolderOf(target);
    ConvertFileCore(SyncSourcePath(request, file), target, request.scramble,
                    {.mp3Side = {}, .keepSourceTime = SameSizeTargets(request)});
}

// The same, for a worker: the error it raised, if any; OperationInterrupted passes.
std::optional<AppError> TryConvert(const SyncRequest& request, const SyncFile& file) {
    try {
        Convert(request, file);
        return std::nullopt;
    } catch (const AppError& error) {
        return error;
    } catch (const OperationInterrupted&) {
        throw;
    } catch (const std::exception& error) {
        return AppError(QString::fromLocal8Bit(error.what()));
    }
}

QString Megabytes(qint64 bytes) {
    // Decimal megabytes with one decimal place: 1234567 bytes gives "1.2 MB".
    return QString::number(double(bytes) / 1e6, 'f', 1) + QStringLiteral(" MB");
}

QString Duration(std::chrono::seconds time) {
    const auto seconds = time.count();
    const QString minutesAndSeconds =
        QStringLiteral("%1:%2").arg(seconds / 60 % 60).arg(seconds % 60, 2, 10, QChar(u'0'));
    // Minutes and seconds alone below an hour (75 s gives "1:15"); above, minutes are padded to
    // two digits behind the hours (3725 s gives "1:02:05").
    return seconds >= 3600 ? QStringLiteral("%1:%2").arg(seconds / 3600).arg(minutesAndSeconds.rightJustified(5, u'0'))
                           : minutesAndSeconds;
}

// The sync's progress level: steps of bytes, the counts and the time left in its text.
class SyncProgress {
public:
    SyncProgress(qsizetype files, qint64 bytes)
        : m_files(files), m_bytes(bytes), m_steps(ProgressStepsFor(bytes)),
          m_level(m_steps.count, Line(0, 0), 3, MessageText(Text::PLEASE_WAIT), true),
          m_start(std::chrono::steady_clock::now()) {}

    void Done(qint64 bytes) {
        ++m_filesDone;
        m_bytesDone += bytes;
        // Steps are rounded up: with 100 bytes per step, 1 byte done already makes one step. Only
        // the difference from m_stepped is passed, so the level is never advanced twice for the
        // same bytes.
        const int steps = int((m_bytesDone + m_steps.bytesPerStep - 1) / m_steps.bytesPerStep);
        const auto elapsed = std::chrono::steady_clock::now() - m_start;
        const auto left = std::chrono::duration_cast<std::chrono::seconds>(
            m_bytesDone > 0 ? elapsed * double(m_bytes - m_bytesDone) / double(m_bytesDone) : elapsed * 0);
        m_level.Step(steps - m_stepped, Line(m_filesDone, m_bytesDone, left));
        m_stepped = steps;
    }

private:
    QString Line(qsizetype files, qint64 bytes, std::optional<std::chrono::seconds> left = {}) const {
        return FormatText(MessageText(Text::SYNC_PROGRESS),
                          {QString::number(files), QString::number(m_files), Megabytes(bytes), Megabytes(m_bytes),
                           left ? Duration(*left) : QStringLiteral("?")});
    }

    qsizetype m_files;
    qint64 m_bytes;
    ProgressSteps m_steps;
    ProgressLevel m_level;
    std::chrono::steady_clock::time_point m_start;
    qsizetype m_filesDone = 0;
    qint64 m_bytesDone = 0;
    int m_stepped = 0;
};

// What a worker thread tells the calling thread about one file.
struct Finished {
    // An index into plan.conversions, so the calling thread looks up the file itself and only the
    // result crosses threads.
    std::size_t index;
    std::optional<AppError> error;
};

using FailureEvent = std::function<void(const QString& file, const AppError& error)>;

// Counts a converted file, tells a failed one and shows the progress; true while no cancel is asked for.
bool Count(const SyncRequest& request, const SyncFile& file, const std::optional<AppError>& error,
           SyncProgress& progress, const FailureEvent& onFailed, SyncResult& result) {
    if (error) {
        ++result.failed;
        onFailed(SyncSourcePath(request, file), *error);
    } else {
        ++result.converted;
    }
    // Failed files advance the bytes too, so the level reaches its end once every planned file was
    // tried.
    progress.Done(file.size);
    return !ProgressCancelled();
}

// Converts the plan's files on `jobs` threads (one: on the calling thread); the calling thread shows
// the progress and tells the failures. A cancel starts no new file; false when one was asked for.
bool ConvertOnThreads(const SyncRequest& request, const SyncPlan& plan, SyncProgress& progress,
                      const FailureEvent& onFailed, SyncResult& result) {
    const std::size_t count = plan.conversions.size();
    const int jobs = request.jobs;
    // One job runs on the calling thread, checking for the program's end before each file.
    if (jobs <= 1) {
        for (const SyncFile& file : plan.conversions) {
            if (ApplicationTerminating())
                throw OperationInterrupted();
            if (!Count(request, file, TryConvert(request, file), progress, onFailed, result))
                return false;
        }
        return true;
    }
    std::atomic<std::size_t> next{0};
    std::atomic<bool> cancelled{false};
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<Finished> finished;
    // No more threads than files: 8 jobs and 3 files start 3 workers.
    int running = int(std::min<std::size_t>(std::size_t(jobs), count));
    const auto work = [&] {
        const ProgressSilenced silenced;
        try {
            // The atomic increment hands each index to exactly one worker; cancelled and the
            // terminate flag are checked before taking the next index, so a file under way is
            // finished but no new one begins.
            for (std::size_t index; !cancelled && !ApplicationTerminating() && (index = next++) < count;) {
                Finished done{index, TryConvert(request, plan.conversions[index])};
                // The result is queued under the mutex and the waiting calling thread is woken to
                // count it.
                const std::lock_guard lock(mutex);
                finished.push_back(std::move(done));
                changed.notify_one();
            }
        } catch (const OperationInterrupted&) {
            // The program is ending: the caller raises it once every worker stopped.
        }
        // The count drops under the same mutex as the pushes, so running reaches zero only after
        // the last result of that worker is queued.
        const std::lock_guard lock(mutex);
        --running;
        changed.notify_one();
    };
    std::vector<std::jthread> threads;
    for (int i = running; i > 0; --i)
        threads.emplace_back(work);
    std::unique_lock lock(mutex);
    for (;;) {
        changed.wait(lock, [&] { return !finished.empty() || running == 0; });
        // The loop ends only when the queue is empty and no worker runs, so every finished file is
        // counted, even after a cancel.
        if (finished.empty())
            break;
        const Finished done = std::move(finished.front());
        finished.pop_front();
        // The lock is dropped while counting, so workers can queue results meanwhile, and onFailed
        // and the progress run on this thread only.
        lock.unlock();
        if (!Count(request, plan.conversions[done.index], done.error, progress, onFailed, result))
            cancelled = true;
        lock.lock();
    }
    // The lock, declared after the threads, is released first on return; the jthreads then join. A
    // program ending stops the workers quietly and CarryOutSync raises it.
    return !cancelled;
}

// Converts the plan's files one at a time, their MP3 sides levelled as a batch levels them. A levelled
// result gets the time its source had before the conversion.
void ConvertLevelling(const SyncRequest& request, const SyncPlan& plan, SyncProgress& progress,
                      const FailureEvent& onFailed, SyncResult& result) {
    // A copy, so the resultLevelled hook can be set without touching the request.
    LevellingPlan levelling = request.levelling;
    std::vector<Conversion> conversions;
    conversions.reserve(plan.conversions.size());
    for (const SyncFile& file : plan.conversions)
        conversions.push_back({SyncSourcePath(request, file), SyncTargetPath(request, file)});
    // Times are taken before each conversion; a source changed while it was converted then keeps a
    // newer time than its target, and the next run converts it again.
    std::vector<struct timespec> sourceTimes(conversions.size());
    levelling.resultLevelled = [&](std::size_t index) {
        const struct timespec times[2] = {sourceTimes[index], sourceTimes[index]};
        // Both access and modification time are set to the source's modification time, following
        // links. A failure is counted and told with the target's path.
        if (::utimensat(AT_FDCWD, PathToBytes(conversions[index].destination).constData(), times, 0) != 0) {
            ++result.failed;
            onFailed(conversions[index].destination, FileErrorOf(FileError::Write, conversions[index].destination));
        }
    };
    bool cancelled = false;
    const BatchOutcome outcome = ConvertLevelled(conversions, levelling, [&](std::size_t index) {
        // A source gone by then leaves its time zeroed.
        if (const std::optional<struct stat> source = StatusOf(conversions[index].source))
            sourceTimes[index] = source->st_mtim;
        if (!Count(request, plan.conversions[index], TryConvert(request, plan.conversions[index]), progress, onFailed,
                   result))
            cancelled = true;
    });
    // A cancel seen here or by the batch itself raises OperationInterrupted.
    if (cancelled || outcome == BatchOutcome::Cancelled)
        throw OperationInterrupted();
}
} // namespace

QString SyncStateFile(const QString& destination) {
    return WithSlash(destination) + QStringLiteral(".tolvane-sync");
}

QByteArray KeyFingerprint(const TAlgorithm& settings, const QByteArray& salt) {
    QCryptographicHash hash(QCryptographicHash::Sha256);
    hash.addData(FingerprintLabel);
    // A zero byte is put between the label and the salt. The three rotation fields are each
    // narrowed to one byte before the key's bytes.
    hash.addData(QByteArray(QByteArray(1, 0) + salt));
    const char rotation[] = {char(settings.RotateKind), char(settings.RotateTime), char(settings.RotateCount)};
    hash.addData(QByteArrayView(rotation, sizeof rotation));
    hash.addData(QByteArrayView(reinterpret_cast<const char*>(settings.Key.data()), qsizetype(settings.Key.size())));
    return hash.result().toHex();
}

QString SyncSourcePath(const SyncRequest& request, const SyncFile& file) {
    return WithSlash(request.source) + file.relative;
}

QString SyncTargetPath(const SyncRequest& request, const SyncFile& file) {
    return WithSlash(request.destination) + TargetFileName(file.relative);
}

SyncPlan PlanSync(const SyncRequest& request, const std::function<void(const QString& path)>& onSkipped) {
    SyncPlan plan;
    const std::optional<SyncState> state = ReadSyncState(request.destination);
    // The recorded fingerprint is recomputed with its own salt and the key in force; a match means
    // the destination was synced with this key.
    const bool keyRecorded = state && state->fingerprint == KeyFingerprint(*Algorithm(), state->salt);
    // Recorded: none. A state file and force: after the conversions. No state file, or another key
    // without force: before them, reached only when no up-to-date file misfits, as the walk raises
    // otherwise.
    plan.keyRecord = keyRecorded ? KeyRecord::None : state && request.force ? KeyRecord::After : KeyRecord::Before;
    // Only a destination recorded with another key, not forced, has its up-to-date files checked.
    const bool checkKey = state && !keyRecorded && !request.force;
    qsizetype misfits = 0;

    const QString sourceFolder = WithSlash(request.source);
    const QString destinationFolder = WithSlash(request.destination);
    WalkDirectory(
        sourceFolder, SourceExtension(request.scramble), true,
        [&](const QString& path) {
            CheckSharedTarget(path, request.scramble);
            const std::optional<struct stat> source = StatusOf(path);
            if (!IsRegular(source))
                return; // gone since it was listed
            // The relative path is what follows the source folder; the size feeds the progress
            // level.
            SyncFile file{path.mid(sourceFolder.size()), source->st_size};
            if (!request.force) {
                const QString target = destinationFolder + TargetFileName(file.relative);
                // With force this check is skipped, so every source is planned.
                if (UpToDate(*source, target, SameSizeTargets(request))) {
                    ++plan.upToDate;
                    // The ".smp" side is checked: the target when scrambling, the source when
                    // unscrambling. Files to convert are not checked, as they are rewritten with
                    // the key in force.
                    if (checkKey && !FitsKeyInForce(request.scramble ? target : path))
                        ++misfits;
                    return;
                }
            }
            plan.bytes += file.size;
            plan.conversions.push_back(std::move(file));
        },
        nullptr, QStringLiteral("*.*"), {}, nullptr, onSkipped, ThrowFolderUnreadable);
    // Misfits are counted over the whole walk before raising, so the message gives their total.
    if (misfits > 0)
        throw AppError(FormatText(MessageText(Text::SYNC_KEY_CHANGED),
                                  {PathForDisplay(request.destination), QString::number(misfits)}),
                       {Text::SYNC_KEY_CHANGED, {}, {request.destination, QString::number(misfits)}});

    // A destination that does not exist yet holds no orphans, so its walk is skipped.
    if (request.removeOrphans && IsExistingFolder(request.destination)) {
        const QString targetExtension = SourceExtension(!request.scramble);
        WalkDirectory(
            destinationFolder, targetExtension, true,
            [&](const QString& target) {
                // Only names sync writes: the extension in its capitals.
                if (ExtractFileExt(target) != targetExtension)
                    return;
                // The source is rebuilt with the lowercase source extension; other capitals are
                // tried next, as a source named "x.MP3" also writes "x.smp".
                const QString source = ChangeFileExt(sourceFolder + target.mid(destinationFolder.size()),
                                                     SourceExtension(request.scramble));
                if (IsRegular(StatusOf(source)))
                    return;
                for (const QString& other : OtherCapitals(source))
                    if (IsRegular(StatusOf(other)))
                        return;
                plan.removals.append(target);
            },
            nullptr, QStringLiteral("*.*"), {}, nullptr, {}, ThrowFolderUnreadable);
    }
    return plan;
}

SyncResult CarryOutSync(const SyncRequest& request, const SyncPlan& plan,
                        const std::function<void(const QString& file, const AppError& error)>& onFailed) {
    SyncResult result;
    if (plan.keyRecord == KeyRecord::Before) {
        // The destination is made first, with the state file named in any error, since the state
        // file is written before any conversion made the folder.
        MakeFolders(PathToBytes(request.destination), SyncStateFile(request.destination));
        WriteSyncState(request.destination);
    }
    for (const QString& target : plan.removals) {
        // A target already gone counts as removed.
        if (::unlink(PathToBytes(target).constData()) == 0 || errno == ENOENT) {
            ++result.removed;
            continue;
        }
        ++result.failed;
        onFailed(target, FileErrorOf(FileError::Delete, target));
    }
    if (!plan.conversions.empty()) {
        SyncProgress progress(qsizetype(plan.conversions.size()), plan.bytes);
        // The levelling path raises OperationInterrupted itself; the threaded one returns false on
        // a cancel.
        if (request.levelling.enabled)
            ConvertLevelling(request, plan, progress, onFailed, result);
        else if (!ConvertOnThreads(request, plan, progress, onFailed, result))
            throw OperationInterrupted();
    }
    // Workers stop quietly when the program ends; this raises it once they all did.
    if (ApplicationTerminating())
        throw OperationInterrupted();
    // A forced run with any failure keeps the old record, so the next run plans against the
    // previous state again.
    if (plan.keyRecord == KeyRecord::After && result.failed == 0)
        WriteSyncState(request.destination);
    return result;
}
