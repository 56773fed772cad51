#include "mzkAudioUtils.h"

#include "AppError.h"
#include "Dialogs.h"
#include "FileNames.h"
#include "GainProgress.h"
#include "NormalizeProgress.h"
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <algorithm>
#include <optional>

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
bool IsReadOnly(const QFileInfo& file) {
    return !file.permission(QFileDevice::WriteOwner) || !file.isWritable();
}

// A relative name gets "./" so that a name beginning with a dash is not taken as an option.
QString AsArgument(const QString& fileName) {
    return fileName.startsWith(u'/') ? fileName : QStringLiteral("./") + fileName;
}

NormalizeOutcome NotLevelled(const QString& reason) {
    return {false, reason};
}

// Tells the user, when interactive, and gives the text as the reason.
NormalizeOutcome Refused(bool interactive, Dialogs::Icon icon, const QString& text) {
    if (interactive)
        TheDialogs().Message(icon, ApplicationTitle(), text);
    return NotLevelled(text);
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
        throw AppError(name + QStringLiteral(" ended abnormally"));
    if (process.exitCode() != 0)
        throw AppError(name + QStringLiteral(" ended with exit status %1").arg(process.exitCode()));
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
        throw AppError(QStringLiteral("Could not execute command line!"));
    {
        const WaitForEnd waitForEnd(process);
        FollowProgress(process, *window);
    }
    CheckExit(process);
}

QString FindGainProgram(const QString& name) {
    const QString beside = ProgramFolder() + name;
    if (QFileInfo(beside).isFile())
        return beside;
    return QStandardPaths::findExecutable(name);
}

NormalizeOutcome TryNormalizeFile(const QString& fileName, bool interactive) {
    try {
        const QFileInfo file(fileName);
        if (!file.isFile())
            return NotLevelled(QStringLiteral("File not found"));
        if (IsReadOnly(file))
            return Refused(interactive, Dialogs::Icon::Warning,
                           QStringLiteral("El archivo ") + fileName +
                               QStringLiteral(" es de solo lectura.\r\nNo fué posible normalizarlo."));
        const std::optional<GainProgram> program = GainProgramFor(UpperCaseAZ(ExtractFileExt(fileName)));
        if (!program)
            return NotLevelled(QStringLiteral("No gain program for this type of file"));
        const QString path = FindGainProgram(program->name);
        if (path.isEmpty())
            return Refused(interactive, Dialogs::Icon::None,
                           QStringLiteral("No se encuentra el programa de normalización (") + program->name + u')');
        RunCaptured(path, program->options + QStringList{AsArgument(fileName)});
        return {true, {}};
    } catch (const AppError& error) {
        return NotLevelled(error.text());
    } catch (const std::exception& error) {
        return NotLevelled(QString::fromLocal8Bit(error.what()));
    } catch (...) {
        return NotLevelled(QStringLiteral("Unknown error"));
    }
}

bool NormalizeFile(const QString& fileName, bool interactive) {
    return TryNormalizeFile(fileName, interactive).levelled;
}
