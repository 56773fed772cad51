// SPDX-License-Identifier: GPL-3.0-or-later
#include "LevellingRun.h"

#include "AppError.h"
#include "Dialogs.h"
#include "FileErrors.h"
#include "FileNames.h"
#include "GainProgress.h"
#include "PathBytes.h"
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTimer>
#include <algorithm>
#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr qint64 kChunkSize = 255;

struct GainProgram {
    QString name;
    QStringList options;
};

std::optional<GainProgram> GainProgramFor(const QString& upperExtension) {
    const QStringList rc{QStringLiteral("-r"), QStringLiteral("-c")};
    if (upperExtension == u".MP3")
        return GainProgram{QStringLiteral("mp3gain"), rc};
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
    return ::stat(path.constData(), &info) != 0 || !(info.st_mode & S_IWUSR) || ::access(path.constData(), W_OK) != 0;
}

// A relative name gets "./" so that a name beginning with a dash is not taken as an option.
QString AsArgument(const QString& fileName) {
    return fileName.startsWith(u'/') ? fileName : QStringLiteral("./") + fileName;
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

void CheckExit(const QProcess& process) {
    const QString name = QFileInfo(process.program()).fileName();
    if (process.exitStatus() != QProcess::NormalExit)
        throw AppError(name + QStringLiteral(" ended abnormally"), {"GAIN_ENDED_ABNORMALLY", {}, {name}});
    if (process.exitCode() != 0)
        throw AppError(name + QStringLiteral(" ended with exit status %1").arg(process.exitCode()),
                       {"GAIN_EXIT_STATUS", {}, {name, QString::number(process.exitCode())}});
}

} // namespace

// The name under which the gain program is given the file. Program arguments are passed as UTF-8,
// which cannot carry a name that is not UTF-8 (PathBytes.h): such a file is given as a hard link
// with a UTF-8 name beside it. A program that changes the file in place changes it through the
// link; one that writes a new file and renames it over the name it was given leaves the levelled
// file under the link's name, which Finish renames back over the file's own name. Either way the
// link is gone afterwards.
class GainArgument {
public:
    explicit GainArgument(const QString& fileName) {
        const QByteArray bytes = PathToBytes(fileName);
        if (QString::fromUtf8(bytes).toUtf8() == bytes) {
            m_argument = AsArgument(fileName);
            return;
        }
        const QByteArray folder = bytes.left(bytes.lastIndexOf('/') + 1);
        const QByteArray extension = PathToBytes(ExtractFileExt(fileName));
        for (int attempt = 0; m_link.isEmpty(); ++attempt) {
            const QByteArray link = folder + ".tolvane-level-" +
                                    QByteArray::number(QRandomGenerator::global()->generate64(), 36) + extension;
            if (::link(bytes.constData(), link.constData()) == 0) {
                m_link = link;
                m_file = bytes;
            } else if (errno != EEXIST || attempt == 100) {
                const QString cause = SystemText(errno);
                throw AppError(
                    QStringLiteral("Cannot give \"%1\" to the gain program. %2").arg(PathForDisplay(fileName), cause),
                    {"GAIN_ARGUMENT", {}, {cause}});
            }
        }
        m_argument = AsArgument(PathFromBytes(m_link));
    }
    ~GainArgument() {
        if (!m_link.isEmpty())
            ::unlink(m_link.constData());
    }
    GainArgument(const GainArgument&) = delete;
    GainArgument& operator=(const GainArgument&) = delete;

    const QString& Text() const { return m_argument; }

    // Once the program has ended well: the levelled file under the file's own name.
    void Finish() {
        if (m_link.isEmpty())
            return;
        struct stat file {
        }, link{};
        const bool replaced = ::stat(m_file.constData(), &file) == 0 && ::stat(m_link.constData(), &link) == 0 &&
                              (file.st_dev != link.st_dev || file.st_ino != link.st_ino);
        if (replaced && ::rename(m_link.constData(), m_file.constData()) == 0)
            m_link.clear();
    }

private:
    QByteArray m_file;
    QByteArray m_link;
    QString m_argument;
};

