// SPDX-License-Identifier: GPL-3.0-or-later
#include "LevellingRun.h"

#include "AppError.h"
#include "Dialogs.h"
#include "FileNames.h"
#include "GainProgress.h"
#include "Language.h"
#include "PathBytes.h"
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>
#include <algorithm>
#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// Each read takes at most this many bytes, and ProgressInChunk parses each piece alone, so a
// progress line split across two reads is not recognised.
constexpr qint64 kChunkSize = 255;

struct GainProgram {
    QString name;
    QStringList options;
};

// The extension is compared upper-cased with its dot. The MP3 and AAC family share the options "-r
// -c", WAV gets "-r -y", and any other extension has no program, which the constructor reports.
std::optional<GainProgram> GainProgramFor(const QString& upperExtension) {
    const QStringList rc{QStringLiteral("-r"), QStringLiteral("-c")};
    if (upperExtension == u".MP3")
        return GainProgram{QString::fromLatin1(Mp3GainName), rc};
    if (upperExtension == u".WAV")
        return GainProgram{QStringLiteral("wavegain"), {QStringLiteral("-r"), QStringLiteral("-y")}};
    if (upperExtension == u".AAC" || upperExtension == u".MP4" || upperExtension == u".M4A")
        return GainProgram{QStringLiteral("aacgain"), rc};
    return std::nullopt;
}

// The owner's write permission plays the part of the read-only attribute; a file that this
// process may not write counts as read-only too.
bool IsReadOnly(const QString& fileName) {
    const QByteArray path = PathToBytes(fileName);
    struct stat info {};
    // A failing stat also counts as read-only. So does a missing owner write bit, or a refusal
    // from access for this process.
    return ::stat(path.constData(), &info) != 0 || !(info.st_mode & S_IWUSR) || ::access(path.constData(), W_OK) != 0;
}

NormalizeOutcome NotLevelled(const QString& reason, ErrorEntry entry = {}) {
    return {false, reason, std::move(entry)};
}

// Tells the user, when interactive, and gives the text as the reason.
NormalizeOutcome Refused(bool interactive, Dialogs::Icon icon, const QString& text, ErrorEntry entry) {
    if (interactive)
        TheDialogs().Message(icon, ApplicationTitle(), text);
    return NotLevelled(text, std::move(entry));
}

// Throws on a crash or a nonzero exit code. Complete catches the AppError and turns it into the
// outcome.
void CheckExit(const QProcess& process) {
    const QString name = QFileInfo(process.program()).fileName();
    if (process.exitStatus() != QProcess::NormalExit)
        throw AppError(name + QStringLiteral(" ended abnormally"), {Text::GAIN_ENDED_ABNORMALLY, {}, {name}});
    if (process.exitCode() != 0)
        throw AppError(name + QStringLiteral(" ended with exit status %1").arg(process.exitCode()),
                       {Text::GAIN_EXIT_STATUS, {}, {name, QString::number(process.exitCode())}});
}

} // namespace

// The checks run in order, and the first that fails ends the run at once. m_command is set only
// when all of them pass. Any exception is turned into the outcome, so the constructor itself never
// throws.
LevellingRun::LevellingRun(const QString& fileName, bool interactive) : m_fileName(fileName) {
    try {
        if (!IsExistingFile(fileName)) {
            EndWith(NotLevelled(QStringLiteral("File not found"), {Text::FILE_NOT_FOUND, {}, {fileName}}));
        } else if (IsReadOnly(fileName)) {
            EndWith(Refused(interactive, Dialogs::Icon::Warning,
                            FormatText(MessageText(Text::GAIN_READ_ONLY_BOX), PathForDisplay(fileName)),
                            {Text::GAIN_READ_ONLY, {}, {}}));
        } else if (const std::optional<GainProgram> program = GainProgramFor(UpperCaseAZ(ExtractFileExt(fileName)));
                   !program) {
            EndWith(NotLevelled(QStringLiteral("No gain program for this type of file"),
                                {Text::GAIN_NO_PROGRAM_FOR_TYPE, {}, {}}));
        } else if (const QString path = FindGainProgram(program->name); path.isEmpty()) {
            EndWith(Refused(interactive, Dialogs::Icon::None,
                            FormatText(MessageText(Text::GAIN_PROGRAM_MISSING_BOX), program->name),
                            {Text::GAIN_PROGRAM_MISSING, {}, {program->name}}));
        } else {
            m_command = QStringList{path} + program->options;
        }
    } catch (...) {
        EndWith(FailureOf(std::current_exception()));
    }
}

// Clearing the callback first means the final output read by Complete tells no one. Stop kills a
// running program, and Complete then records its outcome.
LevellingRun::~LevellingRun() {
    // Whoever was told the percentage may be gone already.
    m_onPercent = nullptr;
    Stop();
    if (!m_ended && m_process)
        Complete();
}

