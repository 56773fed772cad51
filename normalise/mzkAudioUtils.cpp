#include "mzkAudioUtils.h"

#include "AppError.h"
#include "Dialogs.h"
#include "FileErrors.h"
#include "FileNames.h"
#include "GainProgress.h"
#include "NormalizeProgress.h"
#include "PathBytes.h"
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <algorithm>
#include <cerrno>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {
constexpr qint64 kChunkSize = 255;
// While the program prints nothing, pending events are still processed this often.
constexpr int kPollMilliseconds = 50;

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

NormalizeOutcome NotLevelled(const QString& reason, ErrorEntry entry = {}) {
    return {false, reason, std::move(entry)};
}

// Tells the user, when interactive, and gives the text as the reason.
NormalizeOutcome Refused(bool interactive, Dialogs::Icon icon, const QString& text, ErrorEntry entry) {
    if (interactive)
        TheDialogs().Message(icon, ApplicationTitle(), text);
    return NotLevelled(text, std::move(entry));
}

// Waits for the program to end on every way out, so the caller never touches a file that the
// program may still be writing (also when following its output failed unexpectedly).
class WaitForEnd {
public:
    explicit WaitForEnd(QProcess& process) : m_process(process) {}
    ~WaitForEnd() { m_process.waitForFinished(-1); }
    WaitForEnd(const WaitForEnd&) = delete;
    WaitForEnd& operator=(const WaitForEnd&) = delete;

private:
    QProcess& m_process;
};

// Reads the program's output in chunks until it has ended, moving the bar forward only. Output
// whose percentage cannot be read ends the reading of percentages, not the wait: the error is
// raised once the program has ended.
void FollowProgress(QProcess& process, NormalizeProgress& window) {
    int shown = 0;
    std::optional<AppError> unreadable;
    for (;;) {
        if (process.bytesAvailable() > 0) {
            const QByteArray chunk = process.read(kChunkSize);
            if (!unreadable) {
                try {
                    const std::optional<int> percent = ProgressInChunk(chunk);
                    if (percent && std::min(*percent, 100) > shown) {
                        shown = std::min(*percent, 100);
                        window.SetPercent(shown);
                    }
                } catch (const AppError& error) {
                    unreadable = error;
                }
            }
        } else if (process.state() == QProcess::NotRunning) {
            break;
        } else {
            process.waitForReadyRead(kPollMilliseconds);
        }
        QCoreApplication::processEvents();
    }
    if (unreadable)
        throw *unreadable;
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

void RunCaptured(const QString& program, const QStringList& arguments) {
    const std::unique_ptr<NormalizeProgress> window = MakeNormalizeProgress(QStringLiteral("Nivelando volumen ..."));
    QCoreApplication::processEvents();
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.setInputChannelMode(QProcess::ForwardedInputChannel);
    process.start(program, arguments, QIODevice::ReadOnly);
    if (!process.waitForStarted(-1))
        throw AppError(QStringLiteral("Could not execute command line!"), {"GAIN_NOT_STARTED", {}, {}});
    {
        const WaitForEnd waitForEnd(process);
        FollowProgress(process, *window);
    }
    CheckExit(process);
}

QString FindGainProgram(const QString& name) {
    const QString beside = ProgramFolder() + name;
    if (IsExistingFile(beside))
        return beside;
    return QStandardPaths::findExecutable(name);
}

NormalizeOutcome TryNormalizeFile(const QString& fileName, bool interactive) {
    try {
        if (!IsExistingFile(fileName))
            return NotLevelled(QStringLiteral("File not found"), {"FILE_NOT_FOUND", {}, {fileName}});
        if (IsReadOnly(fileName))
            return Refused(interactive, Dialogs::Icon::Warning,
                           QStringLiteral("El archivo ") + PathForDisplay(fileName) +
                               QStringLiteral(" es de solo lectura.\r\nNo fué posible normalizarlo."),
                           {"GAIN_READ_ONLY", {}, {}});
        const std::optional<GainProgram> program = GainProgramFor(UpperCaseAZ(ExtractFileExt(fileName)));
        if (!program)
            return NotLevelled(QStringLiteral("No gain program for this type of file"),
                               {"GAIN_NO_PROGRAM_FOR_TYPE", {}, {}});
        const QString path = FindGainProgram(program->name);
        if (path.isEmpty())
            return Refused(interactive, Dialogs::Icon::None,
                           QStringLiteral("No se encuentra el programa de normalización (") + program->name + u')',
                           {"GAIN_PROGRAM_MISSING", {}, {program->name}});
        GainArgument argument(fileName);
        RunCaptured(path, program->options + QStringList{argument.Text()});
        argument.Finish();
        return {true, {}, {}};
    } catch (const AppError& error) {
        return NotLevelled(error.text(), error.entry());
    } catch (const std::exception& error) {
        return NotLevelled(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        return NotLevelled(QStringLiteral("Unknown error"));
    }
}

bool NormalizeFile(const QString& fileName, bool interactive) {
    return TryNormalizeFile(fileName, interactive).levelled;
}