LevellingRun::LevellingRun(const QString& fileName, bool interactive) : m_fileName(fileName) {
    try {
        if (!IsExistingFile(fileName)) {
            EndWith(NotLevelled(QStringLiteral("File not found"), {"FILE_NOT_FOUND", {}, {fileName}}));
        } else if (IsReadOnly(fileName)) {
            EndWith(Refused(interactive, Dialogs::Icon::Warning,
                            QStringLiteral("El archivo ") + PathForDisplay(fileName) +
                                QStringLiteral(" es de solo lectura.\r\nNo fué posible normalizarlo."),
                            {"GAIN_READ_ONLY", {}, {}}));
        } else if (const std::optional<GainProgram> program = GainProgramFor(UpperCaseAZ(ExtractFileExt(fileName)));
                   !program) {
            EndWith(NotLevelled(QStringLiteral("No gain program for this type of file"),
                                {"GAIN_NO_PROGRAM_FOR_TYPE", {}, {}}));
        } else if (const QString path = FindGainProgram(program->name); path.isEmpty()) {
            EndWith(Refused(interactive, Dialogs::Icon::None,
                            QStringLiteral("No se encuentra el programa de normalización (") + program->name + u')',
                            {"GAIN_PROGRAM_MISSING", {}, {program->name}}));
        } else {
            m_command = QStringList{path} + program->options;
        }
    } catch (...) {
        EndWith(FailureOf(std::current_exception()));
    }
}

LevellingRun::~LevellingRun() {
    // Whoever was told the percentage may be gone already.
    m_onPercent = nullptr;
    if (m_process && m_process->state() != QProcess::NotRunning)
        m_process->waitForFinished(-1);
    if (!m_ended && m_process)
        Complete();
}

void LevellingRun::Start() {
    if (m_ended || m_process)
        return;
    try {
        m_argument = std::make_unique<GainArgument>(m_fileName);
        m_process = std::make_unique<QProcess>();
        m_process->setProcessChannelMode(QProcess::MergedChannels);
        // Nothing to read: in a process group of its own a read of the terminal would stop it.
        m_process->setStandardInputFile(QProcess::nullDevice());
        // Its own process group: the terminal's Ctrl-C goes to the foreground group, this program's.
        m_process->setChildProcessModifier([] { ::setpgid(0, 0); });
        m_process->start(m_command.first(), m_command.mid(1) + QStringList{m_argument->Text()}, QIODevice::ReadOnly);
        if (!m_process->waitForStarted(-1)) {
            m_process.reset();
            EndWith(NotLevelled(QStringLiteral("Could not execute command line!"), {"GAIN_NOT_STARTED", {}, {}}));
        }
    } catch (...) {
        m_process.reset();
        EndWith(FailureOf(std::current_exception()));
    }
}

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
        if (m_unreadable)
            continue;
        try {
            const std::optional<int> percent = ProgressInChunk(chunk);
            if (!percent || std::min(*percent, 100) <= m_percent)
                continue;
            m_percent = std::min(*percent, 100);
        } catch (const AppError& error) {
            m_unreadable = NotLevelled(error.text(), error.entry());
            continue;
        }
        if (m_onPercent)
            m_onPercent(m_percent);
    }
}

void LevellingRun::Complete() {
    ReadOutput();
    try {
        if (m_unreadable)
            return EndWith(*m_unreadable);
        CheckExit(*m_process);
        m_argument->Finish();
        EndWith({true, {}, {}});
    } catch (...) {
        EndWith(FailureOf(std::current_exception()));
    }
}

void LevellingRun::EndWith(NormalizeOutcome outcome) {
    m_outcome = std::move(outcome);
    m_ended = true;
    m_argument.reset();
}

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
    QTimer wake;
    wake.setSingleShot(true);
    wake.start(milliseconds);
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}