void LevellingRun::Start(const QByteArray& folder, const QString& name) {
    // A run starts at most one process. Start is ignored after the run has ended, including a run
    // that the constructor ended.
    if (m_ended || m_process)
        return;
    try {
        m_process = std::make_unique<QProcess>();
        // Merged channels let progress printed on standard error be parsed along with standard
        // output.
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        // Nothing to read: in a process group of its own a read of the terminal would stop it.
        m_process->setStandardInputFile(QProcess::nullDevice());
        // Its own process group: the terminal's Ctrl-C goes to the foreground group, this program's,
        // and Stop ends the program with whatever it started. It runs in the file's folder, which
        // reaches it byte for byte, whatever the bytes of the folder's name.
        m_process->setChildProcessModifier([folder] {
            ::setpgid(0, 0);
            // When the folder cannot be entered, the child exits with status 127 without running
            // the gain program.
            if (::chdir(folder.constData()) != 0)
                ::_exit(127);
        });
        // The file is passed as "./name", relative to the folder, so a name beginning with "-"
        // cannot be read as an option.
        m_process->start(m_command.first(), m_command.mid(1) + QStringList{QStringLiteral("./") + name},
                         QIODevice::ReadOnly);
        if (!m_process->waitForStarted(-1)) {
            m_process.reset();
            EndWith(NotLevelled(QStringLiteral("Could not execute command line!"), {Text::GAIN_NOT_STARTED, {}, {}}));
        }
    } catch (...) {
        m_process.reset();
        EndWith(FailureOf(std::current_exception()));
    }
}

QString LevellingRun::ProgramName() const {
    return m_command.isEmpty() ? QString() : QFileInfo(m_command.first()).fileName();
}

// setpgid made the child the leader of a group whose id equals its pid, so the negative pid kills
// the whole group. Stop does not end the run; the next Ended or the destructor completes it, and
// CheckExit then reports the abnormal end.
void LevellingRun::Stop() {
    if (!m_process || m_process->state() == QProcess::NotRunning)
        return;
    if (const qint64 pid = m_process->processId(); pid > 0)
        ::kill(-pid_t(pid), SIGKILL);
    m_process->waitForFinished(-1);
}

// Returns false before Start. Output is read before the state is checked, so percentages arrive
// before the end is recorded.
bool LevellingRun::Ended() {
    if (m_ended)
        return true;
    if (!m_process)
        return false;
    ReadOutput();
    if (m_process->state() != QProcess::NotRunning)
        return false;
    Complete();
    return true;
}

// Output whose percentage cannot be read ends the reading of percentages, not the run: the
// reason is given once the program has ended.
void LevellingRun::ReadOutput() {
    while (m_process->bytesAvailable() > 0) {
        const QByteArray chunk = m_process->read(kChunkSize);
        // After a failure, later chunks are still read but dropped, so the available output is
        // consumed.
        if (m_unreadable)
            continue;
        try {
            const std::optional<int> percent = ProgressInChunk(chunk);
            // Only a greater value, capped at 100, is kept. For example, 60 followed by 55 leaves
            // 60, so Percent never falls.
            if (!percent || std::min(*percent, 100) <= m_percent)
                continue;
            m_percent = std::min(*percent, 100);
        } catch (const AppError& error) {
            m_unreadable = NotLevelled(error.text(), error.entry());
            continue;
        }
        // The callback is called outside the try block, so an AppError it raises is not taken for
        // unreadable output.
        if (m_onPercent)
            m_onPercent(m_percent);
    }
}

void LevellingRun::Complete() {
    ReadOutput();
    try {
        // An unreadable percentage takes precedence over the exit status as the reason.
        if (m_unreadable)
            return EndWith(*m_unreadable);
        CheckExit(*m_process);
        EndWith({true, {}, {}});
    } catch (...) {
        EndWith(FailureOf(std::current_exception()));
    }
}

void LevellingRun::EndWith(NormalizeOutcome outcome) {
    m_outcome = std::move(outcome);
    m_ended = true;
}

// Rethrows the captured exception only to pick the matching handler; each kind becomes a
// not-levelled outcome.
NormalizeOutcome FailureOf(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const AppError& appError) {
        return NotLevelled(appError.text(), appError.entry());
    } catch (const std::exception& other) {
        return NotLevelled(QString::fromLocal8Bit(other.what()));
    } catch (...) {
        return NotLevelled(QStringLiteral("Unknown error"));
    }
}

void WaitForEvents(int milliseconds) {
    // The single-shot timer gives processEvents an event after at most the given time, so the wait
    // is bounded even when nothing else happens.
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(milliseconds);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}
